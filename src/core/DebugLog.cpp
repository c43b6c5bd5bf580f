#include "DebugLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

namespace {

DebugLogSink& Sink()
{
    static DebugLogSink sink;
    return sink;
}

DownloadCounters& Counters()
{
    static DownloadCounters counters;
    return counters;
}

} // namespace

void CountDownload(qint64 lBytes)
{
    if constexpr (kDebugBuild) {
        Counters().lBytes += lBytes;
        ++Counters().lPages;
    } else {
        Q_UNUSED(lBytes);
    }
}

DownloadCounters GetDownloadCounters()
{
    return Counters();
}

void DebugLog(const QString& sText)
{
    if constexpr (!kDebugBuild) {
        Q_UNUSED(sText);
        return;
    }
    QString sLine =
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) + u": " + sText;
    // The sink is a window's: a line written on a worker thread (a plugin
    // file saved there) reaches it through the interface thread's events.
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp && QThread::currentThread() != pApp->thread()) {
        QMetaObject::invokeMethod(
            pApp,
            [sLine = std::move(sLine)] {
                if (const DebugLogSink& sink = Sink())
                    sink(sLine);
            },
            Qt::QueuedConnection);
        return;
    }
    if (const DebugLogSink& sink = Sink())
        sink(sLine);
}

void SetDebugLogSink(DebugLogSink sink)
{
    Sink() = std::move(sink);
}

QString MaskSecretsForLog(const QString& sText)
{
    // A stored plugin file only looks scrambled: anyone with the program can
    // read it, so it counts as clear text and is summarised instead.
    static const QString sEnvelopeBegin = QStringLiteral("----- BEGIN ORVANE PLUGIN -----");
    if (sText.contains(sEnvelopeBegin))
        return QStringLiteral("[enveloped plugin text, %1 characters]").arg(sText.size());

    static const QRegularExpression passwordElement(
        QStringLiteral(R"((<password\b[^>]*>).*?(</password\s*>))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression passwordParameter(
        QStringLiteral(R"((<parameter\b[^>]*\bpassword\s*=\s*["']\s*true\s*["'][^>]*>).*?(</parameter\s*>))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression urlCredentials(QStringLiteral(R"((://[^/\s:@"'<>]*:)[^/\s@"'<>]*@)"));

    QString sMasked = sText;
    sMasked.replace(passwordElement, QStringLiteral("\\1****\\2"));
    sMasked.replace(passwordParameter, QStringLiteral("\\1****\\2"));
    sMasked.replace(urlCredentials, QStringLiteral("\\1****@"));
    return sMasked;
}
