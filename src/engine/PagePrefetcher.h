#pragma once

// The downloads of an update pass, started side by side before the plugins'
// turns. The cycles still run one after the other in pass order; each takes
// its own page when its turn comes, and waits for it then if it is still on
// its way. So the waiting overlaps, and a site that does not answer costs its
// own deadline only.
//
// A page fetched ahead belongs to exactly the request it was made for: a
// plugin whose request has changed since (answered, edited) gets a fresh
// download, and a page that nobody takes (the plugin was deactivated, or is
// not due after all) is thrown away unread.
//
// Only so many downloads are ahead of the pass at a time (started and not yet
// taken), and their pages hold only so many bytes (BodyBudget): pages of
// many megabytes do not pile up while they wait for their turn.

#include "HttpTransfer.h"
#include "PageRequest.h"
#include "modHttp.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

class PageRenderer;
class PageTransfer;
class QNetworkAccessManager;

class PagePrefetcher {
public:
    // Pages fetched ahead and not yet taken hold at most about this much (a
    // download that finds the room taken waits, reading no further).
    static constexpr qint64 kMaxBytesAhead = 256 * 1024 * 1024;

    // Pages to be rendered go to pRenderer (and fail without one).
    explicit PagePrefetcher(QNetworkAccessManager& oTransfer, PageRenderer* pRenderer = nullptr,
                            qint64 lMaxBytesAhead = kMaxBytesAhead);
    // Whatever nobody took is cancelled.
    ~PagePrefetcher();
    PagePrefetcher(const PagePrefetcher&) = delete;
    PagePrefetcher& operator=(const PagePrefetcher&) = delete;

    // The request the owner's next cycle will make, in the order of the
    // pass; the download starts as soon as there is room ahead. The owner is
    // only a key here, never used.
    void Add(const void* pOwner, const PageRequest& oRequest);
    // Starts the first downloads. Add them all before: each one added after
    // waits for room like the rest.
    void Start();
    // The page of the request the owner makes now: the one fetched ahead when
    // it was made for exactly this request, else a fresh download. Lets
    // events run while it waits, like FetchPage.
    HttpResult Take(const void* pOwner, const PageRequest& oRequest);
    // The owner's turn has passed without taking its page: it is thrown away.
    void Drop(const void* pOwner);

    // Downloads started and not yet taken or dropped.
    int Ahead() const { return iAhead; }
    // The bytes their pages hold now.
    qint64 BytesAhead() const { return oBudget.Held(); }

private:
    struct Entry {
        PageRequest oRequest;
        std::unique_ptr<PageTransfer> oDownload; // null until started
        bool bDone = false;                      // taken or dropped
    };

    void StartMore();
    void Remove(std::map<const void*, Entry>::iterator it);

    QNetworkAccessManager& oTransfer;
    PageRenderer* pRenderer;
    BodyBudget oBudget;
    std::map<const void*, Entry> cEntries;
    std::vector<const void*> cOrder; // pass order; entries before iNext have started
    size_t iNext = 0;
    int iAhead = 0;
    bool bStarted = false;
};
