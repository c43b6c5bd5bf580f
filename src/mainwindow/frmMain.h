#pragma once

#include "modConfiguration.h"

#include <QMainWindow>

class MainWindowCommands;
class MainWindowMenus;
class PluginTreeController;
class PluginTreeWidget;
class QLabel;
class QMenu;

// The user's view of the program: status and update style at the top, the
// tree of plugins, the links to run all plugins, find more and create one,
// and the menus that reach every command. It owns no part of the engine:
// the program gives it the commands its menus, links and tree run, and
// tells it what to show; closing it only hides it to the tray. The window
// holds the layout and wires the events; the placement, the tree's mouse
// handling, the menus and the commands live in the classes beside it.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    frmMain();
    ~frmMain() override;

    // The commands of the menus, the links and the tree; given once, before
    // the window is shown. The menus are made then.
    void Attach(MainWindowCommands& oCommands);
    MainWindowCommands& Commands() { return *pCommands; }
    PluginTreeWidget* Tree() const { return tvwPlugins; }

    // The program is ending: closing the window now closes it instead of
    // hiding it.
    void LetClose() { bLetClose = true; }

    // The window.
    void Position();
    // The place at start, from the stored placement and the work area.
    void PlaceAtStart(const modConfiguration::Settings& oSettings);
    // The place to store at exit, in twips with the frame: a hidden window
    // is parked left of the screen and keeps the left edge it had.
    QRect FrameToStore() const;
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
    void OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate);

    // What the program shows here: the status (the menu's check, the labels),
    // the status text, the update style and how many plugins are broken.
    void ShowStatus(bool bHere);
    void SetStatusText(const QString& sText);
    void ShowUpdateStyle(int iStyle);
    void ShowBrokenPlugins(int iCount);

    // The popups, as the clicks open them.
    void ShowStatusMenu();
    void ShowUpdatesMenu();
    void ShowActiveMenu(bool bSticky, bool bHasQuestions);
    void ShowNotActiveMenu();
    QMenu* StatusMenu() const;
    QMenu* UpdatesMenu() const;
    QMenu* ActiveMenu() const;
    QMenu* NotActiveMenu() const;

signals:
    // The options dialog and the about box live with the tray.
    void optionsRequested();
    void aboutRequested();
    // The wizard sits above the main window: the program opens it, or brings
    // the open one to the front.
    void createNewPluginRequested();
    // "Value history…" of a plugin: the program opens the window.
    void valueHistoryRequested(const QString& sPluginFile, const QString& sTitle);
    // "Edit…" (or a double click with Shift): the program opens the wizard
    // on the plugin file; "Export…": it writes a readable copy.
    void editPluginRequested(const QString& sPluginFile);
    void exportPluginRequested(const QString& sPluginFile, const QString& sTitle);

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildWindow();
    void WireEvents();

    MainWindowCommands* pCommands = nullptr;
    PluginTreeWidget* tvwPlugins;
    PluginTreeController* pTreeController = nullptr;
    MainWindowMenus* pMenus = nullptr;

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

    int lRememberedLeft = 0;
    // The style the menus show: the Sticky item of a plugin's menu follows it.
    int iShownStyle = modConfiguration::kStyleMixed;
    bool bLetClose = false;
};
