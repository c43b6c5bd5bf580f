#pragma once

// "Logo Advanced Options": how the plugin treats its logo, edited on the
// wizard's record. It does not block the wizard; "&Ok" writes the record,
// "&Cancel" (and any other way of closing it) leaves the record as it was.

#include "WizardDialog.h"
#include "clsWizardLogoOptions.h"

#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;

class frmWizardAdvancedLogo : public WizardDialog {
    Q_OBJECT

public:
    explicit frmWizardAdvancedLogo(QWidget* pOwner);
    ~frmWizardAdvancedLogo() override;

    // Shows the dialog on the record.
    void Display(std::shared_ptr<clsWizardLogoOptions> oLogoOptions);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OptionChosen();
    void CleanFileName();

    std::shared_ptr<clsWizardLogoOptions> oOptions;
    // The box's text as last cleaned (or as given).
    QString sCleanedName;
    QLabel* lblHeader;
    QButtonGroup* optLogo;
    QLabel* lblFilename;
    QLineEdit* txtFilename;
};
