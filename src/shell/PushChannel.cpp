/*
 * Sends each alert notice as one HTTP POST built by AlertForms for the configured address and
 * form, reporting every outcome through the finished signal. Send checks the address and the
 * pending cap, builds the request once and counts the push as pending. Try runs one attempt with a
 * deadline and a capped answer buffer. Its finish handler either ends the push through Done or
 * schedules another Try after a pause. A shared Job carries the request, tag and result across
 * tries, and iPending counts pushes from Send until Done.
 */
#include "PushChannel.h"

#include "AlertForms.h"
#include "DebugLog.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

// Held by shared_ptr in every lambda, so it outlives each reply until the last try ends.
struct PushChannel::Job {
    AlertForms::PushRequest oRequest;
    int iTag = -1;
    Result oResult;
    bool bTimedOut = false;
};

// Uses the default Timing: a 10 s deadline, then pauses of 1 s and 4 s.
PushChannel::PushChannel(QNetworkAccessManager& oNetwork, QObject* pParent)
    : PushChannel(oNetwork, Timing(), pParent)
{}

PushChannel::PushChannel(QNetworkAccessManager& oNetwork, Timing oTiming, QObject* pParent)
    : QObject(pParent), oTiming(oTiming), oNetwork(oNetwork)
{}

PushChannel::~PushChannel() = default;

void PushChannel::SetTarget(const QString& sAddress, int iNewForm)
{
    // Parsed strictly; any problem with it shows up in Send through AddressProblem, not here.
    oAddress = QUrl(sAddress.trimmed(), QUrl::StrictMode);
    iForm = iNewForm;
}

void PushChannel::Deliver(const AlertNotice& oNotice)
{
    // Tag -1 marks a push that no caller waits on.
    Send(oNotice, -1);
}

void PushChannel::Send(const AlertNotice& oNotice, int iTag)
{
    auto oJob = std::make_shared<Job>();
    oJob->iTag = iTag;
    // A refused push still emits finished, with zero tries, and is never counted in iPending.
    if (const QString sProblem = AlertForms::AddressProblem(oAddress); !sProblem.isEmpty()) {
        oJob->oResult.sReport = sProblem;
        DebugLog(u"Push not sent to " + AlertForms::Masked(oAddress) + u": " + sProblem);
        emit finished(iTag, oJob->oResult);
        return;
    }
    // The new push is the one dropped; those already under way keep going.
    if (iPending >= kMaxPending) {
        oJob->oResult.sReport = QStringLiteral("Too many pushes wait already; this one was dropped.");
        DebugLog(u"Push dropped: " + QString::number(iPending) + u" wait already");
        emit finished(iTag, oJob->oResult);
        return;
    }
    const QString sPlugin = fnPluginName ? fnPluginName(oNotice.iPluginID) : QString();
    oJob->oRequest = AlertForms::MakePush(iForm, oAddress, oNotice, sPlugin);
    // Stays counted through the pauses between tries; only Done takes it back off.
    ++iPending;
    Try(oJob);
}

void PushChannel::Try(const std::shared_ptr<Job>& oJob)
{
    ++oJob->oResult.iTries;
    QNetworkRequest oRequest(oJob->oRequest.oUrl);
    for (const auto& [name, value] : oJob->oRequest.cHeaders)
        oRequest.setRawHeader(name, value);
    oRequest.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Orvane"));
    // A redirect is reported, not followed: a POST would become a GET, and
    // https could become http.
    oRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* pReply = oNetwork.post(oRequest, oJob->oRequest.body);
    // Each try starts empty, so the result holds only the last answer.
    oJob->oResult.answer.clear();

    // The deadline holds for the whole try, however slowly an answer trickles in.
    auto* pDeadline = new QTimer(pReply);
    pDeadline->setSingleShot(true);
    connect(pDeadline, &QTimer::timeout, pReply, [oJob, pReply] {
        oJob->bTimedOut = true;
        pReply->abort();
    });
    pDeadline->start(oTiming.iDeadlineMs);
    // Only the start of the answer is kept; the rest is read and dropped.
    connect(pReply, &QNetworkReply::readyRead, pReply, [oJob, pReply] {
        const QByteArray piece = pReply->readAll();
        // With 3000 bytes kept and a 2000-byte piece, iRoom is 1096, so 1096 bytes are added.
        const qsizetype iRoom = kMaxAnswerBytes - oJob->oResult.answer.size();
        if (iRoom > 0)
            oJob->oResult.answer += piece.left(iRoom);
    });
    connect(pReply, &QNetworkReply::finished, this, [this, oJob, pReply] {
        pReply->deleteLater();
        Result& oResult = oJob->oResult;
        oResult.iStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qsizetype iRoom = kMaxAnswerBytes - oResult.answer.size();
        // Picks up whatever arrived after the last readyRead, within the same limit.
        if (iRoom > 0)
            oResult.answer += pReply->read(iRoom);
        const QString sTarget = AlertForms::Masked(oAddress);
        if (oResult.iStatus >= 200 && oResult.iStatus < 300) {
            oResult.bDelivered = true;
            oResult.sReport = QStringLiteral("Sent: the service answered %1.").arg(oResult.iStatus);
            DebugLog(u"Push to " + sTarget + u": " + QString::number(oResult.iStatus));
            Done(oJob);
            return;
        }
        // Checked after success, so a 2xx that came before the abort still counts as delivered.
        if (oJob->bTimedOut) {
            // Asking again would only hold more pushes up behind it.
            oResult.iStatus = 0;
            oResult.sReport = QStringLiteral("The service did not answer within %1 seconds.")
                                  .arg(oTiming.iDeadlineMs / 1000.0);
            DebugLog(u"Push to " + sTarget + u": no answer in time");
            Done(oJob);
            return;
        }
        // A status other than 2xx, such as a 3xx that is not followed, ends up here.
        if (oResult.iStatus != 0) {
            oResult.sReport = QStringLiteral("The service answered %1.").arg(oResult.iStatus);
        } else {
            // The network's error text names the address as it was asked,
            // which may hold a secret.
            oResult.sReport = u"It could not be reached: " + AlertForms::Masked(oAddress);
        }
        DebugLog(u"Push to " + sTarget + u" failed: " + oResult.sReport);
        // Worth another try: no answer at all, a service that is busy or
        // failing for now; not one that refused what was sent.
        const bool bAgain = oResult.iStatus == 0 || oResult.iStatus == 429 || oResult.iStatus >= 500;
        // A refusal such as 400 ends at once; a 503 gets at most three tries.
        if (!bAgain || oResult.iTries >= 3) {
            Done(oJob);
            return;
        }
        // After the first try iFirstPauseMs, after the second iSecondPauseMs.
        const int iPause = oResult.iTries == 1 ? oTiming.iFirstPauseMs : oTiming.iSecondPauseMs;
        QTimer::singleShot(iPause, this, [this, oJob] { Try(oJob); });
    });
}

void PushChannel::Done(const std::shared_ptr<Job>& oJob)
{
    // Pairs with the increment in Send; every counted push reaches this exactly once.
    --iPending;
    emit finished(oJob->iTag, oJob->oResult);
}
