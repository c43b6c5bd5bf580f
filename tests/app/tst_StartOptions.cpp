// What the program settles before its first window: --help and --version
// answer at once and leave a running instance alone, every other argument is
// handed over as before, and a Wayland session with XWayland runs on X11.

#include "SingleInstance.h"
#include "StartOptions.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// iExit stays -1 when the program does not start within 10 s, is still running after 60 s, or ends
// by a crash. sOut is filled whenever the process ended within the deadline, whatever its exit
// status.
struct Started {
    int iExit = -1;
    QString sOut;
};

// The real program with a changed environment; the test's event loop runs
// meanwhile, so that the stand-in running instance can take a hand-over.
Started StartProgram(const QStringList& cArguments, const QProcessEnvironment& oEnvironment)
{
    QProcess oProcess;
    oProcess.setProcessEnvironment(oEnvironment);
    oProcess.start(qEnvironmentVariable("ORVANE_BIN"), cArguments);
    Started oStarted;
    if (!oProcess.waitForStarted(10000))
        return oStarted;
    // Polls every 10 ms with QTest::qWait rather than blocking in waitForFinished, so the test's
    // event loop keeps serving oRunning while the child hands its arguments over.
    for (QDeadlineTimer deadline(60000); oProcess.state() != QProcess::NotRunning && !deadline.hasExpired();)
        QTest::qWait(10);
    // A program that outlasts the deadline is killed and reported with -1, so every comparison of
    // the exit code with 0 fails.
    if (oProcess.state() != QProcess::NotRunning) {
        oProcess.kill();
        oProcess.waitForFinished(5000);
        return oStarted;
    }
    // A crash counts as -1 even though exitCode() would still return a number.
    oStarted.iExit = oProcess.exitStatus() == QProcess::NormalExit ? oProcess.exitCode() : -1;
    // Only standard output is read; the default channel mode keeps standard error apart, so it
    // never shows up here.
    oStarted.sOut = QString::fromUtf8(oProcess.readAllStandardOutput());
    return oStarted;
}

// Copies the test's own environment and drops each named variable; a name that is not set is
// simply skipped.
QProcessEnvironment Without(const QStringList& cNames)
{
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    for (const QString& sName : cNames)
        oEnvironment.remove(sName);
    return oEnvironment;
}

} // namespace

class tst_StartOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void platformForTheSession_data();
    void platformForTheSession();
    void helpAndVersionAnswerAtOnce_data();
    void helpAndVersionAnswerAtOnce();
    void otherArgumentsAreHandedOver();
    void waylandSessionWithXWaylandRunsOnX11();

private:
    // Listens from initTestCase on, so each program a test starts meets an instance that is
    // already running.
    SingleInstance oRunning;
    // Collects each text oRunning receives. The listener lives through all tests, so each test
    // that checks it clears it first.
    QStringList cReceived;
};

void tst_StartOptions::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("ORVANE_BIN"));
    // Stands in for a running Orvane: it takes what later starts hand over.
    QVERIFY(oRunning.Listen());
    // With this as the context object, the lambda is dropped together with the test object.
    connect(&oRunning, &SingleInstance::received, this, [this](const QString& sText) { cReceived << sText; });
}

void tst_StartOptions::platformForTheSession_data()
{
    QTest::addColumn<QByteArray>("sQtQpaPlatform");
    QTest::addColumn<QByteArray>("sWaylandDisplay");
    QTest::addColumn<QByteArray>("sDisplay");
    QTest::addColumn<QStringList>("cArguments");
    // An empty sPlatform means no platform is chosen. Only the first row, with a Wayland display,
    // an X display and no choice made by the user, expects "xcb".
    QTest::addColumn<QByteArray>("sPlatform");
    QTest::newRow("wayland with xwayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << QStringList() << QByteArray("xcb");
    QTest::newRow("wayland without xwayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray() << QStringList() << QByteArray();
    QTest::newRow("x11") << QByteArray() << QByteArray() << QByteArray(":0") << QStringList() << QByteArray();
    QTest::newRow("the user's platform") << QByteArray("wayland") << QByteArray("wayland-0")
                                         << QByteArray(":0") << QStringList() << QByteArray();
    QTest::newRow("the user's -platform")
        << QByteArray() << QByteArray("wayland-0") << QByteArray(":0")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("wayland")} << QByteArray();
}

void tst_StartOptions::platformForTheSession()
{
    QFETCH(QByteArray, sQtQpaPlatform);
    QFETCH(QByteArray, sWaylandDisplay);
    QFETCH(QByteArray, sDisplay);
    QFETCH(QStringList, cArguments);
    QFETCH(QByteArray, sPlatform);
    // PlatformForSession is called directly here; no process is started.
    QCOMPARE(PlatformForSession(sQtQpaPlatform, sWaylandDisplay, sDisplay, cArguments), sPlatform);
}

void tst_StartOptions::helpAndVersionAnswerAtOnce_data()
{
    QTest::addColumn<QStringList>("cArguments");
    QTest::addColumn<QString>("sFirstLine");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                               << QStringLiteral("Orvane 1.0.171");
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << QStringLiteral("Orvane 1.0.171");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")}
                            << QStringLiteral("Usage: orvane [FILE.orv...]");
    // Help is still answered when the option follows a file argument.
    QTest::newRow("-h among files") << QStringList{QStringLiteral("a.orv"), QStringLiteral("-h")}
                                    << QStringLiteral("Usage: orvane [FILE.orv...]");
}

void tst_StartOptions::helpAndVersionAnswerAtOnce()
{
    QFETCH(QStringList, cArguments);
    QFETCH(QString, sFirstLine);
    cReceived.clear();
    // Not even a display is needed.
    const Started oStarted =
        StartProgram(cArguments, Without({QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                          QStringLiteral("QT_QPA_PLATFORM")}));
    QCOMPARE(oStarted.iExit, 0);
    QCOMPARE(oStarted.sOut.section(u'\n', 0, 0), sFirstLine);
    // Gives a late hand-over time to arrive before the check that none came.
    QTest::qWait(200);
    QCOMPARE(cReceived, QStringList());
}

void tst_StartOptions::otherArgumentsAreHandedOver()
{
    cReceived.clear();
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets this start run without any display.
    oEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Started oStarted =
        StartProgram({QStringLiteral("first one.orv"), QStringLiteral("--second.orv")}, oEnvironment);
    QCOMPARE(oStarted.iExit, 0);
    // One hand-over with both arguments, whatever its form.
    QCOMPARE(cReceived.size(), 1);
    QVERIFY2(cReceived.at(0).contains(QStringLiteral("first one.orv")) &&
                 cReceived.at(0).contains(QStringLiteral("--second.orv")),
             qPrintable(cReceived.at(0)));
}

void tst_StartOptions::waylandSessionWithXWaylandRunsOnX11()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the virtual X display");
    cReceived.clear();
    // A Wayland session whose compositor is not there: only the X11 platform
    // can start, and Qt's own -platform option must not reach the hand-over.
    QProcessEnvironment oEnvironment = Without({QStringLiteral("QT_QPA_PLATFORM")});
    // The Wayland socket named here does not exist, so only the X11 platform can come up.
    oEnvironment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("orvane-test-no-such-wayland"));
    oEnvironment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    const Started oStarted = StartProgram({QStringLiteral("plugin.orv")}, oEnvironment);
    QCOMPARE(oStarted.iExit, 0);
    QCOMPARE(cReceived.size(), 1);
    // The hand-over must carry the file but neither the word "platform" nor "xcb", so no -platform
    // option added at start leaks into it.
    QVERIFY2(cReceived.at(0).contains(QStringLiteral("plugin.orv")) &&
                 !cReceived.at(0).contains(QStringLiteral("platform")) &&
                 !cReceived.at(0).contains(QStringLiteral("xcb")),
             qPrintable(cReceived.at(0)));
}

QTEST_MAIN(tst_StartOptions)
#include "tst_StartOptions.moc"
