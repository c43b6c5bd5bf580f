/*
 * Tests the sticky alert window. Show builds one with a fixed update time and numbered items, then
 * animate(0, bDoNotCount) shows it at once, without a slide. The tests check where it is placed,
 * how its size is limited, how line breaks are kept, how a newer alert moves into an open window,
 * and which clicks or keys close it. Sizes are checked in twips on the outer window, adding
 * kFrameWidth and kFrameHeight to the client size. Windows made with new have no parent; cleanup
 * closes them through the shared PopupPlacement and then deletes the closed ones.
 */
#include "AlertFixture.h"
#include "AlertWindowMaker.h"
#include "PopupPlacement.h"
#include "ScreenTwips.h"
#include "WidgetShots.h"
#include "frmOrvane.h"
#include "frmStickyOrvane.h"
#include "modConfiguration.h"
#include "modOrvane.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The window's outer size in twips: what the layout built, frame included.
constexpr int kFrameWidth = 90;
// For example, a client area of 4000 x 3000 twips counts as 4090 x 3360 twips outside.
constexpr int kFrameHeight = 360;

// The status label is found by object name and not null-checked, so the window must already have
// built its status bar.
QString StatusText(const frmStickyOrvane* pWindow)
{
    return pWindow->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
}

} // namespace

class tst_frmStickyOrvane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void firstShowIsCentredAndCounted();
    void captionSetsTheWidthWithinHalfTheScreen();
    void tallWindowIsCutToTheScreen();
    void everyLineBreakShows();
    void newerAlertMovesIntoTheOpenWindow();
    void clicksAndEscape_data();
    void clicksAndEscape();
    void makerGivesEachKind();
    void screenshot();

private:
    // Builds, fills and shows a sticky window; passing bDoNotCount as true leaves the display
    // counter unchanged.
    QPointer<frmStickyOrvane> Show(const QString& sTitle, int iItems, bool bDoNotCount = false);

    QNetworkAccessManager oTransfer;
    // The popups of the test go here.
    PopupPlacement oPlacement;
    QTemporaryDir oFolder;
};

void tst_frmStickyOrvane::initTestCase()
{
    QVERIFY(oFolder.isValid());
    oPlacement.ResetStackBottom();
    oPlacement.UpdateWorkAreaRight();
}

void tst_frmStickyOrvane::cleanup()
{
    oPlacement.CloseAll();
    DeleteClosedWindows();
}

QPointer<frmStickyOrvane> tst_frmStickyOrvane::Show(const QString& sTitle, int iItems, bool bDoNotCount)
{
    // Created with no parent; only the returned QPointer tracks it, and the pointer goes null once
    // the window is deleted.
    auto* pWindow = new frmStickyOrvane(oTransfer, oPlacement);
    pWindow->SetTitle(sTitle);
    pWindow->SetLastUpdate(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)));
    for (int i = 0; i < iItems; ++i)
        pWindow->AddItem(QStringLiteral("Item %1").arg(i), QStringLiteral("value %1").arg(i), i);
    pWindow->animate(0, bDoNotCount);
    return pWindow;
}

void tst_frmStickyOrvane::firstShowIsCentredAndCounted()
{
    const qint32 lCount = modConfiguration::GetAlertsDisplayed();
    QPointer<frmStickyOrvane> pWindow = Show(QStringLiteral("Centred"), 3);
    QVERIFY(pWindow->isVisible());
    QCOMPARE(pWindow->windowTitle(), QStringLiteral("Centred"));
    QCOMPARE(StatusText(pWindow), QStringLiteral("Update: ") + pWindow->LastUpdateText());
    // Either form is accepted because the time text depends on the locale's format.
    QVERIFY(StatusText(pWindow).contains(QStringLiteral("05:09")) || StatusText(pWindow).contains(u'9'));
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lCount + 1);

    // Horizontally on half the work area's right edge, vertically on the
    // screen; the whole window, frame included, is what is centred.
    const int lWidth = PixelsToTwipsX(pWindow->width()) + kFrameWidth;
    const int lHeight = PixelsToTwipsY(pWindow->height()) + kFrameHeight;
    const QRect oWorkArea = WorkAreaTwips();
    QVERIFY(qAbs(pWindow->x() - TwipsToPixelsX((oWorkArea.x() + oWorkArea.width()) / 2 - lWidth / 2)) <= 1);
    QVERIFY(qAbs(pWindow->y() - TwipsToPixelsY(ScreenTwips().height() / 2 - lHeight / 2)) <= 1);

    // Shown again with more content it grows but stays where it is, and a
    // window shown for a right-clicked popup is not counted again.
    const QPoint oPlace = pWindow->pos();
    const QSize oSize = pWindow->size();
    for (int i = 3; i < 8; ++i)
        pWindow->AddItem(QStringLiteral("More %1").arg(i),
                         QStringLiteral("a longer value than before %1").arg(i), i);
    pWindow->animate(0, true);
    QCOMPARE(pWindow->pos(), oPlace);
    QVERIFY(pWindow->height() > oSize.height());
    QVERIFY(pWindow->width() >= oSize.width());
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lCount + 1);
}

void tst_frmStickyOrvane::captionSetsTheWidthWithinHalfTheScreen()
{
    const QString sCaption = QStringLiteral("Springfield weather station");
    QPointer<frmStickyOrvane> pWindow = Show(sCaption, 1);
    const int lWidth = PixelsToTwipsX(pWindow->width()) + kFrameWidth;
    // The outer width must reach the caption's width plus 900 twips, with 15 twips of slack for
    // pixel rounding. For example, a 3000-twip caption needs at least 3885.
    QVERIFY(lWidth + 15 >= TextWidthTwips(pWindow->font(), sCaption) + 900);

    QPointer<frmStickyOrvane> pLong = Show(sCaption.repeated(10), 1);
    // Ten copies of the caption exceed half the screen, so the outer width is capped at exactly
    // half the screen width.
    QCOMPARE(PixelsToTwipsX(pLong->width()) + kFrameWidth, ScreenTwips().width() / 2);
}

void tst_frmStickyOrvane::tallWindowIsCutToTheScreen()
{
    QPointer<frmStickyOrvane> pWindow = Show(QStringLiteral("Tall"), 80);
    // Eighty items overflow the screen, so the client height is cut to the screen height minus the
    // frame allowance, which makes the outer window as tall as the screen.
    QCOMPARE(pWindow->height(), TwipsToPixelsY(ScreenTwips().height() - kFrameHeight));
    // The status bar stays at the bottom of what is shown.
    const auto* pStatus = pWindow->findChild<QStatusBar*>(QStringLiteral("statBar"));
    QCOMPARE(pStatus->y() + pStatus->height(), pWindow->height());
}

void tst_frmStickyOrvane::everyLineBreakShows()
{
    frmStickyOrvane oWindow(oTransfer, oPlacement);
    oWindow.AddItem(QStringLiteral("Lines"), QStringLiteral("cr\rlf\nboth\r\nend\ttab"), 0);
    // AddItem turns a lone CR and a lone LF into CR LF and drops tabs, so four lines result.
    QCOMPARE(oWindow.Items().first().sText, QStringLiteral("cr\r\nlf\r\nboth\r\nendtab"));

    oWindow.animate(0, true);
    const auto* pGrid = oWindow.findChild<QTableWidget*>(QStringLiteral("flxGrid"));
    QCOMPARE(pGrid->item(0, 1)->text().split(QStringLiteral("\r\n")).size(), 4);
    const int lLine = TextHeightTwips(oWindow.font(), QStringLiteral("1"));
    // The row grows to four lines at 1.1 line heights each, the same rule the popup uses.
    QCOMPARE(pGrid->rowHeight(0), TwipsToPixelsY(int(lLine * 1.1 * 4)));
    oWindow.hide();
}

void tst_frmStickyOrvane::newerAlertMovesIntoTheOpenWindow()
{
    QPointer<frmStickyOrvane> pOpen = Show(QStringLiteral("Open window"), 6);
    pOpen->SetGoURL(QStringLiteral("https://weather.example/open"));
    // Moving the window first shows that TransferDataFrom and animate keep a place the user chose.
    pOpen->move(pOpen->pos() + QPoint(-40, 25)); // where the user left it
    const QPoint oPlace = pOpen->pos();
    const QSize oSize = pOpen->size();
    const qint32 lCount = modConfiguration::GetAlertsDisplayed();

    frmStickyOrvane oNewer(oTransfer, oPlacement);
    oNewer.SetTitle(QStringLiteral("Newer title"));
    oNewer.SetGoURL(QStringLiteral("https://weather.example/newer"));
    oNewer.AddItem(QStringLiteral("Wind"), QStringLiteral("calm"), 5);
    oNewer.AddItem(QString(), QStringLiteral("first"), 2);
    QVERIFY(oNewer.SetLogo(WriteLogo(oFolder.path())).isEmpty());

    // The open window's last update must fall between this moment and now, so the transfer stamps
    // a fresh time instead of keeping a fixed one.
    const QDateTime dBefore = QDateTime::currentDateTime().addSecs(-1);
    // The transfer takes the items and logo from the newer window but keeps the open window's
    // title and address.
    pOpen->TransferDataFrom(oNewer);
    pOpen->animate();

    QCOMPARE(pOpen->GetTitle(), QStringLiteral("Open window"));
    QCOMPARE(pOpen->GetGoURL(), QStringLiteral("https://weather.example/open"));
    QCOMPARE(pOpen->pos(), oPlace);
    // Sized afresh for the smaller content.
    QVERIFY(pOpen->height() < oSize.height());
    const QList<AlertItem> cItems = pOpen->Items();
    QCOMPARE(cItems.size(), 2);
    QCOMPARE(cItems.at(0).sDescription, QString());
    QCOMPARE(cItems.at(0).sText, QStringLiteral("first"));
    QCOMPARE(cItems.at(1).sDescription, QStringLiteral("Wind"));
    QCOMPARE(pOpen->LogoPicture(), oNewer.LogoPicture());
    QVERIFY(pOpen->GetLastUpdate() >= dBefore);
    QVERIFY(pOpen->GetLastUpdate() <= QDateTime::currentDateTime());
    QCOMPARE(StatusText(pOpen), QStringLiteral("Update: ") + pOpen->LastUpdateText());
    // animate after the transfer raises the counter exactly once.
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lCount + 1);
}

void tst_frmStickyOrvane::clicksAndEscape_data()
{
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<QString>("sAction");
    QTest::addColumn<bool>("bOpens");
    QTest::addColumn<bool>("bCloses");

    const QString sPage = QStringLiteral("https://weather.example/today");
    QTest::newRow("click on the grid") << sPage << QStringLiteral("flxGrid") << true << true;
    QTest::newRow("click on the logo") << sPage << QStringLiteral("picLogo") << true << true;
    // With no address, a click still closes the window without opening a page.
    QTest::newRow("click, no address") << QString() << QStringLiteral("flxGrid") << false << true;
    // A click on the status bar neither opens a page nor closes the window.
    QTest::newRow("status bar") << sPage << QStringLiteral("statBar") << false << false;
    QTest::newRow("escape") << sPage << QStringLiteral("escape") << false << true;
}

void tst_frmStickyOrvane::clicksAndEscape()
{
    QFETCH(QString, sURL);
    QFETCH(QString, sAction);
    QFETCH(bool, bOpens);
    QFETCH(bool, bCloses);

    BrowserRecorder oBrowser;
    QPointer<frmStickyOrvane> pWindow = Show(QStringLiteral("Clicks"), 2);
    pWindow->SetGoURL(sURL);
    // Key and mouse events need the window on screen, so the test waits until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(pWindow));

    if (sAction == u"escape") {
        QTest::keyClick(pWindow, Qt::Key_Escape);
    } else {
        QWidget* pPart = pWindow->findChild<QWidget*>(sAction);
        // A grid takes mouse input through its viewport, so the click is sent there.
        if (auto* pGrid = qobject_cast<QTableWidget*>(pPart))
            pPart = pGrid->viewport();
        QTest::mouseClick(pPart, Qt::LeftButton, {}, QPoint(3, 3));
    }

    QCOMPARE(oBrowser.cOpened, bOpens ? QList<QUrl>({QUrl(sURL)}) : QList<QUrl>());
    DeleteClosedWindows();
    // A closed window is deleted by DeleteClosedWindows, so a null pointer here means the window
    // closed.
    QCOMPARE(pWindow.isNull(), bCloses);
}

void tst_frmStickyOrvane::makerGivesEachKind()
{
    AlertWindowMaker oMaker(oTransfer, oPlacement);
    for (const bool bSticky : {false, true}) {
        // The maker returns the general interface; each kind must cast to AlertWindowBase, report
        // the kind asked for, and start hidden with no items.
        const std::unique_ptr<AlertWindow> oWindow = oMaker.CreateAlertWindow(bSticky);
        auto* pWindow = dynamic_cast<AlertWindowBase*>(oWindow.get());
        QVERIFY(pWindow);
        QCOMPARE(pWindow->IsSticky(), bSticky);
        QVERIFY(!pWindow->isVisible());
        QCOMPARE(pWindow->numberOfItems(), 0);
    }
}

void tst_frmStickyOrvane::screenshot()
{
    // Owned by no one but Qt once shown; the guarded pointer is used to save the screenshot.
    auto* pWindow = new frmStickyOrvane(oTransfer, oPlacement);
    FillRealisticAlert(*pWindow, oFolder.path());
    QPointer<frmStickyOrvane> pShown = pWindow;
    pWindow->animate(0, true);
    QVERIFY(QTest::qWaitForWindowExposed(pWindow));

    const QString sPath = SaveScreenshot(pShown, QStringLiteral("frmStickyOrvane"));
    QVERIFY(QFileInfo(sPath).size() > 0);
}

QTEST_MAIN(tst_frmStickyOrvane)
#include "tst_frmStickyOrvane.moc"
