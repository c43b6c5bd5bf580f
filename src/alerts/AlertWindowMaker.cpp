#include "AlertWindowMaker.h"

#include "frmOrvane.h"
#include "frmStickyOrvane.h"

AlertWindowMaker::AlertWindowMaker(QNetworkAccessManager& oTransfer, PopupPlacement& oPlacement)
    : oTransfer(oTransfer), oPlacement(oPlacement)
{}

std::unique_ptr<AlertWindow> AlertWindowMaker::CreateAlertWindow(bool bSticky)
{
    // The ones that went away unpresented (a pass the program's end cut
    // short) are forgotten as new ones come.
    cHandedOut.removeIf([](const std::pair<const AlertWindow* const&, QPointer<AlertWindowBase>&>& oEntry) {
        return oEntry.second.isNull();
    });
    std::unique_ptr<AlertWindowBase> oWindow = MakeWindow(bSticky);
    const AlertWindow* pHandedOut = oWindow.get();
    cHandedOut.insert(pHandedOut, oWindow.get());
    return oWindow;
}

std::unique_ptr<AlertWindowBase> AlertWindowMaker::MakeWindow(bool bSticky)
{
    if (bSticky)
        return std::make_unique<frmStickyOrvane>(oTransfer, oPlacement);
    return std::make_unique<frmOrvane>(oTransfer, oPlacement);
}

std::unique_ptr<AlertWindowBase> AlertWindowMaker::TakeBack(std::unique_ptr<AlertWindow> oWindow)
{
    if (!oWindow)
        return nullptr;
    const QPointer<AlertWindowBase> pMade = cHandedOut.take(oWindow.get());
    if (!pMade) {
        oWindow->Close();
        return nullptr;
    }
    // The same object: the pointer kept is the window itself.
    oWindow.release();
    return std::unique_ptr<AlertWindowBase>(pMade.data());
}
