#include "modIdle.h"

#include <QGuiApplication>
#include <QTest>

namespace {

class FixedIdleSource : public IdleSource {
public:
    explicit FixedIdleSource(qint64 lMilliseconds) : lMilliseconds(lMilliseconds) {}
    qint64 MillisecondsSinceLastInput() const override { return lMilliseconds; }

private:
    qint64 lMilliseconds;
};

} // namespace

class tst_modIdle : public QObject {
    Q_OBJECT

private slots:
    // Idle means strictly longer than the threshold; a threshold of 0 (or
    // below) is off, and an unknown last input is never idle.
    void isIdle_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<qint64>("idleMs");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("exactly the threshold") << 1800 << qint64(1'800'000) << false << qint64(1800);
        QTest::newRow("one millisecond more") << 1800 << qint64(1'800'001) << true << qint64(1800);
        QTest::newRow("well below") << 1800 << qint64(5'999) << false << qint64(5);
        QTest::newRow("off") << 0 << qint64(99'000'000) << false << qint64(99'000);
        QTest::newRow("negative threshold") << -5 << qint64(0) << false << qint64(0);
        QTest::newRow("unknown") << 1 << qint64(-1) << false << qint64(-1);
        // Past what a 32-bit millisecond counter can hold (49.7 days).
        QTest::newRow("long away") << 1 << qint64(5'000'000'000) << true << qint64(5'000'000);
    }
    void isIdle()
    {
        QFETCH(int, threshold);
        QFETCH(qint64, idleMs);
        QFETCH(bool, idle);
        QFETCH(qint64, seconds);
        modIdle oIdle(std::make_unique<FixedIdleSource>(idleMs));
        oIdle.SetIdleSeconds(threshold);
        QCOMPARE(oIdle.GetIdleSeconds(), threshold);
        QCOMPARE(oIdle.IsIdle(), idle);
        QCOMPARE(oIdle.GetIdleTimeSeconds(), seconds);
    }

    void withoutSourceNothingIsKnown()
    {
        modIdle oIdle(nullptr);
        oIdle.SetIdleSeconds(1);
        QVERIFY(!oIdle.IsIdle());
        QCOMPARE(oIdle.GetIdleTimeSeconds(), qint64(-1));
    }

    // On X the desktop says how long it has been; anywhere else it cannot.
    void desktopSource()
    {
        const std::unique_ptr<IdleSource> oSource = CreateDesktopIdleSource();
        QVERIFY(oSource);
        const qint64 lMilliseconds = oSource->MillisecondsSinceLastInput();
        if (QGuiApplication::platformName() == u"xcb")
            QVERIFY2(lMilliseconds >= 0, qPrintable(QString::number(lMilliseconds)));
        else
            QCOMPARE(lMilliseconds, qint64(-1));
        // Asking again allocates and frees again; the leak checker watches.
        QCOMPARE(oSource->MillisecondsSinceLastInput() >= 0, lMilliseconds >= 0);
    }
};

QTEST_MAIN(tst_modIdle)

#include "tst_modIdle.moc"
