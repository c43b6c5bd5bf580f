#include "RenderServer.h"

#include "RenderPage.h"
#include "RenderProfile.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QWebEngineProfile>
#include <algorithm>
#include <csignal>

RenderServer::RenderServer(int iSocket, const QString& sProfileFolder, QObject* pParent) : QObject(pParent)
{
    // A name the pages cannot guess for the watch that each of them carries.
    sProbe = QStringLiteral("__orvane_settle_%1")
                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    pProfile = MakeRenderProfile(sProfileFolder, sProbe, this);
    if (!oSocket.setSocketDescriptor(iSocket, QLocalSocket::ConnectedState, QIODevice::ReadWrite))
        return;
    connect(&oSocket, &QLocalSocket::readyRead, this, &RenderServer::ReadRequests);
    connect(&oSocket, &QLocalSocket::disconnected, this, [this] { Quit(0); });
    // What came before the event loop runs is read once it does: the engine
    // finishes setting itself up there.
    QMetaObject::invokeMethod(this, &RenderServer::ReadRequests, Qt::QueuedConnection);
}

RenderServer::~RenderServer()
{
    // Those on their way out with deleteLater too.
    cPages.clear();
    qDeleteAll(findChildren<RenderPage*>(QString(), Qt::FindDirectChildrenOnly));
    delete pProfile;
}

void RenderServer::ReadRequests()
{
    for (;;) {
        QByteArray payload;
        const RenderProtocol::FrameReader::Result eRead = oReader.Read(oSocket, payload);
        if (eRead == RenderProtocol::FrameReader::Result::NeedMore)
            break;
        const std::optional<RenderProtocol::Message> oMessage =
            eRead == RenderProtocol::FrameReader::Result::Frame ? RenderProtocol::Decode(payload)
                                                                : std::nullopt;
        if (!oMessage || oMessage->eKind == RenderProtocol::Kind::Answer) {
            // Not our program talking: nothing more is read.
            Quit(3);
            return;
        }
        if (oMessage->eKind == RenderProtocol::Kind::Render) {
            cWaiting.push_back(oMessage->oRequest);
            continue;
        }
        const quint32 iId = oMessage->iCancelId;
        std::erase_if(cWaiting,
                      [iId](const RenderProtocol::RenderRequest& oRequest) { return oRequest.iId == iId; });
        const auto it =
            std::find_if(cPages.begin(), cPages.end(), [iId](RenderPage* p) { return p->Id() == iId; });
        if (it != cPages.end())
            Drop(*it);
    }
    StartWaiting();
}

void RenderServer::StartWaiting()
{
    while (int(cPages.size()) < kPagesAtOnce && !cWaiting.empty()) {
        RenderProtocol::RenderRequest oRequest = std::move(cWaiting.front());
        cWaiting.erase(cWaiting.begin());
        pProfile->setHttpUserAgent(oRequest.sUserAgent);
        auto* pPage = new RenderPage(pProfile, std::move(oRequest), sProbe, this);
        cPages.push_back(pPage);
        connect(pPage, &RenderPage::done, this,
                [this, pPage](const RenderProtocol::RenderAnswer& oAnswer) { PageDone(pPage, oAnswer); });
        pPage->Start();
    }
}

void RenderServer::PageDone(RenderPage* pPage, const RenderProtocol::RenderAnswer& oAnswer)
{
    oSocket.write(RenderProtocol::Frame(RenderProtocol::EncodeAnswer(oAnswer)));
    Drop(pPage);
    StartWaiting();
}

void RenderServer::Drop(RenderPage* pPage)
{
    std::erase(cPages, pPage);
    disconnect(pPage, nullptr, this, nullptr);
    // A renderer stuck in a script of the page would go on burning a core:
    // it goes, unless another page of ours still lives in it.
    const qint64 iRenderer = pPage->renderProcessPid();
    const bool bShared = std::any_of(cPages.begin(), cPages.end(), [iRenderer](RenderPage* p) {
        return p->renderProcessPid() == iRenderer;
    });
    if (pPage->IsStuck() && iRenderer > 0 && !bShared)
        ::kill(pid_t(iRenderer), SIGKILL);
    pPage->deleteLater();
}

void RenderServer::Quit(int iCode)
{
    disconnect(&oSocket, nullptr, this, nullptr);
    QCoreApplication::exit(iCode);
}
