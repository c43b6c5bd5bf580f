#include "PagePrefetcher.h"

#include "DebugLog.h"
#include "PageTransfer.h"
#include "modConfiguration.h"

#include <algorithm>
#include <utility>

namespace {

// As many pages may wait for their turn as may be on their way: enough to
// keep every place of the transfer object busy while the cycles work through
// the pages that came.
int Window()
{
    return 2 * modConfiguration::Setting::MaxRequests.Clamped(modConfiguration::Current().MaxRequests);
}

} // namespace

PagePrefetcher::PagePrefetcher(QNetworkAccessManager& oTransfer, PageRenderer* pRenderer,
                               qint64 lMaxBytesAhead)
    : oTransfer(oTransfer), pRenderer(pRenderer), oBudget(lMaxBytesAhead)
{}

PagePrefetcher::~PagePrefetcher() = default;

void PagePrefetcher::Add(const void* pOwner, const PageRequest& oRequest)
{
    if (!cEntries.try_emplace(pOwner, Entry{oRequest, nullptr, false}).second)
        return;
    cOrder.push_back(pOwner);
    if (bStarted)
        StartMore();
}

void PagePrefetcher::Start()
{
    bStarted = true;
    StartMore();
}

void PagePrefetcher::StartMore()
{
    // A download started while the room is taken would only wait.
    while (iAhead < Window() && !oBudget.IsSpent() && iNext < cOrder.size()) {
        const auto it = cEntries.find(cOrder[iNext++]);
        if (it == cEntries.end() || it->second.oDownload)
            continue;
        Entry& oEntry = it->second;
        oEntry.oDownload = MakePageTransfer(oTransfer, pRenderer, oEntry.oRequest, &oBudget);
        ++iAhead;
        oEntry.oDownload->Start(false);
    }
}

void PagePrefetcher::Remove(std::map<const void*, Entry>::iterator it)
{
    if (it->second.oDownload)
        --iAhead;
    // Cancels the download if it still runs, and gives up its place.
    cEntries.erase(it);
}

HttpResult PagePrefetcher::Take(const void* pOwner, const PageRequest& oRequest)
{
    const auto it = cEntries.find(pOwner);
    if (it != cEntries.end()) {
        if (it->second.oRequest == oRequest) {
            // Out of the list before the wait: the events that run meanwhile
            // may add, drop and take others.
            std::unique_ptr<PageTransfer> oDownload = std::move(it->second.oDownload);
            const bool bCounted = oDownload != nullptr;
            cEntries.erase(it);
            if (!oDownload) {
                oDownload = MakePageTransfer(oTransfer, pRenderer, oRequest);
                oDownload->Start(true);
            }
            oDownload->Wait();
            HttpBytesResult oBytes = oDownload->TakeResult();
            if (bCounted)
                --iAhead;
            // The page taken is the cycle's now: its room goes to the next.
            StartMore();
            return PageFromBytes(std::move(oBytes));
        }
        DebugLog(QStringLiteral("The request changed after its page was fetched ahead; it is fetched again"));
        Remove(it);
        StartMore();
    }
    return FetchRequestedPage(oTransfer, pRenderer, oRequest);
}

void PagePrefetcher::Drop(const void* pOwner)
{
    const auto it = cEntries.find(pOwner);
    if (it == cEntries.end())
        return;
    Remove(it);
    StartMore();
}
