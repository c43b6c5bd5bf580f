#include "frmOrvane.h"

#include "AlertItemsGrid.h"
#include "PictureBoxWidget.h"
#include "PopupPlacement.h"
#include "ScreenTwips.h"
#include "frmStickyOrvane.h"
#include "modConfiguration.h"
#include "modHttp.h"
#include "modOrvane.h"
#include "modUtilitiesUi.h"
#include "modXPTheme.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kDwellTicks = 400;
// Up to 8 steps of 15 twips: at most 120 twips a tick.
constexpr int kSlideSteps = 8;
constexpr int kSlideStep = 15;
// Between 10 and 16 ms keeps the speed and the dwell the popups were made for.
constexpr int kTickMilliseconds = 15;
constexpr int kTitleLeft = 30;
constexpr int kTitleHeight = 270;
constexpr int kExtraTextLeft = 150;
constexpr int kBarLeft = 240;
constexpr int kBarTop = 1560;
constexpr int kBarHeight = 225;

} // namespace

frmOrvane::frmOrvane(QNetworkAccessManager& oTransfer, PopupPlacement& oPlacement)
    : AlertWindowBase(oTransfer, oPlacement, QSize(1185, 30),
                      Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint),
      fraTitle(new QFrame(this)), lblTitle(new QLabel(fraTitle)), pgbTimeRemaining(new QProgressBar(this)),
      cmdClose(new QPushButton(QStringLiteral("&Close"), this)), tmrAnimate(new QTimer(this))
{
    setObjectName(QStringLiteral("frmOrvane"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    fraTitle->setObjectName(QStringLiteral("fraTitle"));
    fraTitle->setFrameShape(QFrame::NoFrame);
    fraTitle->setAutoFillBackground(true);
    QPalette oDark = fraTitle->palette();
    oDark.setColor(QPalette::Window, QColor(55, 55, 55));
    oDark.setColor(QPalette::WindowText, Qt::white);
    fraTitle->setPalette(oDark);
    SetGeometryTwips(fraTitle, 0, 0, 6495, kTitleHeight);

    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setTextFormat(Qt::PlainText);
    SetGeometryTwips(lblTitle, kTitleLeft, 30, 6375, 255);

    picLogo->MoveToTwips(120, 360);
    picSponsor->MoveToTwips(120, 360);
    SetGeometryTwips(lblExtraText, kExtraTextLeft, 480, 3855, 255);
    SetGeometryTwips(flxGrid, kGridLeft, 600, 3855, 795);

    pgbTimeRemaining->setObjectName(QStringLiteral("pgbTimeRemaining"));
    pgbTimeRemaining->setTextVisible(false);
    SetGeometryTwips(pgbTimeRemaining, kBarLeft, kBarTop, 3975, kBarHeight);
    pgbTimeRemaining->hide();

    // Never seen: the popup takes no focus. It keeps the window's own way
    // of closing early, as the end of the dwell does.
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    cmdClose->hide();
    connect(cmdClose, &QPushButton::clicked, this, [this] { CloseWindow(); });

    tmrAnimate->setObjectName(QStringLiteral("tmrAnimate"));
    tmrAnimate->setTimerType(Qt::PreciseTimer);
    tmrAnimate->setInterval(kTickMilliseconds);
    connect(tmrAnimate, &QTimer::timeout, this, &frmOrvane::AnimateStep);

    ApplyButtonTheme(this);
    WatchClicks();
}

void frmOrvane::TitleChanged()
{
    lblTitle->setText(sTitle);
    // Never shown as a caption; it names the window to the desktop's tools.
    setWindowTitle(sTitle);
}

void frmOrvane::animate()
{
    if (bClosing || tmrAnimate->isActive())
        return;
    LayoutWindow();
    if (!PlaceWindow())
        return;

    SetWindowTopMost(this, false);
    iDwellTicks = TimeMultiplier > 0 ? kDwellTicks * TimeMultiplier : kDwellTicks;
    iTicks = 0;
    pgbTimeRemaining->setMaximum(iDwellTicks);
    pgbTimeRemaining->setValue(iDwellTicks);
    tmrAnimate->start();
    bPlaced = true;
    oPlacement.PopupPlaced();
    if (!DoNotCountAsDisplayedAlert)
        modConfiguration::CountDisplayedAlert(false);
}

void frmOrvane::LayoutWindow()
{
    const int lLabelWidth = TextWidthTwips(font(), sTitle);
    SetGeometryTwips(lblTitle, kTitleLeft, 30, lLabelWidth, 255);
    int lFrameWidth = lLabelWidth + 2 * kTitleLeft + 90;
    int lRunning = std::max(lFrameWidth, 0);

    const ContentLayout oContent = LayoutContent(kExtraTextLeft);
    lRunning = std::max(lRunning, oContent.lPicturesWidth);
    lRunning = std::max(lRunning, oContent.lExtraTextWidth);
    PlaceGrid(oContent.lGridTop, oContent.lGridWidth, oContent.lGridHeight);
    lRunning = std::max(lRunning, oContent.lGridWidth + 2 * kGridLeft + 90);

    const int lGridBottom = oContent.lGridTop + oContent.lGridHeight;
    const int lBarWidth = lRunning - kBarLeft - 180;
    if (bShowProgressBar) {
        SetGeometryTwips(pgbTimeRemaining, kBarLeft, lGridBottom + 120, lBarWidth, kBarHeight);
        lHeight = lGridBottom + kBarHeight + 240 + 90;
    } else {
        SetGeometryTwips(pgbTimeRemaining, kBarLeft, kBarTop, lBarWidth, kBarHeight);
        lHeight = lGridBottom + 120 + 90;
    }
    if (numberOfItems() == 0)
        lHeight -= 120 + oContent.lGridHeight;

    lWidth = lRunning;
    lFrameWidth = lWidth;
    // Wider than 99 % of half the screen: cut to 98 %. The title strip and
    // the grid keep their widths; the window's edge cuts them.
    if (lWidth > iMaxWidth - iMaxWidth / 100)
        lWidth = iMaxWidth - 2 * (iMaxWidth / 100);

    SetGeometryTwips(fraTitle, 0, 0, lFrameWidth, kTitleHeight);
    setFixedSize(TwipsToPixelsX(lWidth), TwipsToPixelsY(lHeight));
}

bool frmOrvane::PlaceWindow()
{
    // Over an open menu a popup would hide its items and take its clicks.
    if (QMenu* pMenu = oPlacement.OpenMenu()) {
        oPlacement.QueueBehindMenu(this, pMenu);
        return false;
    }
    // On a free screen the stack starts from where the work area and the
    // tray icon are now: the icon docks after the start and may move.
    if (oPlacement.DisplayedPopups() == 0)
        oPlacement.ResetStackBottom();
    const QRect oScreen = ScreenTwips();
    const int lStackBottom = oPlacement.StackBottom();
    lTargetTop = lStackBottom - lHeight;
    // Only a popup that would be the only one may reach above the screen.
    if (lTargetTop < oScreen.top() && oPlacement.DisplayedPopups() > 0) {
        oPlacement.QueuePopup(this);
        return false;
    }
    lStartTop = lStackBottom;
    MoveToTwips(oPlacement.WorkAreaRight() - lWidth - oScreen.width() / 100,
                oScreen.top() + oScreen.height());
    if (lTargetTop < lStackBottom)
        oPlacement.SetStackBottom(lTargetTop);
    pgbTimeRemaining->setVisible(bShowProgressBar);
    return true;
}

void frmOrvane::MoveToTwips(int lNewLeft, int lNewTop)
{
    lLeft = lNewLeft;
    lTop = lNewTop;
    move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
}

void frmOrvane::AnimateStep()
{
    const QRect oScreen = ScreenTwips();
    if (lTop == oScreen.top() + oScreen.height())
        MoveToTwips(lLeft, lStartTop);

    if (lTop > lTargetTop) {
        int lNewTop = lTop;
        for (int i = 0; i < kSlideSteps && lNewTop > lTargetTop; ++i)
            lNewTop -= kSlideStep;
        MoveToTwips(lLeft, lNewTop);
    } else if (iTicks < iDwellTicks) {
        ++iTicks;
        if (iTicks % 10 == 0)
            pgbTimeRemaining->setValue(pgbTimeRemaining->maximum() - iTicks);
    } else {
        CloseWindow();
    }
}

void frmOrvane::CloseWindow()
{
    if (bClosing)
        return;
    bClosing = true;
    tmrAnimate->stop();
    hide();
    if (bPlaced)
        oPlacement.PopupClosed();
    deleteLater();
}

void frmOrvane::goURL()
{
    LaunchInBrowser(sGoURL);
    CloseWindow();
}

void frmOrvane::ContentClicked(Qt::MouseButton button)
{
    if (bClosing)
        return;
    if (button != Qt::RightButton) {
        goURL();
        return;
    }
    // The user wants to keep this alert: the same content in a sticky
    // window, which was counted already as this popup.
    std::unique_ptr<AlertWindowBase> oSticky = modOrvane::CloneAlertWindow(*this, true);
    static_cast<frmStickyOrvane*>(oSticky.release())->animate(0, true);
    CloseWindow();
}

void frmOrvane::paintEvent(QPaintEvent* pEvent)
{
    AlertWindowBase::paintEvent(pEvent);
    // The thin dark edge of a notification, matching the title strip.
    QPainter painter(this);
    painter.setPen(QColor(55, 55, 55));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
