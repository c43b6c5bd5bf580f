// Plugins whose pages are rendered by the helper, against a local page
// server: each page on its own (the first one starts the helper), then the
// whole pass as the scheduler runs it (pages fetched ahead, two rendered at
// a time), and the helper's peak memory with all its processes throughout.
//
//   bench_render_pass HELPER URL-PREFIX N
//
// URL-PREFIX + i (0 <= i < N) is a page whose script fills in the value
// "1-i" (bench_page_server --scripted). Prints the figures; exits with 1
// when a later page takes more than 1.5 s or the helper more than 400 MB.

#include "AlertRecord.h"
#include "EngineFixture.h"
#include "PagePrefetcher.h"
#include "PageRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kLaterPageTargetMs = 1500;
constexpr double kPeakTargetMB = 400;

QString RenderedPlugin(const QString& sURL)
{
    return PluginXml(sURL, ItemXml(QStringLiteral("Value"), QStringLiteral("<span id=\"v\">"),
                                   QStringLiteral("</span>"), QStringLiteral("<alertChange/>")))
        .replace(u'"' + sURL + u'"', u'"' + sURL + u"\" render=\"True\"");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList cArguments = app.arguments();
    if (cArguments.size() != 4) {
        std::fprintf(stderr, "usage: bench_render_pass HELPER URL-PREFIX N\n");
        return 2;
    }
    const int iPlugins = cArguments.at(3).toInt();
    QTemporaryDir oDir;
    EngineFixture f;
    PageRenderer oRenderer({cArguments.at(1), oDir.filePath(QStringLiteral("browser"))});
    f.oContext.pRenderer = &oRenderer;

    qint64 lPeak = 0;
    QTimer oSample;
    QObject::connect(&oSample, &QTimer::timeout, &app,
                     [&] { lPeak = std::max(lPeak, oRenderer.HelperMemory()); });
    oSample.start(50);

    std::vector<std::unique_ptr<clsPlugin>> cPlugins;
    for (int i = 0; i < iPlugins; ++i) {
        const QString sPath = oDir.filePath(QStringLiteral("p%1.orv").arg(i));
        WritePlugin(sPath, RenderedPlugin(cArguments.at(2) + QString::number(i)));
        cPlugins.push_back(std::make_unique<clsPlugin>(f.oContext));
        if (!cPlugins.back()->LoadPluginFromFile(sPath))
            return 2;
    }

    // Each page on its own: what a user waits for one check.
    std::vector<double> cMs;
    int iWrong = 0;
    for (int i = 0; i < iPlugins; ++i) {
        QElapsedTimer oTimer;
        oTimer.start();
        const UpdateResult oResult = cPlugins[size_t(i)]->Update(true, false);
        cMs.push_back(double(oTimer.nsecsElapsed()) / 1e6);
        const AlertRecord* pAlert = AsRecord(oResult);
        if (!pAlert || pAlert->ItemsInPositionOrder().value(0).sText != QStringLiteral("1-%1").arg(i))
            ++iWrong;
    }

    // The pass as the scheduler makes it: every page asked for ahead.
    QElapsedTimer oPass;
    oPass.start();
    PagePrefetcher oPrefetch(f.oTransfer, &oRenderer);
    for (const auto& oPlugin : cPlugins)
        oPrefetch.Add(oPlugin.get(), *oPlugin->RequestOfNextCycle(true));
    oPrefetch.Start();
    f.oContext.pPrefetch = &oPrefetch;
    for (const auto& oPlugin : cPlugins)
        oPlugin->Update(true, false);
    f.oContext.pPrefetch = nullptr;
    const double dPassSeconds = double(oPass.nsecsElapsed()) / 1e9;
    lPeak = std::max(lPeak, oRenderer.HelperMemory());

    std::vector<double> cLater(cMs.begin() + 1, cMs.end());
    std::sort(cLater.begin(), cLater.end());
    const double dMedian = cLater.empty() ? 0 : cLater[cLater.size() / 2];
    const double dSlowest = cLater.empty() ? 0 : cLater.back();
    const double dPeakMB = double(lPeak) / (1024.0 * 1024.0);
    std::printf("first page (the helper starts)    %.0f ms\n", cMs.empty() ? 0.0 : cMs.front());
    std::printf("later pages, one at a time        median %.0f ms, slowest %.0f ms (target %.0f ms)\n",
                dMedian, dSlowest, kLaterPageTargetMs);
    std::printf("a pass of %d, fetched ahead        %.2f s\n", iPlugins, dPassSeconds);
    std::printf("helper's peak memory, all of it   %.0f MB (target %.0f MB)\n", dPeakMB, kPeakTargetMB);
    if (iWrong > 0)
        std::printf("%d page(s) without the right value\n", iWrong);
    return dSlowest <= kLaterPageTargetMs && dPeakMB <= kPeakTargetMB && iWrong == 0 ? 0 : 1;
}
