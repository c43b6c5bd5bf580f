#pragma once

// One download, from the first request to the last byte, without waiting for
// it: the request waits for its place in the transfer object's queue
// (TransferQueue), goes out, follows redirects by our own rules, keeps at
// most kMaxBodyBytes of body, and ends at the latest kFetchTimeoutMs after
// it went out. FetchBytes waits for one; an update pass starts many and
// takes each when its plugin's turn comes.

#include "HttpBasics.h"
#include "PageTransfer.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class TransferQueue;

// The bytes that downloads fetched ahead may hold at a time (their bodies,
// until somebody takes them). A download that finds it spent stops reading:
// the network holds the rest of its answer back, and its deadline stops
// too, since the wait is ours and not the site's. It reads on once pages
// are taken, or at once when somebody waits for it.
class BodyBudget : public QObject {
    Q_OBJECT

public:
    explicit BodyBudget(qint64 lLimit);
    bool IsSpent() const { return lHeld >= lLimit; }
    qint64 Held() const { return lHeld; }
    void Charge(qint64 lBytes);
    void Refund(qint64 lBytes);

signals:
    // Bytes were given back and there is room again.
    void freed();

private:
    qint64 lLimit;
    qint64 lHeld = 0;
};

class HttpTransfer : public PageTransfer {
    Q_OBJECT

public:
    // sURL may carry credentials in its user information; postData empty
    // means a GET.
    HttpTransfer(QNetworkAccessManager& oTransfer, const QString& sURL, QByteArray postData);
    // A transfer still running is aborted; its place goes to the next one.
    ~HttpTransfer() override;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // The bytes its body counts against, for a download fetched ahead; set
    // before Start. The budget must outlive the transfer.
    void SetBudget(BodyBudget* pNewBudget);
    // Takes a place in the queue; the request goes out when it gets one, and
    // its deadline counts from then: time spent waiting for a place is not
    // the site's. Not a web address: finished as failed before Start
    // returns, without the signal.
    void Start(bool bUrgent) override;
    // Somebody waits for this one now: ahead of the rest in the queue.
    void MakeUrgent();
    bool IsStarted() const { return bStarted; }
    bool IsFinished() const override { return bFinished; }
    // Lets events run until the transfer has ended (urgent from now on). If
    // the wait cannot run to the end (the program is quitting), the transfer
    // is aborted and fails with whatever came.
    void Wait() override;
    // Ends a transfer nobody waits for any more; no result, no signal.
    void Cancel();
    // Valid once finished; its bytes no longer count against the budget.
    HttpBytesResult TakeResult() override;

private:
    void Send(quint64 iTicket);
    void SendHop();
    void OnReadyRead();
    void OnReplyFinished();
    void OnDeadline();
    void Finish(bool bSignal);
    void Fail(const QString& sWhy);
    void DropReply(bool bAbort);
    // Counts the body as it is now against the budget.
    void Account();
    // Reading stops while the budget is spent, and goes on when it is not.
    void HoldBack();
    void Resume();

    QPointer<QNetworkAccessManager> pTransfer;
    QPointer<TransferQueue> pQueue;
    QString sLogURL;
    QUrl oUrl; // without credentials
    QUrl oHop; // the address of the request now out
    QByteArray authorization;
    QByteArray postData;
    QPointer<QNetworkReply> pReply;
    QTimer oDeadline;
    QPointer<BodyBudget> pBudget;
    qint64 lCharged = 0;
    int iDeadlineLeftMs = -1; // while held back with the deadline stopped
    bool bHeldBack = false;
    bool bUrgent = false;
    quint64 iTicket = 0;
    int iRedirects = 0;
    bool bStarted = false;
    bool bSent = false;
    bool bTooLarge = false;
    bool bFinished = false;
    HttpBytesResult oResult;
};
