#pragma once

// What the window manager of the test's display makes of a window, asked of
// the X server with xprop as a desktop's tools would ask.

#include <QString>

class QProcess;
class QWidget;

// A property of a window as the X server holds it ("" without xprop).
QString WindowProperty(const QWidget* pWindow, const char* sProperty);
// The actions the window manager allows on a window, once it has taken it
// in; empty when it has not within a while.
QString WaitForAllowedActions(const QWidget* pWindow);
// Starts openbox, where it is installed, and waits until it has taken pProbe
// (a shown window) in; false, with the process ended, when it did not.
bool StartWindowManager(QProcess& oProcess, const QWidget* pProbe);
