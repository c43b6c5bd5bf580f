// The real program under a virtual display with a real tray: it starts in
// the tray, alerts at its first tick (a page its scripts build included,
// rendered by the helper while the program itself never loads the browser
// engine), takes later starts' command lines and saves its settings when it
// is told to end.

#include "DesktopProbe.h"
#include "EngineFixture.h"
#include "ProcessProbe.h"
#include "TestHttpServer.h"
#include "modConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <csignal>

namespace {

// The number of visible windows with exactly this title.
int VisibleWindowCount(const QString& sTitle)
{
    return int(VisibleWindows(sTitle).size());
}

qint32 StoredValue(const QString& sName)
{
    QSettings oStored(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane/Orvane.conf"),
                      QSettings::IniFormat);
    return oStored.value(sName, -1).toInt();
}

} // namespace

class tst_EndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void livesInTheTrayAlertsAndSavesOnExit();

private:
    QProcess oTrayHost;
    QProcess oOrvane;
    TestHttpServer oServer;
    QString sProgram;
    int iFetches = 0;
};

void tst_EndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the virtual display and the private folders of the test command");
    sProgram = qEnvironmentVariable("ORVANE_BIN");
    QVERIFY2(QFile::exists(sProgram), "ORVANE_BIN names the program");
    for (const char* sTool : {"trayer", "xdotool", "xwininfo", "import"})
        QVERIFY2(!Tool(sTool).isEmpty(), sTool);

    // A tray host at the bottom right, as a desktop panel would have it.
    oTrayHost.start(Tool("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                     QStringLiteral("--height"), QStringLiteral("24")});
    QVERIFY(oTrayHost.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindowCount(QStringLiteral("panel")) > 0, 10000);

    QVERIFY(oServer.Listen());
    // The price moves at every fetch.
    oServer.Route("/price", [this](const TestHttpServer::Request&) {
        ++iFetches;
        return TestHttpServer::Ok("<html><body><p>Price: <b>" + QByteArray::number(100 + iFetches) +
                                  "</b></p></body></html>");
    });
    // A value only a script puts there.
    oServer.SetPage("/scripted", "<html><body><div id=\"r\"></div><script>"
                                 "const b = document.createElement('b'); b.textContent = 'seventeen';"
                                 "document.getElementById('r').append(b);</script></body></html>");
}

void tst_EndToEnd::cleanupTestCase()
{
    for (QProcess* pProcess : {&oOrvane, &oTrayHost}) {
        if (pProcess->state() != QProcess::NotRunning) {
            pProcess->kill();
            pProcess->waitForFinished(5000);
        }
    }
}

void tst_EndToEnd::livesInTheTrayAlertsAndSavesOnExit()
{
    modConfiguration::CreateDirectoryStructure();
    // Every new price deserves an alert; the first one too.
    const QString sRules = QStringLiteral("<alertChange/>\r\n");
    WritePlugin(
        modConfiguration::GetActivePluginsFolder() + QStringLiteral("price.orv"),
        PluginXml(oServer.Url(QStringLiteral("/price")),
                  ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"), sRules,
                          QStringLiteral("always=\"False\" trimWhitespace=\"True\" ignoreHTML=\"True\""))));
    const QString sScripted = oServer.Url(QStringLiteral("/scripted"));
    WritePlugin(
        modConfiguration::GetActivePluginsFolder() + QStringLiteral("scripted.orv"),
        PluginXml(sScripted,
                  ItemXml(QStringLiteral("Count"), QStringLiteral("<b>"), QStringLiteral("</b>"), sRules))
            .replace(QStringLiteral("<vendor>Acme</vendor>"), QStringLiteral("<vendor>Scripted</vendor>"))
            .replace(u'"' + sScripted + u'"', u'"' + sScripted + u"\" render=\"True\""));
    const QString sImport = QDir::temp().filePath(QStringLiteral("import.orv"));
    WritePlugin(sImport, PluginXml(oServer.Url(QStringLiteral("/price")), {})
                             .replace(QStringLiteral("<vendor>Acme</vendor>"),
                                      QStringLiteral("<vendor>Zeta</vendor>")));

    // Its output goes to a file beside the screenshots: a program left behind
    // by a failed test must not hold the test runner's pipes open.
    const QString sShots = QStringLiteral(ORVANE_SCREENSHOT_DIR);
    QDir().mkpath(sShots);
    oOrvane.setStandardOutputFile(sShots + QStringLiteral("/orvane-end-to-end.log"));
    oOrvane.setProcessChannelMode(QProcess::MergedChannels);
    oOrvane.start(sProgram, {});
    QVERIFY(oOrvane.waitForStarted());

    // In the tray, with its main window open.
    QTRY_VERIFY_WITH_TIMEOUT(TrayHoldsAnIcon(QStringLiteral("panel")), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(VisibleWindowCount(QStringLiteral("Orvane")), 1, 20000);

    // The first tick comes after 15 seconds and shows the plugin's alert.
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindowCount(QStringLiteral("Acme - Stock price")) > 0, 40000);
    QTest::qWait(1500); // let it slide up into place
    QProcess::execute(Tool("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                       sShots + QStringLiteral("/orvane-first-alert.png")});
    // The page built by its script is read rendered, by the helper: the
    // program itself never loads the browser engine.
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindowCount(QStringLiteral("Scripted - Stock price")) > 0, 40000);
    const QList<qint64> cHelpers = ChildProcessesNamed(oOrvane.processId(), "orvane-render");
    QCOMPARE(cHelpers.size(), 1);
    QFile oMaps(QStringLiteral("/proc/%1/maps").arg(oOrvane.processId()));
    QVERIFY(oMaps.open(QIODevice::ReadOnly));
    const QByteArray maps = oMaps.readAll();
    QVERIFY(maps.contains("libQt6Core"));
    QVERIFY(!maps.contains("WebEngine"));
    QTRY_COMPARE_WITH_TIMEOUT(StoredValue(QStringLiteral("AlertsDisplayed")), 2, 10000);

    // Later starts hand over and end: without arguments the main window
    // opens, with a plugin file its activation dialog.
    QProcess oSecond;
    oSecond.start(sProgram, {});
    QVERIFY(oSecond.waitForFinished(40000));
    QCOMPARE(oSecond.exitStatus(), QProcess::NormalExit);
    QCOMPARE(oSecond.exitCode(), 0);
    QCOMPARE(VisibleWindowCount(QStringLiteral("Orvane")), 1);

    QProcess oThird;
    oThird.start(sProgram, {sImport});
    QVERIFY(oThird.waitForFinished(40000));
    QCOMPARE(oThird.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindowCount(QStringLiteral("Zeta - Stock price")) > 0, 10000);
    QCOMPARE(oOrvane.state(), QProcess::Running);

    // A later start with a file that is no plugin: the running program tells
    // the user in a message box, and the later start ends without waiting for
    // the user to read it (it would give up only after 30 seconds).
    QProcess oFourth;
    oFourth.start(sProgram, {QDir::temp().filePath(QStringLiteral("missing.orv"))});
    QVERIFY(oFourth.waitForFinished(20000));
    QCOMPARE(oFourth.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(VisibleWindowCount(QStringLiteral("Orvane")), 2, 10000);
    // The box has the keyboard; Enter closes it, and the program lives on.
    QProcess::execute(Tool("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(VisibleWindowCount(QStringLiteral("Orvane")), 1, 10000);
    QTest::qWait(500);
    QCOMPARE(oOrvane.state(), QProcess::Running);

    // Told to end, it saves its settings like "E&xit" and goes.
    ::kill(pid_t(oOrvane.processId()), SIGTERM);
    QVERIFY(oOrvane.waitForFinished(20000));
    QCOMPARE(oOrvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(oOrvane.exitCode(), 0);
    const QStringList cSaved = {QStringLiteral("Status"),
                                QStringLiteral("RememberPreviousValue"),
                                QStringLiteral("IdleSeconds"),
                                QStringLiteral("HistoryEnabled"),
                                QStringLiteral("HistoryStyle"),
                                QStringLiteral("HistorySize"),
                                QStringLiteral("OrvaneStyle"),
                                QStringLiteral("ExpandedActive"),
                                QStringLiteral("ExpandedNotActive"),
                                QStringLiteral("WindowX"),
                                QStringLiteral("WindowY"),
                                QStringLiteral("WindowW"),
                                QStringLiteral("WindowH")};
    for (const QString& sName : cSaved)
        QVERIFY2(StoredValue(sName) != -1 || sName == u"WindowX", qPrintable(sName));
    QVERIFY(StoredValue(QStringLiteral("WindowW")) > 0);
    // The helper ended with it.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(cHelpers.first())), 10000);
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_EndToEnd.moc"
