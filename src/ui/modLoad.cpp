#include "modLoad.h"

#include <QFileDialog>

QString ShowOpenDialog(const QString& sTitle, QWidget* pOwner, const QString& sInitialDir)
{
    const QString sFilters = QStringLiteral("Orvane Files (*.orv);;All Files (*)");
    return QFileDialog::getOpenFileName(pOwner, sTitle, sInitialDir, sFilters).trimmed();
}
