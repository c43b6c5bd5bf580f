#pragma once

// A page request as a cycle makes it, and the transfer that gets its page:
// a download, or, for a plugin that runs its page's scripts, the browser
// engine's rendering (PageRenderer).

#include "modHttp.h"

#include <QString>
#include <memory>

class BodyBudget;
class PageRenderer;
class PageTransfer;
class QNetworkAccessManager;

struct PageRequest {
    QString sURL;      // composed, credentials in its user information
    QString sPostData; // empty for a GET
    bool bRender = false;

    bool operator==(const PageRequest&) const = default;
};

// Not started yet. A request to render without a renderer fails at its start.
// A download fetched ahead counts its body against pBudget; a rendered page
// is held by the helper until it is read, and counts against none.
std::unique_ptr<PageTransfer> MakePageTransfer(QNetworkAccessManager& oTransfer, PageRenderer* pRenderer,
                                               const PageRequest& oRequest, BodyBudget* pBudget = nullptr);
// The page of the request, as FetchPage gives a download's: lets events run
// while it waits.
HttpResult FetchRequestedPage(QNetworkAccessManager& oTransfer, PageRenderer* pRenderer,
                              const PageRequest& oRequest);
