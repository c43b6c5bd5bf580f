// The ways alerts leave the assembled program: what the settings switch on
// gets each alert, as the user's status and the quiet hours let it, and a
// test alert reports what came of it.

#include "AlertRouting.h"
#include "AlertWays.h"
#include "EngineFixture.h"
#include "MainWindowCommands.h"
#include "ProgramAssembly.h"
#include "ScopedSettings.h"
#include "TestHttpServer.h"
#include "TestIdleSources.h"
#include "clsPlugin.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace modConfiguration;

// Each test builds a ProgramAssembly, presents alerts through its Alerts(), and observes the
// results at a local HTTP server and in a log file that a shell command appends to.
class tst_AlertWays : public QObject {
    Q_OBJECT

private slots:
    void alertsReachEveryWayAsTheSettingsSay()
    {
        ScopedSettings oSettings;
        QTemporaryDir oDir;
        const QString sLog = oDir.filePath(QStringLiteral("alerts.log"));
        TestHttpServer oServer;
        QVERIFY(oServer.Listen());
        oServer.SetPage("/push", "ok", "text/plain");
        auto oParts = std::make_unique<ProgramAssembly>(std::make_unique<UnknownIdleSource>());

        Settings& oNow = Current();
        oNow.PushEnabled = true;
        oNow.PushAddress = oServer.Url(QStringLiteral("/push"));
        oNow.PushForm = kPushJson;
        oNow.CommandEnabled = true;
        // Each line is one argument: sh -c runs the script with $0 as sh and $1 as the log path.
        // The script appends what the command reads on standard input plus a newline, so each
        // alert adds one line that logLines counts.
        oNow.CommandLine = QStringLiteral("/bin/sh\n-c\ncat >> \"$1\"; echo >> \"$1\"\nsh\n") + sLog;
        ApplyConfiguration();
        const auto present = [&oParts](const QString& sTitle) {
            std::unique_ptr<AlertWindow> oWindow = oParts->Alerts().Maker().CreateAlertWindow(false);
            oWindow->SetTitle(sTitle);
            oWindow->AddItem(QStringLiteral("Price"), QStringLiteral("12"), 0);
            oParts->Alerts().PresentAlert(std::move(oWindow));
        };
        const auto logLines = [&sLog] {
            QFile oFile(sLog);
            // A missing log counts as zero lines, so the first check can poll before the command
            // has run.
            return oFile.open(QIODevice::ReadOnly) ? oFile.readAll().count('\n') : 0;
        };

        present(QStringLiteral("Shop"));
        // The first alert goes both ways: one JSON push whose title field is the alert's title,
        // and one log line.
        QTRY_COMPARE_WITH_TIMEOUT(oServer.Requests().size(), 1, 10000);
        QCOMPARE(QJsonDocument::fromJson(oServer.Requests().first().body).object().value(u"title").toString(),
                 QStringLiteral("Shop"));
        QTRY_COMPARE_WITH_TIMEOUT(logLines(), 1, 10000);

        // Only while Away: nothing while Here; the checks go on while Away.
        oNow.PushOnlyAway = true;
        ApplyConfiguration();
        present(QStringLiteral("Here"));
        // While Here, the command still runs and brings the log to 2, but the push count stays at
        // 1.
        QTRY_COMPARE_WITH_TIMEOUT(logLines(), 2, 10000);
        QCOMPARE(oServer.Requests().size(), 1);
        // Passing false is what the later expectations treat as Away: the next alert is pushed,
        // making 2 requests.
        oParts->Scheduler().SetMyStatus(false);
        present(QStringLiteral("Away"));
        QTRY_COMPARE_WITH_TIMEOUT(oServer.Requests().size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(logLines(), 3, 10000);

        // Quiet all day: no push and no popup; the user's command runs.
        oNow.QuietEnabled = true;
        oNow.QuietFrom = oNow.QuietTo = 0;
        oNow.QuietDays = 127;
        ApplyConfiguration();
        present(QStringLiteral("Quiet"));
        QTRY_COMPARE_WITH_TIMEOUT(logLines(), 4, 10000);
        // The log may reach 4 before a push would arrive, so a short wait comes before checking
        // that no request came.
        QTest::qWait(300);
        QCOMPARE(oServer.Requests().size(), 2);
        // The quiet alert is counted as held back, and that count feeds the summary sent when the
        // quiet ends.
        QCOMPARE(oParts->Alerts().HeldBack(), 1);

        // A test alert goes with what the dialog shows, and says how it went.
        QSignalSpy oAnswers(&oParts->Ways(), &AlertWays::testAnswered);
        Settings oShown = oNow;
        oShown.PushAddress = oServer.Url(QStringLiteral("/push?token=t"));
        oShown.PushForm = kPushNtfy;
        // The test uses oShown, not the current settings, so the ntfy form and the token address
        // apply only to it. It becomes the third request, with its title carried in a header.
        oParts->Ways().SendTest(int(AlertRouting::Way::Push), oShown);
        QVERIFY(oAnswers.wait(10000));
        QCOMPARE(oAnswers.first().at(0).toInt(), int(AlertRouting::Way::Push));
        QCOMPARE(oAnswers.first().at(1).toString(), QStringLiteral("Sent: the service answered 200. ok"));
        QCOMPARE(oServer.Requests().last().headers.value("title"), QByteArray("Orvane test alert"));

        // The quiet ends: its summary goes out the ways in effect.
        oNow.QuietEnabled = false;
        ApplyConfiguration();
        // Ending the quiet adds a fourth request: the summary, sent in the JSON form that is still
        // set in the current settings.
        QTRY_COMPARE_WITH_TIMEOUT(oServer.Requests().size(), 4, 10000);
        QCOMPARE(QJsonDocument::fromJson(oServer.Requests().last().body).object().value(u"title").toString(),
                 QStringLiteral("1 alert while it was quiet"));
        oParts->Alerts().CloseAll();
    }

    // A plugin whose alerts the user keeps here: they reach the screen
    // alone, the program's own notices about it go out all the same, and
    // the choice is stored at once.
    void pluginChoiceKeepsItsAlertsHere()
    {
        ScopedSettings oSettings;
        QTemporaryDir oDir;
        const QString sLog = oDir.filePath(QStringLiteral("alerts.log"));
        modConfiguration::CreateDirectoryStructure();
        WritePlugin(modConfiguration::GetActivePluginsFolder() + QStringLiteral("kept.orv"),
                    PluginXml(QStringLiteral("http://127.0.0.1:1/"), {}));
        auto oParts = std::make_unique<ProgramAssembly>(std::make_unique<UnknownIdleSource>());
        oParts->Load();
        oParts->UpdateTimer().stop();
        QCOMPARE(oParts->Library().ActivePlugins.size(), size_t(1));
        const qint16 iID = oParts->Library().ActivePlugins.front()->iPluginID;
        Current().CommandEnabled = true;
        // Here the script logs the title from ORVANE_TITLE, one line per run, so logged lists
        // exactly which alerts reached the command.
        Current().CommandLine = QStringLiteral("/bin/sh\n-c\necho \"$ORVANE_TITLE\" >> \"$1\"\nsh\n") + sLog;
        ApplyConfiguration();
        const auto present = [&oParts, iID](const QString& sTitle, bool bOwnNotice) {
            std::unique_ptr<AlertWindow> oWindow = oParts->Alerts().Maker().CreateAlertWindow(false);
            oWindow->iPluginID = iID;
            oWindow->DoNotCountAsDisplayedAlert = bOwnNotice;
            oWindow->SetTitle(sTitle);
            oParts->Alerts().PresentAlert(std::move(oWindow));
        };
        const auto logged = [&sLog] {
            QFile oFile(sLog);
            return oFile.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(oFile.readAll()).split(u'\n', Qt::SkipEmptyParts)
                       : QStringList();
        };

        QVERIFY(oParts->Commands().SendsElsewhere(iID));
        // A plugin starts out sending elsewhere. Toggling returns the new state, false, and the
        // choice is written to the stored configuration at once as the plugin's file name.
        QVERIFY(!oParts->Commands().ToggleElsewhere(iID));
        QCOMPARE(ReadConfigText(Setting::ElsewhereOffPlugins.Key()), QStringLiteral("kept.orv"));
        present(QStringLiteral("Kept"), false);
        present(QStringLiteral("Broken"), true);
        // Only the program's own notice about the plugin, marked DoNotCountAsDisplayedAlert,
        // reaches the command; the kept alert does not.
        QTRY_COMPARE_WITH_TIMEOUT(logged(), QStringList{QStringLiteral("Broken")}, 10000);
        // Toggling back returns true, and the next ordinary alert from the plugin reaches the
        // command again.
        QVERIFY(oParts->Commands().ToggleElsewhere(iID));
        present(QStringLiteral("Sent"), false);
        QTRY_COMPARE_WITH_TIMEOUT(logged(), (QStringList{QStringLiteral("Broken"), QStringLiteral("Sent")}),
                                  10000);
        oParts->Alerts().CloseAll();
    }
};

QTEST_MAIN(tst_AlertWays)
#include "tst_AlertWays.moc"
