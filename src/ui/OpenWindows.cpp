/*
 * Restores, shows, raises and focuses a window, in that order.
 */
#include "OpenWindows.h"

void BringToFront(QWidget* pWindow)
{
    if (pWindow->isMinimized())
        pWindow->showNormal();
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
}
