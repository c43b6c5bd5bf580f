#pragma once

// The options dialog: history tracking and size, the update style, start at
// log-on, saving alert content, the idle time after which the user counts
// as away, when a plugin that stopped working is reported, and how much of the value history is kept. It
// shows the settings in effect (and the history values that wait for the next start) and puts changes into
// effect with "Apply" or "Ok". "Clear the browser data" asks the program to remove the cookies and storage
// of pages run with their scripts, at once.

#include "modConfiguration.h"

#include <QDialog>
#include <QHash>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmOptions : public QDialog {
    Q_OBJECT

public:
    explicit frmOptions(QWidget* pOwner = nullptr);
    ~frmOptions() override;

    // Settings to controls.
    void FillOptions();
    // Controls to settings: puts them into effect, saves them and sets the
    // start at log-on.
    void ApplyOptions();
    // The program's answer to clearBrowserDataRequested.
    void BrowserDataCleared(bool bCleared);

signals:
    void clearBrowserDataRequested();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildWindow();
    void Changed();
    void IdleToggled(bool bChecked);
    void HealthToggled(bool bChecked);
    void Apply();
    void Ok();
    void ClearBrowserData();

    bool bPlaced = false;

    QLabel* lblHistory = nullptr;
    QCheckBox* chkHistoryTrack = nullptr;
    QCheckBox* chkHistoryStyle = nullptr;
    QLabel* lblHistorySize = nullptr;
    QLineEdit* txtHistorySize = nullptr;
    QLabel* lblMyUpdates = nullptr;
    std::array<QRadioButton*, 3> optUpdateStyle{};
    QLabel* lblMiscellaneous = nullptr;
    QCheckBox* chkStartWhenWindowsStarts = nullptr;
    QCheckBox* chkMiscRememberPreviousValue = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* chkIdleMinutes = nullptr;
    QLineEdit* txtIdleMinutes = nullptr;
    QLabel* lblIdleMinutes = nullptr;
    QLabel* lblHealth = nullptr;
    QCheckBox* chkHealth = nullptr;
    QLabel* lblHealthChecks = nullptr;
    QLineEdit* txtHealthChecks = nullptr;
    QLabel* lblHealthMinutes = nullptr;
    QLineEdit* txtHealthMinutes = nullptr;
    QLabel* lblValueHistory = nullptr;
    QLabel* lblValueHistoryValues = nullptr;
    QLineEdit* txtValueHistoryValues = nullptr;
    QLabel* lblValueHistoryDays = nullptr;
    QLineEdit* txtValueHistoryDays = nullptr;
    QPushButton* cmdClearBrowserData = nullptr;
    QLabel* lblBrowserData = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;
    QHash<QLineEdit*, const modConfiguration::SettingDeclaration*> cNumberBoxes;
};

// "Options..." of the main window: opens the dialog without blocking the
// program, or brings the open one to the front with what the user has typed
// so far. The dialog deletes itself when it closes.
frmOptions* ShowOptionsDialog(QWidget* pOwner);
