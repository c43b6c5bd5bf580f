#pragma once

// The window-bound shared routines.

#include <QString>

class QWidget;

// The program's information message box, titled "Orvane".
void ShowMessage(const QString& sText, QWidget* pParent = nullptr);
// The same box without waiting for it: shown, and closed by the user
// whenever, while the program goes on (for notices that come from within
// other work).
void ShowNotice(const QString& sText, QWidget* pParent = nullptr);

// Keeps the window above all others (or releases it) and shows it without
// activating it. The window keeps Qt::WA_ShowWithoutActivating from then on.
void SetWindowTopMost(QWidget* pWindow, bool bRemoveTopMost);

// Asks the user, then moves the file to the desktop's trash; true when the file is gone.
bool RecycleFile(const QString& sPath, QWidget* pParent = nullptr);
