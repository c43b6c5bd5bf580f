#include "DebugLog.h"

#include <QTest>

class TestDebugLog : public QObject {
    Q_OBJECT

private slots:
    void linesReachTheSinkWithDateAndTime()
    {
        QStringList lines;
        SetDebugLogSink([&](const QString& sLine) { lines << sLine; });
        DebugLog(QStringLiteral("first"));
        SetDebugLogSink({});
        DebugLog(QStringLiteral("after the sink is gone"));

        if (!kDebugBuild) {
            QVERIFY(lines.isEmpty());
            return;
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).endsWith(QStringLiteral(": first")), qPrintable(lines.at(0)));
        QVERIFY(lines.at(0).size() > QStringLiteral(": first").size());
    }

    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::newRow("password element")
            << QStringLiteral("<url address=\"http://x/\"><username>joe</username><password "
                              "ask=\"False\">s3cret</password></url>")
            << QStringLiteral("s3cret") << QStringLiteral("joe");
        QTest::newRow("password over lines") << QStringLiteral("<password>\n\tline1\nline2</password>")
                                             << QStringLiteral("line1") << QStringLiteral("<password>");
        QTest::newRow("masked parameter")
            << QStringLiteral("<parameter type=\"post\" name=\"pin\" password=\"True\">4711</parameter>")
            << QStringLiteral("4711") << QStringLiteral("name=\"pin\"");
        QTest::newRow("url credentials")
            << QStringLiteral("GET https://joe:hunter2@example.org/a?b=c") << QStringLiteral("hunter2")
            << QStringLiteral("https://joe:****@example.org/a?b=c");
        QTest::newRow("stored plugin")
            << QStringLiteral(
                   "----- BEGIN ORVANE PLUGIN -----\r\nLS0tLS0gQkVHSU4=\r\n----- END ORVANE PLUGIN -----")
            << QStringLiteral("LS0tLS0gQkVHSU4=") << QStringLiteral("enveloped");
    }
    void secretsAreMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        const QString sMasked = MaskSecretsForLog(text);
        QVERIFY2(!sMasked.contains(secret), qPrintable(sMasked));
        QVERIFY2(sMasked.contains(kept), qPrintable(sMasked));
    }

    void plainTextIsLeftAlone()
    {
        const QString sText =
            QStringLiteral("<parameter name=\"q\">weather</parameter> http://example.org/x");
        QCOMPARE(MaskSecretsForLog(sText), sText);
    }
};

QTEST_APPLESS_MAIN(TestDebugLog)
#include "tst_DebugLog.moc"
