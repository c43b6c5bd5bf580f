/*
 * Edits a logo-options record in a fixed-size dialog that does not block its owner. Three radio
 * buttons choose the option, and the filename box is enabled only while kKeepCopy is chosen.
 * Display copies the record into the controls. The name goes through MakeValidFileName whenever
 * the box loses focus, and again on Ok if it changed since. accept writes the chosen id and the
 * name into the record and closes; closing any other way writes nothing.
 */
#include "frmWizardAdvancedLogo.h"

#include "ScreenTwips.h"
#include "WindowFrame.h"
#include "modUtilities.h"
#include "modXPTheme.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kClientWidth = 5640;
constexpr int kClientHeight = 3480;
constexpr int kFootTop = 2760;
constexpr int kFileNameMaxLength = 255;

} // namespace

frmWizardAdvancedLogo::frmWizardAdvancedLogo(QWidget* pOwner)
    : WizardDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
                   QStringLiteral("frmWizardAdvancedLogo"), QStringLiteral("Logo Advanced Options"),
                   kFootTop),
      lblHeader(new QLabel(
          QStringLiteral("Select from the following available advanced options for logo images: "), this)),
      optLogo(new QButtonGroup(this)),
      lblFilename(new QLabel(
          QStringLiteral("To reduce bandwidth use, save it locally using the following unique filename:"),
          this)),
      txtFilename(new QLineEdit(this))
{
    setModal(false);
    setFixedSize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));
    // Fixed: the window manager offers neither minimise nor maximise.
    KeepFixedFrame(this, false, false);

    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setTextFormat(Qt::PlainText);
    lblHeader->setFont(AlertFont(true));
    lblHeader->setWordWrap(true);
    SetGeometryTwips(lblHeader, 240, 180, 5160, 480);

    const QStringList cCaptions = {QStringLiteral("Do not use either of these options:"),
                                   QStringLiteral("Alert me when this image changes."),
                                   QStringLiteral("This image never changes.")};
    // Each button's id is its index, 0 to 2, and that id is the value the record stores.
    for (int i = 0; i < cCaptions.size(); ++i) {
        auto* pOption = new QRadioButton(cCaptions.at(i), this);
        pOption->setObjectName(QStringLiteral("optLogo") + QString::number(i));
        SetGeometryTwips(pOption, 240, 780 + i * 300, 5160, 285);
        optLogo->addButton(pOption, i);
    }
    optLogo->button(clsWizardLogoOptions::kNoOption)->setChecked(true);
    connect(optLogo, &QButtonGroup::idClicked, this, &frmWizardAdvancedLogo::OptionChosen);

    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    lblFilename->setTextFormat(Qt::PlainText);
    lblFilename->setWordWrap(true);
    lblFilename->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetGeometryTwips(lblFilename, 540, 1740, 4860, 480);
    txtFilename->setObjectName(QStringLiteral("txtFilename"));
    txtFilename->setMaxLength(kFileNameMaxLength);
    SetGeometryTwips(txtFilename, 540, 2280, 4860, 300);
    txtFilename->installEventFilter(this);

    AddOkCancel(kClientWidth);

    // The label and the box follow the option chosen: index 0 at first.
    OptionChosen();
    ApplyButtonTheme(this);
}

frmWizardAdvancedLogo::~frmWizardAdvancedLogo() = default;

void frmWizardAdvancedLogo::Display(std::shared_ptr<clsWizardLogoOptions> oLogoOptions)
{
    // Without a record the dialog still opens, but the controls keep what they showed and accept
    // writes nothing.
    oOptions = std::move(oLogoOptions);
    CentreOnOwner(this);
    show();
    raise();
    activateWindow();
    if (!oOptions)
        return;
    // An out-of-range stored value is pulled to the nearer end: below kNoOption becomes kNoOption,
    // and above kKeepCopy becomes kKeepCopy.
    const int iOption = std::clamp<int>(oOptions->iLogoAdvancedOption, clsWizardLogoOptions::kNoOption,
                                        clsWizardLogoOptions::kKeepCopy);
    optLogo->button(iOption)->setChecked(true);
    txtFilename->setText(oOptions->sLogoSaveFilename);
    // The given name counts as cleaned, so Ok leaves it untouched unless the user edits it.
    sCleanedName = txtFilename->text();
    OptionChosen();
}

void frmWizardAdvancedLogo::OptionChosen()
{
    const bool bKeepCopy = optLogo->checkedId() == clsWizardLogoOptions::kKeepCopy;
    lblFilename->setEnabled(bKeepCopy);
    txtFilename->setEnabled(bKeepCopy);
    // Focus moves only once the dialog is shown, so the constructor's call leaves it alone; the
    // caret goes to the end with nothing selected.
    if (bKeepCopy && isVisible()) {
        txtFilename->setFocus(Qt::OtherFocusReason);
        txtFilename->deselect();
        txtFilename->end(false);
    }
}

void frmWizardAdvancedLogo::CleanFileName()
{
    // The name becomes a file in the images folder: no folder of its own.
    const QString sClean = MakeValidFileName(txtFilename->text());
    // setText is called only on a real change, so an already valid name keeps its caret and undo
    // history.
    if (sClean != txtFilename->text())
        txtFilename->setText(sClean);
    sCleanedName = sClean;
}

bool frmWizardAdvancedLogo::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == txtFilename && pEvent->type() == QEvent::FocusOut)
        CleanFileName();
    return QDialog::eventFilter(pWatched, pEvent);
}

void frmWizardAdvancedLogo::accept()
{
    // Enter takes the name without the box being left first; a name that
    // was cleaned already is not cut again (its second final dot stays).
    if (txtFilename->text() != sCleanedName)
        CleanFileName();
    if (oOptions) {
        // With no button checked, checkedId is -1, which is stored as 0.
        oOptions->iLogoAdvancedOption = qint16(std::max(optLogo->checkedId(), 0));
        oOptions->sLogoSaveFilename = txtFilename->text();
    }
    close();
}
