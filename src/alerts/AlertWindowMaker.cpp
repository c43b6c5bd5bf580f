#include "AlertWindowMaker.h"

#include "frmOrvane.h"
#include "frmStickyOrvane.h"

std::unique_ptr<AlertWindow> AlertWindowMaker::CreateAlertWindow(bool bSticky)
{
    return MakeWindow(bSticky);
}

std::unique_ptr<AlertWindowBase> AlertWindowMaker::MakeWindow(bool bSticky)
{
    if (bSticky)
        return std::make_unique<frmStickyOrvane>(oTransfer);
    return std::make_unique<frmOrvane>(oTransfer);
}
