#pragma once

#include "AlertWindow.h"

class AlertWindowBase;
class QNetworkAccessManager;

// Makes the real alert windows for the update cycle: the animated popup or
// the sticky window, hidden and empty.
class AlertWindowMaker : public AlertWindowFactory {
public:
    explicit AlertWindowMaker(QNetworkAccessManager& oTransfer) : oTransfer(oTransfer) {}
    std::unique_ptr<AlertWindow> CreateAlertWindow(bool bSticky) override;
    // The same for the program's own alerts, as the window it is.
    std::unique_ptr<AlertWindowBase> MakeWindow(bool bSticky);

private:
    QNetworkAccessManager& oTransfer;
};
