/*
 * Runs the user's command once per alert. Send packs the alert into a Run and queues it, StartNext
 * fills the free slots up to kMaxRunning, and Start launches one QProcess with the JSON on its
 * input, the title and link in its environment, and a time limit. Each run ends through a single
 * finish callback. That callback logs the output, frees the slot, emits finished with the caller's
 * tag and starts the next waiting run. iRunning and cWaiting are the state the runs share.
 */
#include "CommandChannel.h"

#include "AlertForms.h"
#include "DebugLog.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <memory>

namespace {

// An environment value cannot hold a NUL; the rest goes as it is.
QString EnvironmentValue(QString sText)
{
    // Environment strings end at a NUL, so a NUL would cut the value short; the value is also
    // capped at 8192 characters.
    sText.replace(QChar(u'\0'), u' ');
    return sText.left(8192);
}

} // namespace

CommandChannel::CommandChannel(QObject* pParent, int iLimitMs) : QObject(pParent), iLimitMs(iLimitMs)
{}

CommandChannel::~CommandChannel()
{
    // Runs still under way end with the program.
    for (QProcess* pProcess : findChildren<QProcess*>()) {
        // Disconnecting first keeps the killed process's finished signal from reaching finish and
        // emitting while this object is being destroyed.
        pProcess->disconnect(this);
        pProcess->kill();
        pProcess->waitForFinished(1000);
    }
}

QStringList CommandChannel::SplitCommand(const QString& sLines)
{
    // E.g. "  notify-send \r\n--urgent\n\n" gives ["notify-send", "--urgent"].
    QStringList cLines = sLines.split(u'\n');
    for (QString& sLine : cLines) {
        if (sLine.endsWith(u'\r'))
            sLine.chop(1);
    }
    while (!cLines.isEmpty() && cLines.last().trimmed().isEmpty())
        cLines.removeLast();
    // Only the program line is trimmed; arguments keep their spaces, and empty lines in the middle
    // stay as empty arguments.
    if (!cLines.isEmpty())
        cLines.first() = cLines.first().trimmed();
    return cLines;
}

void CommandChannel::SetCommand(const QString& sLines)
{
    cCommand = SplitCommand(sLines);
}

void CommandChannel::Deliver(const AlertNotice& oNotice)
{
    Send(oNotice, -1);
}

void CommandChannel::Send(const AlertNotice& oNotice, int iTag)
{
    // An empty program line is reported at once, with bRan false, and nothing is queued.
    if (cCommand.isEmpty() || cCommand.first().isEmpty()) {
        emit finished(iTag, {false, -1, false, QStringLiteral("No command is set.")});
        return;
    }
    Run oRun;
    oRun.cCommand = cCommand;
    // The plugin's name is looked up now, while the notice is at hand; without a namer it is
    // empty.
    oRun.input = AlertForms::OrvaneJson(oNotice, fnPluginName ? fnPluginName(oNotice.iPluginID) : QString());
    oRun.sTitle = oNotice.sTitle;
    oRun.sURL = oNotice.sGoURL;
    oRun.iTag = iTag;
    // When the queue is full, the oldest run is dropped and reported as failed, so its sender
    // still gets a finished for its tag.
    if (cWaiting.size() >= kMaxWaiting) {
        const Run oDropped = cWaiting.dequeue();
        DebugLog(QStringLiteral("Command for an alert dropped: too many wait"));
        emit finished(oDropped.iTag, {false, -1, false, QStringLiteral("Too many commands wait; dropped.")});
    }
    cWaiting.enqueue(oRun);
    StartNext();
}

void CommandChannel::StartNext()
{
    // A slot freed by finish is filled again here, in queue order.
    while (iRunning < kMaxRunning && !cWaiting.isEmpty())
        Start(cWaiting.dequeue());
}

void CommandChannel::Start(const Run& oRun)
{
    ++iRunning;
    auto* pProcess = new QProcess(this);
    pProcess->setProgram(oRun.cCommand.first());
    pProcess->setArguments(oRun.cCommand.mid(1));
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert(QStringLiteral("ORVANE_TITLE"), EnvironmentValue(oRun.sTitle));
    oEnvironment.insert(QStringLiteral("ORVANE_URL"), EnvironmentValue(oRun.sURL));
    pProcess->setProcessEnvironment(oEnvironment);
    pProcess->setProcessChannelMode(QProcess::MergedChannels);

    // These are shared because the lambdas outlive this call and must see one output buffer and
    // one set of flags.
    auto oOutput = std::make_shared<QByteArray>();
    auto bKilled = std::make_shared<bool>(false);
    auto bDone = std::make_shared<bool>(false);
    const QString sProgram = oRun.cCommand.first();
    const int iTag = oRun.iTag;
    const auto finish = [this, pProcess, oOutput, bKilled, bDone, sProgram, iTag](Result oResult) {
        // Both errorOccurred and finished can lead here; bDone lets only the first count, so
        // iRunning drops once per run.
        if (std::exchange(*bDone, true))
            return;
        oResult.bKilled = *bKilled;
        if (!oOutput->isEmpty())
            DebugLog(u"Command " + sProgram + u" wrote: " + QString::fromUtf8(*oOutput));
        DebugLog(u"Command " + sProgram + u": " + oResult.sReport);
        pProcess->deleteLater();
        --iRunning;
        emit finished(iTag, oResult);
        StartNext();
    };
    connect(pProcess, &QProcess::readyRead, this, [pProcess, oOutput] {
        const QByteArray piece = pProcess->readAll();
        // Everything is read so the pipe drains, but only the first kMaxOutputBytes are kept.
        const qsizetype iRoom = kMaxOutputBytes - oOutput->size();
        if (iRoom > 0)
            *oOutput += piece.left(iRoom);
    });
    // Parented to the process, the timer goes with it at deleteLater.
    auto* pLimit = new QTimer(pProcess);
    pLimit->setSingleShot(true);
    connect(pLimit, &QTimer::timeout, this, [pProcess, bKilled] {
        *bKilled = true;
        pProcess->kill();
    });
    connect(pProcess, &QProcess::finished, this,
            [this, bKilled, finish](int iExitCode, QProcess::ExitStatus eStatus) {
                Result oResult;
                oResult.bRan = true;
                // A crash has no meaningful exit code, so -1 is reported.
                oResult.iExitCode = eStatus == QProcess::NormalExit ? iExitCode : -1;
                if (*bKilled)
                    oResult.sReport =
                        QStringLiteral("It was stopped after %1 seconds.").arg(iLimitMs / 1000.0);
                else if (eStatus != QProcess::NormalExit)
                    oResult.sReport = QStringLiteral("It crashed.");
                else
                    oResult.sReport = QStringLiteral("It ended with exit code %1.").arg(iExitCode);
                finish(oResult);
            });
    connect(pProcess, &QProcess::errorOccurred, this, [pProcess, finish](QProcess::ProcessError eError) {
        if (eError != QProcess::FailedToStart)
            return;
        finish({false, -1, false, u"It could not be started: " + pProcess->errorString()});
    });
    pProcess->start(QIODevice::ReadWrite);
    // Nothing is written to a process that did not start, and its limit timer is not started.
    if (pProcess->state() == QProcess::NotRunning)
        return;
    // Handed over without waiting: what the pipe does not take at once goes
    // as the program reads, or is dropped with the process.
    pProcess->write(oRun.input);
    pProcess->closeWriteChannel();
    pLimit->start(iLimitMs);
}
