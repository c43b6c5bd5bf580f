/*
 * Builds the main window's menu bar and the four popups for status, update style, an active plugin
 * and a non-active plugin. Each item either calls MainWindowCommands or emits one of the class's
 * signals. Plugin items ask the tree controller for the node when they fire, not when they are
 * built, so one set of menus serves every node. The active menu passes the plugin's id with an
 * empty key; the non-active menu passes 0 with the node's key. ShowStatus, ShowUpdateStyle and
 * PrepareActiveMenu set the check marks from state held elsewhere.
 */
#include "MainWindowMenus.h"

#include "MainWindowCommands.h"
#include "PluginTreeController.h"
#include "modConfiguration.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// A function-local static, built on the first call and shared by every title that names the
// program.
const QString& ProductName()
{
    static const QString sName = QStringLiteral("Orvane");
    return sName;
}

// Each name's index is its style number: 0 Animated, 1 Sticky, 2 Mixed. SetMyUpdateStyle receives
// that number and ShowUpdateStyle takes it.
const QStringList& StyleNames()
{
    static const QStringList cNames = {QStringLiteral("Animated"), QStringLiteral("Sticky"),
                                       QStringLiteral("Mixed")};
    return cNames;
}

} // namespace

// Parented to the window, so this object is deleted with it. The popups are children of the window
// too, and are handed out through the accessors rather than added to the bar.
MainWindowMenus::MainWindowMenus(QMainWindow& oWindow, MainWindowCommands& oMainCommands,
                                 const PluginTreeController& oTreeController)
    : QObject(&oWindow), oCommands(oMainCommands), oTree(oTreeController)
{
    BuildMenuBar(oWindow);
    BuildStatusMenus(oWindow);
    BuildPluginMenus(oWindow);
}

void MainWindowMenus::BuildMenuBar(QMainWindow& oWindow)
{
    QMenu* mnuFile = oWindow.menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // ImportPlugin is a member, so it needs a lambda that captures this. The static Go pages
    // connect as plain functions, with this object only as the context that ends the connection.
    mnuFile->addAction(QStringLiteral("&Import Plugin"), this, [this] { oCommands.ImportPlugin(); });
    mnuFile->addSeparator();
    mnuFile->addAction(ProductName() + QStringLiteral(" &Home"), this, &MainWindowCommands::GoHomePage);
    mnuFile->addAction(QStringLiteral("&Find More Plugins"), this, &MainWindowCommands::GoFindMorePlugins);
    mnuFile->addSeparator();
    // Signals connect as slots here: choosing the item emits them, and the window or the program
    // decides what follows.
    mnuFile->addAction(QStringLiteral("&Close"), this, &MainWindowMenus::closeRequested);

    QMenu* mnuTools = oWindow.menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuTools->addAction(QStringLiteral("&Options..."), this, &MainWindowMenus::optionsRequested);
    mnuTools->addSeparator();
    mnuTools->addAction(QStringLiteral("&Create New Plugin"), this, &MainWindowMenus::newPluginRequested);

    QMenu* mnuHelp = oWindow.menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addAction(QStringLiteral("&Help Topics"), this, &MainWindowCommands::GoHelpPage);
    mnuHelp->addSeparator();
    mnuHelp->addAction(QStringLiteral("&Statistics"), this, &MainWindowMenus::statisticsRequested);
    mnuHelp->addAction(QStringLiteral("Send Us Your &Comments!"), this, &MainWindowCommands::GoFeedback);
    mnuHelp->addSeparator();
    mnuHelp->addAction(QStringLiteral("About ") + ProductName(), this, &MainWindowMenus::aboutRequested);
    mnuHelp->addAction(ProductName() + QStringLiteral(" &Home"), this, &MainWindowCommands::GoHomePage);
}

void MainWindowMenus::BuildStatusMenus(QMainWindow& oWindow)
{
    mnuStatus = new QMenu(QStringLiteral("&Status"), &oWindow);
    mnuStatus->setObjectName(QStringLiteral("mnuStatus"));
    // A QActionGroup is exclusive by default, so checking Here unchecks Away and the reverse.
    auto* pStatusGroup = new QActionGroup(mnuStatus);
    mnuHere = mnuStatus->addAction(QStringLiteral("Here"), this, [this] { oCommands.SetMyStatus(true); });
    mnuAway = mnuStatus->addAction(QStringLiteral("Away"), this, [this] { oCommands.SetMyStatus(false); });
    for (QAction* pItem : {mnuHere, mnuAway}) {
        pItem->setCheckable(true);
        pStatusGroup->addAction(pItem);
    }
    // Here is shown until ShowStatus says otherwise.
    mnuHere->setChecked(true);

    mnuUpdates = new QMenu(QStringLiteral("&Updates"), &oWindow);
    mnuUpdates->setObjectName(QStringLiteral("mnuUpdates"));
    auto* pStyleGroup = new QActionGroup(mnuUpdates);
    // iStyle is captured by value, so each item keeps its own number; Mixed sends 2. The items
    // stay unchecked until ShowUpdateStyle picks one.
    for (int iStyle = 0; iStyle < StyleNames().size(); ++iStyle) {
        QAction* pItem = mnuUpdates->addAction(StyleNames().at(iStyle), this,
                                               [this, iStyle] { oCommands.SetMyUpdateStyle(iStyle); });
        pItem->setCheckable(true);
        pStyleGroup->addAction(pItem);
        cStyleItems.append(pItem);
    }
}

void MainWindowMenus::BuildPluginMenus(QMainWindow& oWindow)
{
    mnuActive = new QMenu(QStringLiteral("Active"), &oWindow);
    mnuActive->setObjectName(QStringLiteral("mnuActive"));
    // MenuPluginID is 0 for a non-active node or before any menu. The check matters here because
    // RunNow treats 0 as every active plugin.
    QAction* pRunNow = mnuActive->addAction(QStringLiteral("&Run now"), this, [this] {
        if (const qint16 iPluginID = oTree.MenuPluginID())
            oCommands.RunNow(iPluginID);
    });
    mnuActive->setDefaultAction(pRunNow);
    // These commands take the id unchecked: for 0, or for a plugin that went away, the command
    // finds nothing.
    mnuActive->addAction(QStringLiteral("&Open URL"), this,
                         [this] { oCommands.OpenURL(oTree.MenuPluginID(), {}); });
    mnuActive->addAction(QStringLiteral("Check &health\u2026"), this,
                         [this] { oCommands.CheckHealth(oTree.MenuPluginID()); });
    // The id with an empty key marks an active plugin. The non-active menu sends 0 and the key, so
    // receivers tell the two apart by the id.
    mnuActive->addAction(QStringLiteral("&Value history\u2026"), this, [this] {
        if (const qint16 iPluginID = oTree.MenuPluginID())
            emit valueHistoryRequested(iPluginID, {});
    });
    mnuActive->addSeparator();
    mnuActive->addAction(QStringLiteral("&Edit\u2026"), this, [this] {
        if (const qint16 iPluginID = oTree.MenuPluginID())
            emit editRequested(iPluginID, {});
    });
    mnuActive->addAction(QStringLiteral("E&xport\u2026"), this, [this] {
        if (const qint16 iPluginID = oTree.MenuPluginID())
            emit exportRequested(iPluginID, {});
    });
    mnuActive->addSeparator();
    // The mark is set from ToggleSticky's result, so it shows the plugin's flag after the toggle.
    mnuActiveSticky = mnuActive->addAction(QStringLiteral("Sticky"), this, [this] {
        if (const qint16 iPluginID = oTree.MenuPluginID())
            mnuActiveSticky->setChecked(oCommands.ToggleSticky(iPluginID));
    });
    mnuActiveSticky->setCheckable(true);
    mnuActiveElsewhere =
        mnuActive->addAction(QStringLiteral("Send this plugin's alerts &elsewhere"), this, [this] {
            if (const qint16 iPluginID = oTree.MenuPluginID())
                mnuActiveElsewhere->setChecked(oCommands.ToggleElsewhere(iPluginID));
        });
    mnuActiveElsewhere->setObjectName(QStringLiteral("mnuActiveElsewhere"));
    mnuActiveElsewhere->setCheckable(true);
    mnuActive->addSeparator();
    mnuActive->addAction(QStringLiteral("&Rename copy"), this,
                         [this] { oCommands.RenameCopy(oTree.MenuPluginID()); });
    mnuActive->addAction(QStringLiteral("&Deactivate"), this,
                         [this] { oCommands.Deactivate(oTree.MenuPluginID()); });
    mnuActive->addAction(QStringLiteral("D&uplicate"), this,
                         [this] { oCommands.Duplicate(oTree.MenuPluginID()); });
    mnuActive->addAction(QStringLiteral("De&lete"), this,
                         [this] { oCommands.Delete(oTree.MenuPluginID(), {}); });
    mnuActive->addSeparator();
    mnuActiveProperties = mnuActive->addAction(QStringLiteral("&Properties"), this,
                                               [this] { oCommands.EditProperties(oTree.MenuPluginID()); });

    // This menu works by the node's key. The items that emit skip the empty key the controller
    // holds before any menu.
    mnuNotActive = new QMenu(QStringLiteral("Not active"), &oWindow);
    mnuNotActive->setObjectName(QStringLiteral("mnuNotActive"));
    // An id of 0 with the key makes the command look the plugin up by key.
    mnuNotActive->addAction(QStringLiteral("&Open URL"), this,
                            [this] { oCommands.OpenURL(0, oTree.MenuNodeKey()); });
    mnuNotActive->addAction(QStringLiteral("&Value history\u2026"), this, [this] {
        if (!oTree.MenuNodeKey().isEmpty())
            emit valueHistoryRequested(0, oTree.MenuNodeKey());
    });
    mnuNotActive->addSeparator();
    mnuNotActive->addAction(QStringLiteral("&Edit\u2026"), this, [this] {
        if (!oTree.MenuNodeKey().isEmpty())
            emit editRequested(0, oTree.MenuNodeKey());
    });
    mnuNotActive->addAction(QStringLiteral("E&xport\u2026"), this, [this] {
        if (!oTree.MenuNodeKey().isEmpty())
            emit exportRequested(0, oTree.MenuNodeKey());
    });
    mnuNotActive->addSeparator();
    // The node's key goes in as the file name, with import and duplicate both off.
    QAction* pActivate = mnuNotActive->addAction(QStringLiteral("&Activate"), this, [this] {
        if (!oTree.MenuNodeKey().isEmpty())
            oCommands.OpenActivatePluginDialog(oTree.MenuNodeKey(), false, false);
    });
    mnuNotActive->setDefaultAction(pActivate);
    mnuNotActive->addAction(QStringLiteral("De&lete"), this,
                            [this] { oCommands.Delete(0, oTree.MenuNodeKey()); });
}

void MainWindowMenus::ShowStatus(bool bHere)
{
    mnuHere->setChecked(bHere);
    mnuAway->setChecked(!bHere);
}

void MainWindowMenus::ShowUpdateStyle(int iStyle)
{
    // A style outside the list is ignored and the old mark stays; 3 does nothing with three items.
    // Because the group is exclusive, checking one item unchecks the others.
    if (iStyle >= 0 && iStyle < cStyleItems.size())
        cStyleItems.at(iStyle)->setChecked(true);
}

void MainWindowMenus::PrepareActiveMenu(int iUpdateStyle, bool bSticky, bool bHasQuestions)
{
    // Animated and Sticky fix the mark and grey the item out. Only the default case, Mixed or any
    // other value, shows the plugin's own flag and lets it change.
    switch (iUpdateStyle) {
    case modConfiguration::kStyleAnimated:
        mnuActiveSticky->setEnabled(false);
        mnuActiveSticky->setChecked(false);
        break;
    case modConfiguration::kStyleSticky:
        mnuActiveSticky->setEnabled(false);
        mnuActiveSticky->setChecked(true);
        break;
    default:
        mnuActiveSticky->setEnabled(true);
        mnuActiveSticky->setChecked(bSticky);
        break;
    }
    mnuActiveProperties->setEnabled(bHasQuestions);
    // Read fresh from the settings for the node the controller recorded. The controller sets that
    // node before it emits activeMenuRequested, so the mark matches the plugin under the pointer.
    mnuActiveElsewhere->setChecked(oCommands.SendsElsewhere(oTree.MenuPluginID()));
}
