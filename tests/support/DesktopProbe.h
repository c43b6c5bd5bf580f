#pragma once

// What the desktop sees of a program running in a test's virtual display,
// asked of the X tools (xdotool, xwininfo) the way a user's desktop would.

#include <QString>
#include <QStringList>

// The full path of a tool on PATH, or "" when it is missing.
QString Tool(const char* sName);
// The ids of the visible windows with exactly this title.
QStringList VisibleWindows(const QString& sTitle);
// Whether the tray host window with this title holds a window of Orvane: an
// embedded tray icon is a window of the program's class inside the host.
bool TrayHoldsAnIcon(const QString& sTrayTitle);
