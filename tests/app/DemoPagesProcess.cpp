/*
 * Starts the demo page server as a child process and keeps the address it reports on its first
 * output line. Fetch and CopyExample both depend on that address, so Start must succeed first. The
 * destructor kills a server that is still running. RunProgram separately runs any program to its
 * end and gathers its exit code and output.
 */
#include "DemoPagesProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The address that the example files carry; CopyExample swaps it for the started server's address.
const QByteArray kUsualAddress = QByteArrayLiteral("http://127.0.0.1:47171");

} // namespace

DemoPagesProcess::~DemoPagesProcess()
{
    // A server still running at destruction is killed, then given up to 5 s to exit.
    if (oProcess.state() != QProcess::NotRunning) {
        oProcess.kill();
        oProcess.waitForFinished(5000);
    }
}

bool DemoPagesProcess::Start(const QString& sProgram, int iIntervalSeconds)
{
    oProcess.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the server pick a free port, which it then reports on standard output.
    oProcess.start(sProgram, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--interval"),
                              QString::number(iIntervalSeconds)});
    if (!oProcess.waitForStarted(10000))
        return false;
    static const QRegularExpression oLine(
        QStringLiteral("^Orvane demo pages at (http://127\\.0\\.0\\.1:\\d+)/$"));
    QByteArray sOutput;
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
        // Output may arrive in pieces, so it is gathered across reads until a newline shows up,
        // all within one 20 s deadline; qMax keeps each wait at least 1 ms.
        if (!oProcess.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        sOutput += oProcess.readAllStandardOutput();
        const qsizetype iEnd = sOutput.indexOf('\n');
        if (iEnd >= 0) {
            const auto oMatch = oLine.match(QString::fromUtf8(sOutput.left(iEnd)));
            // Only the first line is judged: if it doesn't match, the address is cleared and Start
            // fails.
            sAddress = oMatch.hasMatch() ? oMatch.captured(1) : QString();
            return !sAddress.isEmpty();
        }
    }
    return false;
}

QByteArray DemoPagesProcess::Fetch(const QString& sPath) const
{
    QNetworkAccessManager oManager;
    QNetworkReply* pReply = oManager.get(QNetworkRequest(QUrl(sAddress + sPath)));
    QEventLoop oLoop;
    QObject::connect(pReply, &QNetworkReply::finished, &oLoop, &QEventLoop::quit);
    // The loop ends when the reply finishes or the 10 s timer fires, whichever comes first; an
    // unfinished reply yields an empty body.
    QTimer::singleShot(10000, &oLoop, &QEventLoop::quit);
    oLoop.exec();
    const QByteArray body = pReply->isFinished() ? pReply->readAll() : QByteArray();
    delete pReply;
    return body;
}

QString DemoPagesProcess::ExamplesFolder()
{
    // With the variable unset, this becomes "/examples".
    return qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/examples");
}

QStringList DemoPagesProcess::ExampleNames()
{
    return QDir(ExamplesFolder()).entryList({QStringLiteral("*.orv")}, QDir::Files, QDir::Name);
}

bool DemoPagesProcess::CopyExample(const QString& sExample, const QString& sCopy) const
{
    QFile oIn(sExample);
    if (sAddress.isEmpty() || !oIn.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = oIn.readAll();
    // A file without the usual address is not copied, so each copy written points at this server.
    if (!text.contains(kUsualAddress))
        return false;
    text.replace(kUsualAddress, sAddress.toUtf8());
    QFile oOut(sCopy);
    return oOut.open(QIODevice::WriteOnly) && oOut.write(text) == text.size();
}

CheckRun RunProgram(const QString& sProgram, const QStringList& cArguments, int iTimeoutMs)
{
    QProcess oProcess;
    oProcess.start(sProgram, cArguments);
    CheckRun oRun;
    if (!oProcess.waitForStarted(10000))
        return oRun;
    if (!oProcess.waitForFinished(iTimeoutMs)) {
        oProcess.kill();
        oProcess.waitForFinished(5000);
        return oRun;
    }
    // A crash gives -1; a failed start or a timeout returns the default, which is -1 with empty
    // output.
    oRun.iExit = oProcess.exitStatus() == QProcess::NormalExit ? oProcess.exitCode() : -1;
    oRun.sOut = QString::fromUtf8(oProcess.readAllStandardOutput());
    oRun.sErr = QString::fromUtf8(oProcess.readAllStandardError());
    return oRun;
}
