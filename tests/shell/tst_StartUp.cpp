#include "SingleInstance.h"
#include "modCommandLine.h"

#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class tst_StartUp : public QObject {
    Q_OBJECT

private slots:
    void splitCommandLine_data();
    void splitCommandLine();
    void joinedArgumentsSplitBack();
    void handOverReachesTheRunningInstance();
    void handOverIsAcknowledgedBeforeItIsHandled();
    void staleSocketIsTakenOver();
    void noInstanceNoHandOver();
    void longCommandLinesAreHandedOver_data();
    void longCommandLinesAreHandedOver();
};

void tst_StartUp::splitCommandLine_data()
{
    QTest::addColumn<QString>("sCommand");
    QTest::addColumn<QStringList>("cTokens");

    const auto row = [](const char* sTag, const char* sCommand, const QStringList& cTokens) {
        QTest::newRow(sTag) << QString::fromUtf8(sCommand) << cTokens;
    };
    row("one path", "/home/a/Weather.orv", {QStringLiteral("/home/a/Weather.orv")});
    row("two paths", "/a/one.orv /b/two.orv", {QStringLiteral("/a/one.orv"), QStringLiteral("/b/two.orv")});
    row("quoted with spaces, then another", "\"/a/my plugin.orv\" /b/two.orv",
        {QStringLiteral("/a/my plugin.orv"), QStringLiteral("/b/two.orv")});
    // The character after a closing quote is taken to be the space.
    row("no space after the quote", "\"/a/x.orv\"/b/y.orv",
        {QStringLiteral("/a/x.orv"), QStringLiteral("b/y.orv")});
    row("two spaces give an empty token", "a  b", {QStringLiteral("a"), QString(), QStringLiteral("b")});
    row("trailing space", "a ", {QStringLiteral("a")});
    row("empty quotes", "\"\" a", {QString(), QStringLiteral("a")});
    row("nothing", "", {});
    row("open quote to the end", "\"/a/b c", {QStringLiteral("/a/b c")});
}

void tst_StartUp::splitCommandLine()
{
    QFETCH(QString, sCommand);
    QFETCH(QStringList, cTokens);
    QCOMPARE(SplitCommandLine(sCommand), cTokens);
}

void tst_StartUp::joinedArgumentsSplitBack()
{
    const QStringList cArguments = {QStringLiteral("/home/me/My Plugins/Weather.orv"),
                                    QStringLiteral("/tmp/x.orv")};
    QCOMPARE(SplitCommandLine(JoinCommandLine(cArguments)), cArguments);
    QCOMPARE(JoinCommandLine({}), QString());
}

namespace {

// The running instance on a thread of its own, as it would be in its own
// process: a later start blocks until it has taken the text.
class RunningInstance {
public:
    RunningInstance()
    {
        auto* pRunning = new SingleInstance;
        bListening = pRunning->Listen();
        pRunning->moveToThread(&oThread);
        QObject::connect(&oThread, &QThread::finished, pRunning, &QObject::deleteLater);
        QObject::connect(
            pRunning, &SingleInstance::received, pRunning,
            [this](const QString& sText) {
                const QMutexLocker oLocked(&oLock);
                cReceived << sText;
            },
            Qt::DirectConnection);
        oThread.start();
    }
    ~RunningInstance() { Stop(); }
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

    bool bListening = false;
    QStringList Received()
    {
        const QMutexLocker oLocked(&oLock);
        return cReceived;
    }
    void Stop()
    {
        oThread.quit();
        oThread.wait();
    }

private:
    QThread oThread;
    QMutex oLock;
    QStringList cReceived;
};

} // namespace

void tst_StartUp::handOverReachesTheRunningInstance()
{
    RunningInstance oRunning;
    QVERIFY(oRunning.bListening);
    SingleInstance oLater;
    QCOMPARE(oLater.HandOver(QStringLiteral("_OPEN")), SingleInstance::HandOverResult::Taken);
    QCOMPARE(oLater.HandOver(QStringLiteral("\"/a/my plugin.orv\" /b/two.orv")),
             SingleInstance::HandOverResult::Taken);
    // Taken, then handled: the handling follows on the running side.
    QTRY_COMPARE(oRunning.Received().size(), 2);
    oRunning.Stop();
    QCOMPARE(oRunning.Received(),
             QStringList({QStringLiteral("_OPEN"), QStringLiteral("\"/a/my plugin.orv\" /b/two.orv")}));
}

namespace {

// Runs events the way a message box does while it waits for the user: in an
// event loop of its own, until bDone says so or the time is up.
void RunNestedLoop(const std::function<bool()>& bDone, int iMilliseconds)
{
    QEventLoop oLoop;
    QTimer oPoll;
    QObject::connect(&oPoll, &QTimer::timeout, &oLoop, [&] {
        if (bDone())
            oLoop.quit();
    });
    oPoll.start(5);
    QTimer::singleShot(iMilliseconds, &oLoop, &QEventLoop::quit);
    oLoop.exec();
}

} // namespace

void tst_StartUp::handOverIsAcknowledgedBeforeItIsHandled()
{
    // The running instance handles a command line by showing a message box;
    // the later start must have its answer while the box is still open, and
    // a later start that gives up meanwhile must not take the running one
    // down with it.
    SingleInstance oRunning;
    QVERIFY(oRunning.Listen());
    QLocalSocket oLater;
    bool bHandled = false;
    bool bAnsweredWhileHandling = false;
    connect(&oRunning, &SingleInstance::received, this, [&](const QString& sText) {
        QCOMPARE(sText, QStringLiteral("/tmp/bad.orv"));
        RunNestedLoop([&] { return oLater.bytesAvailable() > 0; }, 3000);
        bAnsweredWhileHandling = oLater.bytesAvailable() > 0;
        // The later start ends; its end reaches the running instance while
        // the box is still open.
        oLater.abort();
        RunNestedLoop([] { return false; }, 300);
        bHandled = true;
    });

    oLater.connectToServer(oRunning.ServerName());
    QVERIFY(oLater.waitForConnected(5000));
    QByteArray oMessage;
    QDataStream oOut(&oMessage, QIODevice::WriteOnly);
    oOut.setVersion(QDataStream::Qt_6_0);
    oOut << QByteArrayLiteral("/tmp/bad.orv");
    oLater.write(oMessage);
    QTRY_VERIFY_WITH_TIMEOUT(bHandled, 10000);
    QVERIFY(bAnsweredWhileHandling);
}

void tst_StartUp::staleSocketIsTakenOver()
{
    // A crashed instance leaves its socket file behind: nobody answers on it.
    SingleInstance oProbe;
    const QByteArray oPath = QFile::encodeName(QDir::tempPath() + u'/' + oProbe.ServerName());
    const int iSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(iSocket >= 0);
    sockaddr_un oAddress = {};
    oAddress.sun_family = AF_UNIX;
    QVERIFY(size_t(oPath.size()) < sizeof oAddress.sun_path);
    std::memcpy(oAddress.sun_path, oPath.constData(), size_t(oPath.size()));
    QCOMPARE(::bind(iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress), 0);
    ::close(iSocket); // the file stays, nobody listens
    QVERIFY(QFile::exists(QFile::decodeName(oPath)));

    QCOMPARE(oProbe.HandOver(QStringLiteral("_OPEN"), 500), SingleInstance::HandOverResult::NoInstance);
    SingleInstance oNew;
    QVERIFY(oNew.Listen());
}

void tst_StartUp::noInstanceNoHandOver()
{
    SingleInstance oFirst;
    QCOMPARE(oFirst.HandOver(QStringLiteral("_OPEN"), 500), SingleInstance::HandOverResult::NoInstance);
}

// A later start with a long list of files (82 KB were dropped in silence)
// hands over whatever the system lets through; longer than the running
// instance takes, it hears so and can say so.
void tst_StartUp::longCommandLinesAreHandedOver_data()
{
    QTest::addColumn<qsizetype>("iLength");
    QTest::addColumn<bool>("bTaken");
    QTest::newRow("82 KB") << qsizetype(82 * 1024) << true;
    QTest::newRow("6 MB, the most Linux allows") << qsizetype(6 * 1024 * 1024) << true;
    QTest::newRow("past the limit") << SingleInstance::kMaxHandOverBytes + 1 << false;
}

void tst_StartUp::longCommandLinesAreHandedOver()
{
    QFETCH(qsizetype, iLength);
    QFETCH(bool, bTaken);
    RunningInstance oRunning;
    QVERIFY(oRunning.bListening);
    QString sText;
    sText.reserve(iLength);
    for (int i = 0; sText.size() < iLength; ++i)
        sText += QStringLiteral("/home/me/plugins/p%1.orv ").arg(i);
    sText.truncate(iLength);
    SingleInstance oLater;
    QCOMPARE(oLater.HandOver(sText, 30000),
             bTaken ? SingleInstance::HandOverResult::Taken : SingleInstance::HandOverResult::Refused);
    if (bTaken)
        QTRY_COMPARE_WITH_TIMEOUT(oRunning.Received().size(), 1, 10000);

    // A start that announces more than is taken hears so, and the running
    // instance reads none of it.
    QLocalSocket oRaw;
    oRaw.connectToServer(oLater.ServerName());
    QVERIFY(oRaw.waitForConnected(5000));
    const quint32 lAnnounced = qToBigEndian(quint32(SingleInstance::kMaxHandOverBytes + 1));
    oRaw.write(reinterpret_cast<const char*>(&lAnnounced), sizeof lAnnounced);
    QVERIFY(oRaw.waitForReadyRead(5000));
    QCOMPARE(oRaw.read(1), QByteArray("\x15"));

    oRunning.Stop();
    QCOMPARE(oRunning.Received(), bTaken ? QStringList{sText} : QStringList());
}

QTEST_MAIN(tst_StartUp)
#include "tst_StartUp.moc"
