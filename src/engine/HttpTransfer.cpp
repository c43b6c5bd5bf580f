#include "HttpTransfer.h"

#include "DebugLog.h"
#include "TransferQueue.h"
#include "modUtilities.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

namespace {

// Browsers give up after 20 redirects; so do we.
constexpr int kMaxRedirects = 20;

// A body is taken from the reply in pieces of this size, so that what is
// held never passes the limit by more than one piece.
constexpr qint64 kReadPiece = 256 * 1024;

void UseSystemProxyOnce()
{
    // A process-wide setting: the user's proxy configuration decides for
    // every transfer object, like the browser's would.
    static std::once_flag once;
    std::call_once(once, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });
}

int DefaultPort(const QUrl& oUrl)
{
    return oUrl.port(oUrl.scheme() == QLatin1String("https") ? 443 : 80);
}

bool IsSameOrigin(const QUrl& oA, const QUrl& oB)
{
    return oA.scheme() == oB.scheme() && oA.host() == oB.host() && DefaultPort(oA) == DefaultPort(oB);
}

bool IsRedirectStatus(int iStatus)
{
    return iStatus == 301 || iStatus == 302 || iStatus == 303 || iStatus == 307 || iStatus == 308;
}

QNetworkRequest MakeRequest(const QUrl& oUrl, const QByteArray& authorization, bool bPost)
{
    QNetworkRequest oRequest(oUrl);
    oRequest.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    // We follow redirects ourselves, to decide where the credentials go.
    oRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!authorization.isEmpty())
        oRequest.setRawHeader("Authorization", authorization);
    if (bPost)
        oRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                           QByteArrayLiteral("application/x-www-form-urlencoded"));
    return oRequest;
}

// Qt reports 4xx and 5xx answers as errors; for us they are pages like any
// other (a server's "not found" page is what the user would see too).
bool IsHttpStatusError(QNetworkReply::NetworkError eError)
{
    const int iCode = static_cast<int>(eError);
    const bool bContent = iCode >= QNetworkReply::ContentAccessDenied &&
                          iCode <= QNetworkReply::UnknownContentError &&
                          eError != QNetworkReply::ContentReSendError;
    const bool bServer =
        iCode >= QNetworkReply::InternalServerError && iCode <= QNetworkReply::UnknownServerError;
    return bContent || bServer;
}

// Appends what the reply has (decompressed, when the server compressed it),
// keeping at most one byte more than kMaxBodyBytes; true when the body went
// past the limit, which it is then cut to.
enum class Taken {
    Some,     // what there was; more may follow
    TooLarge, // past the limit, and cut to it
    NoMemory  // no memory to hold it: the transfer fails like any other
};

Taken TakeBody(QNetworkReply* pReply, QByteArray& body)
{
    try {
        // Room for the whole answer at once when its length is known, rather
        // than twice what came so far, time after time.
        if (body.capacity() == 0) {
            const qint64 lLength = pReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (lLength > 0)
                body.reserve(qsizetype(std::min(lLength, kMaxBodyBytes + 1)));
        }
        while (body.size() <= kMaxBodyBytes) {
            const QByteArray piece = pReply->read(std::min(kMaxBodyBytes + 1 - body.size(), kReadPiece));
            if (piece.isEmpty())
                break;
            body += piece;
        }
    } catch (const std::bad_alloc&) {
        body = QByteArray();
        return Taken::NoMemory;
    }
    if (body.size() <= kMaxBodyBytes)
        return Taken::Some;
    body.truncate(kMaxBodyBytes);
    return Taken::TooLarge;
}

void LogTooLarge(const QString& sLogURL)
{
    DebugLog(QStringLiteral("FetchBytes: the body passed the limit of %1 bytes; the rest is not read and "
                            "the connection is closed: ")
                 .arg(kMaxBodyBytes) +
             sLogURL);
}

} // namespace

BodyBudget::BodyBudget(qint64 lLimit) : lLimit(lLimit)
{}

void BodyBudget::Charge(qint64 lBytes)
{
    lHeld += lBytes;
}

void BodyBudget::Refund(qint64 lBytes)
{
    // Only a budget that was spent has transfers waiting for room: telling
    // every transfer of every refund would cost a pass the square of its
    // plugins in events.
    const bool bWasSpent = IsSpent();
    lHeld -= lBytes;
    if (bWasSpent && !IsSpent())
        emit freed();
}

HttpTransfer::HttpTransfer(QNetworkAccessManager& oTransfer, const QString& sURL, QByteArray postData)
    : pTransfer(&oTransfer), sLogURL(MaskSecretsForLog(sURL)), oUrl(sURL.trimmed()),
      postData(std::move(postData))
{
    // Qt's own transfer time-out only counts silence; a server that trickles
    // a byte now and then, or sends us round in redirects, must not hold the
    // caller past the deadline.
    oDeadline.setSingleShot(true);
    connect(&oDeadline, &QTimer::timeout, this, &HttpTransfer::OnDeadline);
}

HttpTransfer::~HttpTransfer()
{
    Cancel();
    oResult.body.clear();
    Account();
}

void HttpTransfer::SetBudget(BodyBudget* pNewBudget)
{
    pBudget = pNewBudget;
    // Queued: room is given back from within other transfers' work.
    if (pBudget)
        connect(pBudget, &BodyBudget::freed, this, &HttpTransfer::Resume, Qt::QueuedConnection);
}

HttpBytesResult HttpTransfer::TakeResult()
{
    HttpBytesResult oTaken = std::move(oResult);
    oResult.body.clear();
    Account();
    return oTaken;
}

void HttpTransfer::Account()
{
    // The memory the body takes, room to grow included.
    const qint64 lNow = oResult.body.capacity();
    if (pBudget) {
        if (lNow > lCharged)
            pBudget->Charge(lNow - lCharged);
        else if (lNow < lCharged)
            pBudget->Refund(lCharged - lNow);
    }
    lCharged = lNow;
}

void HttpTransfer::HoldBack()
{
    if (bHeldBack)
        return;
    bHeldBack = true;
    if (oDeadline.isActive()) {
        iDeadlineLeftMs = std::max(oDeadline.remainingTime(), 0);
        oDeadline.stop();
    }
}

void HttpTransfer::Resume()
{
    if (!bHeldBack || bFinished || (!bUrgent && pBudget && pBudget->IsSpent()))
        return;
    bHeldBack = false;
    if (iDeadlineLeftMs >= 0)
        oDeadline.start(std::exchange(iDeadlineLeftMs, -1));
    OnReadyRead();
}

void HttpTransfer::Start(bool bUrgentStart)
{
    if (bStarted)
        return;
    bStarted = true;
    bUrgent = bUrgentStart;
    if (!oUrl.isValid() || !IsWebAddress(oUrl) || !pTransfer) {
        DebugLog(QStringLiteral("FetchBytes: not a web address: ") + sLogURL);
        oResult.bFailed = true;
        Finish(false);
        return;
    }

    // Qt would keep credentials of the URL back until the server asks with a
    // 401; sites that show a login page instead of asking would never get
    // them. So they go out as a header with the first request, and the URL
    // itself carries none.
    const QString sUserName = oUrl.userName(QUrl::FullyDecoded);
    const QString sPassword = oUrl.password(QUrl::FullyDecoded);
    oUrl.setUserInfo(QString());
    if (!sUserName.isEmpty() || !sPassword.isEmpty())
        authorization = "Basic " + QString(sUserName + u':' + sPassword).toUtf8().toBase64();
    oHop = oUrl;

    UseSystemProxyOnce();
    pQueue = &TransferQueue::Of(*pTransfer);
    // The transfer object going takes its queue along, and every request
    // that still waited there.
    connect(pQueue, &QObject::destroyed, this, [this] {
        if (!bSent)
            Fail(QStringLiteral("FetchBytes: wait interrupted: "));
    });
    const quint64 iQueued =
        pQueue->Enqueue(TransferQueue::SiteOf(oUrl), bUrgent, [this](quint64 iGranted) { Send(iGranted); });
    if (!bFinished)
        iTicket = iQueued;
}

void HttpTransfer::MakeUrgent()
{
    bUrgent = true;
    if (pQueue && !bSent && !bFinished)
        pQueue->MakeUrgent(iTicket);
    Resume();
}

void HttpTransfer::Send(quint64 iGranted)
{
    iTicket = iGranted;
    bSent = true;
    oDeadline.start(kFetchTimeoutMs);
    SendHop();
}

void HttpTransfer::SendHop()
{
    if (!pTransfer) {
        Fail(QStringLiteral("FetchBytes: wait interrupted: "));
        return;
    }
    // Credentials are for the site they were given for; Qt would pass them
    // on to wherever a redirect points.
    const QNetworkRequest oRequest =
        MakeRequest(oHop, IsSameOrigin(oHop, oUrl) ? authorization : QByteArray(), !postData.isEmpty());
    pReply = postData.isEmpty() ? pTransfer->get(oRequest) : pTransfer->post(oRequest, postData);
    // Qt reads ahead of us without bound unless told otherwise; with a
    // bounded buffer a body past the limit stays in the network instead of
    // in our memory, even while other work holds the event loop.
    pReply->setReadBufferSize(4 * kReadPiece);
    oResult.body.clear();
    Account();
    connect(pReply, &QIODevice::readyRead, this, &HttpTransfer::OnReadyRead);
    connect(pReply, &QNetworkReply::finished, this, &HttpTransfer::OnReplyFinished);
    // The manager owns its replies; destroying it takes this one along.
    connect(pReply, &QObject::destroyed, this,
            [this] { Fail(QStringLiteral("FetchBytes: wait interrupted: ")); });
}

void HttpTransfer::OnReadyRead()
{
    if (!pReply || bFinished)
        return;
    // What came stays in the reply's bounded buffer while the pages fetched
    // ahead hold all they may.
    if (!bUrgent && pBudget && pBudget->IsSpent()) {
        HoldBack();
        return;
    }
    const Taken eTaken = TakeBody(pReply, oResult.body);
    Account();
    if (eTaken == Taken::NoMemory)
        Fail(QStringLiteral("FetchBytes: not enough memory for the answer: "));
    if (eTaken != Taken::TooLarge)
        return;
    LogTooLarge(sLogURL);
    oResult.contentType = pReply->rawHeader("Content-Type");
    oResult.bFailed = true;
    DropReply(true);
    Finish(true);
}

void HttpTransfer::OnReplyFinished()
{
    QNetworkReply* pDone = pReply;
    if (!pDone || bFinished)
        return;
    const Taken eTaken = TakeBody(pDone, oResult.body);
    Account();
    if (eTaken == Taken::NoMemory) {
        Fail(QStringLiteral("FetchBytes: not enough memory for the answer: "));
        return;
    }
    const bool bTooLarge = eTaken == Taken::TooLarge;
    oResult.contentType = pDone->rawHeader("Content-Type");
    if (bTooLarge) {
        LogTooLarge(sLogURL);
        oResult.bFailed = true;
        DropReply(false);
        Finish(true);
        return;
    }
    const QNetworkReply::NetworkError eError = pDone->error();
    const QVariant status = pDone->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int iStatus = status.toInt();
    oResult.iStatus = iStatus;

    if (eError == QNetworkReply::NoError && IsRedirectStatus(iStatus) && pDone->hasRawHeader("Location")) {
        QUrl oNext =
            pDone->url().resolved(pDone->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        oNext.setUserInfo(QString());
        // The same rule as Qt's default policy: never from https down to http.
        const bool bDowngrade =
            oHop.scheme() == QLatin1String("https") && oNext.scheme() != QLatin1String("https");
        DropReply(false);
        if (iRedirects >= kMaxRedirects || !oNext.isValid() || !IsWebAddress(oNext) || bDowngrade) {
            DebugLog(QStringLiteral("FetchBytes: redirect not followed: ") + sLogURL);
            // The body of a redirect is a note about the move, not the page.
            oResult.body.clear();
            Account();
            oResult.bFailed = true;
            Finish(true);
            return;
        }
        ++iRedirects;
        // As browsers do: 303, and 301/302 after a POST, go on with a GET.
        if (iStatus == 303 || iStatus == 301 || iStatus == 302)
            postData.clear();
        oHop = oNext;
        SendHop();
        return;
    }

    // An error status is a page; the same errors with a good status (a body
    // that does not decompress) are a transfer that failed.
    if (eError == QNetworkReply::NoError || (iStatus >= 400 && IsHttpStatusError(eError))) {
        DebugLog(QStringLiteral("FetchBytes: %1 bytes, status %2: ").arg(oResult.body.size()).arg(iStatus) +
                 sLogURL);
    } else if (IsUnreachableError(eError)) {
        DebugLog(QStringLiteral("FetchBytes: unreachable (") + pDone->errorString() + QStringLiteral("): ") +
                 sLogURL);
        oResult.body.clear();
        Account();
        oResult.bUnreachable = true;
    } else {
        DebugLog(QStringLiteral("FetchBytes: failed (") + pDone->errorString() + QStringLiteral("): ") +
                 sLogURL);
        oResult.bFailed = true;
    }
    DropReply(false);
    Finish(true);
}

void HttpTransfer::OnDeadline()
{
    if (bFinished)
        return;
    DebugLog(QStringLiteral("FetchBytes: no complete answer within the time limit: ") + sLogURL);
    // Aborting closes the connection: nothing more of this answer is read or
    // can come back later, and the transfer object is free for the next request.
    DropReply(true);
    oResult.body.clear();
    Account();
    oResult.bUnreachable = true;
    Finish(true);
}

void HttpTransfer::Fail(const QString& sWhy)
{
    if (bFinished)
        return;
    DebugLog(sWhy + sLogURL);
    DropReply(true);
    oResult.bFailed = true;
    Finish(true);
}

void HttpTransfer::DropReply(bool bAbort)
{
    QNetworkReply* pDone = pReply;
    pReply = nullptr;
    if (!pDone)
        return;
    QObject::disconnect(pDone, nullptr, this, nullptr);
    if (bAbort && !pDone->isFinished())
        pDone->abort();
    pDone->deleteLater();
}

void HttpTransfer::Finish(bool bSignal)
{
    bFinished = true;
    bHeldBack = false;
    oDeadline.stop();
    // The place goes to the next request before anybody hears of this one.
    if (pQueue && iTicket)
        pQueue->Release(std::exchange(iTicket, 0));
    if (bSignal)
        emit finished();
}

void HttpTransfer::Wait()
{
    if (bFinished)
        return;
    MakeUrgent();
    QEventLoop oLoop;
    connect(this, &HttpTransfer::finished, &oLoop, &QEventLoop::quit);
    oLoop.exec();
    // The loop could not run at all: the application is quitting.
    if (!bFinished) {
        DebugLog(QStringLiteral("FetchBytes: wait interrupted: ") + sLogURL);
        DropReply(true);
        oResult.bFailed = true;
        Finish(false);
    }
}

void HttpTransfer::Cancel()
{
    if (bFinished)
        return;
    DropReply(true);
    bFinished = true;
    oDeadline.stop();
    if (pQueue && iTicket)
        pQueue->Release(std::exchange(iTicket, 0));
}
