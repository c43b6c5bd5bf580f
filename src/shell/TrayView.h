#pragma once

// The tray icon as the main window uses it: its tool tip, its Here/Away
// picture, its menu of active plugins and the history of recent alerts.

#include <QString>

class AlertWindowBase;

class TrayView {
public:
    virtual ~TrayView() = default;
    virtual void SetTrayToolTip(const QString& sText) = 0;
    virtual void SetIcon(bool bHere) = 0;
    // The active plugins changed: build the menu again.
    virtual void ResetMenu() = 0;
    // History tracking on or off (the options).
    virtual void SetHistoryTrack(bool bEnabled) = 0;
    virtual void AddToHistory(const QString& sText, const QString& sURL) = 0;
    // Keeps a hidden copy of the alert for the history entry just added.
    virtual void AddNotificationToHistory(const AlertWindowBase& oWindow) = 0;
};
