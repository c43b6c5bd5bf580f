#include "modWizardXML.h"

#include "modXMLUtilities.h"

QString WizardXMLText(QStringView sValue)
{
    const QString sText = RemoveNonXMLCharacters(sValue.toString());
    // One pass: the result only grows, and growing it in place with
    // QString::replace would copy the tail again for every reference.
    QString sResult;
    sResult.reserve(sText.size());
    for (const QChar ch : sText) {
        switch (ch.unicode()) {
        case u'&':
            sResult += QLatin1String("&amp;");
            break;
        case u'<':
            sResult += QLatin1String("&lt;");
            break;
        case u'>':
            sResult += QLatin1String("&gt;");
            break;
        case u'"':
            sResult += QLatin1String("&quot;");
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            sResult += QLatin1String("&#") + QString::number(ch.unicode()) + u';';
            break;
        default:
            sResult += ch;
            break;
        }
    }
    return sResult;
}

QString WizardCDATA(QStringView sText)
{
    const QString sMarker = RemoveNonXMLCharacters(sText.toString());
    static const QString sOpen = QStringLiteral("<![CDATA[");
    static const QString sClose = QStringLiteral("]]>");
    QString sResult = sOpen;
    sResult.reserve(sMarker.size() + sOpen.size() + sClose.size());
    for (qsizetype i = 0; i < sMarker.size(); ++i) {
        const QChar ch = sMarker.at(i);
        if (ch == u']' && sMarker.mid(i).startsWith(sClose)) {
            // "]]" ends this section, ">" starts the next one.
            sResult += QLatin1String("]]]]><![CDATA[>");
            i += 2;
            continue;
        }
        sResult += ch;
    }
    sResult += sClose;
    return sResult;
}

QString WizardBoolean(bool bValue)
{
    return bValue ? QStringLiteral("True") : QStringLiteral("False");
}
