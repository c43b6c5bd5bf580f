#pragma once

#include "AlertWindow.h"

#include <QHash>
#include <QPointer>

class AlertWindowBase;
class PopupPlacement;
class QNetworkAccessManager;

// Makes the real alert windows for the update cycle: the animated popup or
// the sticky window, hidden and empty, placed by the program's placement. It
// knows the windows it made, so that the presenter takes one back as the
// window it is without asking the type of whatever it is handed.
class AlertWindowMaker : public AlertWindowFactory {
public:
    AlertWindowMaker(QNetworkAccessManager& oTransfer, PopupPlacement& oPlacement);

    std::unique_ptr<AlertWindow> CreateAlertWindow(bool bSticky) override;
    // The same for the program's own alerts, as the window it is.
    std::unique_ptr<AlertWindowBase> MakeWindow(bool bSticky);
    // A window made by CreateAlertWindow and not yet taken back, as the
    // window it is; anything else is closed and gives null.
    std::unique_ptr<AlertWindowBase> TakeBack(std::unique_ptr<AlertWindow> oWindow);

    QNetworkAccessManager& Transfer() const { return oTransfer; }
    PopupPlacement& Placement() const { return oPlacement; }

private:
    QNetworkAccessManager& oTransfer;
    PopupPlacement& oPlacement;
    // The windows handed out through the engine's interface. A window that
    // is gone leaves a null pointer here, so that an address used again by
    // something else is never taken for it.
    QHash<const AlertWindow*, QPointer<AlertWindowBase>> cHandedOut;
};
