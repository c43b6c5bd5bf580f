#pragma once

#include "AlertWindowMaker.h"
#include "EngineContext.h"
#include "PluginLibrary.h"
#include "QuestionsFormMaker.h"
#include "UpdateScheduler.h"
#include "modConfiguration.h"
#include "modIdle.h"

#include <QMainWindow>
#include <QNetworkAccessManager>
#include <memory>

class MainWindowCommands;
class MainWindowMenus;
class PluginTreeController;
class PluginTreeWidget;
class QLabel;
class QMenu;
class QTimer;
class TrayView;

// The user's view of the program: status and update style at the top, the
// tree of plugins, the links to run all plugins, find more and create one,
// and the menus that reach every command. It owns the plugins and their
// scheduler; closing it only hides it to the tray. The window holds the
// layout and wires the events; the placement, the tree's mouse handling, the
// menus and the commands live in the classes beside it.
class frmMain : public QMainWindow, public LibraryHost, public SchedulerView, public ConfigurationHost {
    Q_OBJECT

public:
    // The idle source is the desktop's unless one is given (tests).
    explicit frmMain(std::unique_ptr<IdleSource> oIdleSource = CreateDesktopIdleSource());
    ~frmMain() override;

    // The tray of the running program; nothing is told to a tray before.
    void SetTray(TrayView* pTray);
    // The start-up: folders, plugins, settings, placement.
    void Load();
    // The program is ending: no more update passes, and closing the window
    // saves the placement and the settings instead of hiding it.
    void StopUpdates();

    PluginLibrary& Library() { return *oLibrary; }
    UpdateScheduler& Scheduler() { return *oScheduler; }
    EngineContext& Context() { return oContext; }
    MainWindowCommands& Commands() { return *oCommands; }
    PluginTreeWidget* Tree() const { return tvwPlugins; }
    QTimer& UpdateTimer() const { return *tmrUpdate; }
    modIdle& Idle() { return oIdle; }

    // Library commands.
    void OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate);

    // The window.
    void Position();
    void ShowForm();
    void HideForm();
    void Resize();
    void SetNodeExpanded(const QString& sKey, bool bExpanded);
    bool IsNodeExpanded(const QString& sKey) const;
    void GoHomePage();
    void GoFindMorePlugins();
    void GoHelpPage();
    void GoFeedback();
    // Asks the program for the Plugin Wizard (createNewPluginRequested).
    void CreateNewPlugin();
    void WelcomeToOrvane(bool bFromMenu);

    // The popups, as the clicks open them.
    void ShowStatusMenu();
    void ShowUpdatesMenu();
    void ShowActiveMenu(bool bSticky, bool bHasQuestions);
    void ShowNotActiveMenu();
    QMenu* StatusMenu() const;
    QMenu* UpdatesMenu() const;
    QMenu* ActiveMenu() const;
    QMenu* NotActiveMenu() const;

    // LibraryHost
    void ShowMessage(const QString& sText) override;
    bool RecycleFile(const QString& sPath) override;
    void ResetMenu() override;
    void ReapplyUpdateStyle() override;
    bool DeferDeactivation(qint16 iPluginID) override;

    // SchedulerView
    void ShowStatus(bool bHere) override;
    void ShowUpdateStyle(int iStyle) override;
    void SetStatusText(const QString& sText) override;
    void ProcessEvents() override;
    void TickLayout() override;
    void PresentAlert(std::unique_ptr<AlertWindow> oWindow) override;
    void PresentQuestions(QuestionsForm* pForm) override;
    void ShowBrokenPlugins(int iCount) override;

    // ConfigurationHost
    bool GetMyStatusHere() const override;
    void SetMyStatusHere(bool bHere) override;
    bool IsSetAsAwayByIdleMonitor() const override;
    bool IsNodeExpanded(bool bActiveBranch) const override;
    void SetNodeExpanded(bool bActiveBranch, bool bExpanded) override;
    void SetHistoryTrack(bool bEnabled) override;
    void SetMyUpdateStyle(int iStyle) override;
    void SetIdleSeconds(int lSeconds) override;

signals:
    // The options dialog and the about box live with the tray.
    void optionsRequested();
    void aboutRequested();
    // The wizard sits above the main window: the program opens it, or brings
    // the open one to the front.
    void createNewPluginRequested();
    // "Value history…" of a plugin: the program opens the window.
    void valueHistoryRequested(const QString& sPluginFile, const QString& sTitle);

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildWindow();
    void WireEvents();
    void PlaceWindow();

    QNetworkAccessManager Inet1;
    AlertWindowMaker oAlertWindows;
    QuestionsFormMaker oQuestionsForms;
    EngineContext oContext;
    modIdle oIdle;
    PluginTreeWidget* tvwPlugins;
    std::unique_ptr<PluginLibrary> oLibrary;
    std::unique_ptr<UpdateScheduler> oScheduler;
    std::unique_ptr<MainWindowCommands> oCommands;
    PluginTreeController* pTreeController = nullptr;
    MainWindowMenus* pMenus = nullptr;
    TrayView* pTray = nullptr;

    QLabel* lblBrokenPlugins = nullptr;
    QWidget* pClient;
    QLabel* imgTGradient;
    QLabel* lblMyStatus;
    QLabel* lblOutMyStatus;
    QLabel* imgMyStatus;
    QLabel* lblOutMyStatusDescription;
    QLabel* lblMyUpdates;
    QLabel* lblOutMyUpdates;
    QLabel* imgMyUpdates;
    QWidget* picControls;
    QLabel* imgBGradient;
    QLabel* lblStatusText;
    QTimer* tmrUpdate;

    int lRememberedLeft = 0;
};
