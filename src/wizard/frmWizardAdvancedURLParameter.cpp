#include "frmWizardAdvancedURLParameter.h"

#include "ScreenTwips.h"
#include "frmWizardAdvancedURL.h"
#include "modFormatText.h"
#include "modXPTheme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 5160;
constexpr int kClientHeight = 2880;
constexpr int kFootTop = 2160;
constexpr int kBoxLeft = 1560;
constexpr int kBoxWidth = kClientWidth - kBoxLeft - 240;

QLabel* NewCaption(QWidget* pParent, const char* sName, const QString& sText, int lTop)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setObjectName(QString::fromLatin1(sName));
    SetGeometryTwips(pLabel, 240, lTop + 30, kBoxLeft - 300, 255);
    return pLabel;
}

} // namespace

frmWizardAdvancedURLParameter::frmWizardAdvancedURLParameter(frmWizardAdvancedURL& oOwner)
    : QDialog(&oOwner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      frmOwner(&oOwner), cboType(new QComboBox(this)), txtName(new QLineEdit(this)),
      txtValue(new QLineEdit(this)), chkAsk(new QCheckBox(QStringLiteral("Ask user"), this)),
      lblDescription(nullptr), txtDescription(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmWizardAdvancedURLParameter"));
    setWindowTitle(QStringLiteral("HTTP Parameter"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    // One dialog at a time: the URL options wait for this one.
    setWindowModality(Qt::WindowModal);
    setFont(AlertFont(false));
    UseWhiteBackground(this);
    setFixedSize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));

    NewCaption(this, "lblType", QStringLiteral("Parameter type:"), 180);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems({QStringLiteral("HTTP GET"), QStringLiteral("HTTP POST")});
    cboType->setCurrentIndex(clsHTTPParameter::kGet);
    SetGeometryTwips(cboType, kBoxLeft, 180, 1800, 315);
    NewCaption(this, "lblName", QStringLiteral("Parameter name:"), 570);
    txtName->setObjectName(QStringLiteral("txtName"));
    SetGeometryTwips(txtName, kBoxLeft, 570, kBoxWidth, 315);
    NewCaption(this, "lblValue", QStringLiteral("Default value:"), 960);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    SetGeometryTwips(txtValue, kBoxLeft, 960, kBoxWidth, 315);
    chkAsk->setObjectName(QStringLiteral("chkAsk"));
    SetGeometryTwips(chkAsk, kBoxLeft, 1335, kBoxWidth, 270);
    chkAsk->resize(std::min(chkAsk->sizeHint().width(), chkAsk->width()), chkAsk->height());
    lblDescription = NewCaption(this, "lblDescription", QStringLiteral("Description:"), 1680);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    SetGeometryTwips(txtDescription, kBoxLeft, 1680, kBoxWidth, 315);
    connect(chkAsk, &QCheckBox::toggled, this, &frmWizardAdvancedURLParameter::AskTicked);
    AskTicked();

    auto* cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    auto* cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOk->setDefault(true);
    SetGeometryTwips(cmdOk, kClientWidth - 2 * 1095 - 360, kFootTop + 180, 1095, 375);
    SetGeometryTwips(cmdCancel, kClientWidth - 1095 - 240, kFootTop + 180, 1095, 375);
    connect(cmdOk, &QPushButton::clicked, this, &frmWizardAdvancedURLParameter::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWizardAdvancedURLParameter::reject);
    ApplyButtonTheme(this);
}

frmWizardAdvancedURLParameter::~frmWizardAdvancedURLParameter() = default;

void frmWizardAdvancedURLParameter::Display(std::shared_ptr<clsHTTPParameter> EditParameter)
{
    bEditParameter = EditParameter != nullptr;
    // A new parameter draws its number as it is made.
    oParameter = bEditParameter ? std::move(EditParameter) : std::make_shared<clsHTTPParameter>();
    cboType->setCurrentIndex(oParameter->iType != clsHTTPParameter::kGet ? clsHTTPParameter::kPost
                                                                         : clsHTTPParameter::kGet);
    txtName->setText(oParameter->sName);
    txtValue->setText(oParameter->sValue);
    chkAsk->setChecked(oParameter->bAsk);
    txtDescription->setText(oParameter->sDescription);
    AskTicked();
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

void frmWizardAdvancedURLParameter::reject()
{
    close();
}

void frmWizardAdvancedURLParameter::closeEvent(QCloseEvent* pEvent)
{
    pEvent->accept();
}

void frmWizardAdvancedURLParameter::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    PaintFootGradient(this, TwipsToPixelsY(kFootTop));
}
