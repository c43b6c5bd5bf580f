/*
 * Tests the tray icon, its menu and its alert history against a recording TrayCommands. init
 * builds a fresh frmTray inside scoped settings, builds its menu and history, and writes
 * historyTrackChanged into the configuration as the program does. Tests set the active plugins,
 * call ResetMenu, trigger actions found by object name, and compare the recorded calls or the
 * captions shown. Record feeds in an alert the way the update pass does, and the history keeps
 * hidden copies of those windows that the tests watch with QPointer. cleanup destroys the tray
 * before ending the settings, then closes and deletes any alert windows left on screen.
 */
#include "AlertFixture.h"
#include "PopupPlacement.h"
#include "ScopedSettings.h"
#include "TrayCommands.h"
#include "WidgetShots.h"
#include "frmOrvane.h"
#include "frmStickyOrvane.h"
#include "frmTray.h"
#include "modConfiguration.h"
#include "modOrvane.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <memory>
#include <optional>

namespace {

// The rest of the program as the tray menu sees it: a list of active plugins
// and a record of every command asked for.
class RecordingCommands : public TrayCommands {
public:
    // Active plugins as ID and name pairs, returned to the menu; tests assign this list and then
    // call ResetMenu.
    QList<PluginEntry> cPlugins;
    // Every command asked for, in order, written as text with the plugin ID where the command
    // takes one.
    QStringList cCalls;

    QList<PluginEntry> ActivePluginEntries() const override { return cPlugins; }
    void GoHomePage() override { cCalls << QStringLiteral("GoHomePage"); }
    void GoFindMorePlugins() override { cCalls << QStringLiteral("GoFindMorePlugins"); }
    void OpenGoURL(qint16 iPluginID) override { cCalls << QStringLiteral("OpenGoURL %1").arg(iPluginID); }
    void RunPlugins(qint16 iPluginID) override { cCalls << QStringLiteral("RunPlugins %1").arg(iPluginID); }
    void OpenMainWindow() override { cCalls << QStringLiteral("OpenMainWindow"); }
    void ExitProgram() override { cCalls << QStringLiteral("ExitProgram"); }
};

// The visible entries of a menu as a user sees them: captions, "-" for a
// separator.
QStringList Shown(const QMenu* pMenu)
{
    QStringList cShown;
    const auto cActions = pMenu->actions();
    for (const QAction* pAction : cActions) {
        // Hidden actions are skipped because the menu hides, rather than removes, the items of
        // inactive plugins.
        if (pAction->isVisible())
            cShown << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    }
    return cShown;
}

// All actions in one menu with the given object name, in menu order; plugin items share one name
// per submenu, so several can match.
QList<QAction*> ItemsNamed(const QMenu* pMenu, const QString& sName)
{
    QList<QAction*> cItems;
    const auto cActions = pMenu->actions();
    for (QAction* pAction : cActions) {
        if (pAction->objectName() == sName)
            cItems << pAction;
    }
    return cItems;
}

// The alert windows on the screen of one kind, by title.
QStringList ShownAlerts(bool bSticky)
{
    QStringList cTitles;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        auto* pAlert = qobject_cast<AlertWindowBase*>(pWindow);
        if (pAlert && pAlert->isVisible() && pAlert->IsSticky() == bSticky)
            cTitles << pAlert->GetTitle();
    }
    return cTitles;
}

// Builds a QStringList from UTF-8 literals so that expected lists stay short to write.
QStringList Texts(std::initializer_list<const char*> cTexts)
{
    QStringList cList;
    for (const char* pText : cTexts)
        cList << QString::fromUtf8(pText);
    return cList;
}

// Converts to one fixed format so that two pictures compare pixel by pixel however each was
// produced.
QImage AsImage(const QPixmap& oPicture)
{
    return oPicture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class tst_frmTray : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuIsLaidOutInOrder();
    void commandsReachTheProgram_data();
    void commandsReachTheProgram();
    void menuFollowsTheActivePlugins();
    void pluginItemsRunTheirOwnPlugin();

    void newestAlertsAreKept();
    void choosingAnEntry_data();
    void choosingAnEntry();
    void trackingOffKeepsTheHistory();
    void clearEmptiesTheHistory();
    void storedCopiesGoWithTheTray();

    void toolTipShowsHere_data();
    void toolTipShowsHere();
    void iconShowsTheStatus();
    void addingTheIconStartsAsHere();
    void clicksOpenTheMainWindowOnce_data();
    void clicksOpenTheMainWindowOnce();
    void screenshot();

private:
    // Finds a submenu by object name anywhere under the tray menu; findChild returns null if there
    // is none.
    QMenu* Submenu(const char* pName) const { return pTray->Menu()->findChild<QMenu*>(QLatin1String(pName)); }
    QAction* Item(const char* pName) const
    {
        return pTray->Menu()->findChild<QAction*>(QLatin1String(pName));
    }
    // An alert arrives as the update pass hands it over: its entry, then its window.
    void Record(const QString& sTitle, const QString& sURL, bool bSticky = false);
    // True when the tray says it shows the "here" picture as given and the icon's 22 x 22 pixmap
    // matches the status picture drawn for that state.
    bool ShowsPicture(bool bHere) const;

    RecordingCommands oCommands;
    // Optional, so that init can open fresh settings and cleanup can end them before the next
    // test.
    std::optional<ScopedSettings> oSettings;
    // Owned by the test; storedCopiesGoWithTheTray resets it early to check that the history
    // copies go with it.
    std::unique_ptr<frmTray> pTray;
    QNetworkAccessManager oTransfer;
    // The popups of the test go here.
    PopupPlacement oPlacement;
};

void tst_frmTray::initTestCase()
{
    oPlacement.ResetStackBottom();
    oPlacement.UpdateWorkAreaRight();
}

void tst_frmTray::init()
{
    // History tracked, shown again, 5 entries: the defaults.
    oSettings.emplace();
    // A fresh recorder, so calls and plugins from the previous test do not carry over.
    oCommands = RecordingCommands();
    pTray = std::make_unique<frmTray>(oCommands);
    // The program keeps the tray's choice in the settings.
    connect(pTray.get(), &frmTray::historyTrackChanged, this,
            [](bool bTrack) { modConfiguration::Current().HistoryEnabled = bTrack; });
    // The menu is built from the empty plugin list, then the history is created at the configured
    // size.
    pTray->ResetMenu();
    pTray->CreateHistory();
}

void tst_frmTray::cleanup()
{
    // The tray goes first, then the settings scope, then any alert windows still open.
    pTray.reset();
    oSettings.reset();
    oPlacement.CloseAll();
    DeleteClosedWindows();
}

void tst_frmTray::Record(const QString& sTitle, const QString& sURL, bool bSticky)
{
    std::unique_ptr<AlertWindowBase> oAlert;
    if (bSticky)
        oAlert = std::make_unique<frmStickyOrvane>(oTransfer, oPlacement);
    else
        oAlert = std::make_unique<frmOrvane>(oTransfer, oPlacement);
    oAlert->SetTitle(sTitle);
    oAlert->SetGoURL(sURL);
    oAlert->SetLastUpdate(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)));
    oAlert->AddItem(QStringLiteral("Temperature"), QStringLiteral("21 °C"), 0);
    // The entry is added before the window. oAlert is destroyed when Record returns, so the
    // history must keep its own copy.
    pTray->AddToHistory(sTitle, sURL);
    pTray->AddNotificationToHistory(*oAlert);
}

bool tst_frmTray::ShowsPicture(bool bHere) const
{
    const QImage oShown = AsImage(pTray->Icon()->icon().pixmap(QSize(22, 22)));
    return pTray->ShowsHerePicture() == bHere && oShown == AsImage(TrayStatusPicture(bHere, 22));
}

void tst_frmTray::menuIsLaidOutInOrder()
{
    QStringList cCaptions;
    const auto cActions = pTray->Menu()->actions();
    for (const QAction* pAction : cActions)
        cCaptions << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    QCOMPARE(cCaptions, Texts({"Orvane Home", "&Find More Plugins", "-", "&Open URL", "&Run", "&History", "-",
                               "Open Orvane", "E&xit"}));
    // Open is the menu's default action, and the icon uses this same menu as its context menu.
    QCOMPARE(pTray->Menu()->defaultAction(), Item("mnuTrayOpen"));
    QCOMPARE(pTray->Icon()->contextMenu(), pTray->Menu());

    // Without plugins and without alerts.
    QVERIFY(!Shown(pTray->Menu()).contains(QStringLiteral("&Open URL")));
    QCOMPARE(Shown(Submenu("mnuTrayUpdate")), Texts({"Run All Plugins &Now"}));
    // Run All is disabled while no plugin is active.
    QVERIFY(!Item("mnuTrayUpdateUpdateAllNow")->isEnabled());
    QCOMPARE(Shown(Submenu("mnuTrayHistory")), Texts({"&Clear History", "&Track History"}));
    QVERIFY(!Item("mnuTrayHistoryClear")->isEnabled());
    // Tracking starts checked, which is the default.
    QVERIFY(Item("mnuTrayHistoryTrack")->isChecked());
}

void tst_frmTray::commandsReachTheProgram_data()
{
    QTest::addColumn<QString>("sItem");
    QTest::addColumn<QString>("sCall");
    QTest::newRow("home") << QStringLiteral("mnuTrayHome") << QStringLiteral("GoHomePage");
    QTest::newRow("find more") << QStringLiteral("mnuTrayFindMorePlugins")
                               << QStringLiteral("GoFindMorePlugins");
    QTest::newRow("run all") << QStringLiteral("mnuTrayUpdateUpdateAllNow") << QStringLiteral("RunPlugins 0");
    QTest::newRow("open") << QStringLiteral("mnuTrayOpen") << QStringLiteral("OpenMainWindow");
    QTest::newRow("exit") << QStringLiteral("mnuTrayExit") << QStringLiteral("ExitProgram");
}

void tst_frmTray::commandsReachTheProgram()
{
    QFETCH(QString, sItem);
    QFETCH(QString, sCall);
    // With one active plugin, Run All is enabled; it reaches the program as RunPlugins 0.
    oCommands.cPlugins = {{7, QStringLiteral("Weather")}};
    pTray->ResetMenu();
    // The object name is passed as Latin-1 because Item takes a C string.
    Item(sItem.toLatin1().constData())->trigger();
    QCOMPARE(oCommands.cCalls, QStringList({sCall}));
}

void tst_frmTray::menuFollowsTheActivePlugins()
{
    QMenu* pOpenURL = Submenu("mnuTrayOpenURL");
    QMenu* pRun = Submenu("mnuTrayUpdate");

    oCommands.cPlugins = {{7, QStringLiteral("Weather")}, {12, QStringLiteral("Stocks & Shares")}};
    pTray->ResetMenu();
    QVERIFY(Shown(pTray->Menu()).contains(QStringLiteral("&Open URL")));
    // An "&" in a title is shown as it is, not taken for a shortcut.
    QCOMPARE(Shown(pOpenURL), Texts({"Weather", "Stocks && Shares"}));
    QCOMPARE(Shown(pRun), Texts({"Run All Plugins &Now", "-", "Weather", "Stocks && Shares"}));
    QVERIFY(Item("mnuTrayUpdateUpdateAllNow")->isEnabled());
    // Kept as a QPointer to show later that this same action is hidden and then shown again, not
    // deleted.
    const QPointer<QAction> pSecondRunItem = ItemsNamed(pRun, QStringLiteral("mnuTrayUpdatePlugin")).at(1);

    // One plugin deactivated: its items are hidden, not removed.
    oCommands.cPlugins = {{12, QStringLiteral("Stocks & Shares")}};
    pTray->ResetMenu();
    QCOMPARE(Shown(pOpenURL), Texts({"Stocks && Shares"}));
    QCOMPARE(Shown(pRun), Texts({"Run All Plugins &Now", "-", "Stocks && Shares"}));
    // Two actions stay in each submenu even though one of them is hidden.
    QCOMPARE(ItemsNamed(pOpenURL, QStringLiteral("mnuTrayOpenURLURL")).size(), 2);
    QCOMPARE(ItemsNamed(pRun, QStringLiteral("mnuTrayUpdatePlugin")).size(), 2);
    QVERIFY(pSecondRunItem && !pSecondRunItem->isVisible());

    oCommands.cPlugins.clear();
    pTray->ResetMenu();
    QVERIFY(!Shown(pTray->Menu()).contains(QStringLiteral("&Open URL")));
    QCOMPARE(Shown(pRun), Texts({"Run All Plugins &Now"}));
    QVERIFY(!Item("mnuTrayUpdateUpdateAllNow")->isEnabled());

    // Coming back reuses the items.
    oCommands.cPlugins = {{3, QStringLiteral("News")}, {4, QStringLiteral("Mail")}};
    pTray->ResetMenu();
    QCOMPARE(Shown(pOpenURL), Texts({"News", "Mail"}));
    QCOMPARE(ItemsNamed(pRun, QStringLiteral("mnuTrayUpdatePlugin")).size(), 2);
    // The second Run item hidden earlier is visible again and stands for the new second plugin.
    QVERIFY(pSecondRunItem && pSecondRunItem->isVisible());
}

void tst_frmTray::pluginItemsRunTheirOwnPlugin()
{
    QMenu* pOpenURL = Submenu("mnuTrayOpenURL");
    QMenu* pRun = Submenu("mnuTrayUpdate");
    // Triggers every visible plugin item, Open URL items first and then Run items, each in menu
    // order.
    const auto TriggerAll = [&] {
        for (QAction* pItem : ItemsNamed(pOpenURL, QStringLiteral("mnuTrayOpenURLURL")) +
                                  ItemsNamed(pRun, QStringLiteral("mnuTrayUpdatePlugin"))) {
            if (pItem->isVisible())
                pItem->trigger();
        }
    };

    oCommands.cPlugins = {{7, QStringLiteral("Weather")}, {12, QStringLiteral("Stocks")}};
    pTray->ResetMenu();
    TriggerAll();
    // Each item calls the program with its own plugin's ID.
    QCOMPARE(oCommands.cCalls, Texts({"OpenGoURL 7", "OpenGoURL 12", "RunPlugins 7", "RunPlugins 12"}));

    // The first items now stand for another plugin.
    oCommands.cCalls.clear();
    oCommands.cPlugins = {{12, QStringLiteral("Stocks")}};
    pTray->ResetMenu();
    TriggerAll();
    // After the list shrinks, the first item is reassigned to plugin 12 and the hidden second item
    // is skipped.
    QCOMPARE(oCommands.cCalls, Texts({"OpenGoURL 12", "RunPlugins 12"}));
}

void tst_frmTray::newestAlertsAreKept()
{
    // The history keeps the size it was created with.
    modConfiguration::Current().HistorySize = 8;
    QMenu* pHistory = Submenu("mnuTrayHistory");

    Record(QStringLiteral("Alert 1"), QStringLiteral("https://example.org/1"));
    QCOMPARE(Shown(pHistory), Texts({"Alert 1", "-", "&Clear History", "&Track History"}));
    QVERIFY(Item("mnuTrayHistoryClear")->isEnabled());
    // A guarded pointer to the stored copy of the first alert, to see it deleted once it is pushed
    // out.
    const QPointer<const AlertWindowBase> pFirstCopy = pTray->HistoryAlert(0);
    QVERIFY(pFirstCopy);

    // Alerts 2 to 6, with the even ones sticky; six alerts in five slots push Alert 1 out.
    for (int i = 2; i <= 6; ++i)
        Record(QStringLiteral("Alert %1").arg(i), QStringLiteral("https://example.org/%1").arg(i),
               i % 2 == 0);
    QCOMPARE(Shown(pHistory), Texts({"Alert 6", "Alert 5", "Alert 4", "Alert 3", "Alert 2", "-",
                                     "&Clear History", "&Track History"}));
    QCOMPARE(ItemsNamed(pHistory, QStringLiteral("mnuTrayHistoryItem")).size(), 5);
    QCOMPARE(pTray->HistorySize(), 5);
    // The pushed-out copy is gone; the others moved along with their entries.
    QVERIFY(!pFirstCopy);
    for (int i = 0; i < 5; ++i) {
        const AlertWindowBase* pCopy = pTray->HistoryAlert(i);
        QVERIFY(pCopy);
        // Index 0 holds the newest alert, so index i holds Alert 6 - i.
        QCOMPARE(pCopy->GetTitle(), QStringLiteral("Alert %1").arg(6 - i));
        QCOMPARE(pCopy->IsSticky(), (6 - i) % 2 == 0);
        QVERIFY(!pCopy->isVisible());
    }
}

void tst_frmTray::choosingAnEntry_data()
{
    QTest::addColumn<int>("iStyle");
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<bool>("bSticky");
    QTest::addColumn<QStringList>("cPopups");
    QTest::addColumn<QStringList>("cStickies");
    QTest::addColumn<int>("iPagesOpened");
    const QStringList cTwice = Texts({"Older", "Older"});
    // Style 1 shows the stored alert again, as its own kind, each time it is chosen; both choices
    // below add a window.
    QTest::newRow("show again, popup")
        << 1 << QStringLiteral("https://example.org/older") << false << cTwice << QStringList() << 0;
    QTest::newRow("show again, sticky")
        << 1 << QStringLiteral("https://example.org/older") << true << QStringList() << cTwice << 0;
    // Style 2 opens the page once per choice and shows no window.
    QTest::newRow("open page") << 2 << QStringLiteral("https://example.org/older") << true << QStringList()
                               << QStringList() << 2;
    // With no address, nothing is shown or opened, even with style 1.
    QTest::newRow("no address") << 1 << QString() << true << QStringList() << QStringList() << 0;
}

void tst_frmTray::choosingAnEntry()
{
    QFETCH(int, iStyle);
    QFETCH(QString, sURL);
    QFETCH(bool, bSticky);
    QFETCH(QStringList, cPopups);
    QFETCH(QStringList, cStickies);
    QFETCH(int, iPagesOpened);
    modConfiguration::Current().HistoryStyle = iStyle;
    BrowserRecorder oBrowser;

    Record(QStringLiteral("Older"), sURL, bSticky);
    Record(QStringLiteral("Newer"), QStringLiteral("https://example.org/newer"), !bSticky);
    // Index 1 is the older entry, since the newest is listed first. It is triggered twice to show
    // that each choice acts again.
    QAction* pOlder = ItemsNamed(Submenu("mnuTrayHistory"), QStringLiteral("mnuTrayHistoryItem")).at(1);
    pOlder->trigger();
    pOlder->trigger();

    QCOMPARE(ShownAlerts(false), cPopups);
    QCOMPARE(ShownAlerts(true), cStickies);
    QCOMPARE(oBrowser.cOpened, QList<QUrl>(iPagesOpened, QUrl(sURL)));
    // The stored copy stays hidden for the next time; with pages no copy is kept.
    const AlertWindowBase* pStored = pTray->HistoryAlert(1);
    // A stored copy exists only with style 1.
    QCOMPARE(pStored != nullptr, iStyle == 1);
    QVERIFY(!pStored || !pStored->isVisible());
}

void tst_frmTray::trackingOffKeepsTheHistory()
{
    QMenu* pHistory = Submenu("mnuTrayHistory");
    QAction* pTrack = Item("mnuTrayHistoryTrack");
    Record(QStringLiteral("Kept"), QStringLiteral("https://example.org/kept"));

    // Turning tracking off emits historyTrackChanged, which the connection made in init writes to
    // the configuration.
    pTrack->trigger();
    QVERIFY(!modConfiguration::Current().HistoryEnabled);
    QVERIFY(!pTrack->isChecked());
    Record(QStringLiteral("Ignored"), QStringLiteral("https://example.org/ignored"));
    QCOMPARE(Shown(pHistory), Texts({"Kept", "-", "&Clear History", "&Track History"}));
    // Nothing was added while tracking was off, so slot 1 is empty.
    QCOMPARE(pTray->HistoryAlert(0)->GetTitle(), QStringLiteral("Kept"));
    QVERIFY(!pTray->HistoryAlert(1));

    pTrack->trigger();
    QVERIFY(modConfiguration::Current().HistoryEnabled);
    QVERIFY(pTrack->isChecked());
    Record(QStringLiteral("Tracked"), QStringLiteral("https://example.org/tracked"));
    QCOMPARE(Shown(pHistory), Texts({"Tracked", "Kept", "-", "&Clear History", "&Track History"}));
    QCOMPARE(pTray->HistoryAlert(1)->GetTitle(), QStringLiteral("Kept"));
}

void tst_frmTray::clearEmptiesTheHistory()
{
    QMenu* pHistory = Submenu("mnuTrayHistory");
    Record(QStringLiteral("Popup"), QStringLiteral("https://example.org/popup"), false);
    Record(QStringLiteral("Sticky"), QStringLiteral("https://example.org/sticky"), true);
    const QPointer<const AlertWindowBase> pStickyCopy = pTray->HistoryAlert(0);
    const QPointer<const AlertWindowBase> pPopupCopy = pTray->HistoryAlert(1);

    // Clearing removes every entry and deletes both stored copies, whatever their kind.
    Item("mnuTrayHistoryClear")->trigger();
    QCOMPARE(Shown(pHistory), Texts({"&Clear History", "&Track History"}));
    QVERIFY(!Item("mnuTrayHistoryClear")->isEnabled());
    QVERIFY(!pStickyCopy);
    QVERIFY(!pPopupCopy);

    // A cleared entry has no address left: choosing it does nothing.
    BrowserRecorder oBrowser;
    // The entry is opened by index, since its menu action is no longer shown after clearing.
    pTray->OpenHistoryItem(0);
    QVERIFY(ShownAlerts(false).isEmpty() && ShownAlerts(true).isEmpty());

    Record(QStringLiteral("Afterwards"), QStringLiteral("https://example.org/afterwards"));
    QCOMPARE(Shown(pHistory), Texts({"Afterwards", "-", "&Clear History", "&Track History"}));
    QVERIFY(Item("mnuTrayHistoryClear")->isEnabled());
}

void tst_frmTray::storedCopiesGoWithTheTray()
{
    Record(QStringLiteral("Popup"), QStringLiteral("https://example.org/popup"), false);
    Record(QStringLiteral("Sticky"), QStringLiteral("https://example.org/sticky"), true);
    const QPointer<const AlertWindowBase> pStickyCopy = pTray->HistoryAlert(0);
    const QPointer<const AlertWindowBase> pPopupCopy = pTray->HistoryAlert(1);
    // Destroying the tray deletes its stored copies.
    pTray.reset();
    QVERIFY(!pStickyCopy);
    QVERIFY(!pPopupCopy);
}

void tst_frmTray::toolTipShowsHere_data()
{
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QString>("sShown");
    // A 32-character prefix plus 31 x's makes 63 characters, the longest tooltip kept whole.
    const QString s63 = QStringLiteral("Orvane - Searching for updates: ") + QString(31, QLatin1Char('x'));
    QTest::newRow("status") << QStringLiteral("Orvane - Ready") << QStringLiteral("Orvane - Ready");
    QTest::newRow("63 characters") << s63 << s63;
    // One character over the limit is cut back to the same 63 characters.
    QTest::newRow("64 characters") << s63 + QStringLiteral("y") << s63;
    QTest::newRow("long title") << s63 + QString(40, QLatin1Char('z')) << s63;
    // A character made of two halves is never cut in the middle.
    QTest::newRow("two-part character at the cut")
        << s63.left(62) + QStringLiteral("\U0001F327 rain") << s63.left(62);
}

void tst_frmTray::toolTipShowsHere()
{
    QFETCH(QString, sText);
    QFETCH(QString, sShown);
    // The icon is set to the other picture first; setting the tooltip puts it back to the "here"
    // picture, which ShowsPicture(true) checks.
    pTray->SetIcon(false);
    pTray->SetTrayToolTip(sText);
    // In the two-part row, the character fills positions 62 and 63, so a cut at 63 would split it;
    // the tooltip keeps 62 characters instead.
    QCOMPARE(pTray->ToolTip(), sShown);
    QVERIFY(ShowsPicture(true));
}

void tst_frmTray::iconShowsTheStatus()
{
    // The two status pictures must differ, or the checks below could not tell the states apart.
    QVERIFY(AsImage(TrayStatusPicture(true, 22)) != AsImage(TrayStatusPicture(false, 22)));
    pTray->SetTrayToolTip(QStringLiteral("Orvane - Ready"));

    pTray->SetIcon(false);
    QVERIFY(ShowsPicture(false));
    QCOMPARE(pTray->ToolTip(), QStringLiteral("Orvane - Ready"));
    pTray->SetIcon(true);
    QVERIFY(ShowsPicture(true));
}

void tst_frmTray::addingTheIconStartsAsHere()
{
    pTray->SetIcon(false);
    pTray->SetTrayToolTip(QStringLiteral("Orvane - Disabled"));
    pTray->SetIcon(false);

    // The result of adding follows whether a system tray exists. Either way the tooltip returns to
    // its short form and the picture to "here".
    const bool bAdded = pTray->ShellTrayAdd();
    QCOMPARE(bAdded, QSystemTrayIcon::isSystemTrayAvailable());
    // Shown with or without a tray, so that a tray that comes later docks it.
    QVERIFY(pTray->Icon()->isVisible());
    QCOMPARE(pTray->ToolTip(), QStringLiteral("Orvane"));
    QVERIFY(ShowsPicture(true));

    // Removing the icon hides it.
    pTray->ShellTrayDelete();
    QVERIFY(!pTray->Icon()->isVisible());
}

void tst_frmTray::clicksOpenTheMainWindowOnce_data()
{
    using Reasons = QList<QSystemTrayIcon::ActivationReason>;
    QTest::addColumn<Reasons>("cReasons");
    QTest::addColumn<QStringList>("cCalls");
    // An XEmbed tray reports the first click of a double click as a click.
    QTest::newRow("double click") << Reasons{QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}
                                  << Texts({"OpenMainWindow"});
    // A StatusNotifierItem tray reports single clicks only.
    QTest::newRow("click") << Reasons{QSystemTrayIcon::Trigger} << Texts({"OpenMainWindow"});
    // The context menu and a middle click do not open the main window.
    QTest::newRow("context menu") << Reasons{QSystemTrayIcon::Context} << QStringList();
    QTest::newRow("middle click") << Reasons{QSystemTrayIcon::MiddleClick} << QStringList();
}

void tst_frmTray::clicksOpenTheMainWindowOnce()
{
    using Reasons = QList<QSystemTrayIcon::ActivationReason>;
    QFETCH(Reasons, cReasons);
    QFETCH(QStringList, cCalls);
    for (const QSystemTrayIcon::ActivationReason reason : cReasons) {
        // The activation signal is emitted directly, so no real tray is needed.
        emit pTray->Icon()->activated(reason);
        QTest::qWait(50);
    }
    // Long enough for a click to decide that no second click came.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 400);
    // A trigger followed by a double click yields only one OpenMainWindow call.
    QCOMPARE(oCommands.cCalls, cCalls);
}

void tst_frmTray::screenshot()
{
    oCommands.cPlugins = {{7, QStringLiteral("Weather")}, {12, QStringLiteral("Stocks")}};
    pTray->ResetMenu();
    Record(QStringLiteral("Weather Watch - 13/12/2026 08:05:09"), QStringLiteral("https://example.org/w"));
    QMenu* pMenu = pTray->Menu();
    // The menu pops up at a fixed point so it can be captured.
    pMenu->popup(QPoint(600, 200));
    QVERIFY(QTest::qWaitForWindowExposed(pMenu));
    const QString sPath = SaveScreenshot(pMenu, QStringLiteral("tray_menu"));
    pMenu->hide();
    QVERIFY(QFileInfo(sPath).size() > 0);

    QLabel oPictures;
    // Two 48-pixel pictures side by side with an 8-pixel gap: 104 x 48, with the second drawn at x
    // = 56.
    QPixmap oBoth(2 * 48 + 8, 48);
    oBoth.fill(Qt::white);
    {
        // The painter is scoped so that it ends before the pixmap is handed to the label.
        QPainter painter(&oBoth);
        painter.drawPixmap(0, 0, TrayStatusPicture(true, 48));
        painter.drawPixmap(56, 0, TrayStatusPicture(false, 48));
    }
    oPictures.setPixmap(oBoth);
    oPictures.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPictures));
    QVERIFY(QFileInfo(SaveScreenshot(&oPictures, QStringLiteral("tray_pictures"))).size() > 0);
}

QTEST_MAIN(tst_frmTray)
#include "tst_frmTray.moc"
