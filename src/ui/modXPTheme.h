#pragma once

class QWidget;

// True when the desktop's own style draws the buttons (a native or desktop
// theme); Qt's plain built-in styles do not count.
bool ThemesActive();

// Every window calls this on itself when it is built: its push buttons get
// our flat look on light grey, unless the desktop's style draws them.
void ApplyButtonTheme(QWidget* pWindow);

// Centres a window on the screen it is on.
void CentreOnScreen(QWidget* pWindow);
// Centres a dialog over its owner window, or on the screen without one.
void CentreOnOwner(QWidget* pDialog);

// The pale gradient behind the buttons at the foot of the dialogs, from
// iTopPixels down to the bottom edge; call it from the paint event.
void PaintFootGradient(QWidget* pWindow, int iTopPixels);

// The program's windows are white with black text, whatever the desktop's
// colours.
void UseWhiteBackground(QWidget* pWindow);
