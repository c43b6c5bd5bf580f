#pragma once

#include <QString>

class QWidget;

// The desktop's open-file dialog for plugin files ("Orvane Files (*.orv)"
// first, then all files); the chosen path trimmed of spaces, or "" when the
// user cancels.
QString ShowOpenDialog(const QString& sTitle, QWidget* pOwner, const QString& sInitialDir);
