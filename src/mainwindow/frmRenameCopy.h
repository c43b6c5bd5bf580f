#pragma once

// The rename dialog of a plugin copy: shows the plugin's title and lets the
// user change its copy name. It does not block the program; there is at most
// one for each active plugin.

#include <QDialog>
#include <QString>

class PluginLibrary;
class clsPlugin;
class QLabel;
class QLineEdit;
class QPushButton;

class frmRenameCopy : public QDialog {
    Q_OBJECT

public:
    explicit frmRenameCopy(PluginLibrary& oLibrary, QWidget* pOwner = nullptr);
    ~frmRenameCopy() override;

    // The plugin being renamed.
    qint16 iPluginID = 0;

    void Rename(clsPlugin& oPlugin);

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void Ok();

    PluginLibrary& oLibrary;
    // Only compared, never followed: the plugin is looked up again in the
    // library when Ok is pressed, since it may have been deactivated since.
    const clsPlugin* pPlugin = nullptr;
    bool bPlaced = false;

    QLabel* lblPlugin;
    QLabel* lblOutPlugin;
    QLabel* lblRenameCopy;
    QLineEdit* txtCopyName;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};

// The open rename dialog of this plugin, or null.
frmRenameCopy* FindRenameDialog(qint16 iPluginID);

// Brings the plugin's rename dialog to the front, or opens one.
frmRenameCopy* OpenRenameCopyDialog(PluginLibrary& oLibrary, clsPlugin& oPlugin, QWidget* pOwner = nullptr);
