#pragma once

// The routines every alert window shares: copying one into a new window, and
// finding a plugin's open sticky window. Where popups go is PopupPlacement's.

#include <QtGlobal>
#include <memory>

class AlertWindowBase;
class frmStickyOrvane;

namespace modOrvane {

// A new, hidden, unstarted window of the asked kind with the source's
// content: title, logo picture, items, address, last update, extra text and
// the two counting fields; it is placed as the source is. The plugin id
// stays 0.
std::unique_ptr<AlertWindowBase> CloneAlertWindow(const AlertWindowBase& oSource, bool bSticky);

// The plugin's sticky window that is open now, or null.
frmStickyOrvane* FindVisibleStickyWindow(qint16 iPluginID);

} // namespace modOrvane
