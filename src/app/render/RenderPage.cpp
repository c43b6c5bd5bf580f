#include "RenderPage.h"

#include <QAuthenticator>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <algorithm>
#include <utility>

namespace {

// How often the page is asked whether it has settled.
constexpr int kTickMs = 100;
// A page that keeps moving on by itself (script redirects) is given up.
constexpr int kMaxNavigations = 20;
// Wrong credentials are not offered again and again.
constexpr int kMaxAuthAnswers = 3;
// The engine's own error code for a load that something else replaced or stopped.
constexpr int kAborted = -3;
// Load progress stays at its start until the first bytes of the answer come.
constexpr int kStartProgress = 10;

int DefaultPort(const QUrl& oUrl)
{
    return oUrl.port(oUrl.scheme() == QLatin1String("https") ? 443 : 80);
}

bool IsSameOrigin(const QUrl& oA, const QUrl& oB)
{
    return oA.scheme() == oB.scheme() && oA.host() == oB.host() && DefaultPort(oA) == DefaultPort(oB);
}

// Read in the page's own world would let it answer with whatever it likes:
// an isolated world sees the document itself. Longer documents are cut
// there, before they cross to us.
QString ReadScript()
{
    return QStringLiteral("(() => { const e = document.documentElement; if (!e) return [false, ''];"
                          " const h = e.outerHTML;"
                          " return h.length > %1 ? [true, h.slice(0, %1)] : [false, h]; })()")
        .arg(RenderProtocol::kMaxPageBytes);
}

} // namespace

RenderPage::RenderPage(QWebEngineProfile* pProfile, RenderProtocol::RenderRequest oRequest, QString sProbe,
                       QObject* pParent)
    : QWebEnginePage(pProfile, pParent), oRequest(std::move(oRequest)), oUrl(this->oRequest.sURL),
      sProbe(std::move(sProbe))
{
    setAudioMuted(true);
    RefuseEverything();
    connect(this, &QWebEnginePage::loadingChanged, this, &RenderPage::LoadingChanged);
    connect(this, &QWebEnginePage::loadProgress, this,
            [this](int iNow) { iProgress = std::max(iProgress, iNow); });
    connect(
        this, &QWebEnginePage::renderProcessTerminated, this, [this](RenderProcessTerminationStatus, int) {
            Finish(RenderProtocol::Status::Failed, {}, false, QStringLiteral("the page's renderer ended"));
        });
    // The credentials of the plugin, to the page's own site only.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& oFor, QAuthenticator* pAuthenticator) {
                const bool bGiven =
                    !this->oRequest.sUserName.isEmpty() || !this->oRequest.sPassword.isEmpty();
                if (bGiven && IsSameOrigin(oFor, oUrl) && ++iAuthAnswers <= kMaxAuthAnswers) {
                    pAuthenticator->setUser(this->oRequest.sUserName);
                    pAuthenticator->setPassword(this->oRequest.sPassword);
                } else {
                    *pAuthenticator = QAuthenticator();
                }
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* pAuthenticator, const QString&) {
                *pAuthenticator = QAuthenticator();
            });
    oTick.setInterval(kTickMs);
    connect(&oTick, &QTimer::timeout, this, &RenderPage::Tick);
    oDeadline.setSingleShot(true);
    connect(&oDeadline, &QTimer::timeout, this, &RenderPage::Deadline);
}

RenderPage::~RenderPage()
{
    // The engine answers scripts still on their way as the page goes, when
    // this object is no more.
    *pAlive = false;
}

void RenderPage::RefuseEverything()
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& oOrigin, Feature eFeature) {
                setFeaturePermission(oOrigin, eFeature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest oRequest) { oRequest.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest oRequest) { oRequest.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest oRequest) { oRequest.reject(); });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [](QWebEngineClientCertificateSelection oSelection) { oSelection.selectNone(); });
    // As a download: a certificate that does not check out is not accepted.
    connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& oError) {
        QWebEngineCertificateError(oError).rejectCertificate();
    });
}

void RenderPage::Start()
{
    const bool bPost = !oRequest.postData.isEmpty();
    QWebEngineHttpRequest oLoad(oUrl, bPost ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    if (bPost) {
        oLoad.setPostData(oRequest.postData);
        oLoad.setHeader(QByteArrayLiteral("Content-Type"),
                        QByteArrayLiteral("application/x-www-form-urlencoded"));
    }
    // As the download sends them: with the first request, for sites that
    // show a login page instead of asking.
    if (!oRequest.sUserName.isEmpty() || !oRequest.sPassword.isEmpty())
        oLoad.setHeader(QByteArrayLiteral("Authorization"),
                        "Basic " +
                            QString(oRequest.sUserName + u':' + oRequest.sPassword).toUtf8().toBase64());
    oDeadline.start(std::max(1, oRequest.iDeadlineMs));
    oTick.start();
    load(oLoad);
}

void RenderPage::LoadingChanged(const QWebEngineLoadingInfo& oInfo)
{
    if (bDone)
        return;
    switch (oInfo.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // A new document (the first, or one the page moved on to): its
        // settling starts when it has loaded.
        bLoaded = false;
        if (++iNavigations > kMaxNavigations)
            Finish(RenderProtocol::Status::Failed, {}, false, QStringLiteral("the page kept moving on"));
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // The engine names the status of a good answer too.
        iHttpStatus =
            oInfo.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && oInfo.errorCode() > 0
                ? oInfo.errorCode()
                : 200;
        bLoaded = true;
        oSinceLoad.start();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (oInfo.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            // An error page of the site is a page like any other, with its status.
            iHttpStatus = oInfo.errorCode();
            bLoaded = true;
            oSinceLoad.start();
        } else if (oInfo.errorCode() == kAborted) {
            // Replaced by another load, or stopped (a download, refused):
            // only the latter leaves nothing to wait for.
            QTimer::singleShot(kTickMs, this, [this] {
                if (!bDone && !bLoaded && !isLoading())
                    Finish(RenderProtocol::Status::Failed, {}, false, QStringLiteral("the load was stopped"));
            });
        } else if (oInfo.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain ||
                   oInfo.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain) {
            Finish(RenderProtocol::Status::Unreachable, {}, false, oInfo.errorString());
        } else {
            Finish(RenderProtocol::Status::Failed, {}, false, oInfo.errorString());
        }
        break;
    }
}

void RenderPage::Tick()
{
    if (bDone || bReading)
        return;
    if (bLoaded && oSinceLoad.elapsed() >= oRequest.iLimitMs) {
        Read();
        return;
    }
    if (bLoaded && !bProbing)
        Probe();
}

void RenderPage::Probe()
{
    bProbing = true;
    const std::shared_ptr<bool> pStillHere = pAlive;
    runJavaScript(u"(window['" + sProbe + u"'] || (() => null))()", QWebEngineScript::MainWorld,
                  [this, pStillHere](const QVariant& oState) {
                      if (!*pStillHere)
                          return;
                      bProbing = false;
                      const QVariantList cState = oState.toList();
                      // Not our document yet, or one whose scripts replaced
                      // the watch: read at the limit then.
                      if (bDone || bReading || cState.size() != 2)
                          return;
                      bCommitted = true;
                      if (!bLoaded)
                          return;
                      const double dQuiet = std::min(cState.at(0).toDouble(), double(oSinceLoad.elapsed()));
                      if (cState.at(1).toInt() == 0 && dQuiet >= oRequest.iSettleMs)
                          Read();
                  });
}

void RenderPage::Read()
{
    bReading = true;
    oTick.stop();
    const std::shared_ptr<bool> pStillHere = pAlive;
    runJavaScript(ReadScript(), QWebEngineScript::ApplicationWorld,
                  [this, pStillHere](const QVariant& oRead) {
                      if (!*pStillHere)
                          return;
                      bReading = false;
                      const QVariantList cRead = oRead.toList();
                      if (cRead.size() != 2) {
                          Finish(RenderProtocol::Status::Failed, {}, false,
                                 QStringLiteral("the document could not be read"));
                          return;
                      }
                      bool bCut = cRead.at(0).toBool();
                      QByteArray document = cRead.at(1).toString().toUtf8();
                      if (document.size() > RenderProtocol::kMaxPageBytes) {
                          document.truncate(RenderProtocol::kMaxPageBytes);
                          bCut = true;
                      }
                      Finish(RenderProtocol::Status::Ok, std::move(document), bCut,
                             bCut ? QStringLiteral("the document was longer than the page limit and was cut")
                                  : QString());
                  });
}

void RenderPage::Deadline()
{
    if (bDone)
        return;
    // Whatever holds the page up (a script that does not end, most likely)
    // holds up its renderer.
    bStuck = true;
    if (!bCommitted && !bLoaded && iProgress <= kStartProgress)
        Finish(RenderProtocol::Status::Unreachable, {}, false,
               QStringLiteral("no answer within the time limit"));
    else
        Finish(RenderProtocol::Status::Failed, {}, false,
               QStringLiteral("the page was not done within the time limit"));
}

void RenderPage::Finish(RenderProtocol::Status eStatus, QByteArray document, bool bCut, const QString& sNote)
{
    if (bDone)
        return;
    bDone = true;
    oTick.stop();
    oDeadline.stop();
    RenderProtocol::RenderAnswer oAnswer;
    oAnswer.iId = oRequest.iId;
    oAnswer.eStatus = eStatus;
    oAnswer.iHttpStatus = iHttpStatus;
    oAnswer.bCut = bCut;
    oAnswer.document = std::move(document);
    oAnswer.sNote = sNote;
    emit done(oAnswer);
}

QWebEnginePage* RenderPage::createWindow(WebWindowType)
{
    return nullptr;
}

void RenderPage::javaScriptAlert(const QUrl&, const QString&)
{}

bool RenderPage::javaScriptConfirm(const QUrl&, const QString&)
{
    return false;
}

bool RenderPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

void RenderPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&)
{}

bool RenderPage::acceptNavigationRequest(const QUrl& oTarget, NavigationType, bool bMainFrame)
{
    const QString sScheme = oTarget.scheme();
    if (sScheme == QLatin1String("http") || sScheme == QLatin1String("https"))
        return true;
    // Frames inside the page may be built from the page's own data; the
    // page itself stays on the web.
    return !bMainFrame && (sScheme == QLatin1String("about") || sScheme == QLatin1String("data") ||
                           sScheme == QLatin1String("blob"));
}

QStringList RenderPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    return {};
}
