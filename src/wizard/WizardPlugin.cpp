/*
 * Converts between a plugin's XML document and the wizard's WizardPlugin model. ReadWizardPlugin
 * fills the model, parsing each data element through ReadItem. BuildDocument writes it back with
 * UrlLines, LogoLines and each alert's CreateDataXML, all with CR LF line ends. ExportPluginXML
 * reads and then rebuilds, passing along in ExportExtras what the model cannot hold.
 * KeepRememberedState works on two parsed documents: it pairs items whose rewritten form is alike
 * and copies their remembered values into the edited document.
 */
#include "WizardPlugin.h"

#include "ItemLimits.h"
#include "PluginDocument.h"
#include "PluginEdits.h"
#include "modFormatText.h"
#include "modUtilities.h"
#include "modWizardXML.h"
#include "modXMLUtilities.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The qint32 range as doubles, used for clamping before narrowing.
constexpr double kLongMax = std::numeric_limits<qint32>::max();
constexpr double kLongMin = std::numeric_limits<qint32>::min();

const QString kAsk = QStringLiteral("ask");
const QString kQuestion = QStringLiteral("description");
const QString kOccurrence = QStringLiteral("occurrence");
const QString kIncluded = QStringLiteral("included");
const QString kDisplay = QStringLiteral("display");
const QString kRender = QStringLiteral("render");

// A number of the document as a 32-bit field: halves to the even
// neighbour, out-of-range values held at the ends of the range.
qint32 ToLong(double dValue)
{
    const qint64 lRounded = RoundHalfEven(dValue);
    // For example, 2.5 gives 2, 3.5 gives 4, and 3e9 is held at 2147483647.
    return static_cast<qint32>(std::clamp<qint64>(lRounded, qint64(kLongMin), qint64(kLongMax)));
}

QString Attribute(const QString& sName, const QString& sValue)
{
    // Puts the value between quotes as given: callers escape it. For example, ("ask", "true")
    // gives ` ask="true"`.
    return u' ' + sName + u"=\"" + sValue + u'"';
}

QString UrlLines(const WizardPlugin& oPlugin)
{
    const clsWizardURLOptions* pOptions = oPlugin.URLOptions.get();
    QString sXML = u"     <url address=\"" + EscapeXMLText(oPlugin.sURL) + u'"';
    // Without options only the address is written, and none of the elements below are.
    if (pOptions)
        sXML += Attribute(kAsk, WizardBoolean(pOptions->bMiscellaneousAskUserURL)) +
                Attribute(kQuestion, EscapeXMLText(pOptions->sMiscellaneousAskUserURLQuestion));
    // Only when ticked: every other plugin keeps its bytes, and readers that
    // do not know the attribute pass it by.
    if (pOptions && pOptions->bRenderPage)
        sXML += Attribute(kRender, WizardBoolean(true));
    sXML += QLatin1String(">\r\n");
    // ReadWizardPlugin turns this flag on whenever a default is set or a question is asked. So a
    // plugin that is read and written again keeps its username and password elements.
    if (pOptions && pOptions->bAuthenticationEnabled) {
        sXML += u"           <username" +
                Attribute(kAsk, WizardBoolean(pOptions->bAuthenticationAskUsername)) +
                Attribute(kQuestion, EscapeXMLText(pOptions->sAuthenticationAskUsernameQuestion)) + u'>' +
                EscapeXMLText(pOptions->sAuthenticationDefaultUsername) + u"</username>\r\n";
        sXML += u"         <password" + Attribute(kAsk, WizardBoolean(pOptions->bAuthenticationAskPassword)) +
                Attribute(kQuestion, EscapeXMLText(pOptions->sAuthenticationAskPasswordQuestion)) + u'>' +
                EscapeXMLText(pOptions->sAuthenticationDefaultPassword) + u"</password>\r\n";
    }
    if (pOptions && pOptions->cHTTPParameters) {
        for (const auto& oParameter : *pOptions->cHTTPParameters) {
            // Every type other than kGet is written as "post".
            const QString sType =
                oParameter->iType != clsHTTPParameter::kGet ? QStringLiteral("post") : QStringLiteral("get");
            sXML += u"<parameter" + Attribute(QStringLiteral("type"), sType) +
                    Attribute(QStringLiteral("name"), EscapeXMLText(oParameter->sName)) +
                    Attribute(kAsk, WizardBoolean(oParameter->bAsk)) +
                    Attribute(kQuestion, EscapeXMLText(oParameter->sDescription)) + u'>' +
                    EscapeXMLText(oParameter->sValue) + u"</parameter>\r\n";
        }
    }
    sXML += QLatin1String("     </url>\r\n");
    if (pOptions) {
        // Written whenever options exist, even with an empty address.
        sXML += u"       <clickurl address=\"" + EscapeXMLText(pOptions->sClickURL) + u"\"/>\r\n";
        if (pOptions->bMiscellaneousAlertTimeout)
            sXML += u"       <alertTimeout display=\"" +
                    EscapeXMLText(pOptions->sMiscellaneousAlertTimeoutText) + u"\"/>\r\n";
        if (pOptions->bMiscellaneousFinalUpdate)
            sXML += u"     <finalUpdate>" + QString::number(pOptions->lMiscellaneousFinalUpdate) +
                    u"</finalUpdate>\r\n";
    }
    return sXML;
}

// What a plugin holds beyond what the wizard edits, written into the
// wizard's layout when a plugin is exported.
struct ExportExtras {
    // Raw interval text from the document, used in place of the one computed from the box.
    QString sInterval;
    // Put inside the logo element, just before it closes.
    QString sLogoLines;
    // One entry per item, by position; each is put inside that item's data element.
    QStringList cItemLines;
    // Put after sticky, just before the plugin element closes.
    QString sPluginLines;
};

QString LogoLines(const WizardPlugin& oPlugin, const ExportExtras* pExtras)
{
    const clsWizardLogoOptions* pOptions = oPlugin.LogoOptions.get();
    QString sXML = u"     <logo src=\"" + EscapeXMLText(oPlugin.sLogoURL) + u'"';
    // A filename is written only for the keep-a-copy option, and only when it is not blank.
    if (pOptions && pOptions->iLogoAdvancedOption == clsWizardLogoOptions::kKeepCopy &&
        !TrimSpaces(pOptions->sLogoSaveFilename).isEmpty())
        sXML += Attribute(QStringLiteral("filename"), EscapeXMLText(pOptions->sLogoSaveFilename));
    sXML += QLatin1String(">\r\n");
    if (pOptions && pOptions->iLogoAdvancedOption == clsWizardLogoOptions::kAlertChange)
        sXML += QLatin1String("            <alertChange/>\r\n");
    if (pExtras)
        sXML += pExtras->sLogoLines;
    sXML += QLatin1String("     </logo>\r\n");
    return sXML;
}

std::shared_ptr<clsWizardAlert> ReadItem(const XmlDocument& oItem)
{
    using namespace PluginPaths;
    auto oAlert = std::make_shared<clsWizardAlert>();
    // Each flag comes from an attribute of the item element itself.
    oAlert->bAlwaysItem = GetXMLBoolean(oItem, kItem, QStringLiteral("always"));
    oAlert->bTrimWhitespace = GetXMLBoolean(oItem, kItem, QStringLiteral("trimWhitespace"));
    oAlert->bStripHTML = GetXMLBoolean(oItem, kItem, QStringLiteral("ignoreHTML"));
    oAlert->sDisplay = GetXMLValue(oItem, kItem, kDisplay);
    // Showing the value is inferred: any non-empty display text turns it on.
    oAlert->bDisplay = !oAlert->sDisplay.isEmpty();
    // A fixed placeholder, so previews of this item have a value to show.
    oAlert->SetCurrentValueForPreviewOnly(QStringLiteral("(value)"));
    oAlert->sDescription = GetXMLValue(oItem, kItemDescription);

    // The parser gives line breaks inside a marker back as LF; the page the
    // marker is looked for in has CR LF, as the engine compares them.
    oAlert->lDataStartOccurrence = ToLong(GetXMLNumber(oItem, kItemDataStart, kOccurrence));
    oAlert->bDataStartIncluded = GetXMLBoolean(oItem, kItemDataStart, kIncluded);
    // The occurrences just above are narrowed through ToLong, so 1.5 becomes 2.
    oAlert->sDataStartHTML = NormalizeLineBreaks(GetXMLValue(oItem, kItemDataStart));
    oAlert->lDataEndOccurrence = ToLong(GetXMLNumber(oItem, kItemDataEnd, kOccurrence));
    oAlert->bDataEndIncluded = GetXMLBoolean(oItem, kItemDataEnd, kIncluded);
    oAlert->sDataEndHTML = NormalizeLineBreaks(GetXMLValue(oItem, kItemDataEnd));

    // Any alert element at all turns alerts on, whatever it contains.
    oAlert->bAlert = CountNodes(oItem, kItemAlert) > 0;
    // The wizard writes a change by a minimum and a change of the text as two
    // elements; each comes back as its own condition, whatever their order.
    const int iChanges = CountNodes(oItem, kItemAlertChange);
    // A min of 0 means a change of the text; only the first nonzero min is kept. For example, min
    // 5, min 0, min 7 gives bAlertChange with a minimum of 5.
    for (int i = 0; i < iChanges; ++i) {
        const qint32 lMinimum = ToLong(GetXMLNumber(oItem, kItemAlertChange, QStringLiteral("min"), i));
        if (lMinimum == 0) {
            oAlert->bAlertChange = true;
        } else if (!oAlert->bAlertChangeMinimum) {
            oAlert->bAlertChangeMinimum = true;
            oAlert->lAlertChangeMinimum = lMinimum;
        }
    }
    // A missing limit leaves its flag false and its value at 0.
    const ItemLimits oLimits = ReadItemLimits(oItem);
    oAlert->bAlertAbove = oLimits.dAbove.has_value();
    oAlert->dAlertAboveLimit = oLimits.dAbove.value_or(0);
    oAlert->bAlertBelow = oLimits.dBelow.has_value();
    oAlert->dAlertBelowLimit = oLimits.dBelow.value_or(0);
    oAlert->bAlertInterval = CountNodes(oItem, kItemAlertInterval) > 0;
    oAlert->bAlertNextUpdate = CountNodes(oItem, kItemAlertNextUpdate) > 0;

    const int iWords = CountNodes(oItem, kItemAlertContains);
    for (int i = 0; i < iWords; ++i) {
        auto oWord = std::make_shared<clsWizardAlertContainsWord>();
        oWord->sDisplay = GetXMLValue(oItem, kItemAlertContains, kDisplay, i);
        oWord->bAsk = GetXMLBoolean(oItem, kItemAlertContains, kAsk, i);
        oWord->sQuestion = GetXMLValue(oItem, kItemAlertContains, kQuestion, i);
        // An empty attribute name reads the element's own text: the word to look for.
        oWord->sWord = GetXMLValue(oItem, kItemAlertContains, {}, i);
        oAlert->cAlertContainsWords.append(oWord);
    }
    oAlert->bAlertContains = iWords > 0;
    return oAlert;
}

} // namespace

namespace {

QString BuildDocument(const WizardPlugin& oPlugin, const ExportExtras* pExtras)
{
    QString sXML = QStringLiteral("<?xml version=\"1.0\"?>\r\n<orvane>\r\n <plugin>\r\n");
    sXML += u"     <vendor>" + EscapeXMLText(oPlugin.sVendor) + u"</vendor>\r\n";
    sXML += u"     <description>" + EscapeXMLText(oPlugin.sDescription) + u"</description>\r\n";
    sXML += UrlLines(oPlugin);
    sXML += LogoLines(oPlugin, pExtras);
    // The extras' raw seconds when exporting; otherwise the seconds are computed from the box and
    // its unit.
    sXML += u"     <interval>" +
            (pExtras ? pExtras->sInterval : GetIntervalSeconds(oPlugin.sInterval, oPlugin.iIntervalUnit)) +
            u"</interval>\r\n";
    for (qsizetype i = 0; i < oPlugin.Alerts.size(); ++i) {
        QString sItem = oPlugin.Alerts.at(i)->CreateDataXML();
        // Inserted before the item's last "</data>"; items past the end of cItemLines get nothing.
        if (pExtras && i < pExtras->cItemLines.size())
            sItem.insert(sItem.lastIndexOf(QLatin1String("</data>")), pExtras->cItemLines.at(i));
        sXML += sItem;
    }
    sXML += u"  <sticky>" + WizardBoolean(oPlugin.bSticky) + u"</sticky>\r\n";
    if (pExtras)
        sXML += pExtras->sPluginLines;
    sXML += QLatin1String(" </plugin>\r\n</orvane>\r\n");
    return sXML;
}

} // namespace

QString BuildPluginXML(const WizardPlugin& oPlugin)
{
    // Without extras: the interval comes from the box, and no remembered values or extra plugin
    // elements are written.
    return BuildDocument(oPlugin, nullptr);
}

QString ExportPluginXML(const XmlDocument& oDocument, bool bWithValues)
{
    using namespace PluginPaths;
    WizardPlugin oPlugin;
    // No expiry is offered: one the plugin does not have is not written.
    if (!ReadWizardPlugin(oDocument, oPlugin, 0))
        return {};
    // If the read fails, the result is an empty string and nothing is built.
    ExportExtras oExtras;
    // Seconds the interval box could not show (90 seconds are no whole
    // number of minutes) are kept as they are.
    oExtras.sInterval = EscapeXMLText(GetXMLValue(oDocument, kInterval).trimmed());
    // For example, ("  ", "copyName", "x") gives `  <copyName>x</copyName>` followed by CR LF. The
    // text must already be escaped.
    const auto line = [](const char* sIndent, const char* sName, const QString& sText) -> QString {
        const QString sElement = QLatin1String(sName);
        return QString::fromLatin1(sIndent) + u'<' + sElement + u'>' + sText + u"</" + sElement + u">\r\n";
    };
    // copyName and doNotAskAgain are copied only when present; every version element is copied, in
    // document order.
    if (CountNodes(oDocument, kCopyName) > 0)
        oExtras.sPluginLines += line("  ", "copyName", EscapeXMLText(GetXMLValue(oDocument, kCopyName)));
    if (CountNodes(oDocument, kDoNotAskAgain) > 0)
        oExtras.sPluginLines +=
            line("  ", "doNotAskAgain", WizardBoolean(GetXMLBoolean(oDocument, kDoNotAskAgain)));
    const int iVersions = CountNodes(oDocument, kVersion);
    for (int i = 0; i < iVersions; ++i)
        oExtras.sPluginLines +=
            line("  ", "version", EscapeXMLText(GetXMLValue(oDocument, kVersion, {}, i).trimmed()));
    // Without values, the export leaves out each previousValue and limitState, both the logo's and
    // the items'.
    if (bWithValues) {
        if (CountNodes(oDocument, kLogoPreviousValue) > 0)
            oExtras.sLogoLines = line("            ", "previousValue",
                                      EscapeXMLText(GetXMLValue(oDocument, kLogoPreviousValue)));
        const pugi::xpath_node_set cItems = SelectNodes(oDocument, kData);
        for (const pugi::xpath_node& oItem : cItems) {
            const pugi::xml_node oData = oItem.node();
            QString sLines;
            if (const pugi::xml_node oPrevious = oData.child("previousValue"))
                sLines += line("\t", "previousValue", WizardCDATA(NodeText(oPrevious)));
            if (const pugi::xml_node oState = oData.child("limitState"))
                sLines += line("\t", "limitState", EscapeXMLText(NodeText(oState)));
            // Appended even when empty, so entry i stays with item i in BuildDocument.
            oExtras.cItemLines << sLines;
        }
    }
    return BuildDocument(oPlugin, &oExtras);
}

QString GetIntervalSeconds(const QString& sInterval, int iUnit)
{
    double dNumber = LeadingNumber(sInterval);
    // Written this way, the test also catches NaN: 0, -3 or a non-number all become 1.
    if (!(dNumber >= 1))
        dNumber = 1;
    // Minutes unless the unit is hours or days; any other unit value counts as minutes.
    double dFactor = 60;
    if (iUnit == WizardPlugin::kHours)
        dFactor = 3600;
    else if (iUnit == WizardPlugin::kDays)
        dFactor = 86400;
    // The engine keeps moments in 32 bits; a longer interval would never end.
    const double dSeconds = std::min(std::floor(dNumber * dFactor), kLongMax);
    return QString::number(qint64(dSeconds));
}

IntervalBox IntervalToBox(double dSeconds)
{
    // NaN becomes 0. The value is truncated and clamped to ±9e15 so the conversion to qint64 stays
    // in range.
    const qint64 lSeconds = std::isnan(dSeconds) ? 0 : qint64(std::clamp(std::trunc(dSeconds), -9e15, 9e15));
    // Picks the largest unit that divides evenly: 172800 gives "2" days and 7200 gives "2" hours.
    // 90 gives "1" minute, losing 30 seconds, and 0 gives "0" days.
    if (lSeconds % 86400 != 0) {
        if (lSeconds % 3600 != 0)
            return {QString::number(lSeconds / 60), WizardPlugin::kMinutes};
        return {QString::number(lSeconds / 3600), WizardPlugin::kHours};
    }
    return {QString::number(lSeconds / 86400), WizardPlugin::kDays};
}

bool ReadWizardPlugin(const XmlDocument& oDocument, WizardPlugin& oPlugin, qint32 lDefaultFinalUpdate)
{
    using namespace PluginPaths;
    // Needs exactly one of each; on failure here oPlugin is not yet touched.
    if (CountNodes(oDocument, kVendor) != 1 || CountNodes(oDocument, kDescription) != 1 ||
        CountNodes(oDocument, kInterval) != 1)
        return false;

    oPlugin.sVendor = GetXMLValue(oDocument, kVendor);
    oPlugin.sDescription = GetXMLValue(oDocument, kDescription);
    oPlugin.sURL = GetXMLValue(oDocument, kUrl, QStringLiteral("address"));

    auto oOptions = std::make_shared<clsWizardURLOptions>();
    oOptions->bMiscellaneousAskUserURL = GetXMLBoolean(oDocument, kUrl, kAsk);
    oOptions->sMiscellaneousAskUserURLQuestion = GetXMLValue(oDocument, kUrl, kQuestion);
    oOptions->bRenderPage = GetXMLBoolean(oDocument, kUrl, kRender);
    oOptions->bAuthenticationAskUsername = GetXMLBoolean(oDocument, kUsername, kAsk);
    oOptions->sAuthenticationAskUsernameQuestion = GetXMLValue(oDocument, kUsername, kQuestion);
    oOptions->sAuthenticationDefaultUsername = GetXMLValue(oDocument, kUsername);
    oOptions->bAuthenticationAskPassword = GetXMLBoolean(oDocument, kPassword, kAsk);
    oOptions->sAuthenticationAskPasswordQuestion = GetXMLValue(oDocument, kPassword, kQuestion);
    oOptions->sAuthenticationDefaultPassword = GetXMLValue(oDocument, kPassword);
    // Inferred, like bDisplay: any default value or asked question turns authentication on.
    oOptions->bAuthenticationEnabled = !oOptions->sAuthenticationDefaultUsername.isEmpty() ||
                                       !oOptions->sAuthenticationDefaultPassword.isEmpty() ||
                                       oOptions->bAuthenticationAskUsername ||
                                       oOptions->bAuthenticationAskPassword;

    oOptions->cHTTPParameters = std::make_shared<HTTPParameterList>();
    const int iParameters = CountNodes(oDocument, kParameter);
    for (int i = 0; i < iParameters; ++i) {
        auto oParameter = std::make_shared<clsHTTPParameter>();
        // Type matching ignores case and surrounding spaces; anything but "get" reads as POST.
        const bool bGet =
            GetXMLValue(oDocument, kParameter, QStringLiteral("type"), i).trimmed().toLower() == u"get";
        oParameter->iType = bGet ? clsHTTPParameter::kGet : clsHTTPParameter::kPost;
        oParameter->sName = GetXMLValue(oDocument, kParameter, QStringLiteral("name"), i);
        oParameter->bAsk = GetXMLBoolean(oDocument, kParameter, kAsk, i);
        oParameter->sDescription = GetXMLValue(oDocument, kParameter, kQuestion, i);
        oParameter->sValue = GetXMLValue(oDocument, kParameter, {}, i);
        // The preview starts from the stored value.
        oParameter->sPreviewValue = oParameter->sValue;
        oOptions->cHTTPParameters->append(oParameter);
    }

    oOptions->sClickURL = GetXMLValue(oDocument, kClickUrl, QStringLiteral("address"));
    oOptions->bMiscellaneousAlertTimeout = CountNodes(oDocument, kAlertTimeout) > 0;
    oOptions->sMiscellaneousAlertTimeoutText = GetXMLValue(oDocument, kAlertTimeout, kDisplay);
    // Counts as set only when its text is not empty; otherwise the caller's default is used.
    oOptions->bMiscellaneousFinalUpdate = !GetXMLValue(oDocument, kFinalUpdate).isEmpty();
    oOptions->lMiscellaneousFinalUpdate = oOptions->bMiscellaneousFinalUpdate
                                              ? ToLong(GetXMLNumber(oDocument, kFinalUpdate))
                                              : lDefaultFinalUpdate;
    oPlugin.URLOptions = oOptions;

    auto oLogo = std::make_shared<clsWizardLogoOptions>();
    oPlugin.sLogoURL = GetXMLValue(oDocument, kLogo, QStringLiteral("src"));
    oLogo->sLogoSaveFilename = GetXMLValue(oDocument, kLogo, QStringLiteral("filename"));
    // A filename means keep a copy, but an alertChange element overrides that when both are
    // present.
    if (!oLogo->sLogoSaveFilename.isEmpty())
        oLogo->iLogoAdvancedOption = clsWizardLogoOptions::kKeepCopy;
    if (CountNodes(oDocument, kLogoAlertChange) > 0)
        oLogo->iLogoAdvancedOption = clsWizardLogoOptions::kAlertChange;
    oPlugin.LogoOptions = oLogo;

    const IntervalBox oInterval = IntervalToBox(GetXMLNumber(oDocument, kInterval));
    oPlugin.sInterval = oInterval.sInterval;
    oPlugin.iIntervalUnit = oInterval.iUnit;

    const int iItems = CountNodes(oDocument, kData);
    for (int i = 0; i < iItems; ++i) {
        // Each item is parsed as its own document. One that fails ends the whole read with false,
        // leaving oPlugin partly filled.
        const std::unique_ptr<XmlDocument> oItem = GetXMLItemDocument(oDocument, kData, i);
        if (!oItem)
            return false;
        oPlugin.Alerts.append(ReadItem(*oItem));
    }
    oPlugin.bSticky = GetXMLBoolean(oDocument, kSticky);
    return true;
}

namespace {

// An item as the wizard writes it: two items that read the same are the same.
QString ItemAsWritten(const pugi::xml_node& oData)
{
    // An item that cannot be parsed gives an empty string, so any two such items count as alike.
    const std::unique_ptr<XmlDocument> oItem = GetXMLItemDocument(oData);
    return oItem ? ReadItem(*oItem)->CreateDataXML() : QString();
}

// The questions a plugin asks: each asking element's name and question.
QStringList QuestionsAsked(const XmlDocument& oDocument)
{
    QStringList cQuestions;
    // Only elements whose ask attribute is "true", ignoring case and spaces. Each entry joins the
    // element's name, description and name attribute. The list keeps document order, so reordered
    // questions compare as different.
    for (const pugi::xpath_node& oNode : SelectNodes(oDocument, QStringLiteral("//*[@ask]"))) {
        const pugi::xml_node oElement = oNode.node();
        if (QString::fromUtf8(oElement.attribute("ask").value()).trimmed().toLower() != u"true")
            continue;
        cQuestions << QString::fromUtf8(oElement.name()) + u'\n' +
                          QString::fromUtf8(oElement.attribute("description").value()) + u'\n' +
                          QString::fromUtf8(oElement.attribute("name").value());
    }
    return cQuestions;
}

} // namespace

void KeepRememberedState(const XmlDocument& oBefore, XmlDocument& oEdited)
{
    using namespace PluginPaths;
    pugi::xml_node oPlugin = PluginNode(oEdited);
    // Does nothing unless both documents have a plugin element.
    if (!oPlugin || !SelectFirstNode(oBefore, kPlugin))
        return;

    const pugi::xpath_node_set cOld = DataElements(oBefore);
    const pugi::xpath_node_set cNew = DataElements(oEdited);
    QStringList cOldItems;
    for (int i = 0; size_t(i) < cOld.size(); ++i)
        cOldItems << ItemAsWritten(DataElementAt(cOld, i));
    // Each old item gives its remembered state to at most one new item.
    std::vector<bool> cTaken(cOld.size(), false);
    for (int iNew = 0; size_t(iNew) < cNew.size(); ++iNew) {
        pugi::xml_node oData = DataElementAt(cNew, iNew);
        const QString sItem = ItemAsWritten(oData);
        // The item at the same place first, then the first unused one alike.
        int iOld = -1;
        // For example, with old items A, B, A and new items A, A: new 0 takes old 0 by position.
        // At new 1 the old item is B, so the scan finds old 2.
        if (iNew < cOldItems.size() && !cTaken[size_t(iNew)] && cOldItems.at(iNew) == sItem)
            iOld = iNew;
        for (int i = 0; iOld < 0 && i < cOldItems.size(); ++i) {
            if (!cTaken[size_t(i)] && cOldItems.at(i) == sItem)
                iOld = i;
        }
        // A new item that matches no old one starts without remembered values.
        if (iOld < 0)
            continue;
        cTaken[size_t(iOld)] = true;
        const pugi::xml_node oOldData = DataElementAt(cOld, iOld);
        if (const pugi::xml_node oPrevious = oOldData.child("previousValue"))
            CopyContent(oPrevious, EnsureChild(oData, "previousValue"));
        if (const pugi::xml_node oState = oOldData.child("limitState"))
            SetOrAppendChild(oData, "limitState", NodeText(oState));
    }

    // The logo's previous value carries over only if the logo address did not change.
    if (CountNodes(oBefore, kLogoPreviousValue) > 0 && GetXMLValue(oBefore, kLogo, QStringLiteral("src")) ==
                                                           GetXMLValue(oEdited, kLogo, QStringLiteral("src")))
        if (pugi::xml_node oLogo = SelectFirstNode(oEdited, kLogo))
            SetOrAppendChild(oLogo, "previousValue", GetXMLValue(oBefore, kLogoPreviousValue));
    if (CountNodes(oBefore, kCopyName) > 0)
        SetOrAppendChild(oPlugin, "copyName", GetXMLValue(oBefore, kCopyName));
    // Carries over only when the edited plugin asks exactly the same questions, in the same order.
    if (CountNodes(oBefore, kDoNotAskAgain) > 0 && QuestionsAsked(oBefore) == QuestionsAsked(oEdited))
        SetOrAppendChild(oPlugin, "doNotAskAgain", GetXMLValue(oBefore, kDoNotAskAgain));
    for (const pugi::xpath_node& oVersion : SelectNodes(oBefore, kVersion))
        oPlugin.append_copy(oVersion.node());
}
