#pragma once

// "URL Advanced Options": authentication (with a test of whether the page
// asks for it), HTTP parameters, the address opened when an alert is
// clicked, and the alert on an unreachable site, the expiry, asking for
// the address and running the page's scripts before reading it. Four sections, one at a time; choosing
// another section keeps what was set so far in the record, "&Ok" keeps everything, "&Cancel" (or closing it)
// drops what changed since the last switch. Parameters change the record's own list at once.

#include "WizardDialog.h"
#include "WizardHandOffs.h"
#include "clsWizardURLOptions.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <memory>

class MnemonicLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmCalendar;
class frmWizard;

class frmWizardAdvancedURL : public WizardDialog, public WizardTestURLTarget {
    Q_OBJECT

public:
    enum Section { kAuthentication, kParameters, kClickURL, kMiscellaneous };

    explicit frmWizardAdvancedURL(frmWizard& oOwner);
    ~frmWizardAdvancedURL() override;

    // Fills the dialog from the record and shows it.
    void Display(std::shared_ptr<clsWizardURLOptions> oOptions);
    // The address the preview composed: does it ask for authentication?
    void TestURL_2(const QString& sURL, const QString& sPOST) override;

    // A name in the parameter list, and the record in the collection unless
    // it is there already.
    void AddParameter(std::shared_ptr<clsHTTPParameter> Parameter, bool bAlreadyExists);
    // The list entry of that parameter shows its name anew.
    void UpdateParameter(const std::shared_ptr<clsHTTPParameter>& Parameter);
    // The picked expiry moment (seconds since 1970 UTC).
    void SetTimestamp(qint32 lTimestamp);

    // Every control back into the record.
    void SaveOptions();
    // The expiry as shown, in the system's long formats.
    QString ExpiryText() const;
    // Ticks or unticks "Run the page's scripts..." (the item editor's hint
    // ticks it), and the record with it.
    void SetRenderPage(bool bRender);

public slots:
    // "&Ok".
    void accept() override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void BuildAuthentication(QWidget* pSection);
    void BuildParameters(QWidget* pSection);
    void BuildClickURL(QWidget* pSection);
    void BuildMiscellaneous(QWidget* pSection);

    void SectionChosen(int iSection);
    void TestURL();
    void AuthenticationTicked();
    void AskUsernameTicked();
    void AskPasswordTicked();
    void MiscellaneousTicked();
    void NewParameter();
    void EditParameter();
    void DeleteParameter();
    void UpdateParameterCount();
    void ShowExpiry();
    void ChangeExpiry();

    frmWizard* Owner() const;

    std::shared_ptr<clsWizardURLOptions> oOptions;
    std::shared_ptr<HTTPParameterList> cParameters;
    qint32 lFinalUpdate = 0;
    bool bFilled = false;
    int iShownSection = -1;
    // The dialog's own transfer object, for the test.
    QNetworkAccessManager oInet;
    QPointer<frmCalendar> pCalendar;

    QComboBox* cboSection = nullptr;
    QList<QWidget*> cSections;

    QPushButton* cmdTestURL = nullptr;
    QCheckBox* chkAuthentication = nullptr;
    QWidget* fraAuthentication = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkAskUsername = nullptr;
    QCheckBox* chkAskPassword = nullptr;
    QLabel* lblUsernameQuestion = nullptr;
    QLineEdit* txtUsernameQuestion = nullptr;
    QLabel* lblPasswordQuestion = nullptr;
    QLineEdit* txtPasswordQuestion = nullptr;

    QPushButton* cmdNewParameter = nullptr;
    QWidget* fraParameterList = nullptr;
    QLabel* lblParameterCount = nullptr;
    QComboBox* cboParameters = nullptr;
    QPushButton* cmdEditParameter = nullptr;
    QPushButton* cmdDeleteParameter = nullptr;

    QLineEdit* txtClickURL = nullptr;

    QCheckBox* chkAlertTimeout = nullptr;
    QLabel* lblTimeoutText = nullptr;
    QLineEdit* txtTimeoutText = nullptr;
    QCheckBox* chkFinalUpdate = nullptr;
    QLabel* lblFinalUpdate = nullptr;
    QPushButton* cmdChange = nullptr;
    QCheckBox* chkAskURL = nullptr;
    QLabel* lblURLQuestion = nullptr;
    QLineEdit* txtURLQuestion = nullptr;
    QCheckBox* chkRender = nullptr;
};
