#include "modOrvane.h"

#include "ScreenTwips.h"
#include "frmOrvane.h"
#include "frmStickyOrvane.h"

#include <QApplication>
#include <QList>
#include <QPointer>

namespace modOrvane {

namespace {

struct Placement {
    int iDisplayedPopups = 0;
    int lStackBottom = 0;
    int lWorkAreaRight = 0;
    QList<QPointer<frmOrvane>> cPendingPopups;
};

Placement& State()
{
    static Placement oState;
    return oState;
}

} // namespace

int DisplayedPopups()
{
    return State().iDisplayedPopups;
}

int StackBottom()
{
    return State().lStackBottom;
}

void SetStackBottom(int lTop)
{
    State().lStackBottom = lTop;
}

int WorkAreaRight()
{
    return State().lWorkAreaRight;
}

int QueuedPopups()
{
    return int(State().cPendingPopups.size());
}

void ResetStackBottom()
{
    const QRect oWorkArea = WorkAreaTwips();
    State().lStackBottom = oWorkArea.top() + oWorkArea.height();
}

void UpdateWorkAreaRight()
{
    const QRect oWorkArea = WorkAreaTwips();
    State().lWorkAreaRight = oWorkArea.left() + oWorkArea.width();
}

void PopupPlaced()
{
    ++State().iDisplayedPopups;
}

void PopupClosed()
{
    Placement& oState = State();
    if (--oState.iDisplayedPopups > 0)
        return;
    oState.iDisplayedPopups = 0;
    ResetStackBottom();
    ShowQueuedPopups();
}

void QueuePopup(frmOrvane* pPopup)
{
    State().cPendingPopups.append(pPopup);
}

void ShowQueuedPopups()
{
    // A popup that does not fit again queues itself anew.
    const QList<QPointer<frmOrvane>> cWaiting = std::exchange(State().cPendingPopups, {});
    for (const QPointer<frmOrvane>& pPopup : cWaiting) {
        if (pPopup)
            pPopup->animate();
    }
}

std::unique_ptr<AlertWindowBase> CloneAlertWindow(const AlertWindowBase& oSource, bool bSticky)
{
    std::unique_ptr<AlertWindowBase> oCopy;
    if (bSticky)
        oCopy = std::make_unique<frmStickyOrvane>(oSource.Transfer());
    else
        oCopy = std::make_unique<frmOrvane>(oSource.Transfer());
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

void CloseAllAlertWindows()
{
    Placement& oState = State();
    for (const QPointer<frmOrvane>& pPopup : std::exchange(oState.cPendingPopups, {}))
        delete pPopup.data();
    // A shown window always belongs to itself.
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (qobject_cast<AlertWindowBase*>(pWindow) && pWindow->isVisible())
            delete pWindow;
    }
    oState.iDisplayedPopups = 0;
    ResetStackBottom();
}

} // namespace modOrvane
