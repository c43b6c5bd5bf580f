/*
 * Serves DemoPages over plain HTTP/1.1 on the loopback address, with one request per connection.
 * Accept takes new sockets, refuses them past 64 open, and gives each one an entry in cHeads and a
 * 10-second timer that aborts it. ReadFrom collects bytes into that entry until the blank line
 * that ends the head, parses the request line and the Authorization header, and asks the pages for
 * a reply; Respond writes the status, headers and body, then closes. An entry exists only while
 * its request is still being read, so later data on the connection is ignored.
 */
#include "DemoServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// A request head larger than this is no request of a browser or of Orvane.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;
// A connection that does not finish its request in this time is dropped.
constexpr int kRequestTimeoutMs = 10000;
// More open connections than this are refused until some close.
constexpr int kMaxConnections = 64;

// Only the statuses this server and the pages produce get their own text; any other code is sent
// as Error.
const char* StatusText(int iStatus)
{
    switch (iStatus) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Error";
    }
}

DemoPages::Reply PlainReply(int iStatus, const QByteArray& sText)
{
    DemoPages::Reply oReply;
    oReply.iStatus = iStatus;
    oReply.contentType = QByteArrayLiteral("text/plain");
    oReply.body = sText + '\n';
    return oReply;
}

} // namespace

DemoServer::DemoServer(int iIntervalSeconds, QObject* pParent) : QObject(pParent), oPages(iIntervalSeconds)
{
    // Also caps the queue of connections that Accept has not yet taken.
    oServer.setMaxPendingConnections(kMaxConnections);
    connect(&oServer, &QTcpServer::newConnection, this, &DemoServer::Accept);
}

DemoServer::~DemoServer()
{
    // The sockets are children of the listening server, which goes after the
    // table they report to; cut them loose first.
    oServer.close();
    const QList<QTcpSocket*> cSockets = oServer.findChildren<QTcpSocket*>();
    for (QTcpSocket* pSocket : cSockets) {
        // Without this, a socket's disconnected handler could still reach cHeads while the server
        // is being destroyed.
        disconnect(pSocket, nullptr, this, nullptr);
        delete pSocket;
    }
}

bool DemoServer::Listen(quint16 iPort)
{
    return oServer.listen(QHostAddress::LocalHost, iPort);
}

void DemoServer::Accept()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* pSocket = oServer.nextPendingConnection()) {
        // Past the limit, the socket is dropped at once and never gets a cHeads entry.
        if (cHeads.size() >= kMaxConnections) {
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
        cHeads.insert(pSocket, QByteArray());
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { ReadFrom(pSocket); });
        connect(pSocket, &QTcpSocket::disconnected, this, [this, pSocket] {
            cHeads.remove(pSocket);
            pSocket->deleteLater();
        });
        auto* pTimeout = new QTimer(pSocket);
        pTimeout->setSingleShot(true);
        connect(pTimeout, &QTimer::timeout, pSocket, &QTcpSocket::abort);
        pTimeout->start(kRequestTimeoutMs);
    }
}

void DemoServer::ReadFrom(QTcpSocket* pSocket)
{
    auto it = cHeads.find(pSocket);
    if (it == cHeads.end())
        return;
    // Reads no more than the room left below kMaxHeadBytes + 1, so an oversized head just passes
    // the limit and is caught below.
    it->append(pSocket->read(kMaxHeadBytes + 1 - it->size()));
    const qsizetype iEnd = it->indexOf("\r\n\r\n");
    if (iEnd < 0) {
        if (it->size() > kMaxHeadBytes)
            Respond(pSocket, PlainReply(400, "Request too large"));
        return;
    }

    // Splits on \n alone; trimmed later removes the \r of each line.
    const QList<QByteArray> cLines = it->left(iEnd).split('\n');
    const QList<QByteArray> cRequestLine = cLines.value(0).trimmed().split(' ');
    QByteArray sAuthorization;
    for (qsizetype i = 1; i < cLines.size(); ++i) {
        const QByteArray& sLine = cLines.at(i);
        const qsizetype iColon = sLine.indexOf(':');
        // Header names are compared without regard to case; if Authorization is repeated, the last
        // one wins.
        if (iColon > 0 && sLine.left(iColon).trimmed().toLower() == "authorization")
            sAuthorization = sLine.mid(iColon + 1).trimmed();
    }
    // The request's body, if any, is never read: no page takes one.
    cHeads.erase(it);

    // Expects exactly method, target and version: "GET /news HTTP/1.1" splits into 3, while a
    // doubled space adds an empty part and gives a 400.
    if (cRequestLine.size() != 3) {
        Respond(pSocket, PlainReply(400, "Bad request"));
        return;
    }
    const QByteArray sMethod = cRequestLine.at(0);
    // POST is answered like GET.
    if (sMethod != "GET" && sMethod != "HEAD" && sMethod != "POST") {
        Respond(pSocket, PlainReply(405, "Method not allowed"));
        return;
    }
    QByteArray sPath = cRequestLine.at(1);
    const qsizetype iQuery = sPath.indexOf('?');
    if (iQuery >= 0)
        sPath.truncate(iQuery);
    DemoPages::Reply oReply = oPages.Answer(sPath, sAuthorization);
    if (sMethod == "HEAD") {
        // The length a GET would get, so Respond does not add its own length of 0.
        oReply.headers.append({QByteArrayLiteral("Content-Length"), QByteArray::number(oReply.body.size())});
        oReply.body.clear();
    }
    Respond(pSocket, oReply);
}

void DemoServer::Respond(QTcpSocket* pSocket, const DemoPages::Reply& oReply)
{
    // Ends reading for this socket, whichever path led here.
    cHeads.remove(pSocket);
    QByteArray sHead = "HTTP/1.1 " + QByteArray::number(oReply.iStatus) + ' ' + StatusText(oReply.iStatus) +
                       "\r\nContent-Type: " + oReply.contentType + "\r\nCache-Control: no-store" +
                       "\r\nConnection: close\r\n";
    bool bLengthGiven = false;
    for (const auto& oHeader : oReply.headers) {
        sHead += oHeader.first + ": " + oHeader.second + "\r\n";
        bLengthGiven = bLengthGiven || oHeader.first == "Content-Length";
    }
    if (!bLengthGiven)
        sHead += "Content-Length: " + QByteArray::number(oReply.body.size()) + "\r\n";
    pSocket->write(sHead + "\r\n" + oReply.body);
    // The close waits until the queued bytes are written.
    pSocket->disconnectFromHost();
}
