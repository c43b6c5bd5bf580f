#pragma once

// Where popups go: one stack above the tray for the whole program, and the
// popups that wait until the screen is free again. Positions in twips.

#include <QtGlobal>
#include <memory>

class AlertWindowBase;
class frmOrvane;
class frmStickyOrvane;

namespace modOrvane {

// Popups placed and not yet closed.
int DisplayedPopups();
// The lowest y the next popup may occupy.
int StackBottom();
void SetStackBottom(int lTop);
int WorkAreaRight();
int QueuedPopups();

// The stack starts again at the bottom of the work area.
void ResetStackBottom();
void UpdateWorkAreaRight();

void PopupPlaced();
// A placed popup went away; when it was the last one the stack starts again
// at the bottom and the waiting popups are shown.
void PopupClosed();
void QueuePopup(frmOrvane* pPopup);
void ShowQueuedPopups();

// A new, hidden, unstarted window of the asked kind with the source's
// content: title, logo picture, items, address, last update, extra text and
// the two counting fields. The plugin id stays 0.
std::unique_ptr<AlertWindowBase> CloneAlertWindow(const AlertWindowBase& oSource, bool bSticky);

// The plugin's sticky window that is open now, or null.
frmStickyOrvane* FindVisibleStickyWindow(qint16 iPluginID);

// At exit: every alert window that belongs to itself (shown or waiting) goes.
void CloseAllAlertWindows();

} // namespace modOrvane
