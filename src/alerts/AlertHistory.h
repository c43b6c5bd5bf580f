#pragma once

// The history of recent alerts as the alert presenter records into it; the
// tray keeps it, with its menu.

#include <QString>

class AlertWindowBase;

class AlertHistory {
public:
    virtual ~AlertHistory() = default;
    // Whether alerts are recorded now ("&Track History").
    virtual bool IsTracking() const = 0;
    virtual void AddToHistory(const QString& sText, const QString& sURL) = 0;
    // Keeps a hidden copy of the alert for the history entry just added.
    virtual void AddNotificationToHistory(const AlertWindowBase& oWindow) = 0;
};
