/*
 * Turns wizard text into XML pieces: a marker becomes CDATA sections without the characters XML
 * cannot hold, and a truth value becomes the word the wizard writes.
 */
#include "modWizardXML.h"

#include "modXMLUtilities.h"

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
            // With the loop's own step this passes all three characters of the "]]>" just written;
            // "a]]>b" becomes <![CDATA[a]]]]><![CDATA[>b]]>.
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
