#include "FileDialogDriver.h"

#include <QApplication>
#include <QFileDialog>

FileDialogDriver::FileDialogDriver(const QString& sPath) : sAnswer(sPath)
{
    oTimer.setInterval(10);
    QObject::connect(&oTimer, &QTimer::timeout, &oTimer, [this] { Poll(); });
    oTimer.start();
}

void FileDialogDriver::Poll()
{
    auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!pDialog || !pDialog->isVisible())
        return;
    oTimer.stop();
    bSeen = true;
    sTitle = pDialog->windowTitle();
    sFolder = pDialog->directory().absolutePath();
    if (sAnswer.isEmpty()) {
        pDialog->reject();
        return;
    }
    pDialog->selectFile(sAnswer);
    // Public as a dialog, protected as a file dialog; the file dialog's own check runs.
    static_cast<QDialog*>(pDialog)->accept();
    // A path the dialog would not take must not leave the test waiting.
    if (pDialog->isVisible())
        pDialog->reject();
}
