#include "RenderProfile.h"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

// A timer a page sets for this soon is work it has still to do: the value it
// fills in after a short pause is part of the page. Longer ones are polls.
constexpr int kShortTimerMs = 2000;

// Requests go to the web only; a page that names a file, or any scheme of
// the desktop's, gets nothing.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& oInfo) override
    {
        const QString sScheme = oInfo.requestUrl().scheme();
        const bool bWeb = sScheme == QLatin1String("http") || sScheme == QLatin1String("https") ||
                          sScheme == QLatin1String("ws") || sScheme == QLatin1String("wss") ||
                          sScheme == QLatin1String("data") || sScheme == QLatin1String("blob");
        if (!bWeb) {
            oInfo.block(true);
            return;
        }
        // Whatever the cache holds is asked after again: a check sees the
        // site as it is now, and what has not changed costs a short answer.
        oInfo.setHttpHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    }
};

// Runs in each page before its own scripts: notes the time of the last
// change to the document and counts the requests the page's scripts have in
// flight and their short timers still to run. Asked under sProbe, it answers
// [milliseconds since the last change or request, things pending].
QString WatchScript(const QString& sProbe)
{
    return QStringLiteral(R"((() => {
  const now = () => performance.now();
  let last = now();
  let requests = 0;
  const timers = new Set();
  const touch = () => { last = now(); };
  new MutationObserver(touch).observe(document,
    { subtree: true, childList: true, attributes: true, characterData: true });
  const fetch0 = window.fetch;
  if (fetch0) {
    window.fetch = function () {
      requests++; touch();
      const done = () => { requests--; touch(); };
      const answer = fetch0.apply(this, arguments);
      answer.then(done, done);
      return answer;
    };
  }
  const send0 = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function () {
    requests++; touch();
    this.addEventListener('loadend', () => { requests--; touch(); }, { once: true });
    try { return send0.apply(this, arguments); } catch (e) { requests--; throw e; }
  };
  const setTimeout0 = window.setTimeout;
  const clearTimeout0 = window.clearTimeout;
  window.setTimeout = function (fn, delay, ...rest) {
    const wait = delay === undefined ? 0 : Number(delay);
    if (typeof fn !== 'function' || !(wait <= %2)) return setTimeout0.apply(this, arguments);
    const id = setTimeout0.call(this, function () { timers.delete(id); return fn.apply(this, rest); }, wait);
    timers.add(id);
    return id;
  };
  window.clearTimeout = function (id) { timers.delete(id); return clearTimeout0.apply(this, arguments); };
  Object.defineProperty(window, '%1', { value: () => [now() - last, requests + timers.size] });
})();)")
        .arg(sProbe)
        .arg(kShortTimerMs);
}

} // namespace

QWebEngineProfile* MakeRenderProfile(const QString& sFolder, const QString& sProbe, QObject* pParent)
{
    QDir().mkpath(sFolder);
    auto* pProfile = new QWebEngineProfile(QStringLiteral("Orvane"), pParent);
    pProfile->setPersistentStoragePath(sFolder);
    pProfile->setCachePath(sFolder + QStringLiteral("/cache"));
    // In memory only, and every entry is checked with the site before it is
    // used (RequestGuard). Without a cache, or while it is being emptied,
    // this engine now and then never starts a load.
    pProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    pProfile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    pProfile->setSpellCheckEnabled(false);
    pProfile->setUrlRequestInterceptor(new RequestGuard(pProfile));
    QObject::connect(pProfile, &QWebEngineProfile::downloadRequested, pProfile,
                     [](QWebEngineDownloadRequest* pDownload) { pDownload->cancel(); });

    QWebEngineSettings* pSettings = pProfile->settings();
    const auto off = {QWebEngineSettings::JavascriptCanOpenWindows,
                      QWebEngineSettings::JavascriptCanAccessClipboard,
                      QWebEngineSettings::JavascriptCanPaste,
                      QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                      QWebEngineSettings::LocalContentCanAccessFileUrls,
                      QWebEngineSettings::PluginsEnabled,
                      QWebEngineSettings::PdfViewerEnabled,
                      QWebEngineSettings::ErrorPageEnabled,
                      QWebEngineSettings::FullScreenSupportEnabled,
                      QWebEngineSettings::ScreenCaptureEnabled,
                      QWebEngineSettings::WebGLEnabled,
                      QWebEngineSettings::Accelerated2dCanvasEnabled,
                      QWebEngineSettings::AutoLoadIconsForPage,
                      QWebEngineSettings::TouchIconsEnabled,
                      QWebEngineSettings::HyperlinkAuditingEnabled,
                      QWebEngineSettings::AllowRunningInsecureContent,
                      QWebEngineSettings::AllowGeolocationOnInsecureOrigins,
                      QWebEngineSettings::AllowWindowActivationFromJavaScript,
                      QWebEngineSettings::DnsPrefetchEnabled,
                      QWebEngineSettings::NavigateOnDropEnabled,
                      QWebEngineSettings::FocusOnNavigationEnabled};
    for (const QWebEngineSettings::WebAttribute eAttribute : off)
        pSettings->setAttribute(eAttribute, false);
    for (const QWebEngineSettings::WebAttribute eAttribute :
         {QWebEngineSettings::JavascriptEnabled, QWebEngineSettings::LocalStorageEnabled,
          QWebEngineSettings::PlaybackRequiresUserGesture, QWebEngineSettings::WebRTCPublicInterfacesOnly})
        pSettings->setAttribute(eAttribute, true);
    pSettings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    QWebEngineScript oWatch;
    oWatch.setName(QStringLiteral("orvane-settle-watch"));
    oWatch.setInjectionPoint(QWebEngineScript::DocumentCreation);
    oWatch.setWorldId(QWebEngineScript::MainWorld);
    oWatch.setRunsOnSubFrames(false);
    oWatch.setSourceCode(WatchScript(sProbe));
    pProfile->scripts()->insert(oWatch);
    return pProfile;
}
