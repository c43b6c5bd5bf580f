#include "EngineFixture.h"
#include "TestHttpServer.h"
#include "modXMLUtilities.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int iExit = -1;
    QString sOut;
    QString sErr;
};

} // namespace

// orvane-check as a user runs it: a separate process against a local page.
class TestOrvaneCheck : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    TestHttpServer oServer;
    QByteArray page;

    // The server lives in this process, so wait for the child while serving.
    Run Check(const QStringList& cArguments)
    {
        QProcess process;
        process.start(qEnvironmentVariable("ORVANE_CHECK"), cArguments);
        Run oRun;
        if (!process.waitForStarted())
            return oRun;
        for (QDeadlineTimer deadline(60000);
             process.state() != QProcess::NotRunning && !deadline.hasExpired();)
            QTest::qWait(10);
        oRun.iExit = process.exitCode();
        oRun.sOut = QString::fromUtf8(process.readAllStandardOutput());
        oRun.sErr = QString::fromUtf8(process.readAllStandardError());
        return oRun;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("ORVANE_CHECK"));
        QVERIFY(oServer.Listen());
        oServer.Route("/page", [this](const TestHttpServer::Request&) { return TestHttpServer::Ok(page); });
    }

    void remembersAndReportsOnlyChanges_data()
    {
        QTest::addColumn<bool>("enveloped");
        QTest::newRow("plain") << false;
        QTest::newRow("enveloped") << true;
    }
    void remembersAndReportsOnlyChanges()
    {
        QFETCH(bool, enveloped);
        const QString sPath = dir.filePath(enveloped ? QStringLiteral("e.orv") : QStringLiteral("p.orv"));
        QString sXml = PluginXml(oServer.Url(QStringLiteral("/page")),
                                 ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                         QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n")) +
                                     ItemXml(QStringLiteral("Name"), QStringLiteral("<i>"),
                                             QStringLiteral("</i>"), QStringLiteral("\t<alertChange/>\r\n")));
        if (enveloped)
            MakeUnusable(sXml);
        WritePlugin(sPath, sXml);

        page = "<b>12</b><i>Widget</i>";
        Run oFirst = Check({sPath});
        QCOMPARE(oFirst.iExit, 1);
        QCOMPARE(oFirst.sOut, QStringLiteral("Acme - Stock price\nPrice: 12\nName: Widget\n%1\n")
                                  .arg(oServer.Url(QStringLiteral("/page"))));
        QFile file(sPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("----- BEGIN ORVANE PLUGIN -----"));

        Run oSecond = Check({sPath});
        QCOMPARE(oSecond.iExit, 0);
        QCOMPARE(oSecond.sOut, QStringLiteral("No update\n"));

        page = "<b>13</b><i>Widget</i>";
        Run oJson = Check({QStringLiteral("--json"), sPath});
        QCOMPARE(oJson.iExit, 1);
        const QJsonObject oObject = QJsonDocument::fromJson(oJson.sOut.toUtf8()).object();
        QCOMPARE(oObject.value(QStringLiteral("alert")).toBool(), true);
        QCOMPARE(oObject.value(QStringLiteral("title")).toString(), QStringLiteral("Acme - Stock price"));
        QCOMPARE(
            QJsonDocument(oObject.value(QStringLiteral("items")).toArray()).toJson(QJsonDocument::Compact),
            QByteArray("[{\"name\":\"Price\",\"position\":0,\"value\":\"13\"}]"));
        QCOMPARE(oObject.value(QStringLiteral("logoChanged")).toBool(), false);
        QVERIFY(QDateTime::fromString(oObject.value(QStringLiteral("nextUpdate")).toString(), Qt::ISODate)
                    .isValid());
    }

    void notAPlugin()
    {
        const QString sPath = dir.filePath(QStringLiteral("junk.orv"));
        WritePlugin(sPath, QStringLiteral("not a plugin"));
        Run oRun = Check({QStringLiteral("--json"), sPath});
        QCOMPARE(oRun.iExit, 2);
        QCOMPARE(
            QJsonDocument::fromJson(oRun.sOut.toUtf8()).object().value(QStringLiteral("error")).toString(),
            QStringLiteral("not a valid plugin"));
        QCOMPARE(Check({QStringLiteral("--version")}).sOut, QStringLiteral("orvane-check 1.0.171\n"));
    }
};

QTEST_GUILESS_MAIN(TestOrvaneCheck)
#include "tst_orvaneCheck.moc"
