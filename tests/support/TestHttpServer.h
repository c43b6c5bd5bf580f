#pragma once

// A small HTTP/1.1 server for tests, bound to 127.0.0.1 only. Each path gets
// a handler; a response can be delayed, held until the test says so, never
// sent, or streamed piece by piece for as long as the client keeps reading.
// The server counts the requests it holds unanswered at a time (one server
// is one site to the client), and can keep its connections alive.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

class TestHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target;                     // path and query as sent
        QByteArray path;                       // without the query
        QByteArray query;                      // without the "?"
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;          // answer this much later
        bool bNoResponse = false; // keep the connection open and never answer
        // Instead of body: the body made as the client takes it, sent without
        // a length and ended by closing the connection. Called with the number
        // of body bytes sent so far; an empty piece ends the body. Pieces go
        // out whenever the socket has room, or one per streamIntervalMs.
        std::function<QByteArray(qint64 iOffset)> stream;
        int streamIntervalMs = 0;
        // Answer only once this says so (asked every few milliseconds, after
        // any delay); it runs on the server's side of the test's event loop.
        std::function<bool()> releaseWhen;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    // On a free port, or on the given one (to come back after Close).
    bool Listen(quint16 iPort = 0);
    // Stops listening: connections to the port are refused until it listens again.
    void Close();
    quint16 Port() const { return oServer.serverPort(); }
    // "http://127.0.0.1:port" + sPathAndQuery
    QString Url(const QString& sPathAndQuery) const;

    void Route(const QByteArray& path, Handler handler);
    // A fixed page (default: text/html without a charset).
    void SetPage(const QByteArray& path, const QByteArray& body,
                 const QByteArray& contentType = QByteArrayLiteral("text/html"));
    // Answers 401 unless the request carries these Basic credentials.
    void RequireBasicAuth(const QByteArray& path, const QByteArray& user, const QByteArray& password,
                          const QByteArray& body);

    const QList<Request>& Requests() const { return cRequests; }
    // Body bytes that streamed responses have handed to their sockets, and
    // how many streams ended because the client went away before their end.
    qint64 StreamedBytes() const { return lStreamedBytes; }
    int StreamsCutByClient() const { return iStreamsCutByClient; }
    int RequestCount(const QByteArray& path) const;
    void ClearRequests() { cRequests.clear(); }
    // Paths in the order their answers went out.
    const QList<QByteArray>& AnsweredPaths() const { return cAnswered; }

    // Requests received and not yet answered (nor given up by the client),
    // now and at most so far.
    int InFlight() const { return iInFlight; }
    int MostInFlight() const { return iMostInFlight; }
    // Connections accepted so far.
    int ConnectionCount() const { return iConnections; }
    // Answers without "Connection: close", so that the client may send its
    // next request on the same connection. Off by default.
    void SetKeepAlive(bool bOn) { bKeepAlive = bOn; }
    void ResetCounts();

    static Response Ok(const QByteArray& body,
                       const QByteArray& contentType = QByteArrayLiteral("text/html"));

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* pSocket);
    void Respond(QTcpSocket* pSocket, const Response& response);
    void Answer(QTcpSocket* pSocket, const Response& response, const QByteArray& path);
    void EndInFlight(QTcpSocket* pSocket);
    void StartStream(QTcpSocket* pSocket, const Response& response);

    QTcpServer oServer;
    QHash<QByteArray, Handler> cRoutes;
    QHash<QTcpSocket*, QByteArray> cBuffers;
    QList<Request> cRequests;
    qint64 lStreamedBytes = 0;
    int iStreamsCutByClient = 0;
    QList<QByteArray> cAnswered;
    QHash<QTcpSocket*, int> cUnanswered;
    int iInFlight = 0;
    int iMostInFlight = 0;
    int iConnections = 0;
    bool bKeepAlive = false;
};
