#pragma once

// Which way each alert goes, by the settings: the screen, the desktop's
// notifications, a push, a command. The alert presenter asks this for every
// alert and every way (its gate); the quiet hours are asked separately,
// since what they hold back comes back as one summary.

#include "AlertChannel.h"
#include "modConfiguration.h"

#include <QDateTime>
#include <QString>

namespace AlertRouting {

enum class Way { Screen, Notification, Push, Command };

struct State {
    // The user's status is Away.
    bool bAway = false;
    // The desktop's notification service answered the last time it was asked.
    bool bNotificationsAvailable = false;
    // The alert's plugin sends its alerts elsewhere (the plugin menu's choice).
    bool bPluginElsewhere = true;
};

// Whether the alert goes this way. The screen gives way to the desktop's
// notifications only when the user chose them instead and they work; the
// program's own notices ignore a plugin's choice to keep its alerts here.
bool Allows(Way eWay, const AlertNotice& oNotice, const modConfiguration::Settings& oSettings,
            const State& oState);

// The plugins whose alerts stay here are kept by their keys (the names of
// their files), one to a line.
bool SendsElsewhere(const modConfiguration::Settings& oSettings, const QString& sKey);
void SetSendsElsewhere(modConfiguration::Settings& oSettings, const QString& sKey, bool bElsewhere);

// Whether dWhen lies in the quiet hours. They run from QuietFrom to QuietTo
// (minutes after midnight) and belong to the day they begin on; one that
// ends before it begins runs past midnight, and equal times make the whole
// day quiet.
bool IsQuiet(const modConfiguration::Settings& oSettings, const QDateTime& dWhen);

} // namespace AlertRouting
