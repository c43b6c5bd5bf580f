/*
 * Turns a raw item value into the form alert windows display.
 */
#include "AlertWindow.h"

#include "modUtilities.h"

QString ShownAlertValue(const QString& sValue, bool bSticky)
{
    QString sShown = sValue;
    sShown.remove(u'\t');
    return bSticky ? NormalizeLineBreaks(sShown) : sShown;
}
