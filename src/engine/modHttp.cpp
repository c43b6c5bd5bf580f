#include "modHttp.h"

#include "BrowserLauncher.h"
#include "DebugLog.h"
#include "FileText.h"
#include "modUtilities.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Browsers look for a <meta> declaration in the first 1024 bytes; pages with a
// long head still get found with some more room.
constexpr qsizetype kMetaScanBytes = 4096;

// Browsers give up after 20 redirects; so do we.
constexpr int kMaxRedirects = 20;

// A body is taken from the reply in pieces of this size, so that what is
// held never passes the limit by more than one piece.
constexpr qint64 kReadPiece = 256 * 1024;

std::function<void(const QString&)> g_browserMessageHandler;

void TellUser(const QString& sMessage)
{
    if (g_browserMessageHandler)
        g_browserMessageHandler(sMessage);
}

// Opens the address through the current launcher; the address in the
// message is the one given, its password masked.
void OpenInBrowser(const QUrl& oUrl, const QString& sShown)
{
    CurrentBrowserLauncher().Open(oUrl, [sShown] {
        DebugLog(QStringLiteral("LaunchInBrowser: no browser opened ") + sShown);
        TellUser(QStringLiteral("No web browser could be opened for this address. You can copy it from "
                                "here into a browser:\n") +
                 sShown);
    });
}

void UseSystemProxyOnce()
{
    // A process-wide setting: the user's proxy configuration decides for
    // every transfer object, like the browser's would.
    static std::once_flag once;
    std::call_once(once, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });
}

bool IsWebAddress(const QUrl& oUrl)
{
    const QString sScheme = oUrl.scheme();
    return !oUrl.host().isEmpty() && (sScheme == QLatin1String("http") || sScheme == QLatin1String("https"));
}

int DefaultPort(const QUrl& oUrl)
{
    return oUrl.port(oUrl.scheme() == QLatin1String("https") ? 443 : 80);
}

bool IsSameOrigin(const QUrl& oA, const QUrl& oB)
{
    return oA.scheme() == oB.scheme() && oA.host() == oB.host() && DefaultPort(oA) == DefaultPort(oB);
}

bool IsRedirectStatus(int iStatus)
{
    return iStatus == 301 || iStatus == 302 || iStatus == 303 || iStatus == 307 || iStatus == 308;
}

QNetworkRequest MakeRequest(const QUrl& oUrl, const QByteArray& authorization, bool bPost)
{
    QNetworkRequest oRequest(oUrl);
    oRequest.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    // We follow redirects ourselves, to decide where the credentials go.
    oRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!authorization.isEmpty())
        oRequest.setRawHeader("Authorization", authorization);
    if (bPost)
        oRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                           QByteArrayLiteral("application/x-www-form-urlencoded"));
    return oRequest;
}

// Qt reports 4xx and 5xx answers as errors; for us they are pages like any
// other (a server's "not found" page is what the user would see too).
bool IsHttpStatusError(QNetworkReply::NetworkError eError)
{
    const int iCode = static_cast<int>(eError);
    const bool bContent = iCode >= QNetworkReply::ContentAccessDenied &&
                          iCode <= QNetworkReply::UnknownContentError &&
                          eError != QNetworkReply::ContentReSendError;
    const bool bServer =
        iCode >= QNetworkReply::InternalServerError && iCode <= QNetworkReply::UnknownServerError;
    return bContent || bServer;
}

// Deletes the reply however the wait ended. The manager owns its replies and
// may have deleted this one already if it was destroyed during the wait.
class ReplyHolder {
public:
    explicit ReplyHolder(QNetworkReply* pReply) : pReply(pReply) {}
    ~ReplyHolder()
    {
        if (pReply)
            pReply->deleteLater();
    }
    ReplyHolder(const ReplyHolder&) = delete;
    ReplyHolder& operator=(const ReplyHolder&) = delete;

    QNetworkReply* get() const { return pReply.data(); }

private:
    QPointer<QNetworkReply> pReply;
};

enum class WaitEnd { Finished, DeadlinePassed, TooLarge, Interrupted };

// Appends what the reply has (decompressed, when the server compressed it),
// keeping at most one byte more than kMaxBodyBytes; true when the body went
// past the limit, which it is then cut to.
bool TakeBody(QNetworkReply* pReply, QByteArray& body)
{
    while (body.size() <= kMaxBodyBytes) {
        const QByteArray piece = pReply->read(std::min(kMaxBodyBytes + 1 - body.size(), kReadPiece));
        if (piece.isEmpty())
            break;
        body += piece;
    }
    if (body.size() <= kMaxBodyBytes)
        return false;
    body.truncate(kMaxBodyBytes);
    return true;
}

// Lets events run until the reply finishes, collecting the body as it
// arrives so that a transfer cut short still leaves what came. A reply cut
// off by the deadline, or whose body passes the limit, is aborted, which
// finishes it at once and closes its connection: nothing more of it is read
// or can come back later, and the transfer object is free for the next request.
WaitEnd WaitForReply(const ReplyHolder& oReply, const QDeadlineTimer& oDeadline, QByteArray& body)
{
    QNetworkReply* pReply = oReply.get();
    QEventLoop oLoop;
    QTimer oTimer;
    oTimer.setSingleShot(true);
    bool bDeadlinePassed = false;
    bool bTooLarge = false;
    QObject::connect(&oTimer, &QTimer::timeout, &oLoop, [&] {
        bDeadlinePassed = true;
        oLoop.quit();
    });
    QObject::connect(pReply, &QNetworkReply::finished, &oLoop, &QEventLoop::quit);
    // The manager owns its replies; destroying it during the wait takes this one along.
    QObject::connect(pReply, &QObject::destroyed, &oLoop, &QEventLoop::quit);
    QObject::connect(pReply, &QIODevice::readyRead, &oLoop, [&] {
        if (!bTooLarge && TakeBody(pReply, body)) {
            bTooLarge = true;
            oLoop.quit();
        }
    });

    const qint64 iRemainingMs = oDeadline.remainingTime();
    if (iRemainingMs == 0)
        bDeadlinePassed = true;
    else if (!pReply->isFinished()) {
        oTimer.start(static_cast<int>(iRemainingMs));
        oLoop.exec();
    }

    pReply = oReply.get();
    if (!pReply)
        return WaitEnd::Interrupted;
    QObject::disconnect(pReply, nullptr, &oLoop, nullptr);
    if (bTooLarge) {
        pReply->abort();
        return WaitEnd::TooLarge;
    }
    if (pReply->isFinished())
        return WaitEnd::Finished;
    // Either the deadline passed, or the loop could not run at all because
    // the application is quitting.
    pReply->abort();
    return bDeadlinePassed ? WaitEnd::DeadlinePassed : WaitEnd::Interrupted;
}

// WHATWG labels of windows-1252. Pages that say Latin-1 or ASCII use the
// 0x80-0x9F range for curly quotes and dashes, so browsers read them all as
// windows-1252 and so do we.
bool IsWindows1252Label(const QByteArray& label)
{
    static const QByteArrayList cLabels = {
        "ansi_x3.4-1968", "ascii",        "cp1252",   "cp819",      "csisolatin1",     "ibm819", "iso-8859-1",
        "iso-ir-100",     "iso8859-1",    "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1",     "latin1",
        "us-ascii",       "windows-1252", "x-cp1252"};
    return cLabels.contains(label);
}

QByteArray NormalizeLabel(QByteArray label)
{
    label = label.trimmed();
    if (label.size() >= 2 && (label.front() == '"' || label.front() == '\'') && label.back() == label.front())
        label = label.mid(1, label.size() - 2).trimmed();
    return label.toLower();
}

QByteArray CharsetFromContentType(const QByteArray& contentType)
{
    const QList<QByteArray> cParts = contentType.split(';');
    for (qsizetype i = 1; i < cParts.size(); ++i) {
        const QByteArray part = cParts.at(i);
        const qsizetype iEquals = part.indexOf('=');
        if (iEquals > 0 && part.left(iEquals).trimmed().toLower() == "charset")
            return NormalizeLabel(part.mid(iEquals + 1));
    }
    return {};
}

// Both <meta charset="x"> and <meta http-equiv="Content-Type"
// content="text/html; charset=x">.
QByteArray CharsetFromMeta(const QByteArray& body)
{
    static const QRegularExpression oMeta(
        QStringLiteral(R"(<meta\b[^>]*?\bcharset\s*=\s*["']?\s*([A-Za-z0-9._:+-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch oMatch = oMeta.match(QString::fromLatin1(body.left(kMetaScanBytes)));
    if (!oMatch.hasMatch())
        return {};
    QByteArray label = oMatch.captured(1).toLatin1().toLower();
    // A declaration readable as ASCII cannot sit in a UTF-16 page; browsers
    // take such pages as UTF-8.
    if (label.startsWith("utf-16") || label.startsWith("utf-32") || label == "unicode" || label == "ucs-2")
        label = "utf-8";
    return label;
}

// Nothing when the label is empty or names no character set we can decode.
std::optional<QString> DecodeWithLabel(const QByteArray& label, const QByteArray& body)
{
    if (label.isEmpty())
        return std::nullopt;
    if (IsWindows1252Label(label))
        return DecodeWindows1252(body);
    QStringDecoder oDecoder(label.constData());
    if (!oDecoder.isValid())
        return std::nullopt;
    return QString(oDecoder.decode(body));
}

void LogTooLarge(const QString& sLogURL)
{
    DebugLog(QStringLiteral("FetchBytes: the body passed the limit of %1 bytes; the rest is not read and "
                            "the connection is closed: ")
                 .arg(kMaxBodyBytes) +
             sLogURL);
}

bool IsBrowserAddress(const QUrl& oUrl)
{
    if (oUrl.scheme() == QLatin1String("mailto"))
        return !oUrl.path().isEmpty();
    return IsWebAddress(oUrl);
}

} // namespace

// Errors that mean the site could not be reached at all, as opposed to a
// transfer that started and then went wrong. Qt reports a host or network
// that cannot be reached as an unknown network error.
bool IsUnreachableError(QNetworkReply::NetworkError eError)
{
    switch (eError) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

QString UserAgent()
{
    return QStringLiteral("Orvane/" ORVANE_VERSION " (from ") + QLatin1String(kMakerWebSite) + u')';
}

HttpBytesResult FetchBytes(QNetworkAccessManager& oTransfer, const QString& sURL, const QByteArray& postData)
{
    HttpBytesResult oResult;
    const QString sLogURL = MaskSecretsForLog(sURL);

    QUrl oUrl(sURL.trimmed());
    if (!oUrl.isValid() || !IsWebAddress(oUrl)) {
        DebugLog(QStringLiteral("FetchBytes: not a web address: ") + sLogURL);
        oResult.bFailed = true;
        return oResult;
    }

    // Qt would keep credentials of the URL back until the server asks with a
    // 401; sites that show a login page instead of asking would never get
    // them. So they go out as a header with the first request, and the URL
    // itself carries none.
    const QString sUserName = oUrl.userName(QUrl::FullyDecoded);
    const QString sPassword = oUrl.password(QUrl::FullyDecoded);
    oUrl.setUserInfo(QString());
    QByteArray authorization;
    if (!sUserName.isEmpty() || !sPassword.isEmpty())
        authorization = "Basic " + QString(sUserName + u':' + sPassword).toUtf8().toBase64();

    UseSystemProxyOnce();

    // Qt's own transfer time-out only counts silence; a server that trickles
    // a byte now and then, or sends us round in redirects, must not hold the
    // caller past the deadline.
    const QDeadlineTimer oDeadline(kFetchTimeoutMs);
    QUrl oHop = oUrl;
    QByteArray body = postData;
    for (int iRedirects = 0;; ++iRedirects) {
        // Credentials are for the site they were given for; Qt would pass
        // them on to wherever a redirect points.
        const QNetworkRequest oRequest =
            MakeRequest(oHop, IsSameOrigin(oHop, oUrl) ? authorization : QByteArray(), !body.isEmpty());
        ReplyHolder oReply(body.isEmpty() ? oTransfer.get(oRequest) : oTransfer.post(oRequest, body));
        // Qt reads ahead of us without bound unless told otherwise; with a
        // bounded buffer a body past the limit stays in the network instead
        // of in our memory, even while other work holds the event loop.
        if (oReply.get())
            oReply.get()->setReadBufferSize(4 * kReadPiece);

        oResult.body.clear();
        const WaitEnd eEnd = WaitForReply(oReply, oDeadline, oResult.body);
        if (eEnd == WaitEnd::DeadlinePassed) {
            DebugLog(QStringLiteral("FetchBytes: no complete answer within the time limit: ") + sLogURL);
            oResult.body.clear();
            oResult.bUnreachable = true;
            return oResult;
        }
        QNetworkReply* pReply = oReply.get();
        if (eEnd == WaitEnd::TooLarge && pReply) {
            LogTooLarge(sLogURL);
            oResult.contentType = pReply->rawHeader("Content-Type");
            oResult.bFailed = true;
            return oResult;
        }
        if (eEnd == WaitEnd::Interrupted || !pReply) {
            DebugLog(QStringLiteral("FetchBytes: wait interrupted: ") + sLogURL);
            oResult.bFailed = true;
            return oResult;
        }

        const bool bTooLarge = TakeBody(pReply, oResult.body);
        oResult.contentType = pReply->rawHeader("Content-Type");
        if (bTooLarge) {
            LogTooLarge(sLogURL);
            oResult.bFailed = true;
            return oResult;
        }
        const QNetworkReply::NetworkError eError = pReply->error();
        const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int iStatus = status.toInt();

        if (eError == QNetworkReply::NoError && IsRedirectStatus(iStatus) &&
            pReply->hasRawHeader("Location")) {
            QUrl oNext = pReply->url().resolved(
                pReply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
            oNext.setUserInfo(QString());
            // The same rule as Qt's default policy: never from https down to http.
            const bool bDowngrade =
                oHop.scheme() == QLatin1String("https") && oNext.scheme() != QLatin1String("https");
            if (iRedirects >= kMaxRedirects || !oNext.isValid() || !IsWebAddress(oNext) || bDowngrade) {
                DebugLog(QStringLiteral("FetchBytes: redirect not followed: ") + sLogURL);
                // The body of a redirect is a note about the move, not the page.
                oResult.body.clear();
                oResult.bFailed = true;
                return oResult;
            }
            // As browsers do: 303, and 301/302 after a POST, go on with a GET.
            if (iStatus == 303 || iStatus == 301 || iStatus == 302)
                body.clear();
            oHop = oNext;
            continue;
        }

        if (eError == QNetworkReply::NoError || (status.isValid() && IsHttpStatusError(eError))) {
            DebugLog(
                QStringLiteral("FetchBytes: %1 bytes, status %2: ").arg(oResult.body.size()).arg(iStatus) +
                sLogURL);
        } else if (IsUnreachableError(eError)) {
            DebugLog(QStringLiteral("FetchBytes: unreachable (") + pReply->errorString() +
                     QStringLiteral("): ") + sLogURL);
            oResult.body.clear();
            oResult.bUnreachable = true;
        } else {
            DebugLog(QStringLiteral("FetchBytes: failed (") + pReply->errorString() + QStringLiteral("): ") +
                     sLogURL);
            oResult.bFailed = true;
        }
        return oResult;
    }
}

HttpResult FetchPage(QNetworkAccessManager& oTransfer, const QString& sURL, const QString& sPostData)
{
    const HttpBytesResult oBytes = FetchBytes(oTransfer, sURL, sPostData.toUtf8());
    HttpResult oResult;
    // The page of a site that cannot be reached is never looked at.
    if (!oBytes.bUnreachable)
        oResult.sPageText = NormalizeLineBreaks(DecodePageText(oBytes.body, oBytes.contentType));
    oResult.bUnreachable = oBytes.bUnreachable;
    oResult.bFailed = oBytes.bFailed;
    return oResult;
}

QString DecodePageText(const QByteArray& body, const QByteArray& contentType)
{
    // A byte order mark is the strongest statement a page can make about
    // itself; browsers let it win over the header.
    if (const auto eBomEncoding = QStringConverter::encodingForData(body)) {
        QStringDecoder oDecoder(*eBomEncoding);
        return oDecoder.decode(body);
    }
    if (auto sText = DecodeWithLabel(CharsetFromContentType(contentType), body))
        return *sText;
    if (auto sText = DecodeWithLabel(CharsetFromMeta(body), body))
        return *sText;
    return DecodeUtf8OrWindows1252(body);
}

QString ComposeURL(const QString& sURL, const QString& sUserName, const QString& sPassword,
                   const QString& sQuery)
{
    QString sResult = sURL;

    if (!sUserName.isEmpty() || !sPassword.isEmpty()) {
        const qsizetype iAuthority = sResult.indexOf(QStringLiteral("://"));
        if (iAuthority >= 0) {
            // A ":" in the name, or an "@", "/", "?" or "#" in either, would
            // otherwise end the user information early and change the host.
            // Sub-delimiters are legal there and stay as typed.
            const QByteArray subDelims = "!$&'()*+,;=";
            const QString sUserInfo =
                QString::fromLatin1(QUrl::toPercentEncoding(sUserName, subDelims)) + u':' +
                QString::fromLatin1(QUrl::toPercentEncoding(sPassword, subDelims)) + u'@';
            sResult.insert(iAuthority + 3, sUserInfo);
        }
    }

    const QString sTrimmedQuery = sQuery.trimmed();
    if (!sTrimmedQuery.isEmpty())
        sResult += (sResult.contains(u'?') ? u'&' : u'?') + sTrimmedQuery;
    return sResult;
}

void LaunchInBrowser(const QString& sURL)
{
    if (sURL.isEmpty())
        return;
    const QUrl oUrl(sURL);
    const QString sShown = MaskSecretsForLog(sURL);
    if (!oUrl.isValid() || !IsBrowserAddress(oUrl)) {
        DebugLog(QStringLiteral("LaunchInBrowser: not a web or mail address: ") + sShown);
        TellUser(QStringLiteral("Only web pages (http, https) and mail addresses (mailto) are "
                                "opened in the browser. This address was not opened:\n") +
                 sShown);
        return;
    }
    OpenInBrowser(oUrl, sShown);
}

void OpenOwnPageInBrowser(const QString& sPath)
{
    OpenInBrowser(QUrl::fromLocalFile(sPath), sPath);
}

void SetBrowserMessageHandler(std::function<void(const QString& sMessage)> handler)
{
    g_browserMessageHandler = std::move(handler);
}

QString AddAppVersion(const QString& sURL)
{
    return sURL + (sURL.contains(u'?') ? u'&' : u'?') + QStringLiteral("app_version=" ORVANE_VERSION);
}

QString AddCacheBuster(const QString& sURL, bool bPair)
{
    if (!IsURL(sURL))
        return sURL;
    const QString sNumber = QString::number(QRandomGenerator::global()->bounded(1, 100001));
    const QString sItem = bPair ? sNumber + u'=' + sNumber : sNumber;
    return sURL + (sURL.contains(u'?') ? u'&' : u'?') + sItem;
}
