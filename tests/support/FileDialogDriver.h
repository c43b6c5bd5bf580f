#pragma once

#include <QString>
#include <QTimer>

// Answers the next file dialog with a path, as a user would pick it, and
// records the dialog's title and folder. Set Qt::AA_DontUseNativeDialogs in
// the test, so that the dialog is Qt's own and can be driven.
class FileDialogDriver {
public:
    // An empty path cancels the dialog.
    explicit FileDialogDriver(const QString& sPath);

    bool bSeen = false;
    QString sTitle;
    QString sFolder;

private:
    void Poll();

    QTimer oTimer;
    QString sAnswer;
};
