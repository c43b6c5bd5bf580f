#pragma once

// The program's icon in the notification area: its Here/Away picture and
// tool tip, the tray menu (the maker's site, opening or running one plugin
// or all, the recent alerts, the main window, exit) and the history of
// recent alerts with hidden copies of their windows.

#include "AlertHistory.h"
#include "modConfiguration.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

class AlertWindowBase;
class PopupPlacement;
class QAction;
class QMenu;
class TrayCommands;

// The two status pictures, drawn here: a round badge with an open eye (Here,
// blue-green) or a closed eye under a small moon (Away, grey). iSize is the
// edge in pixels.
QPixmap TrayStatusPicture(bool bHere, int iSize);
// The picture at the sizes trays ask for.
QIcon TrayStatusIcon(bool bHere);

// Without a window of its own: Qt's tray icon reports the mouse and docks
// again when the tray comes back, so only the icon and the menu are kept.
class frmTray : public QObject, public AlertHistory {
    Q_OBJECT

public:
    explicit frmTray(TrayCommands& oCommands, QObject* pParent = nullptr);
    ~frmTray() override;

    // Shows the icon with the Here picture and the product name as tool tip;
    // false when the desktop has no tray yet (the icon docks when one comes).
    bool ShellTrayAdd();
    void ShellTrayDelete();

    // The text is cut to what a tray tool tip holds; the Here picture goes in
    // as well (a forced update while Away shows Here until it ends).
    void SetTrayToolTip(const QString& sNewText);
    // The program's status text as the tool tip: "Orvane - Ready".
    void ShowStatusText(const QString& sStatusText);
    void SetIcon(bool bHere);
    // The popups of oPlacement keep off the open tray menu and off the icon.
    void GuidePopups(PopupPlacement& oPlacement);
    // The active plugins changed: build the menu again.
    void ResetMenu();
    // History tracking on or off ("&Track History", the options).
    void SetHistoryTrack(bool bTrack);
    bool IsTracking() const override { return bHistoryTrack; }
    // The settings took effect: history tracking.
    void ApplySettings(const modConfiguration::Settings& oSettings);
    void AddToHistory(const QString& sText, const QString& sURL) override;
    // Keeps a hidden copy of the alert for the history entry just added.
    void AddNotificationToHistory(const AlertWindowBase& oWindow) override;

    // Lays the history out for HistorySize entries, as the settings have it
    // now; called once the configuration is loaded. Nothing is kept before.
    void CreateHistory();
    // Shows the entry's alert again, or opens its page, as HistoryStyle says.
    void OpenHistoryItem(int i);
    // "&Clear History".
    void ClearHistory();

    QMenu* Menu() const { return mnuTray.get(); }
    QSystemTrayIcon* Icon() const { return oIcon; }
    QString ToolTip() const { return oIcon->toolTip(); }
    bool ShowsHerePicture() const { return bShowsHere; }
    // The number of history entries the history was laid out for.
    int HistorySize() const { return static_cast<int>(HistoryAlerts.size()); }
    // The hidden copy kept for entry i, or null.
    const AlertWindowBase* HistoryAlert(int i) const;

signals:
    // History tracking was switched, by "&Track History" or the options; the
    // program keeps it in the settings.
    void historyTrackChanged(bool bHistoryTrack);

public slots:
    // The icon's mouse: a click or a double click opens the main window,
    // once. The right button's menu is the icon's context menu and needs
    // nothing here.
    void IconActivated(QSystemTrayIcon::ActivationReason reason);

private:
    void ShowPicture(bool bHere);
    QAction* AddPluginItem(QMenu* pMenu, QList<QAction*>& cItems, const char* pName,
                           void (TrayCommands::*pCommand)(qint16));
    void CloseHistoryAlert(int i);

    TrayCommands& oCommands;
    QSystemTrayIcon* oIcon;
    std::unique_ptr<QMenu> mnuTray;

    QAction* mnuTrayHome;
    QAction* mnuTrayFindMorePlugins;
    QMenu* mnuTrayOpenURL;
    QList<QAction*> mnuTrayOpenURLURL;
    QMenu* mnuTrayUpdate;
    QAction* mnuTrayUpdateUpdateAllNow;
    QAction* mnuTrayUpdateSeparator;
    QList<QAction*> mnuTrayUpdatePlugin;
    QMenu* mnuTrayHistory;
    QList<QAction*> mnuTrayHistoryItem;
    QAction* mnuTrayHistorySeparator;
    QAction* mnuTrayHistoryClear;
    QAction* mnuTrayHistoryTrack;
    QAction* mnuTrayOpen;
    QAction* mnuTrayExit;

    // Slot i holds the copy of entry i's alert window, newest first. The
    // copies are hidden top-level windows owned here; a sticky window deletes
    // itself when something closes it, so the references are guarded.
    QList<QPointer<AlertWindowBase>> HistoryAlerts;
    bool bHistoryTrack;
    bool bShowsHere = true;
    // A click waits this long for the second click of a double click.
    QTimer tmrSingleClick;
};
