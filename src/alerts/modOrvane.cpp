#include "modOrvane.h"

#include "frmOrvane.h"
#include "frmStickyOrvane.h"

#include <QApplication>

namespace modOrvane {

std::unique_ptr<AlertWindowBase> CloneAlertWindow(const AlertWindowBase& oSource, bool bSticky)
{
    std::unique_ptr<AlertWindowBase> oCopy;
    if (bSticky)
        oCopy = std::make_unique<frmStickyOrvane>(oSource.Transfer(), oSource.Placement());
    else
        oCopy = std::make_unique<frmOrvane>(oSource.Transfer(), oSource.Placement());
    oCopy->DoNotCountAsDisplayedAlert = oSource.DoNotCountAsDisplayedAlert;
    oCopy->TimeMultiplier = oSource.TimeMultiplier;
    oCopy->SetLastUpdate(oSource.GetLastUpdate());
    oCopy->SetLogoPicture(oSource.LogoPicture());
    oCopy->SetTitle(oSource.GetTitle());
    oCopy->SetGoURL(oSource.GetGoURL());
    oCopy->SetExtraText(oSource.GetExtraText());
    // The values as they were added, not as one window wrapped them: the
    // copy wraps them to its own width and keeps their own line breaks.
    int iRow = 0;
    for (const AlertItem& oItem : oSource.Items())
        oCopy->AddItem(oItem.sDescription, oItem.sText, iRow++);
    return oCopy;
}

frmStickyOrvane* FindVisibleStickyWindow(qint16 iPluginID)
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        auto* pSticky = qobject_cast<frmStickyOrvane*>(pWindow);
        if (pSticky && pSticky->isVisible() && pSticky->iPluginID == iPluginID)
            return pSticky;
    }
    return nullptr;
}

} // namespace modOrvane
