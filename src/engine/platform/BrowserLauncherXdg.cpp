// Free desktops: xdg-open finds the user's browser. Qt starts it detached and
// so cannot tell when it finds none; we start it ourselves and read its exit
// code.

#include "BrowserLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

namespace {

// xdg-open's exit codes for "no method available" and "the action failed".
constexpr int kNoMethod = 3;
constexpr int kActionFailed = 4;
// xdg-open may wait for the browser it started until the user closes it; an
// exit code that comes that late says nothing about opening the page.
constexpr qint64 kVerdictMilliseconds = 10000;

class XdgBrowserLauncher : public BrowserLauncher {
public:
    void Open(const QUrl& oUrl, std::function<void()> fnFailed) override
    {
        const QString sXdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (sXdgOpen.isEmpty()) {
            if (!QDesktopServices::openUrl(oUrl))
                fnFailed();
            return;
        }
        auto* pProcess = new QProcess(QCoreApplication::instance());
        pProcess->setProgram(sXdgOpen);
        pProcess->setArguments({oUrl.toString(QUrl::FullyEncoded)});
        pProcess->setStandardInputFile(QProcess::nullDevice());
        pProcess->setStandardOutputFile(QProcess::nullDevice());
        pProcess->setStandardErrorFile(QProcess::nullDevice());
        auto oStarted = std::make_shared<QElapsedTimer>();
        QObject::connect(pProcess, &QProcess::errorOccurred, pProcess,
                         [pProcess, fnFailed](QProcess::ProcessError e) {
                             if (e == QProcess::FailedToStart) {
                                 fnFailed();
                                 pProcess->deleteLater();
                             }
                         });
        QObject::connect(pProcess, &QProcess::finished, pProcess,
                         [pProcess, fnFailed, oStarted](int iExitCode, QProcess::ExitStatus eStatus) {
                             if (eStatus == QProcess::NormalExit &&
                                 (iExitCode == kNoMethod || iExitCode == kActionFailed) &&
                                 oStarted->elapsed() < kVerdictMilliseconds)
                                 fnFailed();
                             pProcess->deleteLater();
                         });
        oStarted->start();
        pProcess->start();
    }
};

} // namespace

std::unique_ptr<BrowserLauncher> CreateDesktopBrowserLauncher()
{
    return std::make_unique<XdgBrowserLauncher>();
}
