#pragma once

#include <QList>
#include <QObject>

class MainWindowCommands;
class PluginTreeController;
class QAction;
class QMainWindow;
class QMenu;

// The main window's menu bar and its four popups: the status, the update
// style, and the menus of an active and of a non-active plugin. The popups'
// plugin commands act on the node the tree controller opened them for. What
// belongs to the window itself (closing, the statistics) and to the program
// (options, about, a new plugin) leaves as signals.
class MainWindowMenus : public QObject {
    Q_OBJECT

public:
    MainWindowMenus(QMainWindow& oWindow, MainWindowCommands& oCommands, const PluginTreeController& oTree);

    QMenu* StatusMenu() const { return mnuStatus; }
    QMenu* UpdatesMenu() const { return mnuUpdates; }
    QMenu* ActiveMenu() const { return mnuActive; }
    QMenu* NotActiveMenu() const { return mnuNotActive; }

    void ShowStatus(bool bHere);
    void ShowUpdateStyle(int iStyle);
    // "Sticky" follows the update style (only Mixed lets a plugin choose) and
    // "&Properties" needs a plugin with questions.
    void PrepareActiveMenu(int iUpdateStyle, bool bSticky, bool bHasQuestions);

signals:
    void closeRequested();
    void statisticsRequested();
    void optionsRequested();
    void aboutRequested();
    void newPluginRequested();
    // "Value history…" of an active plugin (its id) or a non-active one (its key).
    void valueHistoryRequested(qint16 iPluginID, const QString& sKey);
    // "Edit…" and "Export…" of an active plugin (its id) or a non-active
    // one (its key).
    void editRequested(qint16 iPluginID, const QString& sKey);
    void exportRequested(qint16 iPluginID, const QString& sKey);

private:
    void BuildMenuBar(QMainWindow& oWindow);
    void BuildStatusMenus(QMainWindow& oWindow);
    void BuildPluginMenus(QMainWindow& oWindow);

    MainWindowCommands& oCommands;
    const PluginTreeController& oTree;

    QMenu* mnuStatus = nullptr;
    QMenu* mnuUpdates = nullptr;
    QMenu* mnuActive = nullptr;
    QMenu* mnuNotActive = nullptr;
    QAction* mnuHere = nullptr;
    QAction* mnuAway = nullptr;
    QList<QAction*> cStyleItems;
    QAction* mnuActiveSticky = nullptr;
    QAction* mnuActiveElsewhere = nullptr;
    QAction* mnuActiveProperties = nullptr;
};
