/*
 * Runs a helper process that renders pages in a browser engine, and talks to it in frames over a
 * local socket. Render queues a job as urgent or waiting. Pump starts the helper on demand and
 * moves jobs into cSent, up to kPagesAtOnce at a time. ReadAnswers matches answers to cSent by id
 * and delivers them. Every end of the helper, whether asked for, forced or on its own, goes
 * through HelperGone: it fails the pages sent, lets go of the process and socket, and then removes
 * the profile or pumps again.
 */
#include "PageRenderer.h"

#include "DebugLog.h"
#include "HelperProcess.h"
#include "modConfiguration.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace {

// How often a running helper is looked at: the answers it owes and its memory.
constexpr int kWatchMs = 1000;
// A helper keeps its own deadline for each page; one that lets it pass by
// this much more is stuck.
constexpr int kAnswerGraceMs = 5000;
// A helper asked to end (idle) that is still there after this is killed.
constexpr int kEndingMs = 10000;
// The helper ends quietly when we close its socket; at our own end we wait
// this long for that before killing it.
constexpr int kEndAtExitMs = 3000;

// Ties the two caps together, so a change to one alone stops the build.
static_assert(RenderProtocol::kMaxPageBytes == kMaxBodyBytes,
              "a rendered page has the cap of a downloaded one");

// Only bFailed is set: no status and no body.
HttpBytesResult Failed()
{
    HttpBytesResult oResult;
    oResult.bFailed = true;
    return oResult;
}

// Status and an HTML UTF-8 content type are set for every answer; the document is kept for Ok and
// Failed, while Unreachable gets no body.
HttpBytesResult ResultOf(const RenderProtocol::RenderAnswer& oAnswer)
{
    HttpBytesResult oResult;
    oResult.iStatus = oAnswer.iHttpStatus;
    oResult.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    switch (oAnswer.eStatus) {
    case RenderProtocol::Status::Ok:
        oResult.body = oAnswer.document;
        break;
    case RenderProtocol::Status::Unreachable:
        oResult.bUnreachable = true;
        break;
    case RenderProtocol::Status::Failed:
        oResult.body = oAnswer.document;
        oResult.bFailed = true;
        break;
    }
    // Like a body past the cap of a download: what was kept, as failed.
    if (oAnswer.bCut && !oResult.bUnreachable)
        oResult.bFailed = true;
    return oResult;
}

} // namespace

PageRenderer::PageRenderer(Options oOptions, QObject* pParent)
    : QObject(pParent), oOptions(std::move(oOptions))
{
    // oIdle is started by Pump whenever nothing is sent or waiting, and stopped by Render. oWatch
    // repeats every kWatchMs while a helper runs.
    oIdle.setSingleShot(true);
    connect(&oIdle, &QTimer::timeout, this, &PageRenderer::StopWhenIdle);
    oWatch.setInterval(kWatchMs);
    connect(&oWatch, &QTimer::timeout, this, &PageRenderer::CheckHelper);
    oEndingTimeout.setSingleShot(true);
    connect(&oEndingTimeout, &QTimer::timeout, this, [this] {
        KillHelper(QStringLiteral("The rendering helper did not end when asked; it was ended"));
    });
}

// Clearing the lists destroys the jobs with their fnDone uncalled. The disconnects keep the dying
// helper's signals from reaching HelperGone during destruction.
PageRenderer::~PageRenderer()
{
    cUrgent.clear();
    cWaiting.clear();
    cSent.clear();
    if (oProcess) {
        disconnect(oProcess.get(), nullptr, this, nullptr);
        disconnect(oSocket.get(), nullptr, this, nullptr);
        // Closing the socket tells the helper to end, which lets the browser
        // engine write its cookies away first.
        oSocket->close();
        // If the helper has not ended after the close, everything it started is killed, waited for
        // once more, and leftover engine processes are killed too.
        if (!oProcess->waitForFinished(kEndAtExitMs))
            HelperProcess::KillAll(iHelperPid);
        oProcess->waitForFinished(kEndAtExitMs);
        HelperProcess::KillLeftovers(iHelperPid);
    }
    // A profile removal still running is waited for, so this object is not gone while the thread
    // works.
    if (pClearing)
        pClearing->wait();
}

// Tickets count up from 1 and are returned even for a failed job. A bad address fails through
// FailLater, so fnDone still runs, later, from the event loop.
quint64 PageRenderer::Render(const QString& sURL, const QByteArray& postData, bool bUrgent, Done fnDone)
{
    Job oJob;
    oJob.iTicket = ++iLastTicket;
    oJob.sURL = sURL;
    oJob.postData = postData;
    oJob.fnDone = std::move(fnDone);
    const quint64 iTicket = oJob.iTicket;
    if (!IsWebAddress(QUrl(sURL.trimmed()))) {
        FailLater(std::move(oJob), u"not a web address: " + MaskSecretsForLog(sURL));
        return iTicket;
    }
    (bUrgent ? cUrgent : cWaiting).push_back(std::move(oJob));
    // A new job keeps the helper from being asked to end; Pump restarts the timer once everything
    // is empty again.
    oIdle.stop();
    Pump();
    return iTicket;
}

// Only a job still waiting moves. It goes behind the jobs that were already urgent; a sent or
// failing one stays where it is.
void PageRenderer::MakeUrgent(quint64 iTicket)
{
    const auto it = std::find_if(cWaiting.begin(), cWaiting.end(),
                                 [iTicket](const Job& oJob) { return oJob.iTicket == iTicket; });
    if (it == cWaiting.end())
        return;
    cUrgent.push_back(std::move(*it));
    cWaiting.erase(it);
}

void PageRenderer::Cancel(quint64 iTicket)
{
    const auto matches = [iTicket](const Job& oJob) { return oJob.iTicket == iTicket; };
    std::erase_if(cUrgent, matches);
    std::erase_if(cWaiting, matches);
    std::erase_if(cFailing, matches);
    // cSent is keyed by the ticket's low 32 bits, as sent to the helper. The full ticket is
    // compared so that another job sharing those bits is not cancelled.
    const auto it = cSent.find(quint32(iTicket));
    if (it != cSent.end() && it->second.iTicket == iTicket) {
        cSent.erase(it);
        // The helper drops the page and its place goes to the next one.
        if (oSocket)
            oSocket->write(RenderProtocol::Frame(RenderProtocol::EncodeCancel(quint32(iTicket))));
        // The freed place lets the next queued job go out at once.
        Pump();
    }
}

void PageRenderer::Pump()
{
    // Nothing goes out while the profile is being cleared or the helper is ending. The jobs wait
    // until HelperGone or the end of the clear calls Pump again.
    if (bClearing || bEnding)
        return;
    while (int(cSent.size()) < kPagesAtOnce && (!cUrgent.empty() || !cWaiting.empty())) {
        // The helper starts only when a job is ready to go. If it cannot start, every queued job
        // fails, from the event loop.
        if (!oProcess && !StartHelper()) {
            for (std::vector<Job>* pList : {&cUrgent, &cWaiting}) {
                for (Job& oJob : *pList)
                    FailLater(std::move(oJob), QStringLiteral("the rendering helper could not be started"));
                pList->clear();
            }
            return;
        }
        // Urgent jobs go first, the oldest of each list first.
        std::vector<Job>& cFrom = cUrgent.empty() ? cWaiting : cUrgent;
        Job oJob = std::move(cFrom.front());
        cFrom.erase(cFrom.begin());
        SendJob(std::move(oJob));
    }
    // With a helper and nothing to do, it is asked to end after iIdleMs unless Render stops the
    // timer.
    if (oProcess && cSent.empty() && cUrgent.empty() && cWaiting.empty())
        oIdle.start(oOptions.iIdleMs);
}

bool PageRenderer::StartHelper()
{
    const QString& sProgram = oOptions.sHelperProgram;
    if (sProgram.isEmpty() || !QFileInfo(sProgram).isExecutable()) {
        DebugLog(u"The rendering helper is missing: " + sProgram);
        return false;
    }
    // Process and socket become members only after a successful start, so a failed start leaves
    // oProcess null.
    auto oNewProcess = std::make_unique<QProcess>();
    auto oNewSocket = std::make_unique<QLocalSocket>();
    // The browser engine talks a lot on its own channels; none of it is ours.
    oNewProcess->setStandardInputFile(QProcess::nullDevice());
    oNewProcess->setStandardOutputFile(QProcess::nullDevice());
    oNewProcess->setStandardErrorFile(QProcess::nullDevice());
    QStringList cArguments = {QStringLiteral("--socket"), QString::number(HelperProcess::kHelperSocket),
                              QStringLiteral("--profile"), oOptions.sProfileFolder};
    if (HelperProcess::RunsAsRoot()) {
        cArguments << QStringLiteral("--no-sandbox");
        DebugLog(QStringLiteral("The browser engine runs without its sandbox: Orvane runs as root, and the "
                                "engine refuses its sandbox to the superuser"));
    }
    if (!HelperProcess::Start(*oNewProcess, sProgram, cArguments, *oNewSocket)) {
        DebugLog(u"The rendering helper could not be started: " + sProgram);
        return false;
    }
    oProcess = std::move(oNewProcess);
    oSocket = std::move(oNewSocket);
    // Each helper gets its own reader, so an earlier helper's half-read frame cannot mix in.
    oReader = std::make_unique<RenderProtocol::FrameReader>(RenderProtocol::kMaxAnswerBytes);
    iHelperPid = oProcess->processId();
    connect(oSocket.get(), &QLocalSocket::readyRead, this, &PageRenderer::ReadAnswers);
    // A close while ending on purpose is expected; any other close ends the helper.
    connect(oSocket.get(), &QLocalSocket::disconnected, this, [this] {
        if (!bEnding)
            KillHelper(QStringLiteral("The rendering helper closed its socket; it was ended"));
    });
    connect(oProcess.get(), &QProcess::finished, this, [this](int iCode, QProcess::ExitStatus eStatus) {
        HelperGone(eStatus == QProcess::CrashExit ? QStringLiteral("it crashed")
                                                  : QStringLiteral("it ended with code %1").arg(iCode));
    });
    // Of the process errors, only FailedToStart is taken as the helper's end here.
    connect(oProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError eError) {
        if (eError == QProcess::FailedToStart)
            HelperGone(QStringLiteral("it could not be started"));
    });
    oWatch.start();
    DebugLog(QStringLiteral("Started the rendering helper, process %1").arg(iHelperPid));
    return true;
}

void PageRenderer::SendJob(Job oJob)
{
    QUrl oUrl(oJob.sURL.trimmed());
    RenderProtocol::RenderRequest oRequest;
    oRequest.iId = quint32(oJob.iTicket);
    // The credentials go apart, as the download sends them: to the page's
    // own site and nowhere else.
    oRequest.sUserName = oUrl.userName(QUrl::FullyDecoded);
    oRequest.sPassword = oUrl.password(QUrl::FullyDecoded);
    // The name and password are copied out before the user information is removed, so the URL sent
    // carries no credentials.
    oUrl.setUserInfo(QString());
    oRequest.sURL = oUrl.toString(QUrl::FullyEncoded);
    oRequest.postData = oJob.postData;
    oRequest.sUserAgent = UserAgent();
    const modConfiguration::Settings& settings = modConfiguration::Current();
    // The settings are clamped to their ranges on every job. The limit is in seconds in the
    // settings, so 30 becomes 30000 ms.
    oRequest.iSettleMs = std::clamp(settings.RenderSettleMilliseconds,
                                    modConfiguration::Setting::RenderSettleMilliseconds.lMinimum,
                                    modConfiguration::Setting::RenderSettleMilliseconds.lMaximum);
    oRequest.iLimitMs =
        1000 * std::clamp(settings.RenderLimitSeconds, modConfiguration::Setting::RenderLimitSeconds.lMinimum,
                          modConfiguration::Setting::RenderLimitSeconds.lMaximum);
    oRequest.iDeadlineMs = oOptions.iDeadlineMs;
    DebugLog(u"Rendering " + MaskSecretsForLog(oJob.sURL));
    oSocket->write(RenderProtocol::Frame(RenderProtocol::EncodeRender(oRequest)));
    // The clock starts as the frame is written; CheckHelper measures each page's wait from here.
    oJob.oSent.start();
    cSent.insert_or_assign(oRequest.iId, std::move(oJob));
}

void PageRenderer::ReadAnswers()
{
    // Checked on every turn: a fnDone run by Deliver may clear the browser data, and ending the
    // helper resets both.
    while (oSocket && oReader) {
        QByteArray payload;
        const RenderProtocol::FrameReader::Result eRead = oReader->Read(*oSocket, payload);
        if (eRead == RenderProtocol::FrameReader::Result::NeedMore)
            break;
        // An oversized frame, or a payload that is not an answer, ends the helper and fails all
        // its pages: the stream cannot be read on past it.
        if (eRead == RenderProtocol::FrameReader::Result::TooLarge) {
            KillHelper(
                QStringLiteral("The rendering helper sent an answer over its size limit; it was ended"));
            return;
        }
        const std::optional<RenderProtocol::Message> oMessage = RenderProtocol::Decode(payload);
        if (!oMessage || oMessage->eKind != RenderProtocol::Kind::Answer) {
            KillHelper(
                QStringLiteral("The rendering helper sent an answer that could not be read; it was ended"));
            return;
        }
        const RenderProtocol::RenderAnswer& oAnswer = oMessage->oAnswer;
        const auto it = cSent.find(oAnswer.iId);
        // A page cancelled meanwhile.
        if (it == cSent.end())
            continue;
        // The job is taken out before delivery, so fnDone may cancel or add pages without touching
        // this entry.
        Job oJob = std::move(it->second);
        cSent.erase(it);
        if (!oAnswer.sNote.isEmpty())
            DebugLog(u"Rendering " + MaskSecretsForLog(oJob.sURL) + u": " + oAnswer.sNote);
        Deliver(oJob, ResultOf(oAnswer));
    }
    // Answered pages freed places; Pump fills them or starts the idle timer.
    Pump();
}

void PageRenderer::Deliver(Job& oJob, HttpBytesResult oResult)
{
    // fnDone is emptied first, so a job is delivered at most once.
    if (Done fnDone = std::exchange(oJob.fnDone, {}))
        fnDone(std::move(oResult));
}

void PageRenderer::FailLater(Job oJob, const QString& sWhy)
{
    DebugLog(u"Rendering failed, " + sWhy + u": " + MaskSecretsForLog(oJob.sURL));
    const quint64 iTicket = oJob.iTicket;
    // The job waits in cFailing until the queued call runs. If Cancel removes it first, the lookup
    // finds nothing and fnDone never runs.
    cFailing.push_back(std::move(oJob));
    QMetaObject::invokeMethod(
        this,
        [this, iTicket] {
            const auto it = std::find_if(cFailing.begin(), cFailing.end(),
                                         [iTicket](const Job& oEntry) { return oEntry.iTicket == iTicket; });
            if (it == cFailing.end())
                return;
            Job oFailed = std::move(*it);
            cFailing.erase(it);
            Deliver(oFailed, Failed());
        },
        Qt::QueuedConnection);
}

void PageRenderer::CheckHelper()
{
    // Deadlines and memory are checked only while pages are with the helper.
    if (!oProcess || cSent.empty())
        return;
    for (const auto& [iId, oJob] : cSent) {
        // One late page ends the helper and fails every page sent. With an iDeadlineMs of 30000, a
        // page unanswered after 35000 ms does it.
        if (oJob.oSent.elapsed() > qint64(oOptions.iDeadlineMs) + kAnswerGraceMs) {
            KillHelper(
                QStringLiteral("The rendering helper did not answer within the time limit; it was ended"));
            return;
        }
    }
    // A setting below 1 counts as 1 MB.
    const qint64 iLimit =
        qint64(std::max(1, modConfiguration::Current().RenderMemoryMegabytes)) * 1024 * 1024;
    const qint64 iUsed = HelperProcess::MemoryOfAll(iHelperPid);
    if (iUsed > iLimit)
        KillHelper(
            QStringLiteral("The rendering helper used %1 MB, more than its limit of %2 MB; it was ended")
                .arg(iUsed / (1024 * 1024))
                .arg(iLimit / (1024 * 1024)));
}

void PageRenderer::StopWhenIdle()
{
    // The timer may fire after new work came; then it does nothing.
    if (!oProcess || !cSent.empty() || !cUrgent.empty() || !cWaiting.empty())
        return;
    DebugLog(QStringLiteral("The rendering helper has had nothing to do for a while; it ends"));
    // bEnding makes the socket's close expected and holds Pump back. A helper still there after
    // kEndingMs is killed.
    bEnding = true;
    oEndingTimeout.start(kEndingMs);
    oSocket->close();
}

void PageRenderer::KillHelper(const QString& sWhy)
{
    if (!oProcess)
        return;
    DebugLog(sWhy);
    HelperProcess::KillAll(iHelperPid);
    HelperGone(QStringLiteral("it was ended"));
}

void PageRenderer::HelperGone(const QString& sWhy)
{
    if (!oProcess)
        return;
    oWatch.stop();
    oIdle.stop();
    oEndingTimeout.stop();
    // Resetting bEnding lets Pump work again. An end that was asked for is logged only if pages
    // were still sent.
    const bool bAsked = std::exchange(bEnding, false);
    disconnect(oProcess.get(), nullptr, this, nullptr);
    disconnect(oSocket.get(), nullptr, this, nullptr);
    // Engine processes the helper may have left behind.
    HelperProcess::KillLeftovers(iHelperPid);
    iHelperPid = 0;
    oSocket->abort();
    // We may be inside a signal of either; they go later, or with us. The
    // process object waits for the end of its process, so that nobody waits
    // for that here.
    QProcess* pProcess = oProcess.release();
    pProcess->setParent(this);
    // A stopped process is deleted at the next event-loop turn, a running one once it finishes.
    // Parented to this, both go with this object if still there.
    if (pProcess->state() == QProcess::NotRunning)
        pProcess->deleteLater();
    else
        connect(pProcess, &QProcess::finished, pProcess, &QObject::deleteLater);
    QLocalSocket* pSocket = oSocket.release();
    pSocket->setParent(this);
    pSocket->deleteLater();
    oReader.reset();
    if (!bAsked || !cSent.empty())
        DebugLog(u"The rendering helper ended: " + sWhy);

    // cSent is emptied first, so the Pump below starts clean; each lost page fails through the
    // event loop.
    std::map<quint32, Job> cLost = std::exchange(cSent, {});
    for (auto& [iId, oJob] : cLost)
        FailLater(std::move(oJob), QStringLiteral("the rendering helper ended before its answer"));
    emit helperEnded();
    // During a clear, the profile is removed now that no helper uses it. Otherwise waiting jobs
    // start a fresh helper.
    if (bClearing)
        RemoveProfile();
    else
        Pump();
}

void PageRenderer::ClearBrowserData(std::function<void(bool)> fnDone)
{
    // Every caller's fnDone is kept; a clear already running calls the later ones too when it
    // ends.
    cClearDone.push_back(std::move(fnDone));
    if (bClearing)
        return;
    bClearing = true;
    oIdle.stop();
    // With a helper running, its end in HelperGone leads on to RemoveProfile.
    if (oProcess)
        KillHelper(QStringLiteral("The browser data is cleared; the rendering helper was ended"));
    else
        RemoveProfile();
}

void PageRenderer::RemoveProfile()
{
    // A browser profile is many small files: away from the interface thread.
    const QString sFolder = oOptions.sProfileFolder;
    // Shared because the thread writes the flag and the finished handler reads it, which happens
    // after the thread function has returned.
    auto bRemoved = std::make_shared<bool>(false);
    // An empty or missing folder counts as removed.
    QThread* pThread = QThread::create([sFolder, bRemoved] {
        *bRemoved = sFolder.isEmpty() || !QFileInfo::exists(sFolder) || QDir(sFolder).removeRecursively();
    });
    // As a QPointer it turns null once deleteLater has removed the thread, so the destructor waits
    // only for a live one.
    pClearing = pThread;
    connect(pThread, &QThread::finished, pThread, &QObject::deleteLater);
    connect(pThread, &QThread::finished, this, [this, bRemoved] {
        // With bClearing already false, a ClearBrowserData called from a callback starts a fresh
        // clear with its own list. Pump then sends the jobs that waited.
        bClearing = false;
        DebugLog(*bRemoved ? QStringLiteral("The browser data was cleared")
                           : QStringLiteral("The browser data could not be cleared entirely"));
        for (auto& fnDone : std::exchange(cClearDone, {}))
            if (fnDone)
                fnDone(*bRemoved);
        Pump();
    });
    pThread->start();
}

bool PageRenderer::IsHelperRunning() const
{
    return oProcess != nullptr;
}

qint64 PageRenderer::HelperPid() const
{
    return iHelperPid;
}

qint64 PageRenderer::HelperMemory() const
{
    // Measured anew on every call.
    return oProcess ? HelperProcess::MemoryOfAll(iHelperPid) : -1;
}
