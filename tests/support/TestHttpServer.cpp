/*
 * A QTcpServer on localhost passes each accepted socket's bytes to OnReadyRead, which buffers
 * them, parses each complete request, records it and runs the route's handler. Answer sends the
 * reply at once, after a delay, or once releaseWhen agrees. Respond then writes a sized reply or
 * hands over to StartStream, which feeds pieces while the socket has room or on a timer.
 * cUnanswered and iInFlight count requests per socket and in total, from parsing until the answer
 * goes out or the client disconnects; iMostInFlight keeps the peak.
 */
#include "TestHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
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

bool TestHttpServer::Listen(quint16 iPort)
{
    // Port 0 lets the system pick a free port, which Port() then reports.
    return oServer.listen(QHostAddress::LocalHost, iPort);
}

void TestHttpServer::Close()
{
    oServer.close();
}

QString TestHttpServer::Url(const QString& sPathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(sPathAndQuery);
}

void TestHttpServer::Route(const QByteArray& path, Handler handler)
{
    // A path routed twice keeps only the later handler; paths match exactly and without the query.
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
    // For user "a" and password "b" this is "Basic YTpi", which is compared byte for byte with the
    // header.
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

// The peak restarts from what is in flight now, not from zero; the recorded requests stay until
// ClearRequests.
void TestHttpServer::ResetCounts()
{
    iMostInFlight = iInFlight;
    iConnections = 0;
    cAnswered.clear();
}

void TestHttpServer::OnNewConnection()
{
    while (QTcpSocket* pSocket = oServer.nextPendingConnection()) {
        ++iConnections;
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { OnReadyRead(pSocket); });
        connect(pSocket, &QTcpSocket::disconnected, this, [this, pSocket] {
            // Drops any half-read request and the socket's unanswered count, so a later answer
            // finds no entry in EndInFlight.
            cBuffers.remove(pSocket);
            // What the client gave up waiting for is no longer in flight.
            iInFlight -= cUnanswered.take(pSocket);
            pSocket->deleteLater();
        });
    }
}

void TestHttpServer::OnReadyRead(QTcpSocket* pSocket)
{
    cBuffers[pSocket] += pSocket->readAll();
    // With keep-alive a connection carries one request after the other.
    for (;;) {
        // Looked up again on each round, because the previous round's handler may have changed the
        // hash.
        QByteArray& buffer = cBuffers[pSocket];
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;

        Request request;
        // Split on '\n' only; the trimming below removes each line's trailing '\r'.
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
        // With headerEnd 20 and length 5, the request is complete at 29 bytes (20 + 4 for the
        // blank line + 5); a missing Content-Length counts as 0.
        if (buffer.size() < headerEnd + 4 + length)
            return; // the body is still on its way
        request.body = buffer.mid(headerEnd + 4, length);
        // Only this request's bytes are removed, so a pipelined next request stays for the next
        // round.
        buffer.remove(0, headerEnd + 4 + length);
        cRequests.append(request);
        // Counted as in flight from here until its answer is sent or the socket disconnects.
        ++iInFlight;
        ++cUnanswered[pSocket];
        iMostInFlight = std::max(iMostInFlight, iInFlight);

        // The handler may let events run: nothing of the buffers is held
        // across it, and the socket may be gone after it.
        QPointer<QTcpSocket> guard(pSocket);
        Response response;
        if (const auto route = cRoutes.constFind(request.path); route != cRoutes.constEnd()) {
            response = route.value()(request);
        } else {
            response.status = 404;
            response.body = QByteArrayLiteral("<html><body>Not here</body></html>");
        }
        // Nothing is answered or parsed further on a socket that was deleted during the handler.
        if (!guard)
            return;
        // A request with bNoResponse stays in flight until the client disconnects.
        if (!response.bNoResponse)
            Answer(pSocket, response, request.path);
        // Without keep-alive the loop ends after one request, and any later bytes stay in the
        // buffer.
        if (!bKeepAlive)
            return;
    }
}

void TestHttpServer::Answer(QTcpSocket* pSocket, const Response& response, const QByteArray& path)
{
    QPointer<QTcpSocket> guard(pSocket);
    // The reply is copied into the lambda, since it may go out after this call returns.
    auto send = [this, guard, response, path] {
        if (!guard)
            return;
        cAnswered.append(path);
        // The count drops before the write, so InFlight already reflects the answer by the time
        // the client sees it.
        EndInFlight(guard);
        Respond(guard, response);
    };
    if (!response.releaseWhen) {
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, this, send);
        else
            send();
        return;
    }
    // Held: asked again and again, and answered once it says so. The timer
    // goes with the socket if the client gives up first.
    auto* pPoll = new QTimer(pSocket);
    pPoll->setInterval(5);
    connect(pPoll, &QTimer::timeout, this, [pPoll, send, release = response.releaseWhen] {
        if (!release())
            return;
        pPoll->stop();
        pPoll->deleteLater();
        send();
    });
    // Polling begins after delayMs, or on the next turn of the event loop when there is no delay.
    QTimer::singleShot(std::max(response.delayMs, 0), pPoll, qOverload<>(&QTimer::start));
}

void TestHttpServer::EndInFlight(QTcpSocket* pSocket)
{
    const auto it = cUnanswered.find(pSocket);
    // Nothing is taken off when the disconnect already removed the socket's count or the count is
    // 0.
    if (it == cUnanswered.end() || *it == 0)
        return;
    --*it;
    --iInFlight;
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
    // Content-Length always follows the handler's headers and is always the body's size.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!bKeepAlive)
        out += "Connection: close\r\n";
    out += "\r\n" + response.body;
    pSocket->write(out);
    // Qt writes the pending bytes before the socket closes.
    if (!bKeepAlive)
        pSocket->disconnectFromHost();
}

void TestHttpServer::StartStream(QTcpSocket* pSocket, const Response& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // There is no Content-Length: the client knows the body has ended when the connection closes.
    head += "Connection: close\r\n\r\n";
    pSocket->write(head);

    // Kept small so that a client that stops reading stops the stream soon.
    constexpr qint64 kRoom = 256 * 1024;
    struct State {
        qint64 lOffset = 0;
        bool bEnded = false;
    };
    // Shared by the feeder and the disconnect handler, so a cut stream stops feeding and is
    // counted once.
    auto pState = std::make_shared<State>();
    QPointer<QTcpSocket> guard(pSocket);
    const auto stream = response.stream;
    const bool bTimed = response.streamIntervalMs > 0;
    auto feed = [this, guard, pState, stream, bTimed] {
        // Pieces are written while bytesToWrite stays under kRoom. A client that stops reading
        // fills the buffer, and feeding pauses until bytesWritten fires.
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
    // A disconnect before the empty piece counts as cut by the client; bEnded makes sure it counts
    // only once.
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
    // The first feed runs now; later ones come from the timer or from bytesWritten.
    feed();
}
