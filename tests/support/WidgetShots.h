#pragma once

#include <QString>

class QWidget;

// Saves what the window shows as <build folder>/screenshots/<name>.png, for a
// person to look at; returns the path, or "" when it could not be written.
QString SaveScreenshot(QWidget* pWindow, const QString& sName);
// The same for the whole screen, with every window on it (menus, popups,
// tool tips and the tray as a person sees them together).
QString SaveScreenScreenshot(const QString& sName);
