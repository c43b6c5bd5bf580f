/*
 * Builds the whole program through ProgramAssembly, loads plugin files from the active and
 * non-active folders, and checks what the main window makes of them: the sorted tree, placement
 * from stored values, status and style in labels, menus and the tray, node menus, links, alerts
 * and plugin health. init clears both folders, writes four plugin files and loads a fresh
 * assembly, so each test starts from the same tree. Tests that need other files, stored values, a
 * tray or a settable idle source write them first and replace oParts with a new assembly. cleanup
 * destroys the assembly, deletes leftover activation dialogs and flushes deferred deletes before
 * the next test.
 */
#include "AlertFixture.h"
#include "AlertItemsGrid.h"
#include "AlertWindowMaker.h"
#include "HealthMonitor.h"
#include "MainWindowCommands.h"
#include "MessageBoxDriver.h"
#include "PluginTreeWidget.h"
#include "ProgramAssembly.h"
#include "ScopedSettings.h"
#include "ScreenTwips.h"
#include "TestHttpServer.h"
#include "TestIdleSources.h"
#include "TrayCommands.h"
#include "TreePictures.h"
#include "WidgetShots.h"
#include "frmActivatePlugin.h"
#include "frmMain.h"
#include "frmOrvane.h"
#include "frmPluginHealth.h"
#include "frmStickyOrvane.h"
#include "frmTray.h"
#include "modConfiguration.h"
#include "modOrvane.h"
#include "modXMLUtilities.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidgetItem>

namespace {

// Returns the text of a one-plugin file whose tree title comes out as "Vendor - Description";
// vendor and description are escaped for XML. The address is a fixed loopback one on port 9, and
// tests that need a working site or extra elements change this text by string replacement, so that
// literal must stay as it is.
QString PluginText(const QString& sVendor, const QString& sDescription, bool bSticky)
{
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\r\n<orvane>\r\n <plugin>\r\n"
               "  <vendor>%1</vendor>\r\n  <description>%2</description>\r\n"
               "  <url address=\"http://127.0.0.1:9/page\"></url>\r\n  <logo src=\"\"/>\r\n"
               "  <interval>1800</interval>\r\n  <sticky>%3</sticky>\r\n </plugin>\r\n</orvane>\r\n")
        .arg(EscapeXMLText(sVendor), EscapeXMLText(sDescription),
             bSticky ? QStringLiteral("true") : QStringLiteral("false"));
}

// Truncates sPath and writes sText as UTF-8; the file closes when it goes out of scope. A failed
// open records the failure and leaves only this helper, so the calling test goes on.
void WriteText(const QString& sPath, const QString& sText)
{
    QFile file(sPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(sText.toUtf8());
}

// Column-0 texts of pRoot's direct children in tree order, so a comparison against a list also
// checks the sort order.
QStringList ChildTexts(const QTreeWidgetItem* pRoot)
{
    QStringList cTexts;
    for (int i = 0; i < pRoot->childCount(); ++i)
        cTexts.append(pRoot->child(i)->text(0));
    return cTexts;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, each one between init and
// cleanup.
class tst_frmMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsBothFoldersIntoTheSortedTree();
    void treeKeepsTitlesSortedAndOneNodePerKey();
    void placementFromTheStoredValues_data();
    void placementFromTheStoredValues();
    void titlesFitOrShowInFull();
    void statusAndStyleShowEverywhere();
    void trayIconFollowsTheStatus();
    void stateAndSettingsGoBothWays();
    void hideParksAndShowReturns();
    void tooLowForTheTree();
    void escapeAndCloseBoxHide();
    void statisticsPopupIsNotCounted();
    void linksOpenTheMakersPages();
    void doubleClickNeedsASteadyPointer();
    void rightButtonOpensTheNodesMenu();
    void valueHistoryOfEitherPlugin();
    void secondStickyAlertMovesIntoTheOpenWindow();
    void failedDeactivationShowsOneBox();
    void brokenPluginShowsEverywhere();

private:
    // Both paths end in a separator: file names are appended directly, and chopped(1) in
    // failedDeactivationShowsOneBox drops that separator to name the folder itself.
    QString sActive;
    QString sNotActive;
    // The window as the program puts it together.
    frmMain* Main() const { return &oParts->MainWindow(); }

    // Owns the running program; init fills it, some tests replace it with an assembly of their
    // own, and cleanup resets it.
    std::unique_ptr<ProgramAssembly> oParts;
};

// Runs once; the folder paths read here stay the same for every test.
void tst_frmMain::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    modConfiguration::CreateDirectoryStructure();
    sActive = modConfiguration::GetActivePluginsFolder();
    sNotActive = modConfiguration::GetNotActivePluginsFolder();
}

// Only plain files are removed, so the folders themselves stay for the writes below.
void tst_frmMain::init()
{
    for (const QString& sFolder : {sActive, sNotActive}) {
        QDir oFolder(sFolder);
        for (const QString& sName : oFolder.entryList(QDir::Files))
            oFolder.remove(sName);
    }
    // Two active plugins, one of them sticky, so the Mixed style can tell them apart.
    WriteText(sActive + QStringLiteral("weather.orv"),
              PluginText(QStringLiteral("Weather"), QStringLiteral("Rain"), false));
    WriteText(sActive + QStringLiteral("auction.orv"),
              PluginText(QStringLiteral("Auction"), QStringLiteral("Bids"), true));
    WriteText(sNotActive + QStringLiteral("news.orv"),
              PluginText(QStringLiteral("News"), QStringLiteral("Headlines"), false));
    // Not a plugin at all: the tree check in loadsBothFoldersIntoTheSortedTree expects only News
    // under the non-active branch, so loading passes over this file.
    WriteText(sNotActive + QStringLiteral("broken.orv"), QStringLiteral("not a plugin"));

    // The idle source is moved into the assembly; Load reads both folders and fills the window.
    oParts = std::make_unique<ProgramAssembly>(std::make_unique<UnknownIdleSource>());
    oParts->Load();
}

// The assembly goes first, so its windows are gone before the activation dialogs still open at the
// top level, such as the one a steady double click leaves, are deleted by type.
void tst_frmMain::cleanup()
{
    // The program's alert windows go with it.
    oParts.reset();
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (qobject_cast<frmActivatePlugin*>(pWindow))
            delete pWindow;
    }
    // Windows given to deleteLater are only destroyed by this flush; without it they would still
    // be top-level widgets in the next test's searches.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Checks the state init leaves: two branches, active titles sorted with Auction before Weather,
// and the broken file absent from the tree.
void tst_frmMain::loadsBothFoldersIntoTheSortedTree()
{
    PluginTreeWidget* pTree = Main()->Tree();
    QCOMPARE(pTree->topLevelItemCount(), 2);
    QCOMPARE(pTree->topLevelItem(0)->text(0), QStringLiteral("Active plugins"));
    QCOMPARE(pTree->topLevelItem(1)->text(0), QStringLiteral("Non-active plugins"));
    QCOMPARE(ChildTexts(pTree->topLevelItem(0)),
             QStringList({QStringLiteral("Auction - Bids"), QStringLiteral("Weather - Rain")}));
    QCOMPARE(ChildTexts(pTree->topLevelItem(1)), QStringList({QStringLiteral("News - Headlines")}));
    QCOMPARE(oParts->Library().ActivePlugins.size(), size_t(2));
    QCOMPARE(Main()->windowTitle(), QStringLiteral("Orvane"));
    QCOMPARE(Main()->findChild<QLabel*>(QStringLiteral("lblStatusText"))->text(), QStringLiteral("Ready"));
}

// Nodes are put into their place as they come, found by key, and moved when
// their title changes; a key added again keeps one node.
void tst_frmMain::treeKeepsTitlesSortedAndOneNodePerKey()
{
    using Branch = PluginTreeView::Branch;
    // A tree on its own, without the window, so nothing else adds nodes.
    PluginTreeWidget oTree;
    // Each key is the upper-cased title followed by the title, e.g. "ZETAZeta", so "Acme" and
    // "acme" get different keys. The expected order puts each upper-case title before its
    // lower-case twin, so the sort ignores case and only then tells the two apart.
    for (const char* sTitle : {"Zeta", "acme", "Beta", "Acme", "beta", "Mid"})
        oTree.AddNode(Branch::Active, QString::fromLatin1(sTitle).toUpper() + QString::fromLatin1(sTitle),
                      QString::fromLatin1(sTitle), QStringLiteral("Leaf"));
    QCOMPARE(ChildTexts(oTree.topLevelItem(0)),
             QStringList({QStringLiteral("Acme"), QStringLiteral("acme"), QStringLiteral("Beta"),
                          QStringLiteral("beta"), QStringLiteral("Mid"), QStringLiteral("Zeta")}));
    QCOMPARE(oTree.FindNode(QStringLiteral("MIDMid"))->text(0), QStringLiteral("Mid"));

    // Renaming "Zeta" to "Aardvark" must move the node from last to first, not only change its
    // text.
    oTree.SetNodeText(QStringLiteral("ZETAZeta"), QStringLiteral("Aardvark"));
    QCOMPARE(ChildTexts(oTree.topLevelItem(0)).first(), QStringLiteral("Aardvark"));
    // MIDMid already exists under Active; adding it under NotActive moves it there, so Active
    // drops from six children to five and NotActive holds just that key.
    oTree.AddNode(Branch::NotActive, QStringLiteral("MIDMid"), QStringLiteral("Mid"), QStringLiteral("Leaf"));
    QCOMPARE(oTree.topLevelItem(0)->childCount(), 5);
    QCOMPARE(oTree.NodeKeys(Branch::NotActive), QStringList(QStringLiteral("MIDMid")));
    // Once removed, the key is found in neither branch.
    oTree.RemoveNodeByKey(QStringLiteral("MIDMid"));
    QCOMPARE(oTree.FindNode(QStringLiteral("MIDMid")), nullptr);
    QVERIFY(oTree.NodeKeys(Branch::NotActive).isEmpty());
    // The branches are found by their names and never removed.
    oTree.RemoveNodeByKey(PluginTreeWidget::kActiveRoot);
    QCOMPARE(oTree.FindNode(PluginTreeWidget::kActiveRoot), oTree.topLevelItem(0));
}

// Stored values are in twips, as the window saves them; the expected rectangle is where the window
// must end up.
void tst_frmMain::placementFromTheStoredValues_data()
{
    QTest::addColumn<QRect>("oStored"); // twips, as saved: left, top, width, height
    QTest::addColumn<QRect>("oExpected");

    // The work area of the test display is 1280 x 800 pixels, 19200 x 12000 twips.
    QTest::newRow("first start") << QRect(0, 0, 0, 0) << QRect(19200 - 6300 - 450, 900, 6300, 5580);
    QTest::newRow("as stored") << QRect(3000, 1500, 4455, 5580) << QRect(3000, 1500, 4455, 5580);
    // A left of minus the width is where a hidden window is parked; on load it is brought back to
    // the left edge, 0.
    QTest::newRow("parked when hidden") << QRect(-4455, 1500, 4455, 5580) << QRect(0, 1500, 4455, 5580);
    // Too wide for the work area: the width is cut to 19200 and the left moved to 0.
    QTest::newRow("wider than the work area") << QRect(5000, 0, 30000, 5580) << QRect(0, 0, 19200, 5580);
    // 11000 + 5580 reaches past the bottom of 12000, so the top moves up to 12000 - 5580 = 6420.
    QTest::newRow("below the work area")
        << QRect(3000, 11000, 4455, 5580) << QRect(3000, 12000 - 5580, 4455, 5580);
}

void tst_frmMain::placementFromTheStoredValues()
{
    QFETCH(QRect, oStored);
    QFETCH(QRect, oExpected);
    const QRect oWorkArea = QApplication::primaryScreen()->availableGeometry();
    // The expected rectangles only hold for this work area and 15 twips to the pixel.
    if (oWorkArea != QRect(0, 0, 1280, 800) || PixelsToTwipsX(1) != 15)
        QSKIP("laid out for the test display");

    // Written before the new assembly is built, because the window reads its placement while it
    // loads.
    modConfiguration::WriteConfigValue(QStringLiteral("WindowX"), oStored.x());
    modConfiguration::WriteConfigValue(QStringLiteral("WindowY"), oStored.y());
    modConfiguration::WriteConfigValue(QStringLiteral("WindowW"), oStored.width());
    modConfiguration::WriteConfigValue(QStringLiteral("WindowH"), oStored.height());
    oParts = std::make_unique<ProgramAssembly>(std::make_unique<UnknownIdleSource>());
    oParts->Load();

    // The window's frame counts in the stored size: 90 twips across, 360
    // down; and the whole window is at least 305 pixels wide.
    QCOMPARE(Main()->pos(), QPoint(TwipsToPixelsX(oExpected.x()), TwipsToPixelsY(oExpected.y())));
    // For "as stored", (4455 - 90) / 15 = 291 pixels is below 299, so the minimum width wins; the
    // height is (5580 - 360) / 15 = 348. For "first start" the width is (6300 - 90) / 15 = 414.
    QCOMPARE(Main()->size(), QSize(std::max(TwipsToPixelsX(oExpected.width() - 90), 305 - 6),
                                   TwipsToPixelsY(oExpected.height() - 360)));
}

// At the first start the window is wide enough for a typical plugin title;
// a longer one is cut by the tree, and its tool tip holds it whole.
void tst_frmMain::titlesFitOrShowInFull()
{
    // The tree title of the plugin written at 705: its vendor, " - " and its description.
    const QString sLong =
        QStringLiteral("Northern Regional Railways Passenger Information - Cheapest fare to "
                       "the coast this weekend");
    WriteText(sActive + QStringLiteral("exchange.orv"),
              PluginText(QStringLiteral("Orvane Demo Exchange"), QStringLiteral("Share price"), false));
    WriteText(sActive + QStringLiteral("railways.orv"),
              PluginText(QStringLiteral("Northern Regional Railways Passenger Information"),
                         QStringLiteral("Cheapest fare to the coast this weekend"), false));
    // Zero placement values give the first-start size, which is the width this test is about.
    for (const char* sName : {"WindowX", "WindowY", "WindowW", "WindowH"})
        modConfiguration::WriteConfigValue(QString::fromLatin1(sName), 0);
    oParts = std::make_unique<ProgramAssembly>(std::make_unique<UnknownIdleSource>());
    oParts->Load();
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));

    PluginTreeWidget* pTree = Main()->Tree();
    // Finds an active node by its exact title; nullptr when there is none.
    const auto node = [pTree](const QString& sTitle) -> QTreeWidgetItem* {
        const QTreeWidgetItem* pRoot = pTree->topLevelItem(0);
        for (int i = 0; i < pRoot->childCount(); ++i) {
            if (pRoot->child(i)->text(0) == sTitle)
                return pRoot->child(i);
        }
        return nullptr;
    };
    // The picture and the margins of the item beside the text.
    const auto shownWhole = [pTree](const QTreeWidgetItem* pItem) {
        // Fits when the item's left edge, the icon, a 16-pixel margin and the text's width
        // together stay within the viewport.
        const int iText = QFontMetrics(pTree->font()).horizontalAdvance(pItem->text(0));
        return pTree->visualItemRect(pItem).left() + pTree->iconSize().width() + 16 + iText <=
               pTree->viewport()->width();
    };
    QTreeWidgetItem* pTypical = node(QStringLiteral("Orvane Demo Exchange - Share price"));
    QTreeWidgetItem* pLong = node(sLong);
    QVERIFY(pTypical && pLong);
    QVERIFY(shownWhole(pTypical));
    QVERIFY(!shownWhole(pLong));
    // The tool tip holds the title whether or not it fits.
    QCOMPARE(pTypical->toolTip(0), pTypical->text(0));
    QCOMPARE(pLong->toolTip(0), sLong);

    // What the mouse resting on the node shows.
    const QPoint oAt = pTree->visualItemRect(pLong).center();
    // A ToolTip help event sent straight to the viewport, as the mouse resting there would cause;
    // QTRY_COMPARE keeps processing events until the tip shows.
    QHelpEvent oHover(QEvent::ToolTip, oAt, pTree->viewport()->mapToGlobal(oAt));
    QApplication::sendEvent(pTree->viewport(), &oHover);
    QTRY_COMPARE(QToolTip::text(), sLong);
    // Waits so the screenshot shows the tip; hideText afterwards keeps it out of later tests.
    QTest::qWait(300);
    SaveScreenScreenshot(QStringLiteral("main-window-title-tool-tip"));
    QToolTip::hideText();
}

void tst_frmMain::statusAndStyleShowEverywhere()
{
    const auto* pStatus = Main()->findChild<QLabel*>(QStringLiteral("lblOutMyStatus"));
    const auto* pDescription = Main()->findChild<QLabel*>(QStringLiteral("lblOutMyStatusDescription"));
    const auto* pStyle = Main()->findChild<QLabel*>(QStringLiteral("lblOutMyUpdates"));
    const auto* pText = Main()->findChild<QLabel*>(QStringLiteral("lblStatusText"));
    // Texts of the checked items of a menu; a one-item result shows the choices exclude each
    // other.
    const auto checked = [](const QMenu* pMenu) {
        QStringList cChecked;
        for (const QAction* pItem : pMenu->actions())
            if (pItem->isChecked())
                cChecked.append(pItem->text());
        return cChecked;
    };

    // Chosen from the status menu.
    Main()->StatusMenu()->actions().at(1)->trigger();
    QCOMPARE(pStatus->text(), QStringLiteral("Away"));
    QCOMPARE(pDescription->text(), QStringLiteral("(Alerts suspended)"));
    QCOMPARE(pText->text(), QStringLiteral("Disabled"));
    QCOMPARE(checked(Main()->StatusMenu()), QStringList({QStringLiteral("Away")}));
    Main()->StatusMenu()->actions().at(0)->trigger();
    QCOMPARE(pStatus->text(), QStringLiteral("Here"));
    QCOMPARE(pDescription->text(), QStringLiteral("(Regular alerts)"));
    QCOMPARE(pText->text(), QStringLiteral("Ready"));
    QCOMPARE(checked(Main()->StatusMenu()), QStringList({QStringLiteral("Here")}));

    // The style: its label, its menu and the pictures of the active nodes.
    PluginTreeWidget* pTree = Main()->Tree();
    // Children are sorted, so child 0 is Auction, whose file is sticky, and child 1 is Weather.
    const QString sAuction = pTree->KeyOf(pTree->topLevelItem(0)->child(0));
    const QString sWeather = pTree->KeyOf(pTree->topLevelItem(0)->child(1));
    const struct {
        int iStyle;
        const char* sName;
        const char* sAuctionPicture;
        const char* sWeatherPicture;
    } cStyles[] = {{0, "Animated", "Leaf", "Leaf"},
                   {1, "Sticky", "LeafPin", "LeafPin"},
                   {2, "Mixed", "LeafPin", "Leaf"}};
    // The style number is also the menu item's index. Sticky pins every active node; Mixed follows
    // each plugin's own flag, so only Auction gets "LeafPin".
    for (const auto& oCase : cStyles) {
        Main()->UpdatesMenu()->actions().at(oCase.iStyle)->trigger();
        QCOMPARE(pStyle->text(), QString::fromLatin1(oCase.sName));
        QCOMPARE(checked(Main()->UpdatesMenu()), QStringList({QString::fromLatin1(oCase.sName)}));
        QCOMPARE(pTree->NodePicture(sAuction), QString::fromLatin1(oCase.sAuctionPicture));
        QCOMPARE(pTree->NodePicture(sWeather), QString::fromLatin1(oCase.sWeatherPicture));
    }
}

void tst_frmMain::trayIconFollowsTheStatus()
{
    // The main window and the tray show one status: the label, the status
    // text, the tray's tool tip and its picture, whichever way the status
    // came about.
    NoTrayCommands oCommands;
    frmTray oTray(oCommands);
    // The settable idle source reads this variable when the scheduler ticks, so later assignments
    // act as the user's idle time; it and oTray must outlive oParts.
    qint64 lIdleMilliseconds = 0;
    // Stored as Away before loading, so the first check sees the stored status.
    modConfiguration::WriteConfigValue(QStringLiteral("Status"), 0);
    oParts = std::make_unique<ProgramAssembly>(std::make_unique<SettableIdleSource>(lIdleMilliseconds));
    oParts->AttachTray(oTray);
    // Declared after oTray and lIdleMilliseconds, so it runs first when the test leaves and the
    // assembly is gone before the tray and the idle variable it uses.
    const auto oLetGo = qScopeGuard([this] { oParts.reset(); });
    oParts->Load();

    const auto* pStatus = Main()->findChild<QLabel*>(QStringLiteral("lblOutMyStatus"));
    const auto trayPicture = [&] {
        // Both sides are converted to ARGB32, so the images are compared pixel by pixel and not by
        // format.
        return oTray.Icon()->icon().pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage oHere = TrayStatusPicture(true, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage oAway = TrayStatusPicture(false, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    // Without two different pictures the picture part of shows() would prove nothing.
    QVERIFY(oHere != oAway);
    const auto shows = [&](bool bHere) {
        return pStatus->text() == (bHere ? u"Here" : u"Away") &&
               oTray.ToolTip() == (bHere ? u"Orvane - Ready" : u"Orvane - Disabled") &&
               oTray.ShowsHerePicture() == bHere && trayPicture() == (bHere ? oHere : oAway);
    };

    // The stored status, read at start.
    QVERIFY(shows(false));

    // Chosen from the status menu.
    Main()->StatusMenu()->actions().at(0)->trigger();
    QVERIFY(shows(true));
    Main()->StatusMenu()->actions().at(1)->trigger();
    QVERIFY(shows(false));

    // A plugin run by hand while Away shows Here while it works; its end puts
    // the status back.
    const qint16 iPluginID = oParts->Library().ActivePlugins.front()->iPluginID;
    // Runs only this plugin; by the time Update returns the status is back to Away.
    oParts->Scheduler().Update(true, iPluginID);
    QVERIFY(shows(false));

    // The idle monitor, there and back.
    Main()->StatusMenu()->actions().at(0)->trigger();
    // Threshold 60 seconds; 61000 milliseconds idle is past it, so the next Tick sets Away and
    // marks it as the monitor's.
    oParts->Idle().SetIdleSeconds(60);
    lIdleMilliseconds = 61'000;
    oParts->Scheduler().Tick();
    QVERIFY(oParts->Scheduler().bSetAsAwayByIdleMonitor);
    QVERIFY(shows(false));
    // Idle time back to zero: the following Tick returns to Here.
    lIdleMilliseconds = 0;
    oParts->Scheduler().Tick();
    QVERIFY(shows(true));
}

// What the user changes outside the options (status, style, branches, the
// tray's history tracking) is what the next save stores, except an Away of
// the idle monitor's; settings that take effect reach every part.
void tst_frmMain::stateAndSettingsGoBothWays()
{
    ScopedSettings oSettings;
    NoTrayCommands oCommands;
    frmTray oTray(oCommands);
    qint64 lIdleMilliseconds = 0;
    // Same idle-source and tray setup as trayIconFollowsTheStatus; oNow below reads the live
    // settings, not a copy.
    oParts = std::make_unique<ProgramAssembly>(std::make_unique<SettableIdleSource>(lIdleMilliseconds));
    oParts->AttachTray(oTray);
    // What this test stores is not for the tests after it: they start afresh.
    const auto oLetGo = qScopeGuard([this] {
        oParts.reset();
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/Orvane/Orvane.conf"));
    });
    oParts->Load();
    const modConfiguration::Settings& oNow = oSettings.Values();
    const auto stored = [](const char* pName) {
        return modConfiguration::ReadConfigValue(QString::fromLatin1(pName));
    };

    // Every change goes through the window or the tray menu, not through the settings, before the
    // save.
    Main()->StatusMenu()->actions().at(1)->trigger();
    Main()->UpdatesMenu()->actions().at(modConfiguration::kStyleSticky)->trigger();
    Main()->Tree()->SetNodeExpanded(PluginTreeWidget::kNotActiveRoot, false);
    oTray.Menu()->findChild<QAction*>(QStringLiteral("mnuTrayHistoryTrack"))->trigger();
    modConfiguration::SaveConfiguration();
    // Away chosen by the user is stored as 0; both branch flags and the history toggle are stored
    // too.
    QCOMPARE(stored("Status"), 0);
    QCOMPARE(stored("OrvaneStyle"), modConfiguration::kStyleSticky);
    QCOMPARE(stored("ExpandedActive"), 1);
    QCOMPARE(stored("ExpandedNotActive"), 0);
    QCOMPARE(stored("HistoryEnabled"), 0);

    // Back Here, then away from the keyboard: the monitor's Away is shown
    // but not stored.
    Main()->StatusMenu()->actions().at(0)->trigger();
    modConfiguration::SaveConfiguration();
    // Here is stored as 1. The monitor's Away that follows shows in GetMyStatus, but the next save
    // keeps 1.
    QCOMPARE(stored("Status"), 1);
    oParts->Idle().SetIdleSeconds(60);
    lIdleMilliseconds = 61'000;
    oParts->Scheduler().Tick();
    QVERIFY(!oParts->Scheduler().GetMyStatus());
    QVERIFY(oNow.StatusSetByIdleMonitor);
    modConfiguration::SaveConfiguration();
    QCOMPARE(stored("Status"), 1);

    // The options' way: the settings change and take effect everywhere.
    oSettings.Values().OrvaneStyle = modConfiguration::kStyleAnimated;
    oSettings.Values().IdleSeconds = 0;
    oSettings.Values().HistoryEnabled = true;
    modConfiguration::ApplyConfiguration();
    QCOMPARE(Main()->findChild<QLabel*>(QStringLiteral("lblOutMyUpdates"))->text(),
             QStringLiteral("Animated"));
    QCOMPARE(oParts->Scheduler().GetMyUpdateStyle(), modConfiguration::kStyleAnimated);
    QCOMPARE(oParts->Idle().GetIdleSeconds(), 0);
    QVERIFY(oTray.IsTracking());
}

// HideForm parks the window at least its frame's width left of the screen; ShowForm brings it back
// to the left it had.
void tst_frmMain::hideParksAndShowReturns()
{
    Main()->move(300, 120);
    Main()->ShowForm();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    const int iLeft = Main()->x();

    Main()->HideForm();
    QVERIFY(!Main()->isVisible());
    QVERIFY(Main()->x() <= -Main()->frameGeometry().width());
    Main()->ShowForm();
    QVERIFY(Main()->isVisible());
    QCOMPARE(Main()->x(), iLeft);
}

void tst_frmMain::tooLowForTheTree()
{
    Main()->ShowForm();
    PluginTreeWidget* pTree = Main()->Tree();
    // 130 pixels is too low for the tree, so it hides; 420 brings it back.
    Main()->resize(Main()->width(), 130);
    QVERIFY(pTree->isHidden());
    Main()->resize(Main()->width(), 420);
    QVERIFY(!pTree->isHidden());
    const auto* pControls = Main()->findChild<QWidget*>(QStringLiteral("picControls"));
    // The control strip sits right under the tree, and the tree keeps equal side margins plus the
    // frame's 90 twips.
    QCOMPARE(pControls->y(), pTree->y() + pTree->height());
    QCOMPARE(pTree->width(), Main()->width() - 2 * pTree->x() - TwipsToPixelsX(90));
}

void tst_frmMain::escapeAndCloseBoxHide()
{
    Main()->ShowForm();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    // Escape hides the window.
    QTest::keyClick(Main(), Qt::Key_Escape);
    QVERIFY(!Main()->isVisible());

    Main()->ShowForm();
    // close() returns false, so the close is refused, yet the window is hidden.
    QVERIFY(!Main()->close());
    QVERIFY(!Main()->isVisible());
}

void tst_frmMain::statisticsPopupIsNotCounted()
{
    // Starts the popup stack afresh.
    oParts->Alerts().Placement().ResetStackBottom();
    const qint32 lCount = modConfiguration::GetAlertsDisplayed();
    // Shown twice; the alert count read at 951 must not change, and it must equal the second item
    // both times.
    for (int iTime = 0; iTime < 2; ++iTime) {
        Main()->WelcomeToOrvane(true);
        frmOrvane* pPopup = nullptr;
        // The last visible popup found is taken; CloseAll at the end of each round leaves only the
        // new one visible in the next.
        const auto cWindows = QApplication::topLevelWidgets();
        for (QWidget* pWindow : cWindows) {
            if (auto* pFound = qobject_cast<frmOrvane*>(pWindow); pFound && pFound->isVisible())
                pPopup = pFound;
        }
        QVERIFY(pPopup);
        QCOMPARE(pPopup->GetTitle(), QStringLiteral("Welcome to Orvane"));
        const QList<AlertItem> cItems = pPopup->Items();
        QCOMPARE(cItems.size(), 2);
        QCOMPARE(cItems.at(0).sDescription, QStringLiteral("Active plugins"));
        // Two active plugins, the ones init wrote.
        QCOMPARE(cItems.at(0).sText, QStringLiteral("2"));
        QCOMPARE(cItems.at(1).sDescription, QStringLiteral("Alerts displayed so far"));
        QCOMPARE(cItems.at(1).sText, QString::number(lCount));
        QVERIFY(pPopup->GetGoURL().contains(QStringLiteral("app_version=")));
        QVERIFY(!pPopup->LogoPicture().isNull());
        oParts->Alerts().CloseAll();
    }
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lCount);
}

void tst_frmMain::linksOpenTheMakersPages()
{
    // Collects each URL the window opens, in order, so the list below fixes both targets and
    // order.
    BrowserRecorder oBrowser;
    Main()->ShowForm();
    QTest::mouseClick(Main()->findChild<QLabel*>(QStringLiteral("lblFindMorePlugins")), Qt::LeftButton);
    Main()->GoHelpPage();
    Main()->GoFeedback();
    Main()->GoHomePage();
    // Each link carries the program's version as a query parameter.
    const QString sVersion = QStringLiteral("app_version=" ORVANE_VERSION);
    QCOMPARE(oBrowser.cOpened,
             QList<QUrl>({QUrl(QStringLiteral("https://orvane.example/plugins/?") + sVersion),
                          QUrl(QStringLiteral("https://orvane.example/help/?") + sVersion),
                          QUrl(QStringLiteral("https://orvane.example/contact/feedback/?") + sVersion),
                          QUrl(QStringLiteral("https://orvane.example/?") + sVersion)}));

    // The wizard lives above this window: the link, its icon and the menu ask the program for it.
    QSignalSpy oWizardAsked(Main(), &frmMain::createNewPluginRequested);
    QTest::mouseClick(Main()->findChild<QLabel*>(QStringLiteral("lblCreateNewPlugin")), Qt::LeftButton);
    QTest::mouseClick(Main()->findChild<QLabel*>(QStringLiteral("imgCreateNewPlugin")), Qt::LeftButton);
    for (QAction* pItem : Main()->findChild<QMenu*>(QStringLiteral("mnuTools"))->actions()) {
        if (pItem->text() == u"&Create New Plugin")
            pItem->trigger();
    }
    QCOMPARE(oWizardAsked.count(), 3);
}

void tst_frmMain::doubleClickNeedsASteadyPointer()
{
    Main()->ShowForm();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    PluginTreeWidget* pTree = Main()->Tree();
    // The News node, whose key is its file path; FindActivationDialog looks the dialog up by that
    // path.
    QTreeWidgetItem* pNews = pTree->topLevelItem(1)->child(0);
    const QString sPath = pTree->KeyOf(pNews);
    QWidget* pViewport = pTree->viewport();
    const QPoint oAt = pTree->visualItemRect(pNews).center();

    // The pointer wandered between the click and the double click.
    QTest::mouseClick(pViewport, Qt::LeftButton, {}, oAt);
    // A 3-pixel move between the clicks is enough to stop the double click from opening the
    // dialog.
    QTest::mouseMove(pViewport, oAt + QPoint(3, 0));
    QTest::mouseDClick(pViewport, Qt::LeftButton, {}, oAt + QPoint(3, 0));
    QVERIFY(!FindActivationDialog(sPath));

    // A steady double click on a non-active plugin offers to activate it.
    QTest::mouseClick(pViewport, Qt::LeftButton, {}, oAt);
    QTest::mouseDClick(pViewport, Qt::LeftButton, {}, oAt);
    QVERIFY(FindActivationDialog(sPath));

    // On a branch it does nothing.
    QTest::mouseClick(pViewport, Qt::LeftButton, {}, pTree->visualItemRect(pTree->topLevelItem(0)).center());
    QTest::mouseDClick(pViewport, Qt::LeftButton, {}, pTree->visualItemRect(pTree->topLevelItem(0)).center());
    QCOMPARE(oParts->Library().ActivePlugins.size(), size_t(2));
}

void tst_frmMain::rightButtonOpensTheNodesMenu()
{
    Main()->ShowForm();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    PluginTreeWidget* pTree = Main()->Tree();
    QWidget* pViewport = pTree->viewport();
    // Press and release at the node's centre, as a real right click.
    const auto rightClick = [&](const QTreeWidgetItem* pNode) {
        const QPoint oAt = pTree->visualItemRect(pNode).center();
        QTest::mousePress(pViewport, Qt::RightButton, {}, oAt);
        QTest::mouseRelease(pViewport, Qt::RightButton, {}, oAt);
    };

    // A branch has no node menu.
    rightClick(pTree->topLevelItem(0));
    QVERIFY(!Main()->ActiveMenu()->isVisible());
    QVERIFY(!Main()->NotActiveMenu()->isVisible());

    // Mixed style: "Sticky" follows the plugin; no questions, no properties.
    oParts->Scheduler().SetMyUpdateStyle(modConfiguration::kStyleMixed);
    // QTRY_VERIFY below, because the menu shows only once events are processed.
    rightClick(pTree->topLevelItem(0)->child(0)); // Auction, sticky
    QTRY_VERIFY(Main()->ActiveMenu()->isVisible());
    QCOMPARE(Main()->ActiveMenu()->defaultAction()->text(), QStringLiteral("&Run now"));
    const QList<QAction*> cItems = Main()->ActiveMenu()->actions();
    // Items are found by their text, so these literals must match the menu exactly.
    QAction* pSticky =
        *std::find_if(cItems.begin(), cItems.end(), [](QAction* p) { return p->text() == u"Sticky"; });
    QAction* pProperties =
        *std::find_if(cItems.begin(), cItems.end(), [](QAction* p) { return p->text() == u"&Properties"; });
    QVERIFY(pSticky->isEnabled());
    QVERIFY(pSticky->isChecked());
    // Auction asks no questions, so "&Properties" is disabled.
    QVERIFY(!pProperties->isEnabled());

    // Choosing "Sticky" flips the plugin and writes its file.
    pSticky->trigger();
    Main()->ActiveMenu()->hide();
    QVERIFY(!pSticky->isChecked());
    const QString sAuctionKey = pTree->KeyOf(pTree->topLevelItem(0)->child(0));
    // The plugin's ID is taken from its node key.
    const clsPlugin* pAuction =
        oParts->Library().GetPluginByID(PluginLibrary::GetPluginIDFromKey(sAuctionKey));
    QVERIFY(!pAuction->bSticky);
    QCOMPARE(pTree->NodePicture(sAuctionKey), QStringLiteral("Leaf"));

    // Under Animated the item stays in the menu but can't be used and shows unchecked.
    oParts->Scheduler().SetMyUpdateStyle(modConfiguration::kStyleAnimated);
    rightClick(pTree->topLevelItem(0)->child(0));
    QTRY_VERIFY(Main()->ActiveMenu()->isVisible());
    QVERIFY(!pSticky->isEnabled());
    QVERIFY(!pSticky->isChecked());
    Main()->ActiveMenu()->hide();

    rightClick(pTree->topLevelItem(1)->child(0));
    QTRY_VERIFY(Main()->NotActiveMenu()->isVisible());
    // A non-active node gets its own menu with "&Activate" as default.
    QCOMPARE(Main()->NotActiveMenu()->defaultAction()->text(), QStringLiteral("&Activate"));
    Main()->NotActiveMenu()->hide();
}

// "Value history…" of either menu asks for the plugin's window by its file and title.
void tst_frmMain::valueHistoryOfEitherPlugin()
{
    Main()->ShowForm();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    PluginTreeWidget* pTree = Main()->Tree();
    QSignalSpy oRequests(Main(), &frmMain::valueHistoryRequested);
    // Opens the node's menu, triggers "&Value history…" and hides the menu again.
    const auto choose = [&](QTreeWidgetItem* pNode, QMenu* pMenu) {
        const QPoint oAt = pTree->visualItemRect(pNode).center();
        QTest::mousePress(pTree->viewport(), Qt::RightButton, {}, oAt);
        QTest::mouseRelease(pTree->viewport(), Qt::RightButton, {}, oAt);
        QTRY_VERIFY(pMenu->isVisible());
        const QList<QAction*> cItems = pMenu->actions();
        const auto it = std::find_if(cItems.begin(), cItems.end(),
                                     [](QAction* p) { return p->text() == u"&Value history\u2026"; });
        QVERIFY(it != cItems.end());
        (*it)->trigger();
        pMenu->hide();
    };
    choose(pTree->topLevelItem(0)->child(0), Main()->ActiveMenu());
    choose(pTree->topLevelItem(1)->child(0), Main()->NotActiveMenu());
    // One request per menu, carrying the plugin's file path and its tree title.
    QCOMPARE(oRequests.size(), 2);
    QCOMPARE(oRequests.at(0).at(0).toString(), sActive + QStringLiteral("auction.orv"));
    QCOMPARE(oRequests.at(0).at(1).toString(), QStringLiteral("Auction - Bids"));
    QCOMPARE(oRequests.at(1).at(0).toString(), sNotActive + QStringLiteral("news.orv"));
    QCOMPARE(oRequests.at(1).at(1).toString(), QStringLiteral("News - Headlines"));
}

void tst_frmMain::secondStickyAlertMovesIntoTheOpenWindow()
{
    // Work area edge read before any alert is placed.
    oParts->Alerts().Placement().UpdateWorkAreaRight();
    AlertWindowMaker& oMaker = oParts->Alerts().Maker();
    // Both alerts are sticky windows for plugin 7 with one item each.
    const auto makeAlert = [&](const QString& sValue) {
        std::unique_ptr<AlertWindow> oWindow = oMaker.CreateAlertWindow(true);
        oWindow->iPluginID = 7;
        oWindow->SetTitle(QStringLiteral("Auction - Bids"));
        oWindow->AddItem(QStringLiteral("Bid"), sValue, 0);
        return oWindow;
    };
    oParts->Alerts().PresentAlert(makeAlert(QStringLiteral("10")));
    frmStickyOrvane* pOpen = modOrvane::FindVisibleStickyWindow(7);
    QVERIFY(pOpen);
    // A second sticky alert for the same plugin does not open a window of its own.
    oParts->Alerts().PresentAlert(makeAlert(QStringLiteral("12")));

    int iVisible = 0;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows)
        iVisible += qobject_cast<frmStickyOrvane*>(pWindow) && pWindow->isVisible() ? 1 : 0;
    // One visible sticky window, the same one as before, now showing "12".
    QCOMPARE(iVisible, 1);
    QCOMPARE(modOrvane::FindVisibleStickyWindow(7), pOpen);
    QCOMPARE(pOpen->Items().first().sText, QStringLiteral("12"));
}

void tst_frmMain::failedDeactivationShowsOneBox()
{
    // An expired plugin whose file cannot move: every pass finds it expired
    // and tries again. One box tells the user, however many passes come,
    // also while that box is still open.
    const QString sExpired = sActive + QStringLiteral("expired.orv");
    WriteText(sExpired, PluginText(QStringLiteral("Old"), QStringLiteral("Offer"), false)
                            .replace(QStringLiteral("<sticky>"),
                                     QStringLiteral("<finalUpdate>1000000000</finalUpdate>\r\n  <sticky>")));
    oParts = std::make_unique<ProgramAssembly>(std::make_unique<UnknownIdleSource>());
    oParts->Load();
    // Runs at scope exit, on failure too: removes the blocking file and puts the folder back for
    // later tests.
    const auto restoreFolder = qScopeGuard([this] {
        QFile::remove(sNotActive.chopped(1));
        QDir().mkpath(sNotActive);
    });
    // The non-active folder becomes a plain file of the same name, so the expired plugin's file
    // can't be moved there.
    QVERIFY(QDir(sNotActive).removeRecursively());
    QFile oBlocker(sNotActive.chopped(1));
    QVERIFY(oBlocker.open(QIODevice::WriteOnly));
    oBlocker.close();

    int iPassesWhileOpen = 0;
    // Answers the box with Ok; its callback runs while the box is open and makes three more
    // passes, which must add no box.
    MessageBoxDriver oDriver(QMessageBox::Ok, [&] {
        for (; iPassesWhileOpen < 3; ++iPassesWhileOpen)
            oParts->Scheduler().Update(false, 0);
    });
    oParts->Scheduler().Update(false, 0);
    QCOMPARE(iPassesWhileOpen, 3);
    // Two more passes after the box is closed; the driver still holds one text.
    oParts->Scheduler().Update(false, 0);
    oParts->Scheduler().Update(false, 0);
    QCOMPARE(oDriver.texts(), QStringList{u"Unable to deactivate plugin:\n" + sExpired});
    // The expired plugin's file stays in the active folder.
    QVERIFY(QFile::exists(sExpired));
}

// A plugin that stops working shows it in every place at once: the tree's
// picture and tool tip, the status line, one alert of the program's own in
// the plugin's kind of window and in the tray history, and its health
// dialog; its recovery is told once and clears them.
void tst_frmMain::brokenPluginShowsEverywhere()
{
    // A site of its own; the port is kept so it can listen on it again later and the plugins' URL
    // stays valid.
    TestHttpServer oSite;
    QVERIFY(oSite.Listen());
    const quint16 iPort = oSite.Port();
    oSite.SetPage("/shop", "<html>shop</html>");
    // Removes init's active plugins, so exactly these two are active and the label counts 2.
    for (const QString& sName : QDir(sActive).entryList(QDir::Files))
        QFile::remove(sActive + sName);
    const QString sUrl = oSite.Url(QStringLiteral("/shop"));
    // Both plugins fetch the same page; Pinned is sticky.
    WriteText(sActive + QStringLiteral("shop.orv"),
              PluginText(QStringLiteral("Corner"), QStringLiteral("Shop"), false)
                  .replace(QStringLiteral("http://127.0.0.1:9/page"), sUrl));
    WriteText(sActive + QStringLiteral("pinned.orv"),
              PluginText(QStringLiteral("Pinned"), QStringLiteral("Offers"), true)
                  .replace(QStringLiteral("http://127.0.0.1:9/page"), sUrl));
    ScopedSettings oSettings;

    NoTrayCommands oCommands;
    frmTray oTray(oCommands);
    oParts = std::make_unique<ProgramAssembly>(std::make_unique<UnknownIdleSource>());
    oParts->AttachTray(oTray);
    const auto oLetGo = qScopeGuard([this] { oParts.reset(); });
    oParts->Load();
    // Alerts are shown only while the user is Here, whatever a test before stored.
    oParts->Scheduler().SetMyStatus(true);
    oTray.CreateHistory();
    // Two bad checks in a row mark a plugin broken.
    oSettings.Values().HealthBadChecks = 2;
    oSettings.Values().HealthMinutes = 30;
    QDateTime dNow(QDate(2026, 12, 13), QTime(9, 0, 0));
    // A clock the test moves by hand in 20-minute steps.
    oParts->Context().Now = [&dNow] { return dNow; };
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));

    const qint16 iShop = oParts->Library().GetPluginByHealthKey(QStringLiteral("shop.orv"))->iPluginID;
    QTreeWidgetItem* pShop = Main()->Tree()->FindNode(ActiveNodeKey(iShop));
    auto* lblBroken = Main()->findChild<QLabel*>(QStringLiteral("lblBrokenPlugins"));
    const auto picture = [](const QIcon& oIcon) { return oIcon.pixmap(16, 16).toImage(); };
    const qint32 lDisplayedBefore = modConfiguration::GetAlertsDisplayed();

    // 9:00 works; the site then closes; 9:20 and 9:40 fail, the second bad check marks both
    // broken. "Since" is the first failure, 9:20, and the last success 9:00.
    oParts->Scheduler().Update(true, 0);
    oSite.Close();
    dNow = dNow.addSecs(20 * 60);
    oParts->Scheduler().Update(true, 0);
    dNow = dNow.addSecs(20 * 60);
    oParts->Scheduler().Update(true, 0);
    QCOMPARE(picture(pShop->icon(0)), picture(TreePicture(QStringLiteral("LeafBroken"))));
    QVERIFY(picture(TreePicture(QStringLiteral("LeafBroken"))) !=
            picture(TreePicture(QStringLiteral("Leaf"))));
    const QString sSince = HealthMonitor::MomentText(QDateTime(QDate(2026, 12, 13), QTime(9, 20, 0)));
    QCOMPARE(pShop->toolTip(0),
             u"Corner - Shop\nNot working: the site cannot be reached since " + sSince + u"\nLast worked: " +
                 HealthMonitor::MomentText(QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0))));
    QVERIFY(lblBroken->isVisible());
    QCOMPARE(lblBroken->text(), QStringLiteral("2 broken"));
    QCOMPARE(lblBroken->toolTip(), QStringLiteral("2 plugins have stopped working"));
    // The label is wide enough to show its whole text.
    QVERIFY(lblBroken->width() >= lblBroken->sizeHint().width());

    // One popup for each, also for the pinned plugin (a sticky window would
    // take the place of its own alert), both in the history, neither counted
    // as a displayed alert.
    const QString sShopBroken = u"Corner - Shop stopped working: the site cannot be reached since " + sSince;
    // Visible popups by title; one per plugin.
    const auto visiblePopups = [] {
        QMap<QString, frmOrvane*> cPopups;
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            if (auto* pFound = qobject_cast<frmOrvane*>(pWindow); pFound && pFound->isVisible())
                cPopups.insert(pFound->GetTitle(), pFound);
        }
        return cPopups;
    };
    // The popups appear through the event loop, so this polls until both are there.
    QTRY_COMPARE(visiblePopups().size(), 2);
    frmOrvane* pPopup = visiblePopups().value(QStringLiteral("Corner - Shop"));
    QVERIFY(pPopup);
    QCOMPARE(pPopup->Items().size(), 1);
    QCOMPARE(pPopup->Items().first().sDescription, QStringLiteral("Health"));
    QCOMPARE(pPopup->Items().first().sText, sShopBroken);
    // The popup's link goes to the plugin's own page.
    QCOMPARE(pPopup->GetGoURL(), QStringLiteral("http://127.0.0.1:%1/shop").arg(iPort));
    const frmOrvane* pPinned = visiblePopups().value(QStringLiteral("Pinned - Offers"));
    QVERIFY(pPinned);
    QVERIFY(pPinned->Items().first().sText.startsWith(u"Pinned - Offers stopped working: "));
    QStringList cHistory;
    for (int i = 0; i < oTray.HistorySize(); ++i) {
        // Empty history slots and alerts without items are passed over.
        if (const AlertWindowBase* pAlert = oTray.HistoryAlert(i); pAlert && !pAlert->Items().isEmpty())
            cHistory << pAlert->Items().first().sText;
    }
    QVERIFY(cHistory.contains(sShopBroken));
    // Health alerts leave the displayed-alerts count unchanged.
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lDisplayedBefore);

    SaveScreenshot(Main(), QStringLiteral("health-tree"));
    SaveScreenshot(pPopup, QStringLiteral("health-stopped-working"));
    const QRect oNode = Main()->Tree()->visualItemRect(pShop);
    // Shows the node's tip by hand and waits for the tip window so its screenshot can be taken.
    QToolTip::showText(Main()->Tree()->viewport()->mapToGlobal(oNode.center()), pShop->toolTip(0),
                       Main()->Tree()->viewport());
    QWidget* pTip = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            if (pWindow->inherits("QTipLabel") && pWindow->isVisible())
                pTip = pWindow;
        }
        return pTip != nullptr;
    }());
    SaveScreenshot(pTip, QStringLiteral("health-tool-tip"));
    QToolTip::hideText();

    // Nothing more while it stays broken.
    oParts->Alerts().CloseAll();
    // A third failing pass at 10:00: no new alert while it stays broken.
    dNow = dNow.addSecs(20 * 60);
    oParts->Scheduler().Update(true, 0);
    int iOpen = 0;
    for (QWidget* pWindow : QApplication::topLevelWidgets())
        iOpen += qobject_cast<AlertWindowBase*>(pWindow) && pWindow->isVisible() ? 1 : 0;
    QCOMPARE(iOpen, 0);

    // "Check health..." on the plugin's menu: its recent checks, newest first.
    QStringList cMenu;
    for (const QAction* pAction : Main()->ActiveMenu()->actions())
        cMenu << pAction->text();
    QVERIFY(cMenu.contains(u"Check &health\u2026"));
    // Opens the health dialog directly, as the menu item would.
    Main()->Commands().CheckHealth(iShop);
    frmPluginHealth* pHealth = nullptr;
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (auto* pFound = qobject_cast<frmPluginHealth*>(pWindow))
            pHealth = pFound;
    }
    QVERIFY(pHealth);
    QVERIFY(QTest::qWaitForWindowExposed(pHealth));
    QCOMPARE(pHealth->findChild<QLabel*>(QStringLiteral("lblState"))->text(),
             u"Not working: the site cannot be reached since " + sSince + u'.');
    const auto* lstRecent = pHealth->findChild<QTreeWidget*>(QStringLiteral("lstRecent"));
    // Four checks, newest first: 10:00, 9:40 and 9:20 unreachable, then 9:00 working as the last.
    QCOMPARE(lstRecent->topLevelItemCount(), 4);
    QCOMPARE(lstRecent->topLevelItem(0)->text(1), QStringLiteral("Site unreachable"));
    QCOMPARE(lstRecent->topLevelItem(3)->text(1), QStringLiteral("Works"));
    SaveScreenshot(pHealth, QStringLiteral("health-dialog"));
    pHealth->close();

    // It works again: told once, and the tree and the status line clear.
    QVERIFY(oSite.Listen(iPort));
    dNow = dNow.addSecs(20 * 60);
    // 10:20 works; both plugins recover in this pass, so two popups appear again.
    oParts->Scheduler().Update(true, 0);
    QTRY_COMPARE(visiblePopups().size(), 2);
    pPopup = visiblePopups().value(QStringLiteral("Corner - Shop"));
    QVERIFY(pPopup);
    QCOMPARE(pPopup->Items().first().sText, QStringLiteral("Corner - Shop works again"));
    SaveScreenshot(pPopup, QStringLiteral("health-works-again"));
    QCOMPARE(picture(pShop->icon(0)), picture(TreePicture(QStringLiteral("Leaf"))));
    QCOMPARE(pShop->toolTip(0), QStringLiteral("Corner - Shop"));
    QVERIFY(!lblBroken->isVisible());
    // Recovery alerts are not counted either.
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lDisplayedBefore);
}

// Creates the application object and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
