#pragma once

// The activation dialog: warns the user, shows the plugin's address, and
// offers the sticky flag and a copy name before a plugin becomes active. It
// does not block the program; there is at most one for each plugin file.

#include <QDialog>
#include <QString>
#include <functional>

class PluginLibrary;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class frmActivatePlugin : public QDialog {
    Q_OBJECT

public:
    // What "&Activate now" does: PluginLibrary::ActivatePlugin's arguments.
    using ActivateFunction = std::function<void(const QString& sFilename, bool bStickyUpdates,
                                                bool bCreateAsCopy, const QString& sCopyName, bool bImport)>;

    explicit frmActivatePlugin(ActivateFunction fnActivate, QWidget* pOwner = nullptr);
    explicit frmActivatePlugin(PluginLibrary& oLibrary, QWidget* pOwner = nullptr);
    ~frmActivatePlugin() override;

    void SetFilename(const QString& sFilename);
    QString GetFilename() const { return sFilename; }
    void SetImport(bool bImport);
    bool GetImport() const { return bImport; }
    void SetDuplicate(bool bDuplicate);
    void SetSticky(bool bSticky);
    void SetTitle(const QString& sTitle);
    // Shown shortened to the dialog's width, ending in "..." when cut.
    void SetStatusBarText(const QString& sText);

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void ActivateNow();

    ActivateFunction fnActivate;
    QString sFilename;
    bool bImport = false;
    bool bPlaced = false;

    QLabel* lblWarning;
    QCheckBox* chkStickyUpdates;
    QCheckBox* chkCreateAsCopy;
    QLineEdit* txtCopyName;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    QStatusBar* statBar;
    QLabel* lblStatus;
};

// The open activation dialog for exactly this path, or null.
frmActivatePlugin* FindActivationDialog(const QString& sFilename);

// Opens the activation dialog for a plugin file: nothing for an empty path;
// the dialog already open for the path comes to the front; a plugin that
// cannot be activated is explained to the user instead. Returns the dialog
// shown, or null.
frmActivatePlugin* OpenActivatePluginDialog(PluginLibrary& oLibrary, const QString& sFilename, bool bImport,
                                            bool bDuplicate, QWidget* pOwner = nullptr);
