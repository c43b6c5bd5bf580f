/*
 * Runs one rendering through PageRenderer. Start hands the page to the renderer with a callback
 * into Done; Done stores the result and emits finished once; Wait runs a local event loop until
 * then. The QPointer lets each step notice a renderer that has been destroyed.
 */
#include "RenderTransfer.h"

#include "DebugLog.h"
#include "PageRenderer.h"

#include <QEventLoop>
#include <utility>

RenderTransfer::RenderTransfer(PageRenderer* pRenderer, QString sURL, QByteArray postData)
    : pRenderer(pRenderer), sURL(std::move(sURL)), postData(std::move(postData))
{}

RenderTransfer::~RenderTransfer()
{
    // Only a ticket still unanswered is cancelled; before Start, iTicket is 0.
    if (pRenderer && iTicket && !bFinished)
        pRenderer->Cancel(iTicket);
}

void RenderTransfer::Start(bool bUrgent)
{
    if (bStarted)
        return;
    bStarted = true;
    if (!pRenderer) {
        DebugLog(u"This page is to be rendered, but there is no renderer: " + MaskSecretsForLog(sURL));
        oResult.bFailed = true;
        bFinished = true;
        return;
    }
    iTicket =
        pRenderer->Render(sURL, postData, bUrgent, [this](HttpBytesResult oDone) { Done(std::move(oDone)); });
}

void RenderTransfer::Done(HttpBytesResult oDone)
{
    // A second answer, or one arriving after Wait gave up, is dropped.
    if (bFinished)
        return;
    oResult = std::move(oDone);
    bFinished = true;
    emit finished();
}

void RenderTransfer::Wait()
{
    Start(true);
    if (bFinished)
        return;
    if (pRenderer)
        pRenderer->MakeUrgent(iTicket);
    QEventLoop oLoop;
    connect(this, &PageTransfer::finished, &oLoop, &QEventLoop::quit);
    // The renderer going (the program ends) takes the page along.
    if (pRenderer)
        connect(pRenderer, &QObject::destroyed, &oLoop, &QEventLoop::quit);
    // With no renderer left, nothing could end the loop, so it is not entered.
    if (pRenderer)
        oLoop.exec();
    if (!bFinished) {
        DebugLog(u"Rendering: wait interrupted: " + MaskSecretsForLog(sURL));
        if (pRenderer)
            pRenderer->Cancel(iTicket);
        oResult = {};
        oResult.bFailed = true;
        bFinished = true;
    }
}
