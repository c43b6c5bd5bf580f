/*
 * Picks how a request's page is got, rendered through PageRenderer when bRender is set and
 * downloaded otherwise, and offers a blocking fetch built on the same choice.
 */
#include "PageRequest.h"

#include "HttpTransfer.h"
#include "RenderTransfer.h"

std::unique_ptr<PageTransfer> MakePageTransfer(QNetworkAccessManager& oTransfer, PageRenderer* pRenderer,
                                               const PageRequest& oRequest, BodyBudget* pBudget)
{
    if (oRequest.bRender)
        return std::make_unique<RenderTransfer>(pRenderer, oRequest.sURL, oRequest.sPostData.toUtf8());
    auto oDownload = std::make_unique<HttpTransfer>(oTransfer, oRequest.sURL, oRequest.sPostData.toUtf8());
    // Only downloads take a budget; a rendered page is never given one.
    if (pBudget)
        oDownload->SetBudget(pBudget);
    return oDownload;
}

HttpResult FetchRequestedPage(QNetworkAccessManager& oTransfer, PageRenderer* pRenderer,
                              const PageRequest& oRequest)
{
    // Downloads go straight to FetchPage; only rendered pages take the start, wait and take path
    // below.
    if (!oRequest.bRender)
        return FetchPage(oTransfer, oRequest.sURL, oRequest.sPostData);
    const std::unique_ptr<PageTransfer> oPage = MakePageTransfer(oTransfer, pRenderer, oRequest);
    oPage->Start(true);
    oPage->Wait();
    return PageFromBytes(oPage->TakeResult());
}
