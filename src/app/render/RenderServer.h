#pragma once

// The helper's side of the socket: takes the program's requests, renders at
// most kPagesAtOnce pages at a time (the rest wait in order), and sends each
// page back as it comes out. The program closing its end ends the helper.

#include "RenderProtocol.h"

#include <QLocalSocket>
#include <QObject>
#include <vector>

class QWebEngineProfile;
class RenderPage;

class RenderServer : public QObject {
    Q_OBJECT

public:
    static constexpr int kPagesAtOnce = 2;

    // iSocket: the descriptor of our end of the program's socket.
    RenderServer(int iSocket, const QString& sProfileFolder, QObject* pParent = nullptr);
    // The pages go before the profile they belong to.
    ~RenderServer() override;

    bool IsConnected() const { return oSocket.state() == QLocalSocket::ConnectedState; }

private:
    void ReadRequests();
    void StartWaiting();
    void PageDone(RenderPage* pPage, const RenderProtocol::RenderAnswer& oAnswer);
    void Drop(RenderPage* pPage);
    void Quit(int iCode);

    QLocalSocket oSocket;
    RenderProtocol::FrameReader oReader{RenderProtocol::kMaxRequestBytes};
    QWebEngineProfile* pProfile = nullptr;
    QString sProbe;
    std::vector<RenderProtocol::RenderRequest> cWaiting;
    std::vector<RenderPage*> cPages;
};
