#pragma once

#include "AlertWindowBase.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The animated popup: slides up above the tray at the right edge of the work
// area, stays for a number of ticks and disappears. Popups stack above one
// another; one that does not fit waits until the screen is free (PopupPlacement).
// A left click opens the alert's page, a right click makes it a sticky window.
class frmOrvane : public AlertWindowBase {
    Q_OBJECT

public:
    frmOrvane(QNetworkAccessManager& oTransfer, PopupPlacement& oPlacement);

    bool IsSticky() const override { return false; }
    void animate() override;
    void goURL() override;
    void SetProgressBar(bool bShow) { bShowProgressBar = bShow; }

    // One tick of the slide and the dwell; the window's timer calls it.
    void AnimateStep();
    // The ticks the popup stays once it has arrived.
    int DwellTicks() const { return iDwellTicks; }

protected:
    void TitleChanged() override;
    void ContentClicked(Qt::MouseButton button) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void LayoutWindow();
    bool PlaceWindow();
    void MoveToTwips(int lLeft, int lTop);
    void CloseWindow();

    QFrame* fraTitle;
    QLabel* lblTitle;
    QProgressBar* pgbTimeRemaining;
    QPushButton* cmdClose;
    QTimer* tmrAnimate;

    int iDwellTicks = 0;
    int iTicks = 0;
    bool bShowProgressBar = false;
    bool bClosing = false;
    bool bPlaced = false;
    int lTargetTop = 0;
    int lStartTop = 0;
    int lLeft = 0;
    int lTop = 0;
    int lWidth = 0;
    int lHeight = 0;
};
