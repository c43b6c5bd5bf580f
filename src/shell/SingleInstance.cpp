#include "SingleInstance.h"

#include "DebugLog.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QtEndian>

namespace {

// A hand-over is one length-prefixed text, answered with one byte: taken,
// or refused as too long.
constexpr char kAcknowledge = '\x06';
constexpr char kRefuse = '\x15';

QString UserName()
{
    QString sUser = qEnvironmentVariable("USER");
    if (sUser.isEmpty())
        sUser = qEnvironmentVariable("USERNAME");
    return sUser;
}

QString LockPath(const QString& sServerName)
{
    QString sFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (sFolder.isEmpty())
        sFolder = QDir::tempPath();
    return sFolder + u'/' + sServerName + QStringLiteral(".lock");
}

} // namespace

SingleInstance::SingleInstance(QObject* pParent)
    : QObject(pParent),
      sServerName(QStringLiteral("orvane-") + QLatin1String(kInstanceMark) + u'-' + UserName())
{}

SingleInstance::~SingleInstance() = default;

SingleInstance::HandOverResult SingleInstance::HandOver(const QString& sText, int iTimeoutMilliseconds)
{
    QLocalSocket oSocket;
    oSocket.connectToServer(sServerName);
    if (!oSocket.waitForConnected(iTimeoutMilliseconds))
        return HandOverResult::NoInstance;

    const QByteArray oText = sText.toUtf8();
    if (oText.size() > kMaxHandOverBytes)
        return HandOverResult::Refused;
    QByteArray oMessage;
    QDataStream oOut(&oMessage, QIODevice::WriteOnly);
    oOut.setVersion(QDataStream::Qt_6_0);
    oOut << oText;
    oSocket.write(oMessage);
    // A long text goes out in several writes.
    while (oSocket.bytesToWrite() > 0) {
        if (!oSocket.waitForBytesWritten(iTimeoutMilliseconds))
            return HandOverResult::NoInstance;
    }
    // The running instance answers as soon as it has the text. It is there
    // and has the text even when the answer is slow, so this start ends
    // either way, unless it said no.
    while (oSocket.bytesAvailable() < 1 && oSocket.state() == QLocalSocket::ConnectedState) {
        if (!oSocket.waitForReadyRead(iTimeoutMilliseconds))
            break;
    }
    char cAnswer = kAcknowledge;
    if (oSocket.bytesAvailable() > 0)
        oSocket.getChar(&cAnswer);
    return cAnswer == kRefuse ? HandOverResult::Refused : HandOverResult::Taken;
}

bool SingleInstance::Listen()
{
    // Two starts at the same moment must not both become the running one.
    QLockFile oLock(LockPath(sServerName));
    oLock.setStaleLockTime(10000);
    if (!oLock.tryLock(10000))
        return false;

    pServer = new QLocalServer(this);
    pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!pServer->listen(sServerName)) {
        // A socket nobody answers on was left by a crashed instance; one
        // that answers belongs to a live instance and stays.
        QLocalSocket oProbe;
        oProbe.connectToServer(sServerName);
        if (oProbe.waitForConnected(1000))
            return false;
        QLocalServer::removeServer(sServerName);
        if (!pServer->listen(sServerName)) {
            DebugLog(QStringLiteral("SingleInstance: cannot listen: ") + pServer->errorString());
            return false;
        }
    }
    connect(pServer, &QLocalServer::newConnection, this, &SingleInstance::Accept);
    return true;
}

void SingleInstance::Accept()
{
    while (QLocalSocket* pSocket = pServer->nextPendingConnection()) {
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] { ReadFrom(pSocket); });
        ReadFrom(pSocket);
    }
}

void SingleInstance::ReadFrom(QLocalSocket* pSocket)
{
    QDataStream oIn(pSocket);
    oIn.setVersion(QDataStream::Qt_6_0);
    if (pSocket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    quint32 lLength = 0;
    pSocket->peek(reinterpret_cast<char*>(&lLength), sizeof lLength);
    lLength = qFromBigEndian(lLength);
    if (lLength != 0xFFFFFFFF && lLength > kMaxHandOverBytes) {
        // Said, so that the later start can say it in turn.
        pSocket->write(&kRefuse, 1);
        pSocket->flush();
        pSocket->disconnectFromServer();
        return;
    }
    // Read once it is all there: a long text comes in many pieces, and
    // reading it from its start at each would take the square of its length.
    if (lLength != 0xFFFFFFFF && pSocket->bytesAvailable() < qint64(sizeof(quint32)) + qint64(lLength))
        return;
    oIn.startTransaction();
    QByteArray oText;
    oIn >> oText;
    if (!oIn.commitTransaction())
        return; // the rest is still on its way
    // The later start is answered as soon as the text is here, and the
    // socket is done with before anything handles the text: handling may
    // open a message box, whose event loop would let the later start wait,
    // give up and end, and delete the socket under our feet.
    pSocket->write(&kAcknowledge, 1);
    pSocket->flush();
    pSocket->disconnectFromServer();
    QMetaObject::invokeMethod(
        this, [this, sText = QString::fromUtf8(oText)] { emit received(sText); }, Qt::QueuedConnection);
}
