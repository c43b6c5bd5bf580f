#pragma once

// "HTTP Parameter": one GET or POST parameter of the plugin's request, new
// or edited in place, for the URL options dialog.

#include "WizardDialog.h"
#include "clsHTTPParameter.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class frmWizardAdvancedURL;

class frmWizardAdvancedURLParameter : public WizardDialog {
    Q_OBJECT

public:
    explicit frmWizardAdvancedURLParameter(frmWizardAdvancedURL& oOwner);
    ~frmWizardAdvancedURLParameter() override;

    // Shows the parameter, or an empty new one when none is given.
    void Display(std::shared_ptr<clsHTTPParameter> EditParameter);

public slots:
    void accept() override;

private:
    void AskTicked();

    QPointer<frmWizardAdvancedURL> frmOwner;
    std::shared_ptr<clsHTTPParameter> oParameter;
    bool bEditParameter = false;
    QComboBox* cboType;
    QLineEdit* txtName;
    QLineEdit* txtValue;
    QCheckBox* chkAsk;
    QLabel* lblDescription;
    QLineEdit* txtDescription;
};
