#include "PopupPlacement.h"

#include "ScreenTwips.h"
#include "frmOrvane.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <algorithm>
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
    // A tray that reserves no strip of the screen lies inside the work area:
    // the popups rise from above its icon. An icon in the upper half is out
    // of their way.
    const QRect oIconPixels = fnTrayIconArea ? fnTrayIconArea() : QRect();
    if (!oIconPixels.isValid())
        return;
    const QRect oIcon(PixelsToTwipsX(oIconPixels.x()), PixelsToTwipsY(oIconPixels.y()),
                      PixelsToTwipsX(oIconPixels.width()), PixelsToTwipsY(oIconPixels.height()));
    if (oIcon.intersects(oWorkArea) && oIcon.center().y() > oWorkArea.center().y())
        lStackBottom = std::min(lStackBottom, oIcon.top());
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

QMenu* PopupPlacement::OpenMenu() const
{
    for (const QPointer<QMenu>& pMenu : cOpenWatchedMenus) {
        if (pMenu)
            return pMenu;
    }
    // The program's own menus are popup windows while they are open; a
    // submenu is the active one while it is open over its parent.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void PopupPlacement::WatchMenu(QMenu& oMenu)
{
    QMenu* pMenu = &oMenu;
    if (cWatchedMenus.contains(pMenu))
        return;
    cWatchedMenus.append(pMenu);
    QObject::connect(pMenu, &QMenu::aboutToShow, &oMenuSignals, [this, pMenu] {
        if (!cOpenWatchedMenus.contains(pMenu))
            cOpenWatchedMenus.append(pMenu);
    });
    QObject::connect(pMenu, &QMenu::aboutToHide, &oMenuSignals, [this, pMenu] {
        cOpenWatchedMenus.removeAll(pMenu);
        MenuClosed();
    });
}

void PopupPlacement::QueueBehindMenu(frmOrvane* pPopup, QMenu* pMenu)
{
    QueuePopup(pPopup);
    if (!pMenu || cWatchedMenus.contains(pMenu))
        return;
    // A menu that is destroyed while open hides without saying so.
    QObject::connect(
        pMenu, &QMenu::aboutToHide, &oMenuSignals, [this] { MenuClosed(); }, Qt::SingleShotConnection);
    QObject::connect(
        pMenu, &QObject::destroyed, &oMenuSignals, [this] { MenuClosed(); }, Qt::SingleShotConnection);
}

void PopupPlacement::MenuClosed()
{
    if (bMenuClosing)
        return;
    bMenuClosing = true;
    // The menu is still on the screen while it says it hides; the waiting
    // popups come once it is gone. Each one looks again: under a submenu
    // that closed its parent menu may still be open.
    QTimer::singleShot(0, &oMenuSignals, [this] {
        bMenuClosing = false;
        ShowQueuedPopups();
    });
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
