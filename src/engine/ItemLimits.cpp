/*
 * Turns an item's alertAbove and alertBelow limits into alerts. ReadItemLimits reads the limits
 * from the item's document. CheckLimits compares a new value with them, starting from the state of
 * the previous check, and the two text functions store that state beside the value and read it
 * back.
 */
#include "ItemLimits.h"

#include "PluginDocument.h"
#include "modFormatText.h"
#include "modXMLUtilities.h"

#include <QStringList>

QString LimitStateText(const LimitState& oState)
{
    QStringList cWords;
    if (oState.bAbove)
        cWords << QStringLiteral("above");
    if (oState.bBelow)
        cWords << QStringLiteral("below");
    return cWords.join(u' ');
}

LimitState LimitStateFromText(const QString& sText)
{
    // Case and spacing do not matter, so " Below  ABOVE" reads as both; other words are ignored.
    const QStringList cWords = sText.simplified().toLower().split(u' ', Qt::SkipEmptyParts);
    return {cWords.contains(QStringLiteral("above")), cWords.contains(QStringLiteral("below"))};
}

namespace {

// A missing node, or a limit that does not start with a number, counts as no limit.
std::optional<double> LimitOf(const XmlDocument& oItem, const QString& sPath)
{
    if (CountNodes(oItem, sPath) == 0)
        return std::nullopt;
    const QString sLimit = GetXMLValue(oItem, sPath, QStringLiteral("limit")).trimmed();
    if (!StartsWithNumber(sLimit))
        return std::nullopt;
    return LeadingNumber(sLimit);
}

} // namespace

ItemLimits ReadItemLimits(const XmlDocument& oItem)
{
    return {LimitOf(oItem, PluginPaths::kItemAlertAbove), LimitOf(oItem, PluginPaths::kItemAlertBelow)};
}

LimitCheck CheckLimits(const ItemLimits& oLimits, const QString& sValue, const LimitState& oBefore)
{
    LimitCheck oCheck{oBefore};
    if (!oLimits.Any() || !StartsWithNumber(sValue))
        return oCheck;
    // The engine's one number rule, as the minimum change reads it.
    const double dNumber = LeadingNumber(sValue);
    oCheck.oState.bAbove = oLimits.dAbove && dNumber > *oLimits.dAbove;
    oCheck.oState.bBelow = oLimits.dBelow && dNumber < *oLimits.dBelow;
    // Only a change into a state alerts. With alertAbove 10, the value 12 after a state already
    // "above" sets bAbove but crosses nothing.
    if (oCheck.oState.bAbove && !oBefore.bAbove)
        oCheck.eCrossed = LimitCheck::Crossed::Above;
    else if (oCheck.oState.bBelow && !oBefore.bBelow)
        oCheck.eCrossed = LimitCheck::Crossed::Below;
    return oCheck;
}
