/*
 * Copies a wizard item and produces two things from it: the value a preview alert shows for it,
 * and its data element in the plugin document. CreateDataXML writes that element in the wizard's
 * fixed layout, ending each line with CR LF. It writes the optional conditions only when they are
 * chosen.
 */
#include "clsWizardAlert.h"

#include "PluginEdits.h"
#include "modFormatText.h"
#include "modWizardXML.h"
#include "modXMLUtilities.h"

std::shared_ptr<clsWizardAlert> clsWizardAlert::Clone() const
{
    return std::make_shared<clsWizardAlert>(*this);
}

void clsWizardAlert::SetCurrentValueForPreviewOnly(const QString& sCurrentValue)
{
    sSampleValue = sCurrentValue;
}

// For a contains item, shows the first word's display text, or the item's display text when that
// is empty and display is on. With no words the result is empty. For any other item, shows the
// display text when display is on and the text is set, else the sample value given by
// SetCurrentValueForPreviewOnly.
QString clsWizardAlert::CurrentValueForPreviewOnly() const
{
    if (bAlertContains) {
        if (cAlertContainsWords.isEmpty())
            return {};
        const QString& sWordDisplay = cAlertContainsWords.first()->sDisplay;
        if (sWordDisplay.isEmpty() && bDisplay)
            return sDisplay;
        return sWordDisplay;
    }
    if (bDisplay && !sDisplay.isEmpty())
        return sDisplay;
    return sSampleValue;
}

QString clsWizardAlert::CreateDataXML() const
{
    const auto Number = [](qint32 lValue) { return QString::number(lValue); };

    // Attributes are written in a fixed order. Display is added only when the item's display is
    // on, passed through TrimSpaces and escaped.
    QString sXML = u"<data always=\"" + WizardBoolean(bAlwaysItem) + u"\" trimWhitespace=\"" +
                   WizardBoolean(bTrimWhitespace) + u"\" ignoreHTML = \"" + WizardBoolean(bStripHTML) + u'"';
    if (bDisplay)
        sXML += u" display=\"" + EscapeXMLText(TrimSpaces(sDisplay)) + u'"';
    sXML += QLatin1String(">\r\n");
    sXML += u"\t<description>" + EscapeXMLText(sDescription) + u"</description>\r\n";
    // The start and end markers each carry an occurrence number and an included flag. Their HTML
    // goes inside the section WizardCDATA makes.
    sXML += u"\t<dataStart occurrence=\"" + Number(lDataStartOccurrence) + u"\" included=\"" +
            WizardBoolean(bDataStartIncluded) + u"\">\r\n";
    sXML += u"\t\t" + WizardCDATA(sDataStartHTML) + u"\r\n";
    sXML += QLatin1String("\t</dataStart>\r\n");
    sXML += u"\t<dataEnd occurrence=\"" + Number(lDataEndOccurrence) + u"\" included=\"" +
            WizardBoolean(bDataEndIncluded) + u"\">\r\n";
    sXML += u"\t\t" + WizardCDATA(sDataEndHTML) + u"\r\n";
    sXML += QLatin1String("\t</dataEnd>\r\n");
    if (bAlert)
        sXML += QLatin1String("\t<alert/>\r\n");
    // When both are chosen, the element with a minimum comes before the plain change element.
    if (bAlertChangeMinimum)
        sXML += u"\t<alertChange min=\"" + Number(lAlertChangeMinimum) + u"\"/>\r\n";
    if (bAlertChange)
        sXML += QLatin1String("\t<alertChange/>\r\n");
    // Only when chosen, so that items without limits keep their layout.
    if (bAlertAbove)
        sXML += u"\t<alertAbove limit=\"" + ShortestNumberText(dAlertAboveLimit) + u"\"/>\r\n";
    if (bAlertBelow)
        sXML += u"\t<alertBelow limit=\"" + ShortestNumberText(dAlertBelowLimit) + u"\"/>\r\n";
    if (bAlertInterval)
        sXML += QLatin1String("\t<alertInterval/>\r\n");
    if (bAlertNextUpdate)
        sXML += QLatin1String("\t<alertNextUpdate/>\r\n");
    if (bAlertContains) {
        // Writes one alertContains element for each word, in list order. A word's display is
        // written only when it is not empty after trimming, and ask adds the word's question as
        // its description.
        for (const auto& oWord : cAlertContainsWords) {
            sXML += QLatin1String("\t<alertContains");
            const QString sWordDisplay = TrimSpaces(oWord->sDisplay);
            if (!sWordDisplay.isEmpty())
                sXML += u" display=\"" + EscapeXMLText(sWordDisplay) + u'"';
            if (oWord->bAsk)
                sXML += u" ask=\"true\" description=\"" + EscapeXMLText(oWord->sQuestion) + u'"';
            sXML += u'>' + EscapeXMLText(oWord->sWord) + u"</alertContains>\r\n";
        }
    }
    sXML += QLatin1String("</data>\r\n");
    return sXML;
}
