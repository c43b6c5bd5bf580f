#pragma once

#include "AlertWindowBase.h"

class QLabel;
class QStatusBar;

// The alert as an ordinary window that stays until the user closes it or
// clicks it. A plugin has one at most: a newer alert moves into the open
// window (TransferDataFrom).
class frmStickyOrvane : public AlertWindowBase {
    Q_OBJECT

public:
    frmStickyOrvane(QNetworkAccessManager& oTransfer, PopupPlacement& oPlacement);

    bool IsSticky() const override { return true; }
    // Counts the alert unless DoNotCountAsDisplayedAlert is set.
    void animate() override { animate(TimeMultiplier, DoNotCountAsDisplayedAlert); }
    // Lays out, shows, brings to the front and flashes the window; the time
    // multiplier is accepted for the popup's sake and ignored.
    void animate(qint16 iTimeMultiplier, bool bDoNotCountAsDisplayedAlert);
    void goURL() override;

    // Takes over the logo and items of a newer, unstarted sticky window of
    // the same plugin; title, address and place on the screen stay.
    void TransferDataFrom(const frmStickyOrvane& frmNewData);

protected:
    void TitleChanged() override;
    void ContentClicked(Qt::MouseButton button) override;

private:
    void LayoutStickyWindow();
    bool EnsureWidth(int w);
    bool EnsureHeight(int h);
    void ApplySize();
    void CentreWindow();
    void SetStatusText(const QString& sText);

    QStatusBar* statBar;
    QLabel* lblStatus;

    int lWidth = 0;
    int lHeight = 0;
    bool bCentred = false;
};
