/*
 * Decides, way by way, whether an alert leaves the program. It also keeps the plugins whose alerts
 * stay here as one newline-joined settings string. The quiet hours are a separate check on local
 * time and a weekday bitmask.
 */
#include "AlertRouting.h"

#include <QStringList>

namespace AlertRouting {

bool Allows(Way eWay, const AlertNotice& oNotice, const modConfiguration::Settings& oSettings,
            const State& oState)
{
    // An alert that is not counted, such as the program's own notice, counts as going elsewhere
    // even when its plugin keeps its alerts here.
    const bool bElsewhere = oState.bPluginElsewhere || !oNotice.bCounted;
    switch (eWay) {
    case Way::Screen:
        // The screen is refused only when all four hold, so a missing notification service or a
        // plugin kept here leaves the alert on screen.
        return !(oSettings.NotifyEnabled && oSettings.NotifyInstead && oState.bNotificationsAvailable &&
                 bElsewhere);
    case Way::Notification:
        return oSettings.NotifyEnabled && bElsewhere;
    case Way::Push:
        return oSettings.PushEnabled && bElsewhere && (!oSettings.PushOnlyAway || oState.bAway);
    case Way::Command:
        return oSettings.CommandEnabled && bElsewhere && (!oSettings.CommandOnlyAway || oState.bAway);
    }
    return false;
}

namespace {

QStringList OffKeys(const modConfiguration::Settings& oSettings)
{
    return oSettings.ElsewhereOffPlugins.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

bool SendsElsewhere(const modConfiguration::Settings& oSettings, const QString& sKey)
{
    return !OffKeys(oSettings).contains(sKey);
}

void SetSendsElsewhere(modConfiguration::Settings& oSettings, const QString& sKey, bool bElsewhere)
{
    QStringList cKeys = OffKeys(oSettings);
    cKeys.removeAll(sKey);
    // Removing before appending keeps each key at most once; an empty key is never stored.
    if (!bElsewhere && !sKey.isEmpty())
        cKeys.append(sKey);
    oSettings.ElsewhereOffPlugins = cKeys.join(u'\n');
}

bool IsQuiet(const modConfiguration::Settings& oSettings, const QDateTime& dWhen)
{
    if (!oSettings.QuietEnabled)
        return false;
    const QDateTime dLocal = dWhen.toLocalTime();
    // Local minutes after midnight, e.g. 22:30 gives 1350.
    const int iNow = dLocal.time().hour() * 60 + dLocal.time().minute();
    const int iFrom = oSettings.QuietFrom;
    const int iTo = oSettings.QuietTo;
    // Monday is bit 0.
    const auto isChosen = [&oSettings](const QDate& dDay) {
        // dayOfWeek runs from 1 (Monday) to 7, so bits 0 to 6 are used.
        return (oSettings.QuietDays >> (dDay.dayOfWeek() - 1)) & 1;
    };
    const QDate dToday = dLocal.date();
    if (iFrom == iTo)
        return isChosen(dToday);
    if (iFrom < iTo)
        return isChosen(dToday) && iNow >= iFrom && iNow < iTo;
    // Past midnight: the evening of a chosen day, or the morning after one.
    return (isChosen(dToday) && iNow >= iFrom) || (isChosen(dToday.addDays(-1)) && iNow < iTo);
}

} // namespace AlertRouting
