// The demo as "scripts/run --demo" starts it, without the build: the demo
// pages and the real program in a demo profile. Within its first minute it
// shows the share price's popup and the train fare that only the page's
// script fills in, and asks for the headlines' word; a tray that
// only comes later still gets the icon; ending the demo ends the pages too,
// and the user's own profile is never touched.

#include "DesktopProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

QString ReadText(const QString& sPath)
{
    QFile oFile(sPath);
    return oFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(oFile.readAll()) : QString();
}

} // namespace

class tst_Demo : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void firstMinute();

private:
    QTemporaryDir dir;
    QProcess oDemo;
    QProcess oTrayHost;
};

void tst_Demo::cleanupTestCase()
{
    if (oTrayHost.state() != QProcess::NotRunning) {
        oTrayHost.kill();
        oTrayHost.waitForFinished(5000);
    }
    if (oDemo.state() != QProcess::NotRunning) {
        ::kill(pid_t(oDemo.processId()), SIGTERM);
        if (!oDemo.waitForFinished(20000))
            oDemo.kill();
    }
}

void tst_Demo::firstMinute()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        QSKIP("needs the virtual display and the private folders of the test command");
    const QString sProfile = dir.filePath(QStringLiteral("profile"));
    const QString sShots = QStringLiteral(ORVANE_SCREENSHOT_DIR);
    QDir().mkpath(sShots);
    for (const char* sTool : {"xdotool", "xwininfo", "trayer", "import"})
        QVERIFY2(!Tool(sTool).isEmpty(), sTool);

    oDemo.setProcessChannelMode(QProcess::MergedChannels);
    oDemo.setStandardOutputFile(sShots + QStringLiteral("/demo.log"));
    // The pages stay at their first step: the test looks for known alerts.
    oDemo.start(qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/scripts/demo"),
                {qEnvironmentVariable("ORVANE_BUILD_DIR"), QStringLiteral("--profile"), sProfile,
                 QStringLiteral("--interval"), QStringLiteral("3600")});
    QVERIFY(oDemo.waitForStarted());

    // The first check, 15 seconds after the start: the share price's popup
    // and the question for the word to look for in the headlines.
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(QStringLiteral("Orvane Demo Exchange - Share price")).isEmpty(),
                             60000);
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(QStringLiteral("Orvane Demo Town News - Headlines")).isEmpty(),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(QStringLiteral("Orvane Demo Trains - Cheapest fare")).isEmpty(),
                             30000);
    QTest::qWait(1500); // let the popup slide into place
    QProcess::execute(Tool("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                       sShots + QStringLiteral("/demo-first-minute.png")});

    // No tray so far; one that starts now docks the icon shown at start.
    QVERIFY(!TrayHoldsAnIcon(QStringLiteral("panel")));
    oTrayHost.start(Tool("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                     QStringLiteral("--height"), QStringLiteral("24")});
    QVERIFY(oTrayHost.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(TrayHoldsAnIcon(QStringLiteral("panel")), 20000);

    // All of it in the demo profile; none of it in the user's own.
    QVERIFY(QFileInfo::exists(sProfile + QStringLiteral("/config/Orvane/Orvane.conf")));
    QVERIFY(QFileInfo::exists(sProfile + QStringLiteral("/data/Orvane/plugins/active/stock-price.orv")));
    QVERIFY(QFileInfo::exists(sProfile + QStringLiteral("/data/Orvane/plugins/notactive/tickets-sold.orv")));
    QVERIFY(!QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane")));
    QVERIFY(!QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvane")));

    const QRegularExpression oAddress(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
    const auto oMatch = oAddress.match(ReadText(sProfile + QStringLiteral("/demo-pages.log")));
    QVERIFY(oMatch.hasMatch());
    const quint16 iPort = quint16(oMatch.captured(1).toUInt());

    // Ending the demo ends the program, which saves its settings, and the pages.
    ::kill(pid_t(oDemo.processId()), SIGTERM);
    QVERIFY(oDemo.waitForFinished(30000));
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindows(QStringLiteral("Orvane")).isEmpty(), 10000);
    QTcpSocket oProbe;
    oProbe.connectToHost(QStringLiteral("127.0.0.1"), iPort);
    QVERIFY(!oProbe.waitForConnected(2000));
}

QTEST_MAIN(tst_Demo)
#include "tst_Demo.moc"
