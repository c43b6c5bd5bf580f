/*
 * Tests HistoryService, which takes a database path, an optional retention provider and an
 * optional clock, and begins work only after Start(). RecordPass posts passes to be written, while
 * ReadValues and ReadItems post reads whose answers go to a callback tied to a context object.
 * WaitForIdle blocks until posted work is done, and the problem signal reports trouble to the
 * user. Destroying the service still writes every pass posted before it.
 */
#include "HistoryService.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A fixed start time keeps the timestamps predictable: pass 3 is stamped 12:03.
const QDateTime kStart(QDate(2026, 6, 1), QTime(12, 0, 0));

// Builds one pass of iItems rows for plugin p.orv at positions 0 to iItems-1. Every row holds the
// pass number as its value, and only the row at position 0 sets the last field.
QList<HistoryRow> Pass(int iPass, int iItems)
{
    QList<HistoryRow> cRows;
    for (int i = 0; i < iItems; ++i)
        cRows.append({QStringLiteral("p.orv"), i, QStringLiteral("Item"), kStart.addSecs(iPass * 60),
                      QString::number(iPass), i == 0});
    return cRows;
}

} // namespace

class tst_HistoryService : public QObject {
    Q_OBJECT

private slots:
    // Passes are written in their order off the interface thread; a read
    // posted after them sees them all, and comes back on the interface thread.
    void passesInOrderThenRead()
    {
        QTemporaryDir oDir;
        // The clock always answers kStart, so the result does not depend on when the test runs.
        HistoryService oService(
            oDir.filePath(QStringLiteral("history.sqlite")), [] { return HistoryRetention{}; },
            [] { return kStart; });
        oService.Start();
        // Each pass changes every item's value, so the last item, position 19, gains one value per
        // pass: 50 in all.
        for (int iPass = 0; iPass < 50; ++iPass)
            oService.RecordPass(Pass(iPass, 20));
        QList<HistoryValue> cValues;
        bool bDone = false;
        QObject oContext;
        oService.ReadValues(QStringLiteral("p.orv"), 19, &oContext, [&](const QList<HistoryValue>& cRead) {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            cValues = cRead;
            bDone = true;
        });
        QTRY_VERIFY(bDone);
        QCOMPARE(cValues.size(), 50);
        // Values come back newest first, so pass 49 leads and pass 0 ends the list.
        QCOMPARE(cValues.first().sValue, QStringLiteral("49"));
        QCOMPARE(cValues.last().sValue, QStringLiteral("0"));

        QList<HistoryItem> cItems;
        oService.ReadItems(QStringLiteral("p.orv"), &oContext,
                           [&](const QList<HistoryItem>& cRead) { cItems = cRead; });
        // One item for each position a pass holds.
        QTRY_COMPARE(cItems.size(), 20);
    }

    // A reader that went away before its answer came is not called.
    void answerForAGoneContextIsDropped()
    {
        QTemporaryDir oDir;
        HistoryService oService(oDir.filePath(QStringLiteral("history.sqlite")), {});
        oService.Start();
        bool bCalled = false;
        auto oContext = std::make_unique<QObject>();
        oService.ReadItems(QStringLiteral("p.orv"), oContext.get(),
                           [&](const QList<HistoryItem>&) { bCalled = true; });
        // Once the service is idle the answer is already on its way; the 50 ms wait gives the
        // event loop time to deliver it, had it been going to.
        oService.WaitForIdle();
        oContext.reset();
        QTest::qWait(50);
        QVERIFY(!bCalled);
    }

    // The end of the program waits for what was posted.
    void finishWritesWhatWasPosted()
    {
        QTemporaryDir oDir;
        const QString sFile = oDir.filePath(QStringLiteral("history.sqlite"));
        {
            // The service is destroyed at the end of this block, and the read-only store opened
            // afterwards must find all 20 passes.
            HistoryService oService(sFile, {});
            oService.Start();
            for (int iPass = 0; iPass < 20; ++iPass)
                oService.RecordPass(Pass(iPass, 200));
        }
        HistoryStore oStore;
        QVERIFY(oStore.OpenReadOnly(sFile));
        QCOMPARE(oStore.Values(QStringLiteral("p.orv"), 199).size(), 20);
    }

    // A damaged file, and a place where nothing can be written: the user is
    // told once each, however many passes come.
    void toldOnceOfEachProblem()
    {
        QTemporaryDir oDir;
        const QString sFile = oDir.filePath(QStringLiteral("history.sqlite"));
        QFile oFile(sFile);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        // 5000 bytes of 'x' are no database, so the file is expected to be moved to its ".damaged"
        // name.
        oFile.write(QByteArray(5000, 'x'));
        oFile.close();
        {
            HistoryService oService(sFile, {});
            QSignalSpy oProblems(&oService, &HistoryService::problem);
            oService.Start();
            oService.RecordPass(Pass(1, 3));
            oService.WaitForIdle();
            QTRY_COMPARE(oProblems.size(), 1);
            QCOMPARE(oProblems.at(0).at(0).toString(), HistoryService::DamagedMessage(sFile));
            QVERIFY(QFileInfo::exists(sFile + QStringLiteral(".damaged")));
        }

        // The ".damaged" name is now a file, so no database can be created below it.
        const QString sBlocked =
            oDir.filePath(QStringLiteral("history.sqlite.damaged")) + QStringLiteral("/h.sqlite");
        HistoryService oService(sBlocked, {});
        QSignalSpy oProblems(&oService, &HistoryService::problem);
        oService.Start();
        for (int iPass = 0; iPass < 5; ++iPass)
            oService.RecordPass(Pass(iPass, 3));
        oService.WaitForIdle();
        QTRY_COMPARE(oProblems.size(), 1);
        // Waits a little longer so that a late second signal would still be caught.
        QTest::qWait(50);
        QCOMPARE(oProblems.size(), 1);
        QCOMPARE(oProblems.at(0).at(0).toString(), HistoryService::PausedMessage());
    }
};

QTEST_GUILESS_MAIN(tst_HistoryService)
#include "tst_HistoryService.moc"
