#pragma once

// The requests of one transfer object wait here for their turn: at most a
// few at a time to one site (scheme, host and port), at most so many in all,
// as the settings MaxRequestsPerSite and MaxRequests say. A site that does
// not answer then holds only its own few places, and nobody else waits for
// it; the rest of the program's downloads go on beside it.
//
// The network layer reuses its open connections to a site, so the places of
// a site are in practice its kept-alive connections.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

class QNetworkAccessManager;

class TransferQueue : public QObject {
public:
    // The queue of a transfer object: made on first use, and gone with it.
    static TransferQueue& Of(QNetworkAccessManager& oTransfer);

    // The site of an address, as the limits count it: scheme, host and port.
    static QString SiteOf(const QUrl& oUrl);

    // A place in the queue; the result is its ticket. fnGo runs with the
    // ticket once the request may go out: from within Enqueue when there is
    // room at once, else later, when another request of the transfer object
    // ends. An urgent request (somebody is waiting for it right now) goes
    // before every request that is not, in the order they became urgent.
    using Go = std::function<void(quint64 iTicket)>;
    quint64 Enqueue(const QString& sSite, bool bUrgent, Go fnGo);
    // A request still waiting goes ahead of every one that is not urgent.
    void MakeUrgent(quint64 iTicket);
    // The request ended, or is no longer wanted: its place (or its wait) is
    // given up, and the next one may go.
    void Release(quint64 iTicket);

    int InFlight() const { return iInFlight; }

private:
    explicit TransferQueue(QObject* pParent);

    struct Waiting {
        quint64 iTicket = 0;
        QString sSite;
        Go fnGo;
    };
    struct Granted {
        quint64 iTicket = 0;
        QString sSite;
    };

    void Pump();
    int InFlightTo(const QString& sSite) const;

    // Urgent ones first, each part in the order of arrival.
    std::vector<Waiting> cUrgent;
    std::vector<Waiting> cWaiting;
    std::vector<Granted> cGranted;
    int iInFlight = 0;
    quint64 iLastTicket = 0;
    bool bPumping = false;
    bool bPumpAgain = false;
};
