/*
 * Edits two alert limits, each a check box whose number box follows its tick. Load and Store copy
 * ticks and limits between the alert and the rows. A focus-out filter rewrites a box's text as the
 * plain number it begins with.
 */
#include "ItemLimitsEditor.h"

#include "PluginEdits.h"
#include "ScreenTwips.h"
#include "WizardDialog.h"
#include "clsWizardAlert.h"
#include "modFormatText.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

namespace {

// Width of each number box, in twips.
constexpr int kBoxWidth = 900;

} // namespace

ItemLimitsEditor::ItemLimitsEditor(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("fraLimits"));
    const auto row = [this](int lLeft, const char* sCheck, const QString& sCaption, int lCaptionWidth,
                            const char* sBox, QCheckBox*& pCheck, QLineEdit*& pBox) {
        pCheck = NewWizardCheck(this, sCheck, sCaption, lLeft, 0, lCaptionWidth);
        pBox = NewWizardBox(this, sBox, lLeft + lCaptionWidth, 0, kBoxWidth);
        // It starts disabled; the toggled connection below then keeps it in step with the check,
        // including when Load ticks it.
        pBox->setEnabled(false);
        pBox->installEventFilter(this);
        FocusSwitchOnDisabledClick(pBox, pCheck);
        connect(pCheck, &QCheckBox::toggled, pBox, &QWidget::setEnabled);
    };
    row(0, "chkAlertAbove", QStringLiteral("Or when it goes a&bove:"), 2400, "txtAlertAbove", chkAlertAbove,
        txtAlertAbove);
    // Placed 240 twips past the first row's end: a 2400 caption plus a 900 box gives a left of
    // 3540.
    row(2400 + kBoxWidth + 240, "chkAlertBelow", QStringLiteral("be&low:"), 900, "txtAlertBelow",
        chkAlertBelow, txtAlertBelow);
}

void ItemLimitsEditor::Load(const clsWizardAlert& oAlert)
{
    chkAlertAbove->setChecked(oAlert.bAlertAbove);
    // An unticked limit shows an empty box.
    txtAlertAbove->setText(oAlert.bAlertAbove ? ShortestNumberText(oAlert.dAlertAboveLimit) : QString());
    chkAlertBelow->setChecked(oAlert.bAlertBelow);
    txtAlertBelow->setText(oAlert.bAlertBelow ? ShortestNumberText(oAlert.dAlertBelowLimit) : QString());
}

void ItemLimitsEditor::Store(clsWizardAlert& oAlert) const
{
    oAlert.bAlertAbove = chkAlertAbove->isChecked();
    // The limit is parsed whether or not its box is ticked.
    oAlert.dAlertAboveLimit = LeadingNumber(txtAlertAbove->text());
    oAlert.bAlertBelow = chkAlertBelow->isChecked();
    oAlert.dAlertBelowLimit = LeadingNumber(txtAlertBelow->text());
}

bool ItemLimitsEditor::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // As the other number boxes: the number the text begins with, written plainly.
    if (pEvent->type() == QEvent::FocusOut && (pWatched == txtAlertAbove || pWatched == txtAlertBelow)) {
        auto* pBox = static_cast<QLineEdit*>(pWatched);
        const QString sPlain = ShortestNumberText(LeadingNumber(pBox->text()));
        // Writing only on a change avoids a needless textChanged and caret reset.
        if (sPlain != pBox->text())
            pBox->setText(sPlain);
    }
    // The event is not consumed, so the box still handles its focus loss.
    return QWidget::eventFilter(pWatched, pEvent);
}
