#include "PopupPlacement.h"

#include "ScreenTwips.h"
#include "frmOrvane.h"

#include <QApplication>
#include <utility>

PopupPlacement::PopupPlacement()
{
    ResetStackBottom();
    UpdateWorkAreaRight();
}

PopupPlacement::~PopupPlacement()
{
    CloseAll();
}

void PopupPlacement::ResetStackBottom()
{
    const QRect oWorkArea = WorkAreaTwips();
    lStackBottom = oWorkArea.top() + oWorkArea.height();
}

void PopupPlacement::UpdateWorkAreaRight()
{
    const QRect oWorkArea = WorkAreaTwips();
    lWorkAreaRight = oWorkArea.left() + oWorkArea.width();
}

void PopupPlacement::PopupClosed()
{
    if (--iDisplayedPopups > 0)
        return;
    iDisplayedPopups = 0;
    ResetStackBottom();
    ShowQueuedPopups();
}

void PopupPlacement::QueuePopup(frmOrvane* pPopup)
{
    cPendingPopups.append(pPopup);
}

void PopupPlacement::ShowQueuedPopups()
{
    // A popup that does not fit again queues itself anew.
    const QList<QPointer<frmOrvane>> cWaiting = std::exchange(cPendingPopups, {});
    for (const QPointer<frmOrvane>& pPopup : cWaiting) {
        if (pPopup)
            pPopup->animate();
    }
}

void PopupPlacement::CloseAll()
{
    for (const QPointer<frmOrvane>& pPopup : std::exchange(cPendingPopups, {}))
        delete pPopup.data();
    // A shown window always belongs to itself.
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        const auto* pAlert = qobject_cast<AlertWindowBase*>(pWindow);
        if (pAlert && pAlert->isVisible() && &pAlert->Placement() == this)
            delete pWindow;
    }
    iDisplayedPopups = 0;
    ResetStackBottom();
}
