/*
 * The sticky alert window is a framed, fixed-size window that shows an alert's content with a
 * status line giving its last update. Once animate() runs, closing it by the close box, Escape or
 * goURL() deletes it, so it owns itself. animate() writes the status text first, because the
 * layout measures it. The layout then grows lWidth and lHeight, in twips, through EnsureWidth and
 * EnsureHeight, and ApplySize turns them into a client size and centres the window on its first
 * showing. TransferDataFrom refills an existing window and zeroes the size, so the next layout
 * measures the new content from nothing.
 */
#include "frmStickyOrvane.h"

#include "AlertItemsGrid.h"
#include "PictureBoxWidget.h"
#include "PopupPlacement.h"
#include "ScreenTwips.h"
#include "WindowFrame.h"
#include "modConfiguration.h"
#include "modHttp.h"
#include "modXPTheme.h"

#include <QApplication>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>

namespace {

// Status bar height in twips. It is counted in the window's height demand and sets the status
// bar's geometry at the client's bottom.
constexpr int kStatusBarHeight = 300;
// What the window manager's frame takes of the window's size: the borders
// and the caption bar. The layout sizes the whole window, as it is placed.
constexpr int kFrameWidth = 90;
constexpr int kFrameHeight = 90 + 270;

} // namespace

frmStickyOrvane::frmStickyOrvane(QNetworkAccessManager& oTransfer, PopupPlacement& oPlacement)
    : AlertWindowBase(oTransfer, oPlacement, QSize(1185, 135),
                      Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      statBar(new QStatusBar(this)), lblStatus(new QLabel(statBar))
{
    setObjectName(QStringLiteral("frmStickyOrvane"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Fixed size: close and minimise boxes, no maximise box.
    KeepFixedFrame(this, true, true);

    picLogo->MoveToTwips(120, 120);
    picSponsor->MoveToTwips(120, 120);
    SetGeometryTwips(lblExtraText, 120, 360, 6015, 255);
    SetGeometryTwips(flxGrid, kGridLeft, 1320, 3855, 1095);

    statBar->setObjectName(QStringLiteral("statBar"));
    statBar->setSizeGripEnabled(false);
    statBar->setFont(AlertFont(false));
    statBar->setStyleSheet(
        QStringLiteral("QStatusBar { background: rgb(244, 244, 244);"
                       " border-top: 1px solid rgb(214, 214, 214); }"
                       "QStatusBar::item { border: none; }"
                       "QStatusBar QLabel { padding-left: 4px; color: rgb(64, 64, 64); }"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    statBar->addWidget(lblStatus, 1);

    // Escape closes the window without opening anything, as the close box does.
    auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(pEscape, &QShortcut::activated, this, &QWidget::close);

    ApplyButtonTheme(this);
    // The status bar is left out, so a click on the status line does not open the alert's address.
    WatchClicks({statBar});
}

void frmStickyOrvane::TitleChanged()
{
    setWindowTitle(sTitle);
}

void frmStickyOrvane::SetStatusText(const QString& sText)
{
    lblStatus->setText(sText);
}

// The first argument, the time multiplier, is ignored here. A popup turned sticky passes true, so
// it is not counted a second time.
void frmStickyOrvane::animate(qint16, bool bDoNotCountAsDisplayedAlert)
{
    SetStatusText(QStringLiteral("Update: ") + LastUpdateText());
    LayoutStickyWindow();
    show();
    raise();
    activateWindow();
    QApplication::alert(this);
    if (!bDoNotCountAsDisplayedAlert)
        modConfiguration::CountDisplayedAlert(false);
}

// Grows lWidth to at least w and never shrinks it. Past iMaxWidth it is cut to iMaxWidth and the
// call gives false. For example, with iMaxWidth 9600 and w 12000, lWidth becomes 9600.
bool frmStickyOrvane::EnsureWidth(int w)
{
    if (lWidth < w)
        lWidth = w;
    if (lWidth <= iMaxWidth)
        return true;
    lWidth = iMaxWidth;
    return false;
}

// The height is capped at the screen height. A height equal to the screen's also gives false.
bool frmStickyOrvane::EnsureHeight(int h)
{
    if (lHeight < h)
        lHeight = h;
    const int lScreenHeight = ScreenTwips().height();
    if (lHeight < lScreenHeight)
        return true;
    lHeight = lScreenHeight;
    return false;
}

void frmStickyOrvane::LayoutStickyWindow()
{
    EnsureWidth(TextWidthTwips(font(), sTitle) + 90 + 810);
    // The title bar holds the window's icon and boxes beside the title.
    const int lTitleWidth = TitleBarWidthTwips(sTitle);
    EnsureWidth(lTitleWidth);
    EnsureWidth(TextWidthTwips(font(), lblStatus->text()) + 90);

    const ContentLayout oContent = LayoutContent(120);
    EnsureWidth(oContent.lPicturesWidth);
    // The extra text may widen the window past half the screen.
    if (oContent.lExtraTextWidth > lWidth)
        lWidth = oContent.lExtraTextWidth;

    int lGridWidth = oContent.lGridWidth;
    EnsureWidth(lGridWidth + 2 * kGridLeft + 90);
    // Without items, the grid's height and its 240-twip margin are left out of the demand.
    if (numberOfItems() > 0)
        EnsureHeight(oContent.lGridTop + oContent.lGridHeight + 240 + 90 + 270 + kStatusBarHeight);
    else
        EnsureHeight(oContent.lGridTop + 90 + 270 + kStatusBarHeight);
    if (!EnsureWidth(0))
        lGridWidth -= 2 * kGridLeft + 90;
    PlaceGrid(oContent.lGridTop, lGridWidth, oContent.lGridHeight);
    // A title wider than the window may grow is cut in the title bar: the
    // window tells it whole when the mouse rests on it.
    setToolTip(lTitleWidth > lWidth ? sTitle : QString());

    ApplySize();
}

void frmStickyOrvane::ApplySize()
{
    // A minimised or maximised window keeps its size, and bCentred stays false, so a later
    // ApplySize still centres it.
    if (isMinimized() || isMaximized())
        return;
    // The layout sizes the whole window, frame included; the client gets the rest. For example,
    // lWidth 4500 gives a client 4410 twips wide.
    const int iClientWidth = TwipsToPixelsX(lWidth - kFrameWidth);
    const int iClientHeight = TwipsToPixelsY(lHeight - kFrameHeight);
    setFixedSize(iClientWidth, iClientHeight);
    const int iStatusHeight = TwipsToPixelsY(kStatusBarHeight);
    statBar->setGeometry(0, iClientHeight - iStatusHeight, iClientWidth, iStatusHeight);
    // A later layout, after TransferDataFrom, keeps the window where it already is.
    if (!bCentred) {
        CentreWindow();
        bCentred = true;
    }
}

void frmStickyOrvane::CentreWindow()
{
    const int lTop = ScreenTwips().height() / 2 - lHeight / 2;
    const int lLeft = oPlacement.WorkAreaRight() / 2 - lWidth / 2;
    move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
}

void frmStickyOrvane::TransferDataFrom(const frmStickyOrvane& frmNewData)
{
    // Only the logo and items are copied; the update time becomes now rather than the source's
    // time.
    flxGrid->RemoveAllItems();
    SetLogoPicture(frmNewData.LogoPicture());
    SetLastUpdate(QDateTime::currentDateTime());
    int iRow = 0;
    for (const AlertItem& oItem : frmNewData.Items())
        AddItem(oItem.sDescription, oItem.sText, iRow++);
    lWidth = 0;
    lHeight = 0;
}

void frmStickyOrvane::goURL()
{
    LaunchInBrowser(sGoURL);
    close();
}

// Any mouse button opens the address; there is no right-click case as in the popup.
void frmStickyOrvane::ContentClicked(Qt::MouseButton)
{
    goURL();
}
