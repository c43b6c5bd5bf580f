/*
 * Exercises the short-lived alert popup through its public calls and its named child widgets. Each
 * test builds a filled popup with NewPopup and hands ownership over with Start. It then drives the
 * slide animation one step at a time and checks item order, wrapping, sizes in twips, stacking,
 * queueing, dwell, clicks and cloning. All popups share one PopupPlacement, which stacks the shown
 * popups and queues any that do not fit. For that reason cleanup closes every window and requires
 * that none is still counted as displayed before the next test begins.
 */
#include "AlertFixture.h"
#include "AlertItemsGrid.h"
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
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Gathers the visible sticky windows among all top-level widgets. qobject_cast yields null for any
// other window type, so only sticky windows get through. Used to check that a click left exactly
// one sticky window, or none.
QList<frmStickyOrvane*> VisibleStickyWindows()
{
    QList<frmStickyOrvane*> cFound;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (auto* pSticky = qobject_cast<frmStickyOrvane*>(pWindow); pSticky && pSticky->isVisible())
            cFound.append(pSticky);
    }
    return cFound;
}

// Reads one grid column, row by row, into a list. Neither the grid found by object name nor the
// cells are null-checked, so the popup must already have built its rows and filled every cell in
// that column.
QStringList ColumnTexts(const frmOrvane* pPopup, int iColumn)
{
    const auto* pGrid = pPopup->findChild<QTableWidget*>(QStringLiteral("flxGrid"));
    QStringList cTexts;
    for (int iRow = 0; iRow < pGrid->rowCount(); ++iRow)
        cTexts.append(pGrid->item(iRow, iColumn)->text());
    return cTexts;
}

} // namespace

class tst_frmOrvane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void itemsShowInPositionOrder();
    void wrapValue_data();
    void wrapValue();
    void longValuesWrapAndWideWindowsAreCut();
    void sizesOfSmallPopups();
    void popupsStackEdgeToEdge();
    void popupWaitsUntilTheScreenIsFree();
    void firstPopupShowsEvenWhenTallerThanTheScreen();
    void slidesUpAndStaysItsDwell_data();
    void slidesUpAndStaysItsDwell();
    void leftClickOpensThePageAndCloses_data();
    void leftClickOpensThePageAndCloses();
    void rightClickMakesOneStickyWindow();
    void cloneCopiesTheContent();
    void screenshot();

private:
    // A filled popup that belongs to the test until it is started.
    std::unique_ptr<frmOrvane> NewPopup(const QString& sTitle, int iItems = 1, int iLinesEach = 1);
    // Starts the popup and takes its ticks into the test's hands.
    QPointer<frmOrvane> Start(std::unique_ptr<frmOrvane> oPopup);

    // Passed by reference to every popup built here, so it has to live as long as the test object.
    QNetworkAccessManager oTransfer;
    // The popups of the test go here.
    PopupPlacement oPlacement;
    // Folder for the logo files the tests write; initTestCase fails at once if it could not be
    // made.
    QTemporaryDir oFolder;
};

void tst_frmOrvane::initTestCase()
{
    QVERIFY(oFolder.isValid());
    // Puts the stack bottom and the work area's right edge into a known state from the current
    // screen before any popup is placed. Every position check measures from these two values.
    oPlacement.ResetStackBottom();
    oPlacement.UpdateWorkAreaRight();
}

void tst_frmOrvane::cleanup()
{
    // Closes whatever is still shown or queued, so one test's stack cannot push the next test's
    // popups upward. The closed windows are then deleted.
    oPlacement.CloseAll();
    DeleteClosedWindows();
    QCOMPARE(oPlacement.DisplayedPopups(), 0);
}

std::unique_ptr<frmOrvane> tst_frmOrvane::NewPopup(const QString& sTitle, int iItems, int iLinesEach)
{
    auto oPopup = std::make_unique<frmOrvane>(oTransfer, oPlacement);
    oPopup->SetTitle(sTitle);
    for (int i = 0; i < iItems; ++i) {
        QStringList cLines;
        for (int iLine = 0; iLine < iLinesEach; ++iLine)
            cLines.append(QStringLiteral("line %1").arg(iLine + 1));
        oPopup->AddItem(QStringLiteral("Item %1").arg(i), cLines.join(QStringLiteral("\r\n")), i);
    }
    return oPopup;
}

QPointer<frmOrvane> tst_frmOrvane::Start(std::unique_ptr<frmOrvane> oPopup)
{
    // The guarded pointer is taken before ownership is released. After animate the test no longer
    // owns the popup, and a QPointer turns null if the object is destroyed, so the null check
    // below is meaningful.
    QPointer<frmOrvane> pPopup = oPopup.get();
    // release() gives up the unique_ptr's ownership, so the test never deletes the started popup
    // itself.
    oPopup.release()->animate();
    if (pPopup)
        FreezeTicks(pPopup);
    return pPopup;
}

void tst_frmOrvane::itemsShowInPositionOrder()
{
    // Built on the stack and never started. Items are added out of order to show that the grid
    // sorts by the position argument, not by insertion order.
    frmOrvane oPopup(oTransfer, oPlacement);
    oPopup.AddItem(QStringLiteral("Third"), QStringLiteral("c"), 2);
    // An empty description gives an empty first cell with no colon. Tabs are dropped from the
    // value, as the "abc" check below shows.
    oPopup.AddItem(QString(), QStringLiteral("a\tb\tc"), 0);
    oPopup.AddItem(QStringLiteral("Second"), QStringLiteral("b"), 1);
    oPopup.AddItem(QStringLiteral("Tenth"), QStringLiteral("j"), 10);

    QCOMPARE(oPopup.numberOfItems(), 4);
    // Numeric order: 10 after 2, not between 1 and 2.
    QCOMPARE(ColumnTexts(&oPopup, 0), QStringList({QString(), QStringLiteral("Second:"),
                                                   QStringLiteral("Third:"), QStringLiteral("Tenth:")}));
    QCOMPARE(ColumnTexts(&oPopup, 1).first(), QStringLiteral("abc"));
    const auto* pGrid = oPopup.findChild<QTableWidget*>(QStringLiteral("flxGrid"));
    // The grid has a third column, and it is hidden.
    QVERIFY(pGrid->isColumnHidden(2));
}

void tst_frmOrvane::wrapValue_data()
{
    QTest::addColumn<QString>("sValue");
    QTest::addColumn<QString>("sFits"); // the longest text that fits on a line
    QTest::addColumn<QString>("sShown");
    QTest::addColumn<int>("iLines");

    // Each row turns UTF-8 literals into QStrings. sFits is not wrapped itself: its measured width
    // becomes the wrap limit, so the limit follows the font on any machine.
    const auto row = [](const char* sTag, const char* sValue, const char* sFits, const char* sShown,
                        int iLines) {
        QTest::newRow(sTag) << QString::fromUtf8(sValue) << QString::fromUtf8(sFits)
                            << QString::fromUtf8(sShown) << iLines;
    };
    row("fits", "rain later", "rain later", "rain later", 1);
    row("wraps at spaces", "aaa aaa aaa aaa", "aaa aaa", "aaa aaa\r\naaa aaa", 2);
    // "aaaa" is narrower than the long word, yet that word still gets a line of its own instead of
    // being split.
    row("long word alone", "a bbbbbbbbbbbb c", "aaaa", "a\r\nbbbbbbbbbbbb\r\nc", 3);
    row("line breaks and a blank line", "one\r\n\r\nthree", "one two three four", "one\r\n\r\nthree", 3);
    row("leading blank line", "\r\nsecond", "one two three four", "\r\nsecond", 2);
    // A backslash before a space joins the two words into one unit, and the backslash itself is
    // not shown.
    row("escaped space", "a\\ b c", "a b", "a b\r\nc", 2);
    // A run of spaces is shown as a single space.
    row("runs of spaces", "a    b", "one two three four", "a b", 1);
}

void tst_frmOrvane::wrapValue()
{
    QFETCH(QString, sValue);
    QFETCH(QString, sFits);
    QFETCH(QString, sShown);
    QFETCH(int, iLines);

    const QFont oFont = AlertFont(true);
    // The wrap limit is the width of sFits measured in the font that AlertFont(true) returns,
    // which is the same font used for the measurements below.
    const WrappedValue oWrapped = WrapValue(sValue, TextWidthTwips(oFont, sFits), oFont);
    QCOMPARE(oWrapped.sText, sShown);
    QCOMPARE(oWrapped.iLines, iLines);
    // lWidest must equal the widest shown line measured on its own, so the wrapper reports the
    // width of its longest line, not of the whole value.
    int lWidest = 0;
    for (const QString& sLine : sShown.split(QStringLiteral("\r\n")))
        lWidest = std::max(lWidest, TextWidthTwips(oFont, sLine));
    QCOMPARE(oWrapped.lWidest, lWidest);
}

void tst_frmOrvane::longValuesWrapAndWideWindowsAreCut()
{
    // Half the screen width in twips. Wrapped text must keep the window within 99 % of it, and an
    // overflowing title cuts the window to exactly 98 %. For example, 28800 gives 14400, then
    // 14256 and 14112 after integer division.
    const int lMaxWidth = ScreenTwips().width() / 2;

    // A long sentence wraps inside half the screen, and its row is as tall
    // as its lines.
    QString sSentence;
    // Forty words of about ten characters each are far wider than half a screen, so wrapping must
    // yield more than two lines.
    for (int i = 0; i < 40; ++i)
        sSentence += QStringLiteral("forecast%1 ").arg(i);
    auto oWrapped = NewPopup(QStringLiteral("Short"), 0);
    oWrapped->AddItem(QStringLiteral("Forecast"), sSentence.trimmed(), 0);
    QPointer<frmOrvane> pWrapped = Start(std::move(oWrapped));
    const QStringList cLines = ColumnTexts(pWrapped, 1).first().split(QStringLiteral("\r\n"));
    QVERIFY(cLines.size() > 2);
    const auto* pGrid = pWrapped->findChild<QTableWidget*>(QStringLiteral("flxGrid"));
    const int lLine = TextHeightTwips(AlertFont(true), QStringLiteral("1"));
    // The row height is the line height times 1.1 per line, truncated to whole twips before
    // conversion. For example, a 240-twip line over 5 lines gives int(1320.0...) = 1320 twips.
    QCOMPARE(pGrid->rowHeight(0), TwipsToPixelsY(int(lLine * 1.1 * cLines.size())));
    QVERIFY(pWrapped->width() <= TwipsToPixelsX(lMaxWidth - lMaxWidth / 100));
    // The grid must end inside the window, so the narrow width comes from wrapping, not from the
    // grid spilling out.
    QVERIFY(pGrid->x() + pGrid->width() <= pWrapped->width());

    // A title wider than the screen cuts the window to 98 % of half of it.
    auto oWide = NewPopup(QStringLiteral("A very long title that goes on ").repeated(8));
    QPointer<frmOrvane> pWide = Start(std::move(oWide));
    QCOMPARE(pWide->width(), TwipsToPixelsX(lMaxWidth - 2 * (lMaxWidth / 100)));
}

void tst_frmOrvane::sizesOfSmallPopups()
{
    // No items: exactly as tall as the grid's top plus the border.
    auto oEmpty = NewPopup(QStringLiteral("Nothing"), 0);
    QPointer<frmOrvane> pEmpty = Start(std::move(oEmpty));
    const auto* pGrid = pEmpty->findChild<QTableWidget*>(QStringLiteral("flxGrid"));
    // Both sides are compared in twips, so the 90-twip border is checked in the layout's own
    // units.
    QCOMPARE(PixelsToTwipsY(pEmpty->height()), PixelsToTwipsY(pGrid->y()) + 90);
    // The grid starts 510 twips down, the sum of the three spacings.
    QCOMPARE(pGrid->y(), TwipsToPixelsY(360 + 30 + 120));

    // Short title, narrow item, no pictures: the empty picture boxes still
    // make it 1185 + 2 x 120 + 90 wide.
    auto oNarrow = NewPopup(QStringLiteral("A"), 0);
    oNarrow->AddItem(QStringLiteral("a"), QStringLiteral("b"), 0);
    QPointer<frmOrvane> pNarrow = Start(std::move(oNarrow));
    QCOMPARE(pNarrow->width(), TwipsToPixelsX(1515));

    // An ampersand in the title shows as itself.
    auto* pTitle = pNarrow->findChild<QLabel*>(QStringLiteral("lblTitle"));
    pNarrow->SetTitle(QStringLiteral("Fish & Chips"));
    // SetTitle on a popup that is already shown updates the label in place.
    QCOMPARE(pTitle->text(), QStringLiteral("Fish & Chips"));
    // PlainText makes the label show the string literally instead of reading it as rich text.
    QCOMPARE(pTitle->textFormat(), Qt::PlainText);
}

void tst_frmOrvane::popupsStackEdgeToEdge()
{
    // availableGeometry leaves out panels and docks, so the stack's bottom is the work area's
    // bottom, not the screen's.
    const QRect oWorkArea = QApplication::primaryScreen()->availableGeometry();
    QList<QPointer<frmOrvane>> cPopups;
    for (int i = 0; i < 3; ++i) {
        cPopups.append(Start(NewPopup(QStringLiteral("Alert %1").arg(i), i + 1)));
        QVERIFY(cPopups.last());
        // The result must be positive, so each popup is required to take ticks before it arrives
        // instead of appearing in place.
        QVERIFY(TickUntilArrived(cPopups.last()) > 0);
    }
    QCOMPARE(oPlacement.DisplayedPopups(), 3);

    // The one-pixel tolerance absorbs twips-to-pixel rounding. Each popup's bottom meets the top
    // of the one below it.
    QVERIFY(qAbs(BottomEdge(cPopups[0]) - (oWorkArea.y() + oWorkArea.height())) <= 1);
    QVERIFY(qAbs(BottomEdge(cPopups[1]) - cPopups[0]->y()) <= 1);
    QVERIFY(qAbs(BottomEdge(cPopups[2]) - cPopups[1]->y()) <= 1);
    // At the right edge of the work area, 1 % of the screen in from it.
    const int iMargin = TwipsToPixelsX(ScreenTwips().width() / 100);
    for (const QPointer<frmOrvane>& pPopup : cPopups) {
        QVERIFY(pPopup->isVisible());
        QVERIFY(qAbs(pPopup->x() + pPopup->width() + iMargin - (oWorkArea.x() + oWorkArea.width())) <= 1);
    }

    // The lower ones going does not free their room while one is shown: the
    // next popup still stacks above the highest.
    const int iHighestTop = cPopups[2]->y();
    // These two are closed as a click would close them, leaving only the highest popup shown.
    cPopups[0]->goURL();
    cPopups[1]->goURL();
    QPointer<frmOrvane> pNext = Start(NewPopup(QStringLiteral("Next")));
    TickUntilArrived(pNext);
    QVERIFY(qAbs(BottomEdge(pNext) - iHighestTop) <= 1);
}

void tst_frmOrvane::popupWaitsUntilTheScreenIsFree()
{
    const QRect oWorkArea = QApplication::primaryScreen()->availableGeometry();
    // Each popup takes well over a third of the screen.
    const int iLines = 10;
    QPointer<frmOrvane> pFirst = Start(NewPopup(QStringLiteral("First"), 2, iLines));
    QPointer<frmOrvane> pSecond = Start(NewPopup(QStringLiteral("Second"), 2, iLines));
    // These two checks guard the premise on any screen size: two popups fit in the work area,
    // three do not.
    QVERIFY(pFirst->height() * 3 > oWorkArea.height());
    QVERIFY(pFirst->height() * 2 < oWorkArea.height());
    QPointer<frmOrvane> pWaiting = Start(NewPopup(QStringLiteral("Waiting"), 2, iLines));

    QVERIFY(pWaiting);
    // The third popup is started but not shown, and placement counts it as queued, apart from the
    // displayed ones.
    QVERIFY(!pWaiting->isVisible());
    QCOMPARE(oPlacement.QueuedPopups(), 1);
    QCOMPARE(oPlacement.DisplayedPopups(), 2);

    pFirst->goURL();
    // Freeing the lower popup alone is not enough; the queued one waits until no popup is
    // displayed.
    QVERIFY(!pWaiting->isVisible());
    pSecond->goURL();
    // The screen is free: it starts again from the bottom of the work area.
    QVERIFY(pWaiting->isVisible());
    QCOMPARE(oPlacement.QueuedPopups(), 0);
    QCOMPARE(oPlacement.DisplayedPopups(), 1);
    // Frozen again now that it is finally shown, before it is ticked up by hand.
    FreezeTicks(pWaiting);
    TickUntilArrived(pWaiting);
    QVERIFY(qAbs(BottomEdge(pWaiting) - (oWorkArea.y() + oWorkArea.height())) <= 1);
}

void tst_frmOrvane::firstPopupShowsEvenWhenTallerThanTheScreen()
{
    // Sixty items of two lines each exceed the screen height. With nothing else displayed, the
    // popup is shown instead of waiting in the queue.
    QPointer<frmOrvane> pTall = Start(NewPopup(QStringLiteral("Tall"), 60, 2));
    QVERIFY(pTall);
    QVERIFY(pTall->height() > QApplication::primaryScreen()->geometry().height());
    QVERIFY(pTall->isVisible());
    QCOMPARE(oPlacement.QueuedPopups(), 0);
    TickUntilArrived(pTall);
    // Its top ends above the screen's top edge, so the window is not shrunk to fit.
    QVERIFY(pTall->y() < 0);
}

void tst_frmOrvane::slidesUpAndStaysItsDwell_data()
{
    QTest::addColumn<int>("iMultiplier");
    QTest::addColumn<bool>("bDoNotCount");
    QTest::addColumn<int>("iDwell");

    // Multipliers 0 and 1 both give 400 ticks and 3 gives 1200, so a multiplier of 0 behaves like
    // 1.
    QTest::newRow("0") << 0 << false << 400;
    QTest::newRow("1") << 1 << false << 400;
    QTest::newRow("3, not counted") << 3 << true << 1200;
}

void tst_frmOrvane::slidesUpAndStaysItsDwell()
{
    QFETCH(int, iMultiplier);
    QFETCH(bool, bDoNotCount);
    QFETCH(int, iDwell);

    // The displayed-alerts counter is global configuration, so the test compares against the value
    // before rather than an absolute number.
    const qint32 lCountBefore = modConfiguration::GetAlertsDisplayed();
    auto oPopup = NewPopup(QStringLiteral("Dwell"));
    oPopup->TimeMultiplier = qint16(iMultiplier);
    oPopup->DoNotCountAsDisplayedAlert = bDoNotCount;
    QPointer<frmOrvane> pPopup = Start(std::move(oPopup));
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lCountBefore + (bDoNotCount ? 0 : 1));
    QCOMPARE(pPopup->DwellTicks(), iDwell);

    // It starts just below the screen, jumps to the stack bottom and rises
    // 120 twips a tick.
    const QRect oScreen = QApplication::primaryScreen()->geometry();
    const QRect oWorkArea = QApplication::primaryScreen()->availableGeometry();
    // Before the first step the popup's top sits on the screen's bottom edge, just out of view.
    QCOMPARE(pPopup->y(), oScreen.y() + oScreen.height());
    pPopup->AnimateStep();
    // The first step places it one 120-twip rise above the work area's bottom, computed in twips
    // and converted back. At 15 twips per pixel, a bottom of 1040 px becomes 15600 twips, then
    // 15480, then 1032 px.
    QCOMPARE(pPopup->y(), TwipsToPixelsY(PixelsToTwipsY(oWorkArea.y() + oWorkArea.height()) - 120));
    const int iAfterFirst = pPopup->y();
    pPopup->AnimateStep();
    QCOMPARE(pPopup->y(), iAfterFirst - TwipsToPixelsY(120));

    TickUntilArrived(pPopup); // the tick that finds it arrived counts
    // With the arrival tick counted as dwell tick 1, iDwell - 1 more steps keep it visible and the
    // next step closes it. For a dwell of 400 that is arrival, 399 steps, then the closing step.
    for (int i = 1; i < iDwell; ++i)
        pPopup->AnimateStep();
    QVERIFY(pPopup->isVisible());
    pPopup->AnimateStep();
    QVERIFY(!pPopup->isVisible());
    QCOMPARE(oPlacement.DisplayedPopups(), 0);
    // The closed popup still exists until DeleteClosedWindows runs, after which the guarded
    // pointer is null.
    DeleteClosedWindows();
    QVERIFY(!pPopup);
}

void tst_frmOrvane::leftClickOpensThePageAndCloses_data()
{
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<QString>("sPart");

    const QString sPage = QStringLiteral("https://weather.example/today");
    QTest::newRow("grid") << sPage << QStringLiteral("flxGrid");
    QTest::newRow("title") << sPage << QStringLiteral("lblTitle");
    // With an empty address, a click still closes the popup but opens nothing.
    QTest::newRow("logo, no address") << QString() << QStringLiteral("picLogo");
}

void tst_frmOrvane::leftClickOpensThePageAndCloses()
{
    QFETCH(QString, sURL);
    QFETCH(QString, sPart);

    // cOpened lists the addresses the popup asked to open while the recorder exists.
    BrowserRecorder oBrowser;
    auto oPopup = NewPopup(QStringLiteral("Click"));
    oPopup->SetGoURL(sURL);
    QPointer<frmOrvane> pPopup = Start(std::move(oPopup));
    TickUntilArrived(pPopup);

    QWidget* pTarget = pPopup->findChild<QWidget*>(sPart);
    QVERIFY(pTarget);
    // Mouse events on a QTableWidget arrive through its viewport, so the grid is clicked there;
    // the title and logo take the click directly.
    QWidget* pClicked = sPart == u"flxGrid" ? static_cast<QTableWidget*>(pTarget)->viewport() : pTarget;
    QTest::mouseClick(pClicked, Qt::LeftButton, {}, QPoint(2, 2));

    QCOMPARE(oBrowser.cOpened, sURL.isEmpty() ? QList<QUrl>() : QList<QUrl>({QUrl(sURL)}));
    QVERIFY(!pPopup->isVisible());
    QCOMPARE(oPlacement.DisplayedPopups(), 0);
    // A left click must not leave any sticky window behind.
    QVERIFY(VisibleStickyWindows().isEmpty());
}

void tst_frmOrvane::rightClickMakesOneStickyWindow()
{
    BrowserRecorder oBrowser;
    const qint32 lCountBefore = modConfiguration::GetAlertsDisplayed();
    auto oPopup = NewPopup(QStringLiteral("Keep me"), 0);
    oPopup->AddItem(QStringLiteral("Rain"), QStringLiteral("Heavy\r\nfrom noon"), 1);
    oPopup->AddItem(QString(), QStringLiteral("no name"), 0);
    oPopup->SetGoURL(QStringLiteral("https://weather.example/"));
    // An empty result is required, meaning the logo file written to the folder was taken.
    QVERIFY(oPopup->SetLogo(WriteLogo(oFolder.path())).isEmpty());
    // A snapshot of the popup's items, taken before it is started, to compare with the sticky
    // window's copy.
    const QList<AlertItem> cItems = oPopup->Items();
    QPointer<frmOrvane> pPopup = Start(std::move(oPopup));
    TickUntilArrived(pPopup);

    QTest::mouseClick(pPopup->findChild<QTableWidget*>(QStringLiteral("flxGrid"))->viewport(),
                      Qt::RightButton, {}, QPoint(2, 2));

    QVERIFY(!pPopup->isVisible());
    QVERIFY(oBrowser.cOpened.isEmpty());
    const QList<frmStickyOrvane*> cSticky = VisibleStickyWindows();
    QCOMPARE(cSticky.size(), 1);
    QCOMPARE(cSticky.first()->GetTitle(), QStringLiteral("Keep me"));
    QCOMPARE(cSticky.first()->windowTitle(), QStringLiteral("Keep me"));
    QCOMPARE(cSticky.first()->GetGoURL(), QStringLiteral("https://weather.example/"));
    // The logo is compared in the sticky window's own pixel format, so a format difference alone
    // does not fail the check.
    QCOMPARE(cSticky.first()->LogoPicture(),
             DrawLogo().convertToFormat(cSticky.first()->LogoPicture().format()));
    const QList<AlertItem> cCopied = cSticky.first()->Items();
    QCOMPARE(cCopied.size(), cItems.size());
    // Descriptions and texts must match item by item, in the same order.
    for (qsizetype i = 0; i < cItems.size(); ++i) {
        QCOMPARE(cCopied.at(i).sDescription, cItems.at(i).sDescription);
        QCOMPARE(cCopied.at(i).sText, cItems.at(i).sText);
    }
    // Counted once, as the popup.
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lCountBefore + 1);
    // The sticky window is not counted by placement as a displayed popup.
    QCOMPARE(oPlacement.DisplayedPopups(), 0);
}

void tst_frmOrvane::cloneCopiesTheContent()
{
    frmOrvane oSource(oTransfer, oPlacement);
    // The plugin ID is set so that the test can show the copies do not carry it: both report 0.
    oSource.iPluginID = 42;
    oSource.TimeMultiplier = 2;
    oSource.DoNotCountAsDisplayedAlert = true;
    oSource.SetTitle(QStringLiteral("Source"));
    oSource.SetGoURL(QStringLiteral("https://weather.example/source"));
    oSource.SetExtraText(QStringLiteral("extra"));
    oSource.SetLastUpdate(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5)));
    // Positions 7 and 3 are added in that order, yet the copies list "Lines" first, so items come
    // back ordered by position.
    oSource.AddItem(QString(), QStringLiteral("unnamed"), 7);
    oSource.AddItem(QStringLiteral("Lines"), QStringLiteral("one\r\ntwo"), 3);

    for (const bool bSticky : {false, true}) {
        // Both kinds of copy start hidden and carry the title, address, extra text, update time,
        // time multiplier and counting flag.
        const std::unique_ptr<AlertWindowBase> oCopy = modOrvane::CloneAlertWindow(oSource, bSticky);
        QCOMPARE(oCopy->IsSticky(), bSticky);
        QVERIFY(!oCopy->isVisible());
        QCOMPARE(oCopy->iPluginID, qint16(0));
        QCOMPARE(oCopy->TimeMultiplier, qint16(2));
        QVERIFY(oCopy->DoNotCountAsDisplayedAlert);
        QCOMPARE(oCopy->GetTitle(), QStringLiteral("Source"));
        QCOMPARE(oCopy->GetGoURL(), QStringLiteral("https://weather.example/source"));
        QCOMPARE(oCopy->GetExtraText(), QStringLiteral("extra"));
        QCOMPARE(oCopy->GetLastUpdate(), oSource.GetLastUpdate());
        const QList<AlertItem> cItems = oCopy->Items();
        QCOMPARE(cItems.size(), 2);
        QCOMPARE(cItems.at(0).sDescription, QStringLiteral("Lines"));
        QCOMPARE(cItems.at(0).sText, QStringLiteral("one\r\ntwo"));
        QCOMPARE(cItems.at(1).sDescription, QString());
        QCOMPARE(cItems.at(1).sText, QStringLiteral("unnamed"));
    }
}

// Fills a realistic alert, lets it arrive, and saves a picture of it; the only check is that the
// saved file is not empty.
void tst_frmOrvane::screenshot()
{
    auto oPopup = std::make_unique<frmOrvane>(oTransfer, oPlacement);
    FillRealisticAlert(*oPopup, oFolder.path());
    QPointer<frmOrvane> pPopup = Start(std::move(oPopup));
    TickUntilArrived(pPopup);

    const QString sPath = SaveScreenshot(pPopup, QStringLiteral("frmOrvane"));
    QVERIFY(QFileInfo(sPath).size() > 0);
}

QTEST_MAIN(tst_frmOrvane)
#include "tst_frmOrvane.moc"
