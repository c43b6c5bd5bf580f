/*
 * Turns an alert notice into a request for a push service, in one of three forms chosen by an
 * integer form value: a service-specific JSON message with its token in a header, the alert as
 * JSON, or the item text with the title and click target in headers. MakePush builds on ItemsText,
 * HeaderValue and OrvaneJson. AddressProblem checks an address before use, and Masked gives an
 * address fit to show, with its password and query values hidden. Nothing here sends the request;
 * MakePush only fills a PushRequest.
 */
#include "AlertForms.h"

#include "modConfiguration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace AlertForms {

namespace {

const QString kMask = QStringLiteral("****");
// Counted in characters after cleaning and before encoding, so a value with non-ASCII characters
// can become several times as many bytes once UTF-8 and base64 encoded.
constexpr qsizetype kMaxHeaderCharacters = 4000;

QString TimeOf(const AlertNotice& oNotice)
{
    // A notice without a valid time is stamped with the present moment.
    const QDateTime dWhen =
        oNotice.dLastUpdate.isValid() ? oNotice.dLastUpdate : QDateTime::currentDateTime();
    // With its offset from UTC, so that a phone in another zone reads it right.
    return dWhen.toOffsetFromUtc(dWhen.offsetFromUtc()).toString(Qt::ISODate);
}

void AddHeader(PushRequest& oPush, const char* pName, const QByteArray& value)
{
    oPush.cHeaders.append({QByteArray(pName), value});
}

} // namespace

QByteArray OrvaneJson(const AlertNotice& oNotice, const QString& sPlugin)
{
    // Items keep the notice's order, each as a description and value pair.
    QJsonArray cItems;
    for (const AlertItem& oItem : oNotice.cItems)
        cItems.append(QJsonObject{{QStringLiteral("description"), oItem.sDescription},
                                  {QStringLiteral("value"), oItem.sText}});
    const QJsonObject oAlert{{QStringLiteral("plugin"), sPlugin},
                             {QStringLiteral("title"), oNotice.sTitle},
                             {QStringLiteral("items"), cItems},
                             {QStringLiteral("url"), oNotice.sGoURL},
                             {QStringLiteral("time"), TimeOf(oNotice)}};
    return QJsonDocument(oAlert).toJson(QJsonDocument::Compact);
}

QString ItemsText(const AlertNotice& oNotice)
{
    QString sText;
    for (const AlertItem& oItem : oNotice.cItems) {
        if (!sText.isEmpty())
            sText += u'\n';
        // An item without a description shows only its text; description "Price" and text "12"
        // give "Price: 12".
        sText += oItem.sDescription.isEmpty() ? oItem.sText : oItem.sDescription + u": " + oItem.sText;
    }
    return sText;
}

QByteArray HeaderValue(const QString& sText)
{
    QString sClean;
    sClean.reserve(sText.size());
    // Stays true only while every kept character is printable ASCII, which decides between plain
    // Latin-1 and an encoded word.
    bool bPlain = true;
    for (const QChar c : sText) {
        const char16_t u = c.unicode();
        // Control characters become blanks, so a CR LF in a title cannot end the header line and
        // start another.
        if (u < 0x20 || u == 0x7f) {
            sClean += u' ';
            continue;
        }
        if (u > 0x7e)
            bPlain = false;
        sClean += c;
    }
    // Far more than a phone shows of a title; the header stays within what
    // servers take.
    sClean = sClean.trimmed().left(kMaxHeaderCharacters);
    if (bPlain)
        return sClean.toLatin1();
    // For example "Café" becomes "=?UTF-8?B?Q2Fmw6k=?=", the base64 of its five UTF-8 bytes.
    return "=?UTF-8?B?" + sClean.toUtf8().toBase64() + "?=";
}

PushRequest MakePush(int iForm, const QUrl& oAddress, const AlertNotice& oNotice, const QString& sPlugin)
{
    PushRequest oPush;
    oPush.oUrl = oAddress;
    // A user and password in the address are sent at once rather than only
    // when the service asks, and not as part of the address.
    if (!oAddress.userName().isEmpty() || !oAddress.password().isEmpty()) {
        const QByteArray credentials = oAddress.userName(QUrl::FullyDecoded).toUtf8() + ':' +
                                       oAddress.password(QUrl::FullyDecoded).toUtf8();
        AddHeader(oPush, "Authorization", QByteArray("Basic ") + credentials.toBase64());
        // Only the copy that is sent loses the user info; oAddress keeps it, and the token branch
        // below reads its query from oAddress.
        oPush.oUrl.setUserInfo({});
    }
    switch (iForm) {
    case modConfiguration::kPushGotify: {
        // The token goes in its header rather than in the address, where
        // the service's own logs would keep it.
        QUrlQuery oQuery(oAddress);
        const QString sToken = oQuery.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        if (!sToken.isEmpty()) {
            oQuery.removeAllQueryItems(QStringLiteral("token"));
            // Only the query is replaced, so the user info cleared above stays cleared.
            oPush.oUrl.setQuery(oQuery);
            AddHeader(oPush, "X-Gotify-Key", HeaderValue(sToken));
        }
        const QJsonObject oMessage{{QStringLiteral("title"), oNotice.sTitle},
                                   {QStringLiteral("message"), ItemsText(oNotice)},
                                   {QStringLiteral("priority"), 5}};
        AddHeader(oPush, "Content-Type", QByteArray("application/json"));
        oPush.body = QJsonDocument(oMessage).toJson(QJsonDocument::Compact);
        break;
    }
    case modConfiguration::kPushJson:
        AddHeader(oPush, "Content-Type", QByteArray("application/json"));
        oPush.body = OrvaneJson(oNotice, sPlugin);
        break;
    // Any other form value, unknown ones included, gets the plain-text form.
    default:
        AddHeader(oPush, "Content-Type", QByteArray("text/plain; charset=utf-8"));
        AddHeader(oPush, "Title", HeaderValue(oNotice.sTitle));
        // The Click header is added only for a non-empty address that parses; toEncoded gives
        // percent-encoded ASCII, so reading it as Latin-1 loses nothing.
        if (const QUrl oClick(oNotice.sGoURL); oClick.isValid() && !oNotice.sGoURL.isEmpty())
            AddHeader(oPush, "Click", HeaderValue(QString::fromLatin1(oClick.toEncoded())));
        AddHeader(oPush, "Tags", QByteArray("bell"));
        oPush.body = ItemsText(oNotice).toUtf8();
        break;
    }
    return oPush;
}

QString AddressProblem(const QUrl& oAddress)
{
    // An address without a host, such as a relative path, is refused before its scheme is looked
    // at.
    if (!oAddress.isValid() || oAddress.host().isEmpty())
        return QStringLiteral("The address is not a web address.");
    const QString sScheme = oAddress.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS" passes.
    if (sScheme != u"http" && sScheme != u"https")
        return QStringLiteral("Only http and https addresses are pushed to.");
    return {};
}

QString Masked(const QUrl& oAddress)
{
    // An address that does not parse may still hold a secret somewhere.
    if (!oAddress.isValid())
        return QStringLiteral("(not a web address)");
    QUrl oShown = oAddress;
    // Only the password is hidden; a user name stays visible.
    if (!oShown.password().isEmpty())
        oShown.setPassword(kMask);
    if (oShown.hasQuery()) {
        QUrlQuery oQuery(oShown);
        QList<QPair<QString, QString>> cItems = oQuery.queryItems();
        for (auto& [sName, sValue] : cItems) {
            // Names are kept and empty values stay empty; "?token=abc&x=" is shown as
            // "?token=****&x=".
            if (!sValue.isEmpty())
                sValue = kMask;
        }
        oQuery.setQueryItems(cItems);
        oShown.setQuery(oQuery);
    }
    return oShown.toString();
}

QString Masked(const QString& sAddress)
{
    // Surrounding blanks are trimmed before the text is parsed.
    return Masked(QUrl(sAddress.trimmed()));
}

} // namespace AlertForms
