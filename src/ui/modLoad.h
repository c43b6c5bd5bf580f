#pragma once

#include <QString>

class QWidget;

// The desktop's open-file dialog for plugin files ("Orvane Files (*.orv)"
// first, then all files); the chosen path trimmed of spaces, or "" when the
// user cancels.
QString ShowOpenDialog(const QString& sTitle, QWidget* pOwner, const QString& sInitialDir);
// The desktop's save-file dialog for plugin files, starting at sSuggested
// (a folder and a name); the chosen path, or "" when the user cancels.
QString ShowSaveDialog(const QString& sTitle, QWidget* pOwner, const QString& sSuggested);
