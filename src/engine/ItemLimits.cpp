#include "ItemLimits.h"

#include "modFormatText.h"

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
    const QStringList cWords = sText.simplified().toLower().split(u' ', Qt::SkipEmptyParts);
    return {cWords.contains(QStringLiteral("above")), cWords.contains(QStringLiteral("below"))};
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
    if (oCheck.oState.bAbove && !oBefore.bAbove)
        oCheck.eCrossed = LimitCheck::Crossed::Above;
    else if (oCheck.oState.bBelow && !oBefore.bBelow)
        oCheck.eCrossed = LimitCheck::Crossed::Below;
    return oCheck;
}
