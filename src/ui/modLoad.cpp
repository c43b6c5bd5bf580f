/*
 * Opens Qt's open and save file dialogs with one shared filter list; both give an empty string
 * when the user cancels.
 */
#include "modLoad.h"

#include <QFileDialog>

namespace {

const QString kFilters = QStringLiteral("Orvane Files (*.orv);;All Files (*)");

} // namespace

QString ShowOpenDialog(const QString& sTitle, QWidget* pOwner, const QString& sInitialDir)
{
    return QFileDialog::getOpenFileName(pOwner, sTitle, sInitialDir, kFilters).trimmed();
}

QString ShowSaveDialog(const QString& sTitle, QWidget* pOwner, const QString& sSuggested)
{
    // Unlike the open path, this one is not trimmed.
    return QFileDialog::getSaveFileName(pOwner, sTitle, sSuggested, kFilters);
}
