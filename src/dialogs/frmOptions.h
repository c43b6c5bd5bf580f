#pragma once

// The options dialog: history tracking and size, the update style, start at
// log-on, saving alert content, the idle time after which the user counts
// as away, when a plugin that stopped working is reported, and how much of the value history is kept. It
// shows the settings in effect (and the history values that wait for the next start) and puts changes into
// effect with "Apply" or "Ok". "Clear the browser data" asks the program to remove the cookies and storage
// of pages run with their scripts, at once.
//
// Beside them, the alerts that also go elsewhere (the desktop's
// notifications, a push to an address, a command), each with a button that
// asks the program to send a test alert the way the dialog shows it now and
// tells what came of it, and the quiet hours.

#include "modConfiguration.h"

#include <QDialog>
#include <QHash>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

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
    // The program's answer to testAlertRequested: what came of it.
    void TestAlertAnswered(int iWay, const QString& sReport);

    // The ways an alert goes elsewhere, as testAlertRequested names them
    // (AlertRouting::Way).
    static constexpr int kWayNotification = 1;
    static constexpr int kWayPush = 2;
    static constexpr int kWayCommand = 3;

signals:
    void clearBrowserDataRequested();
    // A test alert that way, with the settings as the dialog shows them
    // (applied or not).
    void testAlertRequested(int iWay, const modConfiguration::Settings& oShown);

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
    void BuildElsewhere();
    void ElsewhereToggled();
    void TestAlert(int iWay);
    // The alerts-elsewhere and quiet-hours settings as shown, over oInto.
    void ShownElsewhere(modConfiguration::Settings& oInto) const;
    QLabel* ReportLabel(int iWay) const;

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

    QLabel* lblElsewhere = nullptr;
    QCheckBox* chkNotify = nullptr;
    QRadioButton* optNotifyAlso = nullptr;
    QRadioButton* optNotifyInstead = nullptr;
    QPushButton* cmdTestNotify = nullptr;
    QLabel* lblTestNotify = nullptr;
    QCheckBox* chkPush = nullptr;
    QLineEdit* txtPushAddress = nullptr;
    // The address as typed; the box shows it masked while it is not edited.
    QString sPushAddress;
    QLabel* lblPushForm = nullptr;
    QComboBox* cboPushForm = nullptr;
    QCheckBox* chkPushAway = nullptr;
    QPushButton* cmdTestPush = nullptr;
    QLabel* lblTestPush = nullptr;
    QCheckBox* chkCommand = nullptr;
    QLabel* lblCommandHint = nullptr;
    QPlainTextEdit* txtCommand = nullptr;
    QCheckBox* chkCommandAway = nullptr;
    QPushButton* cmdTestCommand = nullptr;
    QLabel* lblTestCommand = nullptr;
    QLabel* lblQuiet = nullptr;
    QCheckBox* chkQuiet = nullptr;
    QTimeEdit* tmeQuietFrom = nullptr;
    QLabel* lblQuietTo = nullptr;
    QTimeEdit* tmeQuietTo = nullptr;
    std::array<QCheckBox*, 7> chkQuietDays{};
    QLabel* lblQuietNote = nullptr;
};

// "Options..." of the main window: opens the dialog without blocking the
// program, or brings the open one to the front with what the user has typed
// so far. The dialog deletes itself when it closes.
frmOptions* ShowOptionsDialog(QWidget* pOwner);
