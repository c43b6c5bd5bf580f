#pragma once

// A small HTTP server for the demo pages, on 127.0.0.1 only. Each connection
// carries one request; the answer closes it.

#include "DemoPages.h"

#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class DemoServer : public QObject {
    Q_OBJECT

public:
    explicit DemoServer(int iIntervalSeconds, QObject* pParent = nullptr);
    ~DemoServer() override;

    // Port 0 takes any free port.
    bool Listen(quint16 iPort);
    quint16 Port() const { return oServer.serverPort(); }
    QString ErrorString() const { return oServer.errorString(); }

private:
    void Accept();
    void ReadFrom(QTcpSocket* pSocket);
    void Respond(QTcpSocket* pSocket, const DemoPages::Reply& oReply);

    DemoPages oPages;
    QTcpServer oServer;
    QHash<QTcpSocket*, QByteArray> cHeads;
};
