// Runs update passes in the real main window over the plugins of the active
// folder and reports how late a 5 ms timer got while each pass ran: the
// longest time the user interface went without handling events.
//
//   bench_pass_ui BUMP_URL
//
// Expects HOME and the XDG folders to point at a prepared profile whose
// active folder holds the plugins, and a display. Runs a first pass, a pass
// with nothing changed, then asks BUMP_URL to change every value and runs a
// third pass.

#include "ProgramAssembly.h"
#include "UpdateScheduler.h"
#include "frmMain.h"
#include "modIdle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTextStream>
#include <QTimer>

namespace {

class UnknownIdle : public IdleSource {
public:
    qint64 MillisecondsSinceLastInput() const override { return -1; }
};

struct Lateness {
    qint64 lWorstMs = 0;
    qint64 lWorstAtMs = 0; // when, from the start of the pass, the longest wait began
    qint64 lPassMs = 0;
};

Lateness TimedPass(ProgramAssembly& oParts)
{
    Lateness oResult;
    QElapsedTimer oClock;
    qint64 lLast = 0;
    QTimer oProbe;
    oProbe.setTimerType(Qt::PreciseTimer);
    oProbe.setInterval(5);
    QObject::connect(&oProbe, &QTimer::timeout, &oProbe, [&] {
        const qint64 lNow = oClock.elapsed();
        if (lNow - lLast > oResult.lWorstMs) {
            oResult.lWorstMs = lNow - lLast;
            oResult.lWorstAtMs = lLast;
        }
        lLast = lNow;
    });
    oClock.start();
    oProbe.start();
    oParts.Scheduler().Update(true, 0);
    // The time from the last probe to the end of the pass counts as well.
    if (oClock.elapsed() - lLast > oResult.lWorstMs) {
        oResult.lWorstMs = oClock.elapsed() - lLast;
        oResult.lWorstAtMs = lLast;
    }
    oResult.lPassMs = oClock.elapsed();
    return oResult;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_pass_ui BUMP_URL\n";
        return 2;
    }
    QTextStream oOut(stdout);

    QElapsedTimer oStart;
    oStart.start();
    ProgramAssembly oParts(std::make_unique<UnknownIdle>());
    oParts.Load();
    oParts.MainWindow().show();
    oParts.UpdateTimer().stop();
    oOut << "main window with " << oParts.Library().ActivePlugins.size() << " plugins loaded in "
         << oStart.elapsed() << " ms\n";

    const auto fnReport = [&](const char* sName, const Lateness& oLateness) {
        oOut << sName << ": pass " << oLateness.lPassMs << " ms, longest without events "
             << oLateness.lWorstMs << " ms (from " << oLateness.lWorstAtMs << " ms on)\n";
        oOut.flush();
    };
    fnReport("first pass", TimedPass(oParts));
    fnReport("nothing changed", TimedPass(oParts));

    QNetworkAccessManager oNet;
    QNetworkReply* pBump = oNet.get(QNetworkRequest(QUrl(QString::fromLocal8Bit(argv[1]))));
    QEventLoop oWait;
    QObject::connect(pBump, &QNetworkReply::finished, &oWait, &QEventLoop::quit);
    oWait.exec();
    pBump->deleteLater();
    fnReport("every value changed", TimedPass(oParts));
    return 0;
}
