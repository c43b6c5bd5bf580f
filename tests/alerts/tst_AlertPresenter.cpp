// What becomes of an alert handed to the presenter: the tray's history, the
// screen, and the alert channels, each as the gate lets it.

#include "AlertFixture.h"
#include "AlertPresenter.h"
#include "AlertRecord.h"
#include "AlertWindowBase.h"
#include "ScopedSettings.h"
#include "TrayCommands.h"
#include "frmOrvane.h"
#include "frmStickyOrvane.h"
#include "frmTray.h"

#include <QApplication>
#include <QNetworkAccessManager>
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

} // namespace

class tst_AlertPresenter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordedShownAndPassedOn();
    void onlyItsOwnWindowsArePresented();
    void gateDecidesForTheScreenAndEachChannel();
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
