#include "modWizardPublish.h"

#include "DebugLog.h"
#include "modHttp.h"
#include "modUtilities.h"

#include <QFile>
#include <QUrl>

namespace {

// A new page file never replaces a file that appeared under its name in the
// meantime (a link planted there by someone else included).
constexpr int kPageAttempts = 10;

// Text inside a script string between apostrophes. The stored plugin is made
// of envelope lines only, which need none of this; it is here so that the
// page stays sound whatever it is given.
QString ScriptStringText(const QString& sText)
{
    QString sResult;
    sResult.reserve(sText.size());
    for (const QChar ch : sText) {
        switch (ch.unicode()) {
        case u'\\':
            sResult += QLatin1String("\\\\");
            break;
        case u'\'':
            sResult += QLatin1String("\\'");
            break;
        case u'<':
            sResult += QLatin1String("\\x3C");
            break;
        case u'\r':
            sResult += QLatin1String("\\r");
            break;
        case u'\n':
            sResult += QLatin1String("\\n");
            break;
        case 0x2028:
        case 0x2029:
            // Line ends for the script, as CR and LF are.
            sResult += ch.unicode() == 0x2028 ? QLatin1String("\\u2028") : QLatin1String("\\u2029");
            break;
        default:
            sResult += ch;
            break;
        }
    }
    return sResult;
}

// A hidden field's value between double quotes: the double quotes are
// apostrophes, as the maker's site has always received them; markup
// characters and everything outside ASCII are character references, so the
// browser posts the text itself whatever character set it reads the page in.
QString FieldValueText(const QString& sText)
{
    QString sResult;
    sResult.reserve(sText.size());
    for (const char32_t ch : sText.toUcs4()) {
        switch (ch) {
        case U'"':
            sResult += u'\'';
            break;
        case U'&':
            sResult += QLatin1String("&amp;");
            break;
        case U'<':
            sResult += QLatin1String("&lt;");
            break;
        case U'>':
            sResult += QLatin1String("&gt;");
            break;
        default:
            if (ch < 0x20 || ch > 0x7E)
                sResult += QLatin1String("&#") + QString::number(ch) + u';';
            else
                sResult += QChar(char16_t(ch));
            break;
        }
    }
    return sResult;
}

} // namespace

QString PublishAddress()
{
    return AddAppVersion(QLatin1String(kMakerWebSite) + QStringLiteral("publish/"));
}

QString BuildPublishPage(const QString& sStored, const QString& sVendor, const QString& sDescription)
{
    // One envelope line per script line, joined with "+".
    const QStringList cLines = sStored.split(QStringLiteral("\r\n"));
    QString sScript;
    for (qsizetype i = 0; i < cLines.size(); ++i) {
        sScript += ScriptStringText(cLines.at(i));
        if (i + 1 < cLines.size())
            sScript += QLatin1String("\\r\\n'\r\n+'");
    }

    QString sPage;
    sPage += QLatin1String("<html><head>\r\n");
    sPage += QLatin1String("<script>\r\n");
    sPage += u"var plugin = '" + sScript + u"';\r\n";
    sPage += QLatin1String("</script>\r\n");
    sPage += QLatin1String("</head>\r\n");
    sPage += QLatin1String("<body onload='document.forms[\"plugin\"].elements[\"plugin\"].value=plugin;\r\n");
    sPage += QLatin1String("document.forms[\"plugin\"].submit();'>\r\n");
    sPage += u"<form method='post' action='" + PublishAddress() + u"' name='plugin'>\r\n";
    sPage += u"<input type='hidden' name='vendor' value=\"" + FieldValueText(sVendor) + u"\">\r\n";
    sPage += u"<input type='hidden' name='description' value=\"" + FieldValueText(sDescription) + u"\">\r\n";
    sPage += QLatin1String("<input type='hidden' name='plugin'>\r\n");
    sPage += QLatin1String("</form>\r\n");
    sPage += QLatin1String("</body></html>\r\n");
    return sPage;
}

bool PublishPlugin(const QString& sStored, const QString& sVendor, const QString& sDescription)
{
    const QByteArray page = BuildPublishPage(sStored, sVendor, sDescription).toUtf8();
    for (int iAttempt = 0; iAttempt < kPageAttempts; ++iAttempt) {
        const QString sPath = MakeTempFilePath(QStringLiteral("html"));
        QFile oPage(sPath);
        if (!oPage.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        const bool bWritten = oPage.write(page) == page.size();
        oPage.close();
        if (!bWritten) {
            DebugLog(u"PublishPlugin: cannot write " + sPath + u": " + oPage.errorString());
            QFile::remove(sPath);
            return false;
        }
        // The page stays: the browser reads it after we have moved on.
        OpenOwnPageInBrowser(sPath);
        return true;
    }
    DebugLog(QStringLiteral("PublishPlugin: no new page file in the temporary folder"));
    return false;
}
