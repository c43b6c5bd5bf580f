/*
 * Edits one HTTP parameter for the URL options dialog. Display either takes an existing parameter
 * record or makes a fresh one, loads its type, name, default value, ask flag and description into
 * the boxes, and shows the window over its owner. accept copies the boxes back into that same
 * record and hands it to the owner: as an update when the record was given to Display, and as an
 * addition when it was made here. The description row is visible only while "Ask user" is ticked,
 * and AskTicked keeps that in step both at construction and on each display.
 */
#include "frmWizardAdvancedURLParameter.h"

#include "ScreenTwips.h"
#include "WindowFrame.h"
#include "frmWizardAdvancedURL.h"
#include "modFormatText.h"
#include "modXPTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Layout is in twips. The box column starts at 1800, and kBoxWidth works out to 5400 - 1800 - 240
// = 3360, which leaves the same 240 margin on the right as the captions keep on the left.
constexpr int kClientWidth = 5400;
constexpr int kClientHeight = 2880;
constexpr int kFootTop = 2160;
constexpr int kBoxLeft = 1800;
constexpr int kBoxWidth = kClientWidth - kBoxLeft - 240;

// Captions sit 30 twips below the top they are given, so their text lines up with the box placed
// at that same top. They are 1500 wide from 240, so they end at 1740, 60 before the box column.
QLabel* NewCaption(QWidget* pParent, const char* sName, const QString& sText, int lTop)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setObjectName(QString::fromLatin1(sName));
    SetGeometryTwips(pLabel, 240, lTop + 30, kBoxLeft - 300, 255);
    return pLabel;
}

} // namespace

frmWizardAdvancedURLParameter::frmWizardAdvancedURLParameter(frmWizardAdvancedURL& oOwner)
    : WizardDialog(
          &oOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
          QStringLiteral("frmWizardAdvancedURLParameter"), QStringLiteral("HTTP Parameter"), kFootTop),
      frmOwner(&oOwner), cboType(new QComboBox(this)),
      txtName(NewWizardBox(this, "txtName", kBoxLeft, 570, kBoxWidth)),
      txtValue(NewWizardBox(this, "txtValue", kBoxLeft, 960, kBoxWidth)),
      chkAsk(NewWizardCheck(this, "chkAsk", QStringLiteral("Ask user"), kBoxLeft, 1335, kBoxWidth)),
      lblDescription(nullptr), txtDescription(NewWizardBox(this, "txtDescription", kBoxLeft, 1680, kBoxWidth))
{
    // One dialog at a time: the URL options wait for this one.
    setWindowModality(Qt::WindowModal);
    setFixedSize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));
    // Fixed: the window manager offers neither minimise nor maximise.
    KeepFixedFrame(this, false, true);

    NewCaption(this, "lblType", QStringLiteral("Parameter type:"), 180);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems({QStringLiteral("HTTP GET"), QStringLiteral("HTTP POST")});
    // The combo's index is stored as the parameter's type in accept, so the item order must match
    // kGet and kPost.
    cboType->setCurrentIndex(clsHTTPParameter::kGet);
    SetGeometryTwips(cboType, kBoxLeft, 180, 1800, 315);
    NewCaption(this, "lblName", QStringLiteral("Parameter name:"), 570);
    NewCaption(this, "lblValue", QStringLiteral("Default value:"), 960);
    lblDescription = NewCaption(this, "lblDescription", QStringLiteral("Description:"), 1680);
    connect(chkAsk, &QCheckBox::toggled, this, &frmWizardAdvancedURLParameter::AskTicked);
    // Sets the description row's visibility for the unticked starting state.
    AskTicked();

    AddOkCancel(kClientWidth);
    ApplyButtonTheme(this);
}

frmWizardAdvancedURLParameter::~frmWizardAdvancedURLParameter() = default;

void frmWizardAdvancedURLParameter::Display(std::shared_ptr<clsHTTPParameter> EditParameter)
{
    bEditParameter = EditParameter != nullptr;
    // A new parameter draws its number as it is made.
    oParameter = bEditParameter ? std::move(EditParameter) : std::make_shared<clsHTTPParameter>();
    // Any stored type other than kGet is shown as POST, so an unexpected value still selects a
    // valid item.
    cboType->setCurrentIndex(oParameter->iType != clsHTTPParameter::kGet ? clsHTTPParameter::kPost
                                                                         : clsHTTPParameter::kGet);
    txtName->setText(oParameter->sName);
    txtValue->setText(oParameter->sValue);
    chkAsk->setChecked(oParameter->bAsk);
    txtDescription->setText(oParameter->sDescription);
    AskTicked();
    // Centres the window over the URL options window whenever there is a parent.
    if (QWidget* pParent = parentWidget())
        move(pParent->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    txtName->setFocus(Qt::OtherFocusReason);
}

void frmWizardAdvancedURLParameter::AskTicked()
{
    lblDescription->setVisible(chkAsk->isChecked());
    txtDescription->setVisible(chkAsk->isChecked());
}

void frmWizardAdvancedURLParameter::accept()
{
    hide();
    if (oParameter) {
        oParameter->bAsk = chkAsk->isChecked();
        // currentIndex is -1 only when the combo is empty, and clamping stores type 0 in that
        // case.
        oParameter->iType = qint16(std::max(cboType->currentIndex(), 0));
        oParameter->sDescription = txtDescription->text();
        oParameter->sName = txtName->text();
        oParameter->sValue = txtValue->text();
        // A new parameter without a name is dropped; an edited one keeps the
        // values typed, and its entry its old name.
        if (!TrimSpaces(oParameter->sName).isEmpty() && frmOwner) {
            if (bEditParameter)
                frmOwner->UpdateParameter(oParameter);
            else
                frmOwner->AddParameter(oParameter, false);
        }
    }
    close();
}
