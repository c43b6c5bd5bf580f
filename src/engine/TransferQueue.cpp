/*
 * Gives transfer requests their turn under a per-site limit and a total limit, both read from the
 * settings. Enqueue, MakeUrgent and Release change the waiting and granted lists, then call Pump.
 * Pump moves the first waiting request whose site has room, urgent list first, into the granted
 * list and runs its callback. It guards against being re-entered from a callback and repeats until
 * nothing more can go.
 */
#include "TransferQueue.h"

#include "modConfiguration.h"

#include <QNetworkAccessManager>
#include <algorithm>
#include <utility>

namespace {

int PerSiteLimit()
{
    return modConfiguration::Setting::MaxRequestsPerSite.Clamped(
        modConfiguration::Current().MaxRequestsPerSite);
}

int InAllLimit()
{
    return modConfiguration::Setting::MaxRequests.Clamped(modConfiguration::Current().MaxRequests);
}

} // namespace

TransferQueue::TransferQueue(QObject* pParent) : QObject(pParent)
{
    setObjectName(QStringLiteral("TransferQueue"));
}

TransferQueue& TransferQueue::Of(QNetworkAccessManager& oTransfer)
{
    // A child of the transfer object: found again by every caller that has
    // the transfer object, and destroyed with it.
    if (auto* pQueue =
            oTransfer.findChild<TransferQueue*>(QStringLiteral("TransferQueue"), Qt::FindDirectChildrenOnly))
        return *pQueue;
    return *new TransferQueue(&oTransfer);
}

QString TransferQueue::SiteOf(const QUrl& oUrl)
{
    const QString sScheme = oUrl.scheme().toLower();
    // Without an explicit port, https counts as 443 and any other scheme as 80, so an address
    // without a port and one with the default port are the same site; host case is ignored.
    const int iPort = oUrl.port(sScheme == QLatin1String("https") ? 443 : 80);
    return sScheme + u"://" + oUrl.host().toLower() + u':' + QString::number(iPort);
}

quint64 TransferQueue::Enqueue(const QString& sSite, bool bUrgent, Go fnGo)
{
    // Tickets start at 1 and only grow, so 0 never names a request.
    const quint64 iTicket = ++iLastTicket;
    (bUrgent ? cUrgent : cWaiting).push_back({iTicket, sSite, std::move(fnGo)});
    Pump();
    return iTicket;
}

void TransferQueue::MakeUrgent(quint64 iTicket)
{
    const auto it = std::find_if(cWaiting.begin(), cWaiting.end(),
                                 [iTicket](const Waiting& oWaiting) { return oWaiting.iTicket == iTicket; });
    // A ticket that is already granted, already urgent or unknown is left as it is.
    if (it == cWaiting.end())
        return;
    cUrgent.push_back(std::move(*it));
    cWaiting.erase(it);
    Pump();
}

void TransferQueue::Release(quint64 iTicket)
{
    const auto itGranted = std::find_if(cGranted.begin(), cGranted.end(), [iTicket](const Granted& oGranted) {
        return oGranted.iTicket == iTicket;
    });
    // A granted ticket frees a place, so others may go; a waiting one is only dropped, which frees
    // nothing and needs no Pump.
    if (itGranted != cGranted.end()) {
        cGranted.erase(itGranted);
        --iInFlight;
        Pump();
        return;
    }
    for (std::vector<Waiting>* pList : {&cUrgent, &cWaiting}) {
        const auto it = std::find_if(pList->begin(), pList->end(), [iTicket](const Waiting& oWaiting) {
            return oWaiting.iTicket == iTicket;
        });
        if (it != pList->end()) {
            pList->erase(it);
            return;
        }
    }
}

int TransferQueue::InFlightTo(const QString& sSite) const
{
    return int(std::count_if(cGranted.cbegin(), cGranted.cend(),
                             [&sSite](const Granted& oGranted) { return oGranted.sSite == sSite; }));
}

void TransferQueue::Pump()
{
    // A request that goes out may end (or give up its place) at once, which
    // comes back here; the outer call then looks again.
    if (bPumping) {
        bPumpAgain = true;
        return;
    }
    bPumping = true;
    do {
        bPumpAgain = false;
        // The limits are read again each round, so a changed setting applies at the next pass.
        const int iPerSite = PerSiteLimit();
        // At the total limit nothing can go until a Release.
        if (iInFlight >= InAllLimit())
            break;
        for (std::vector<Waiting>* pList : {&cUrgent, &cWaiting}) {
            const auto it = std::find_if(pList->begin(), pList->end(), [&](const Waiting& oWaiting) {
                // Within a list, the first request whose site has room goes, so a full site does
                // not hold up later requests to other sites.
                return InFlightTo(oWaiting.sSite) < iPerSite;
            });
            if (it == pList->end())
                continue;
            Waiting oGo = std::move(*it);
            pList->erase(it);
            // Granted before fnGo runs, so a Release from inside the callback finds the ticket.
            cGranted.push_back({oGo.iTicket, oGo.sSite});
            ++iInFlight;
            oGo.fnGo(oGo.iTicket);
            // The lists may have changed meanwhile: look again from the start.
            bPumpAgain = true;
            break;
        }
    } while (bPumpAgain);
    bPumping = false;
}
