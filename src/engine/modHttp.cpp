#include "modHttp.h"

#include "BrowserLauncher.h"
#include "DebugLog.h"
#include "FileText.h"
#include "HttpTransfer.h"
#include "modUtilities.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <optional>
#include <utility>

namespace {

// Browsers look for a <meta> declaration in the first 1024 bytes; pages with a
// long head still get found with some more room.
constexpr qsizetype kMetaScanBytes = 4096;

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

bool IsBrowserAddress(const QUrl& oUrl)
{
    if (oUrl.scheme() == QLatin1String("mailto"))
        return !oUrl.path().isEmpty();
    return IsWebAddress(oUrl);
}

} // namespace

HttpBytesResult FetchBytes(QNetworkAccessManager& oTransfer, const QString& sURL, const QByteArray& postData)
{
    HttpTransfer oDownload(oTransfer, sURL, postData);
    oDownload.Start(true);
    oDownload.Wait();
    return oDownload.TakeResult();
}

HttpResult PageFromBytes(HttpBytesResult oBytes)
{
    HttpResult oResult;
    // The page of a site that cannot be reached is never looked at.
    if (!oBytes.bUnreachable)
        oResult.sPageText = NormalizeLineBreaks(DecodePageText(oBytes.body, oBytes.contentType));
    oResult.bUnreachable = oBytes.bUnreachable;
    oResult.bFailed = oBytes.bFailed;
    oResult.iStatus = oBytes.iStatus;
    return oResult;
}

HttpResult FetchPage(QNetworkAccessManager& oTransfer, const QString& sURL, const QString& sPostData)
{
    return PageFromBytes(FetchBytes(oTransfer, sURL, sPostData.toUtf8()));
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
