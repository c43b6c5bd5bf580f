#include "TestHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent)
{
    connect(&oServer, &QTcpServer::newConnection, this, &TestHttpServer::OnNewConnection);
}

TestHttpServer::~TestHttpServer()
{
    // The sockets are children of oServer, which is destroyed after cBuffers;
    // a socket still connected would then report its disconnection into a
    // destroyed hash. Cut them loose first.
    oServer.close();
    const QList<QTcpSocket*> cSockets = oServer.findChildren<QTcpSocket*>();
    for (QTcpSocket* pSocket : cSockets) {
        disconnect(pSocket, nullptr, this, nullptr);
        delete pSocket;
    }
}

bool TestHttpServer::Listen()
{
    return oServer.listen(QHostAddress::LocalHost, 0);
}

QString TestHttpServer::Url(const QString& sPathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(sPathAndQuery);
}

void TestHttpServer::Route(const QByteArray& path, Handler handler)
{
    cRoutes.insert(path, std::move(handler));
}

TestHttpServer::Response TestHttpServer::Ok(const QByteArray& body, const QByteArray& contentType)
{
    Response response;
    response.body = body;
    response.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    return response;
}

void TestHttpServer::SetPage(const QByteArray& path, const QByteArray& body, const QByteArray& contentType)
{
    Route(path, [body, contentType](const Request&) { return Ok(body, contentType); });
}

void TestHttpServer::RequireBasicAuth(const QByteArray& path, const QByteArray& user,
                                      const QByteArray& password, const QByteArray& body)
{
    const QByteArray expected = "Basic " + QByteArray(user + ':' + password).toBase64();
    Route(path, [expected, body](const Request& request) {
        if (request.headers.value("authorization") == expected)
            return Ok(body);
        Response denied;
        denied.status = 401;
        denied.headers.append(
            {QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Basic realm=\"test\"")});
        denied.body = QByteArrayLiteral("denied");
        return denied;
    });
}

int TestHttpServer::RequestCount(const QByteArray& path) const
{
    int n = 0;
    for (const Request& request : cRequests)
        n += request.path == path ? 1 : 0;
    return n;
}

void TestHttpServer::OnNewConnection()
{
    while (QTcpSocket* pSocket = oServer.nextPendingConnection()) {
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { OnReadyRead(pSocket); });
        connect(pSocket, &QTcpSocket::disconnected, this, [this, pSocket] {
            cBuffers.remove(pSocket);
            pSocket->deleteLater();
        });
    }
}

void TestHttpServer::OnReadyRead(QTcpSocket* pSocket)
{
    QByteArray& buffer = cBuffers[pSocket];
    buffer += pSocket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const qsizetype queryAt = request.target.indexOf('?');
    request.path = queryAt < 0 ? request.target : request.target.left(queryAt);
    request.query = queryAt < 0 ? QByteArray() : request.target.mid(queryAt + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return; // the body is still on its way
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    cRequests.append(request);

    Response response;
    if (const auto route = cRoutes.constFind(request.path); route != cRoutes.constEnd()) {
        response = route.value()(request);
    } else {
        response.status = 404;
        response.body = QByteArrayLiteral("<html><body>Not here</body></html>");
    }
    if (response.bNoResponse)
        return;
    if (response.delayMs > 0) {
        QPointer<QTcpSocket> guard(pSocket);
        QTimer::singleShot(response.delayMs, this, [this, guard, response] {
            if (guard)
                Respond(guard, response);
        });
        return;
    }
    Respond(pSocket, response);
}

void TestHttpServer::Respond(QTcpSocket* pSocket, const Response& response)
{
    if (response.stream) {
        StartStream(pSocket, response);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += response.body;
    pSocket->write(out);
    pSocket->disconnectFromHost();
}

void TestHttpServer::StartStream(QTcpSocket* pSocket, const Response& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    pSocket->write(head);

    // Kept small so that a client that stops reading stops the stream soon.
    constexpr qint64 kRoom = 256 * 1024;
    struct State {
        qint64 lOffset = 0;
        bool bEnded = false;
    };
    auto pState = std::make_shared<State>();
    QPointer<QTcpSocket> guard(pSocket);
    const auto stream = response.stream;
    const bool bTimed = response.streamIntervalMs > 0;
    auto feed = [this, guard, pState, stream, bTimed] {
        while (guard && !pState->bEnded && guard->state() == QAbstractSocket::ConnectedState &&
               guard->bytesToWrite() < kRoom) {
            const QByteArray piece = stream(pState->lOffset);
            if (piece.isEmpty()) {
                pState->bEnded = true;
                guard->disconnectFromHost();
                return;
            }
            guard->write(piece);
            pState->lOffset += piece.size();
            lStreamedBytes += piece.size();
            if (bTimed)
                return;
        }
    };
    connect(pSocket, &QTcpSocket::disconnected, this, [this, pState] {
        if (!pState->bEnded) {
            pState->bEnded = true;
            ++iStreamsCutByClient;
        }
    });
    if (bTimed) {
        auto* pTimer = new QTimer(pSocket);
        connect(pTimer, &QTimer::timeout, this, feed);
        pTimer->start(response.streamIntervalMs);
    } else {
        connect(pSocket, &QTcpSocket::bytesWritten, this, feed);
    }
    feed();
}
