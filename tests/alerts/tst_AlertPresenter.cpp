// What becomes of an alert handed to the presenter: the tray's history, the
// screen, and the alert channels, each as the gate lets it.

#include "AlertFixture.h"
#include "AlertPresenter.h"
#include "AlertRecord.h"
#include "AlertWindowBase.h"
#include "DesktopProbe.h"
#include "ScopedSettings.h"
#include "TrayCommands.h"
#include "WidgetShots.h"
#include "frmOrvane.h"
#include "frmStickyOrvane.h"
#include "frmTray.h"

#include <QApplication>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <optional>

namespace {

// A way of telling the user that keeps what it was told.
class RecordingChannel : public AlertChannel {
public:
    void Deliver(const AlertNotice& oNotice) override { cNotices.append(oNotice); }
    QList<AlertNotice> cNotices;
};

QStringList VisibleAlertTitles()
{
    QStringList cTitles;
    const auto cWindows = QApplication::topLevelWidgets();
    for (const QWidget* pWindow : cWindows) {
        if (const auto* pAlert = qobject_cast<const AlertWindowBase*>(pWindow); pAlert && pAlert->isVisible())
            cTitles << pAlert->GetTitle();
    }
    cTitles.sort();
    return cTitles;
}

frmOrvane* VisiblePopup(const QString& sTitle)
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        auto* pPopup = qobject_cast<frmOrvane*>(pWindow);
        if (pPopup && pPopup->isVisible() && pPopup->GetTitle() == sTitle)
            return pPopup;
    }
    return nullptr;
}

// Opens the menu where the tray is, at the bottom right of the screen, as a
// click on the icon does.
void OpenAtTheTray(QMenu* pMenu)
{
    const QRect oScreen = QGuiApplication::primaryScreen()->geometry();
    pMenu->popup(oScreen.bottomRight() - QPoint(4, 4));
}

} // namespace

class tst_AlertPresenter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordedShownAndPassedOn();
    void onlyItsOwnWindowsArePresented();
    void gateDecidesForTheScreenAndEachChannel();
    void popupsWaitWhileAMenuIsOpen();
    void popupsRiseAboveTheTrayIcon();
    void quietHoldsBackAndSummarisesAtTheEnd();

private:
    std::unique_ptr<AlertWindow> Alert(const QString& sTitle, bool bSticky, qint16 iPluginID = 5);

    QNetworkAccessManager oTransfer;
    std::optional<ScopedSettings> oSettings;
    NoTrayCommands oCommands;
    std::unique_ptr<frmTray> pTray;
    std::unique_ptr<PopupPlacement> pPlacement;
    std::unique_ptr<AlertWindowMaker> pMaker;
    std::unique_ptr<AlertPresenter> pPresenter;
    RecordingChannel oFirst;
    RecordingChannel oSecond;
};

void tst_AlertPresenter::init()
{
    oSettings.emplace();
    pTray = std::make_unique<frmTray>(oCommands);
    pTray->CreateHistory();
    pPlacement = std::make_unique<PopupPlacement>();
    pMaker = std::make_unique<AlertWindowMaker>(oTransfer, *pPlacement);
    pPresenter = std::make_unique<AlertPresenter>(*pMaker);
    pPresenter->SetHistory(pTray.get());
    oFirst.cNotices.clear();
    oSecond.cNotices.clear();
}

void tst_AlertPresenter::cleanup()
{
    pPresenter.reset();
    pMaker.reset();
    pPlacement.reset();
    pTray.reset();
    DeleteClosedWindows();
    oSettings.reset();
}

std::unique_ptr<AlertWindow> tst_AlertPresenter::Alert(const QString& sTitle, bool bSticky, qint16 iPluginID)
{
    std::unique_ptr<AlertWindow> oWindow = pPresenter->Maker().CreateAlertWindow(bSticky);
    oWindow->iPluginID = iPluginID;
    oWindow->SetTitle(sTitle);
    oWindow->AddItem(QStringLiteral("Price"), QStringLiteral("12"), 0);
    oWindow->SetGoURL(QStringLiteral("https://example.org/") + sTitle);
    return oWindow;
}

void tst_AlertPresenter::recordedShownAndPassedOn()
{
    pPresenter->AddChannel(oFirst);
    pPresenter->PresentAlert(Alert(QStringLiteral("Shop"), false));

    QCOMPARE(VisibleAlertTitles(), QStringList{QStringLiteral("Shop")});
    const AlertWindowBase* pCopy = pTray->HistoryAlert(0);
    QVERIFY(pCopy && !pCopy->isVisible());
    QCOMPARE(pCopy->GetTitle(), QStringLiteral("Shop"));
    QCOMPARE(oFirst.cNotices.size(), 1);
    const AlertNotice& oNotice = oFirst.cNotices.first();
    QCOMPARE(oNotice.iPluginID, qint16(5));
    QCOMPARE(oNotice.sTitle, QStringLiteral("Shop"));
    QCOMPARE(oNotice.sGoURL, QStringLiteral("https://example.org/Shop"));
    QCOMPARE(oNotice.cItems.size(), 1);
    QCOMPARE(oNotice.cItems.first().sText, QStringLiteral("12"));
    QVERIFY(!oNotice.bSticky);
    QVERIFY(oNotice.bCounted);

    // A second alert of a plugin whose sticky window is open moves into it;
    // it is recorded and told all the same. A removed channel hears nothing.
    pPresenter->PresentAlert(Alert(QStringLiteral("Auction"), true, 7));
    pPresenter->RemoveChannel(oFirst);
    pPresenter->AddChannel(oSecond);
    pPresenter->PresentAlert(Alert(QStringLiteral("Auction"), true, 7));
    QCOMPARE(VisibleAlertTitles(), (QStringList{QStringLiteral("Auction"), QStringLiteral("Shop")}));
    QCOMPARE(pTray->HistoryAlert(1)->GetTitle(), QStringLiteral("Auction"));
    QCOMPARE(oFirst.cNotices.size(), 2);
    QCOMPARE(oSecond.cNotices.size(), 1);
    QVERIFY(oSecond.cNotices.first().bSticky);

    // History tracking off: shown and told, not recorded.
    pTray->SetHistoryTrack(false);
    pPresenter->PresentAlert(Alert(QStringLiteral("News"), false));
    QVERIFY(VisibleAlertTitles().contains(QStringLiteral("News")));
    QCOMPARE(pTray->HistoryAlert(0)->GetTitle(), QStringLiteral("Auction"));
    QCOMPARE(oSecond.cNotices.size(), 2);
}

// A window the presenter did not make (another program's placement, a
// record of the engine's) is put away, not shown, recorded or told.
void tst_AlertPresenter::onlyItsOwnWindowsArePresented()
{
    pPresenter->AddChannel(oFirst);
    PopupPlacement oElsewhere;
    AlertWindowMaker oOtherMaker(oTransfer, oElsewhere);
    std::unique_ptr<AlertWindow> oStranger = oOtherMaker.CreateAlertWindow(false);
    oStranger->SetTitle(QStringLiteral("Stranger"));
    pPresenter->PresentAlert(std::move(oStranger));
    pPresenter->PresentAlert(std::make_unique<AlertRecord>(oTransfer, false));
    pPresenter->PresentAlert(Alert(QStringLiteral("Own"), false));

    QCOMPARE(VisibleAlertTitles(), QStringList{QStringLiteral("Own")});
    QCOMPARE(oFirst.cNotices.size(), 1);
    QCOMPARE(pTray->HistoryAlert(1), nullptr);
}

void tst_AlertPresenter::gateDecidesForTheScreenAndEachChannel()
{
    pPresenter->AddChannel(oFirst);
    pPresenter->AddChannel(oSecond);
    // Quiet: nothing on the screen, and only the second channel for sticky ones.
    pPresenter->SetGate([this](const AlertNotice& oNotice, const AlertChannel* pChannel) {
        return pChannel == &oSecond && oNotice.bSticky;
    });
    pPresenter->PresentAlert(Alert(QStringLiteral("Quiet popup"), false));
    pPresenter->PresentAlert(Alert(QStringLiteral("Quiet sticky"), true));
    QVERIFY(VisibleAlertTitles().isEmpty());
    QCOMPARE(pTray->HistoryAlert(0)->GetTitle(), QStringLiteral("Quiet sticky"));
    QCOMPARE(pTray->HistoryAlert(1)->GetTitle(), QStringLiteral("Quiet popup"));
    QVERIFY(oFirst.cNotices.isEmpty());
    QCOMPARE(oSecond.cNotices.size(), 1);
    QCOMPARE(oSecond.cNotices.first().sTitle, QStringLiteral("Quiet sticky"));

    pPresenter->SetGate({});
    pPresenter->PresentAlert(Alert(QStringLiteral("Loud"), false));
    QCOMPARE(VisibleAlertTitles(), QStringList{QStringLiteral("Loud")});
    QCOMPARE(oFirst.cNotices.size(), 1);
    QCOMPARE(oSecond.cNotices.size(), 2);
}

// A popup over an open menu hides its items and takes the click meant for
// them ("E&xit" went to the popup): while the tray's menu, one of its
// submenus or a plugin's menu is open new popups wait, and they come as soon
// as the last menu has closed.
void tst_AlertPresenter::popupsWaitWhileAMenuIsOpen()
{
    pTray->ResetMenu();
    pTray->GuidePopups(*pPlacement);
    QMenu* mnuTray = pTray->Menu();
    OpenAtTheTray(mnuTray);
    QVERIFY(QTest::qWaitForWindowExposed(mnuTray));

    pPresenter->PresentAlert(Alert(QStringLiteral("Shop"), false));
    QVERIFY(VisibleAlertTitles().isEmpty());
    QCOMPARE(pPlacement->QueuedPopups(), 1);
    QCOMPARE(pTray->HistoryAlert(0)->GetTitle(), QStringLiteral("Shop"));
    SaveScreenScreenshot(QStringLiteral("popup-waits-for-tray-menu"));

    // Into "&History" and out again: the tray menu is still open.
    auto* mnuTrayHistory = mnuTray->findChild<QMenu*>(QStringLiteral("mnuTrayHistory"));
    QTest::keyClick(mnuTray, Qt::Key_H);
    QTRY_VERIFY(mnuTrayHistory->isVisible());
    pPresenter->PresentAlert(Alert(QStringLiteral("News"), false));
    QTest::keyClick(mnuTrayHistory, Qt::Key_Escape);
    QTRY_VERIFY(!mnuTrayHistory->isVisible());
    QTest::qWait(100);
    QVERIFY(mnuTray->isVisible());
    QVERIFY(VisibleAlertTitles().isEmpty());

    QTest::keyClick(mnuTray, Qt::Key_Escape);
    QTRY_COMPARE(VisibleAlertTitles(), (QStringList{QStringLiteral("News"), QStringLiteral("Shop")}));
    QCOMPARE(pPlacement->QueuedPopups(), 0);
    QTest::qWait(300);
    SaveScreenScreenshot(QStringLiteral("popups-after-tray-menu"));
    pPresenter->CloseAll();

    // A plugin's menu in the main window's tree, opened at the mouse.
    QWidget oMain;
    oMain.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(600, 300, -20, -20));
    oMain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oMain));
    QMenu mnuActive(&oMain);
    for (const char* sItem : {"&Run now", "&Open URL", "Sticky", "&Rename copy", "&Deactivate", "De&lete"})
        mnuActive.addAction(QString::fromLatin1(sItem));
    mnuActive.popup(oMain.geometry().bottomRight() - QPoint(60, 120));
    QVERIFY(QTest::qWaitForWindowExposed(&mnuActive));
    pPresenter->PresentAlert(Alert(QStringLiteral("Weather"), false));
    QVERIFY(VisibleAlertTitles().isEmpty());
    QTest::keyClick(&mnuActive, Qt::Key_Escape);
    QTRY_COMPARE(VisibleAlertTitles(), QStringList{QStringLiteral("Weather")});
}

// A tray that reserves no strip of the screen (trayer's default) lies inside
// the work area: the popups rise from above the icon, not over it.
void tst_AlertPresenter::popupsRiseAboveTheTrayIcon()
{
    if (QGuiApplication::platformName() != u"xcb" || Tool("trayer").isEmpty())
        QSKIP("needs the X display and trayer of the test command");
    QProcess oTrayHost;
    oTrayHost.start(Tool("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                     QStringLiteral("--height"), QStringLiteral("24")});
    QVERIFY(oTrayHost.waitForStarted());
    const auto oStop = qScopeGuard([&oTrayHost] {
        oTrayHost.kill();
        oTrayHost.waitForFinished(5000);
    });
    // The icon docks after the placement was made, as it does at start.
    pTray->GuidePopups(*pPlacement);
    pTray->ShellTrayAdd();
    const QRect oWorkArea = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY_WITH_TIMEOUT(pTray->Icon()->geometry().bottom() > oWorkArea.center().y(), 20000);
    const QRect oIcon = pTray->Icon()->geometry();
    QVERIFY(oWorkArea.contains(oIcon));

    pPresenter->PresentAlert(Alert(QStringLiteral("Shop"), false));
    pPresenter->PresentAlert(Alert(QStringLiteral("News"), false));
    for (const QString& sTitle : {QStringLiteral("Shop"), QStringLiteral("News")}) {
        frmOrvane* pPopup = VisiblePopup(sTitle);
        QVERIFY(pPopup);
        FreezeTicks(pPopup);
        QVERIFY(TickUntilArrived(pPopup) > 0);
        QVERIFY2(!pPopup->frameGeometry().intersects(oIcon), qPrintable(sTitle));
    }
    // Right above the icon (the slide may end a pixel past its target).
    QVERIFY(qAbs(BottomEdge(VisiblePopup(QStringLiteral("Shop"))) - oIcon.top()) <= 1);
    QTest::qWait(500);
    SaveScreenScreenshot(QStringLiteral("popups-above-tray-icon"));
}

// While it is quiet nothing reaches the screen or the channels the gate
// holds; the history records as ever, and when the quiet ends one summary
// names what came (so many, and counts the rest), once.
void tst_AlertPresenter::quietHoldsBackAndSummarisesAtTheEnd()
{
    bool bQuiet = true;
    pPresenter->AddChannel(oFirst);
    pPresenter->SetGate([&bQuiet](const AlertNotice&, const AlertChannel*) { return !bQuiet; });
    pPresenter->SetQuiet([&bQuiet] { return bQuiet; }, 50);
    const int iAlerts = AlertPresenter::kMaxSummaryItems + 5;
    for (int i = 0; i < iAlerts; ++i)
        pPresenter->PresentAlert(Alert(QStringLiteral("A%1").arg(i), i % 2 == 0));
    QVERIFY(VisibleAlertTitles().isEmpty());
    QVERIFY(oFirst.cNotices.isEmpty());
    QCOMPARE(pPresenter->HeldBack(), iAlerts);
    QCOMPARE(pTray->HistoryAlert(0)->GetTitle(), QStringLiteral("A%1").arg(iAlerts - 1));
    QTest::qWait(200);
    QVERIFY(VisibleAlertTitles().isEmpty());

    bQuiet = false;
    const QString sSummary = QStringLiteral("%1 alerts while it was quiet").arg(iAlerts);
    QTRY_COMPARE_WITH_TIMEOUT(VisibleAlertTitles(), QStringList{sSummary}, 5000);
    QCOMPARE(oFirst.cNotices.size(), 1);
    const AlertNotice& oNotice = oFirst.cNotices.first();
    QVERIFY(!oNotice.bCounted);
    QCOMPARE(oNotice.cItems.size(), AlertPresenter::kMaxSummaryItems + 1);
    QCOMPARE(oNotice.cItems.first().sDescription, QStringLiteral("A0"));
    QCOMPARE(oNotice.cItems.first().sText, QStringLiteral("Price: 12"));
    QCOMPARE(oNotice.cItems.last().sText, QStringLiteral("5 more, in the history"));
    QCOMPARE(pTray->HistoryAlert(0)->GetTitle(), QStringLiteral("A%1").arg(iAlerts - 1));
    QCOMPARE(pPresenter->HeldBack(), 0);
    QTest::qWait(200);
    QCOMPARE(oFirst.cNotices.size(), 1);

    pPresenter->PresentAlert(Alert(QStringLiteral("After"), false));
    QCOMPARE(oFirst.cNotices.size(), 2);
    QVERIFY(VisibleAlertTitles().contains(QStringLiteral("After")));
}

QTEST_MAIN(tst_AlertPresenter)
#include "tst_AlertPresenter.moc"
