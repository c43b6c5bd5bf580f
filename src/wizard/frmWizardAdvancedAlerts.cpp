#include "frmWizardAdvancedAlerts.h"

#include "ItemLimitsEditor.h"
#include "MarkerSearch.h"
#include "PageTextBox.h"
#include "ScreenTwips.h"
#include "ScriptPageHint.h"
#include "WindowFrame.h"
#include "WizardLabels.h"
#include "WizardRendering.h"
#include "clsPluginPreview.h"
#include "frmFind.h"
#include "frmWizard.h"
#include "modFormatText.h"
#include "modHttp.h"
#include "modXPTheme.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <array>
#include <cmath>
#include <limits>

const std::array<frmWizardAdvancedAlerts::Option, 8> frmWizardAdvancedAlerts::kOptions = {{
    {"Reattach text appearing before the monitored text prior to displaying alert",
     &clsWizardAlert::bDataStartIncluded, false},
    {"Reattach text appearing after the monitored text prior to displaying alert",
     &clsWizardAlert::bDataEndIncluded, false},
    {"Remove any HTML that appears within the monitored text prior to displaying alert",
     &clsWizardAlert::bStripHTML, true},
    {"Remove any \"whitespace\" that appears before or after the monitored text prior to displaying alert",
     &clsWizardAlert::bTrimWhitespace, true},
    {"Always include this item in an alert window if any of the other alert criteria are met",
     &clsWizardAlert::bAlwaysItem, true},
    {"Display an alert every time the web page is checked for updates even if nothing has changed",
     &clsWizardAlert::bAlert, false},
    {"Monitored text specifies a new interval time (in seconds)", &clsWizardAlert::bAlertInterval, false},
    {"Monitored text specifies the next update time (in seconds since 12:00 AM 01/01/1970 GMT)",
     &clsWizardAlert::bAlertNextUpdate, false},
}};

namespace {

// A number as the boxes show it: plain decimal digits, never an exponent.
QString NumberText(double dValue)
{
    if (!std::isfinite(dValue))
        return QStringLiteral("0");
    if (dValue == std::trunc(dValue) && std::abs(dValue) < 1e15)
        return QString::number(qint64(dValue));
    QString sText = QString::number(dValue, 'f', 6);
    while (sText.endsWith(u'0'))
        sText.chop(1);
    if (sText.endsWith(u'.'))
        sText.chop(1);
    return sText;
}

// The number at the start of a box as a 32-bit field: halves to the even
// neighbour, held at the ends of the range.
qint32 BoxNumber(const QLineEdit* pBox)
{
    const double dValue = LeadingNumber(pBox->text());
    if (!std::isfinite(dValue))
        return 0;
    const double dClamped = std::clamp(dValue, double(std::numeric_limits<qint32>::min()),
                                       double(std::numeric_limits<qint32>::max()));
    return qint32(std::clamp<qint64>(RoundHalfEven(dClamped), std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

} // namespace

frmWizardAdvancedAlerts::frmWizardAdvancedAlerts(frmWizard& oOwner)
    : WizardDialog(&oOwner,
                   Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
                   QStringLiteral("frmWizardAdvancedAlerts"), {}, -1),
      pOwner(&oOwner)
{
    setModal(false);
    // It grows to show more of the page but is not maximised over the wizard.
    KeepResizableFrame(this, true, true);
    BuildWindow();
    ApplyButtonTheme(this);
    resize(TwipsToPixelsX(std::max(kClientWidth, lOptionsWindowWidth)),
           TwipsToPixelsY(kClientHeight + lOptionsShift));

    // As the window loads: its first size is its smallest, and a new item
    // gets the usual options.
    lMinWidth = width();
    lMinHeight = height();
    asStepTitles = {
        QStringLiteral(
            "1. Select the current text of this item using your mouse and then click the &Next button:"),
        QStringLiteral("2. Select a unique block of text appearing directly before this text:"),
        QStringLiteral("3. Select a unique block of text appearing directly after this text:"),
        QStringLiteral(
            "4. Please enter a brief description of this item and specify the conditions under which it "
            "should be included in a desktop alert:"),
        QStringLiteral(
            "5. The following advanced options provide you with greater control over the behaviour and "
            "functionality of your plugin:")};
    for (int i = 0; i < int(kOptions.size()); ++i)
        lstOptions->item(i)->setCheckState(kOptions[size_t(i)].bNewItem ? Qt::Checked : Qt::Unchecked);
    lstOptions->setCurrentRow(-1);
}

frmWizardAdvancedAlerts::~frmWizardAdvancedAlerts() = default;

// ---- Opening and the page ----

void frmWizardAdvancedAlerts::Display(std::shared_ptr<clsWizardAlert> oEditAlert)
{
    bEditMode = oEditAlert != nullptr;
    if (bEditMode) {
        oAlert = std::move(oEditAlert);
        setWindowTitle(u"Edit Alert (" + oAlert->sDescription + u')');
    } else {
        oAlert = std::make_shared<clsWizardAlert>();
        setWindowTitle(QStringLiteral("Add Alert"));
    }
    if (pOwner) {
        const QPoint oCorner = pOwner->frameGeometry().topLeft();
        move(oCorner.x() + TwipsToPixelsX(315), oCorner.y() + TwipsToPixelsY(315));
    }
    show();
    raise();
    activateWindow();
    ShowItemStep(1);
}

void frmWizardAdvancedAlerts::SetBusy(bool bBusy)
{
    bDownloading = bBusy;
    UpdateButtons();
}

bool frmWizardAdvancedAlerts::ShowingPage() const
{
    return txtPage->IsLoading() || txtBefore->IsLoading() || txtAfter->IsLoading();
}

void frmWizardAdvancedAlerts::UpdateButtons()
{
    // While a page goes into its box, the step waits for it: Cancel alone
    // stays.
    const bool bBusy = bDownloading || ShowingPage();
    cmdCancel->setEnabled(!bDownloading);
    cmdFind->setEnabled(!bBusy && iCurrentStep < 4);
    cmdNext->setEnabled(!bBusy);
}

void frmWizardAdvancedAlerts::StartDownload()
{
    if (!pOwner) {
        DownloadDocument_Cancel();
        return;
    }
    // The preview asks the plugin's questions first, if it has any, and then
    // hands the composed request back here.
    (new clsPluginPreview(*pOwner))->DoDownloadHTML(this);
}

void frmWizardAdvancedAlerts::DownloadDocument_2(const QString& sURL, const QString& sPOST)
{
    const QPointer<frmWizardAdvancedAlerts> pSelf(this);
    const QPointer<frmWizard> pWizard = pOwner;
    HttpResult oResult;
    // The download lets other events run for up to half a minute: the user
    // may close the editor or the wizard meanwhile.
    if (pWizard)
        oResult = FetchWizardPage(*pWizard, sURL, sPOST);
    if (!pSelf)
        return;
    // A failed download leaves whatever text arrived; the user may go on,
    // or come back to step 1 to try again.
    txtPage->SetText(oResult.sPageText);
    fraScriptHint->setHidden(!pOwner || RendersPage(*pOwner) || !LooksScriptBuilt(oResult.sPageText));
    LayoutWindow();
    SetBusy(false);
    if (iCurrentStep == 1) {
        txtPage->setFocus(Qt::OtherFocusReason);
        if (bEditMode)
            RestoreStep(1);
    }
}

void frmWizardAdvancedAlerts::RunPageScripts()
{
    if (!pOwner || bDownloading)
        return;
    TickRenderPage(*pOwner);
    fraScriptHint->hide();
    txtPage->SetText({});
    LayoutWindow();
    ShowItemStep(1);
}

void frmWizardAdvancedAlerts::DownloadDocument_Cancel()
{
    txtPage->SetText({});
    SetBusy(false);
}

// ---- Steps ----

void frmWizardAdvancedAlerts::UpdateDefaultButton()
{
    const bool bLast = iCurrentStep == kStepCount || (iCurrentStep == 4 && !chkAdvanced->isChecked());
    cmdNext->setText(bLast ? FinishCaption() : NextCaption());
}

void frmWizardAdvancedAlerts::ShowItemStep(int n)
{
    n = std::clamp(n, 1, kStepCount);
    iCurrentStep = n;
    cmdBack->setEnabled(n > 1);
    UpdateButtons();
    for (int i = 0; i < cPanels.size(); ++i)
        cPanels.at(i)->setVisible(i == n - 1);
    lblStepTitle->setText(asStepTitles.value(n - 1));
    UpdateDefaultButton();

    const QString& sPage = txtPage->Text();
    switch (n) {
    case 1:
        lMaxWidth = lMaxHeight = 0;
        ApplySizeLimits();
        if (!bDownloading && sPage.isEmpty()) {
            txtPage->SetText(QStringLiteral("   Please wait while your web page is downloaded...\r\n"));
            SetBusy(true);
            // Once this window is on the screen and the call that opened it
            // has returned: the download waits in an event loop of its own.
            QTimer::singleShot(0, this, &frmWizardAdvancedAlerts::StartDownload);
        }
        txtPage->setFocus(Qt::OtherFocusReason);
        break;
    case 2:
        lMaxWidth = lMaxHeight = 0;
        ApplySizeLimits();
        txtBefore->SetText(sPage.left(txtPage->SelStart()));
        txtBefore->Select(txtBefore->Text().size(), 0);
        txtBefore->setFocus(Qt::OtherFocusReason);
        break;
    case 3:
        lMaxWidth = lMaxHeight = 0;
        ApplySizeLimits();
        txtAfter->SetText(sPage.mid(txtPage->SelStart() + txtPage->SelLength()));
        txtAfter->Select(0, 0);
        txtAfter->setFocus(Qt::OtherFocusReason);
        break;
    case 4:
        lMaxWidth = lMinWidth;
        lMaxHeight = lMinHeight;
        ApplySizeLimits();
        txtDescription->setFocus(Qt::OtherFocusReason);
        ComputeOccurrences();
        break;
    default:
        lMaxWidth = lMinWidth;
        lMaxHeight = lMinHeight;
        ApplySizeLimits();
        break;
    }
    // While the page is still on its way, step 1 has nothing to restore.
    if (bEditMode && !(n == 1 && bDownloading))
        RestoreStep(n);
    if (n == 4)
        CheckMarkers();
}

void frmWizardAdvancedAlerts::Back()
{
    if (iCurrentStep > 1)
        ShowItemStep(iCurrentStep - 1);
}

void frmWizardAdvancedAlerts::Next()
{
    // The same as its button: nothing while the page is on its way.
    if (!cmdNext->isEnabled())
        return;
    if (cmdNext->text() == FinishCaption())
        Finish();
    else
        ShowItemStep(iCurrentStep + 1);
}

// ---- Markers ----

void frmWizardAdvancedAlerts::ComputeOccurrences()
{
    // The start marker counts from the start of the page, of which the step
    // 2 box holds everything before the monitored text.
    const OccurrenceNumber oStart =
        OccurrenceAt(txtBefore->Text(), txtBefore->SelText(), txtBefore->SelStart());
    // The end marker counts from the start of the monitored text, as the
    // engine searches it: the monitored text and everything after it.
    const QStringView sFromMonitored = QStringView(txtPage->Text()).mid(txtPage->SelStart());
    const OccurrenceNumber oEnd =
        OccurrenceAt(sFromMonitored, txtAfter->SelText(), txtPage->SelLength() + txtAfter->SelStart());
    txtDataStartOccurrence->setText(QString::number(oStart.lNumber));
    txtDataEndOccurrence->setText(QString::number(oEnd.lNumber));
    fraOccurrences->setVisible(oStart.lNumber > 1 || oEnd.lNumber > 1);
}

void frmWizardAdvancedAlerts::CheckMarkers()
{
    // What the engine will cut out of this page with these markers and
    // numbers, against what the user marked.
    const QString sStart = txtBefore->SelText();
    const QString sEnd = txtAfter->SelText();
    const ValueRange oRange = LocateValue(txtPage->Text(), sStart, BoxNumber(txtDataStartOccurrence), sEnd,
                                          BoxNumber(txtDataEndOccurrence));
    const qsizetype iStart = txtPage->SelStart();
    // A plugin document cannot hold a NUL: a marker is saved without it,
    // and then no longer matches the page.
    const bool bSavable = !sStart.contains(QChar(0)) && !sEnd.contains(QChar(0));
    const bool bSame = bSavable && oRange.outcome == ExtractOutcome::Found && oRange.iStart == iStart &&
                       oRange.iEnd == iStart + txtPage->SelLength();
    lblMarkerWarning->setVisible(!bSame);
}

void frmWizardAdvancedAlerts::RestoreStep(int n)
{
    const clsWizardAlert& oStored = *oAlert;
    switch (n) {
    case 1: {
        // The value the engine finds with the stored markers.
        const ValueRange oRange =
            LocateValue(txtPage->Text(), oStored.sDataStartHTML, oStored.lDataStartOccurrence,
                        oStored.sDataEndHTML, oStored.lDataEndOccurrence);
        if (oRange.outcome == ExtractOutcome::Found)
            txtPage->Select(oRange.iStart, oRange.iEnd - oRange.iStart);
        else
            txtPage->Select(0, 0);

        for (int i = 0; i < int(kOptions.size()); ++i)
            lstOptions->item(i)->setCheckState(oStored.*kOptions[size_t(i)].pField ? Qt::Checked
                                                                                   : Qt::Unchecked);
        chkDisplay->setChecked(oStored.bDisplay);
        txtDisplay->setText(oStored.sDisplay);
        chkAlertContains->setChecked(oStored.bAlertContains);
        lstWords->clear();
        for (const auto& oWord : oStored.cAlertContainsWords)
            lstWords->addItem(oWord->sQuestion.isEmpty() ? oWord->sWord : oWord->sQuestion);
        lstWords->setCurrentRow(lstWords->count() - 1);
        cmdRemove->setEnabled(chkAlertContains->isChecked() && lstWords->count() > 0);
        break;
    }
    case 2: {
        // The stored occurrence of the start marker, when it lies wholly in
        // the text before the monitored text.
        const QString& sBefore = txtBefore->Text();
        const qsizetype iFound =
            oStored.sDataStartHTML.isEmpty()
                ? -1
                : FindOccurrence(sBefore, oStored.sDataStartHTML, oStored.lDataStartOccurrence);
        if (iFound >= 0)
            txtBefore->Select(iFound, oStored.sDataStartHTML.size());
        else
            txtBefore->Select(sBefore.size(), 0);
        break;
    }
    case 3: {
        // The end marker's occurrences count from the start of the monitored
        // text, as the engine counts them; the one stored is selected when it
        // lies in the text after the monitored text.
        const qsizetype iMonitored = txtPage->SelStart();
        const qsizetype iAfter = iMonitored + txtPage->SelLength();
        const qsizetype iFound = oStored.sDataEndHTML.isEmpty()
                                     ? -1
                                     : FindOccurrence(txtPage->Text(), oStored.sDataEndHTML,
                                                      oStored.lDataEndOccurrence, iMonitored);
        if (iFound >= iAfter)
            txtAfter->Select(iFound - iAfter, oStored.sDataEndHTML.size());
        else
            txtAfter->Select(0, 0);
        break;
    }
    case 4:
        txtDescription->setText(oStored.sDescription);
        chkAlertChange->setChecked(oStored.bAlertChange);
        chkAlertChangeMinimum->setChecked(oStored.bAlertChangeMinimum);
        txtAlertChangeMinimum->setText(QString::number(oStored.lAlertChangeMinimum));
        fraLimits->Load(oStored);
        txtDataStartOccurrence->setText(QString::number(oStored.lDataStartOccurrence));
        txtDataEndOccurrence->setText(QString::number(oStored.lDataEndOccurrence));
        txtDescription->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

void frmWizardAdvancedAlerts::Finish()
{
    clsWizardAlert& oRecord = *oAlert;
    oRecord.sDataStartHTML = txtBefore->SelText();
    oRecord.sDataEndHTML = txtAfter->SelText();
    oRecord.sDescription = txtDescription->text();
    oRecord.bAlertChange = chkAlertChange->isChecked();
    oRecord.bAlertChangeMinimum = chkAlertChangeMinimum->isChecked();
    oRecord.lAlertChangeMinimum = BoxNumber(txtAlertChangeMinimum);
    fraLimits->Store(oRecord);
    oRecord.lDataStartOccurrence = BoxNumber(txtDataStartOccurrence);
    oRecord.lDataEndOccurrence = BoxNumber(txtDataEndOccurrence);
    for (int i = 0; i < int(kOptions.size()); ++i)
        oRecord.*kOptions[size_t(i)].pField = lstOptions->item(i)->checkState() == Qt::Checked;
    oRecord.bDisplay = chkDisplay->isChecked();
    if (oRecord.bDisplay)
        oRecord.sDisplay = txtDisplay->text();
    oRecord.SetCurrentValueForPreviewOnly(oRecord.bDisplay ? oRecord.sDisplay : txtPage->SelText());
    oRecord.bAlertContains = chkAlertContains->isChecked();

    if (frmWizard* pWizard = pOwner.data()) {
        if (bEditMode)
            pWizard->DoneEditAlert();
        else
            pWizard->AddAlert(oAlert);
    }
    close();
}

// ---- Keys, Find and closing ----

void frmWizardAdvancedAlerts::OpenFind()
{
    if (!cmdFind->isEnabled() || iCurrentStep > 3)
        return;
    PageTextBox* pBox = iCurrentStep == 1 ? txtPage : iCurrentStep == 2 ? txtBefore : txtAfter;
    // A Find that was closed is on its way out: a new one takes its place.
    if (!pFind || !pFind->isVisible()) {
        // The wizard's: it stays when the editor closes, and goes with the
        // wizard's other dialogs.
        pFind = new frmFind(pOwner ? static_cast<QWidget*>(pOwner.data()) : this);
    }
    pFind->Display(pBox);
}

void frmWizardAdvancedAlerts::reject()
{
    if (pFind && pFind->isVisible()) {
        pFind->close();
        return;
    }
    close();
}

// ---- Boxes and check boxes ----

bool frmWizardAdvancedAlerts::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::FocusOut &&
        (pWatched == txtAlertChangeMinimum || pWatched == txtDataStartOccurrence ||
         pWatched == txtDataEndOccurrence))
        NumberBoxLeft(static_cast<QLineEdit*>(pWatched));
    return WizardDialog::eventFilter(pWatched, pEvent);
}

void frmWizardAdvancedAlerts::NumberBoxLeft(QLineEdit* pBox)
{
    pBox->setText(NumberText(LeadingNumber(pBox->text())));
    if (pBox != txtAlertChangeMinimum && iCurrentStep == 4)
        CheckMarkers();
}

void frmWizardAdvancedAlerts::AlertChangeMinimumTicked()
{
    const bool bTicked = chkAlertChangeMinimum->isChecked();
    txtAlertChangeMinimum->setEnabled(bTicked);
    if (bTicked)
        CaretToEnd(txtAlertChangeMinimum);
}

void frmWizardAdvancedAlerts::DisplayTicked()
{
    const bool bTicked = chkDisplay->isChecked();
    txtDisplay->setEnabled(bTicked);
    if (bTicked)
        CaretToEnd(txtDisplay);
}

void frmWizardAdvancedAlerts::AlertContainsTicked()
{
    const bool bTicked = chkAlertContains->isChecked();
    fraWordEntry->setVisible(bTicked);
    lstWords->setEnabled(bTicked);
    cmdAdd->setEnabled(bTicked);
    cmdRemove->setEnabled(bTicked && lstWords->count() > 0);
    if (bTicked)
        CaretToEnd(txtWord);
}

void frmWizardAdvancedAlerts::AskTicked()
{
    lblWord->setText(chkAsk->isChecked() ? QStringLiteral("Question to ask:")
                                         : QStringLiteral("Word to find:"));
}

void frmWizardAdvancedAlerts::AddWord()
{
    const QString sText = txtWord->text();
    if (!TrimSpaces(sText).isEmpty()) {
        auto oWord = std::make_shared<clsWizardAlertContainsWord>();
        oWord->bAsk = chkAsk->isChecked();
        oWord->sDisplay = txtWordDisplay->text();
        (oWord->bAsk ? oWord->sQuestion : oWord->sWord) = sText;
        oAlert->cAlertContainsWords.append(oWord);
        lstWords->addItem(sText);
        lstWords->setCurrentRow(lstWords->count() - 1);
        txtWordDisplay->setText(WordFound());
        cmdRemove->setEnabled(true);
    }
    txtWord->clear();
    txtWord->setFocus(Qt::OtherFocusReason);
}

void frmWizardAdvancedAlerts::RemoveWord()
{
    const int iRow = lstWords->currentRow();
    if (iRow >= 0) {
        if (iRow < oAlert->cAlertContainsWords.size())
            oAlert->cAlertContainsWords.removeAt(iRow);
        delete lstWords->takeItem(iRow);
    }
    if (lstWords->count() > 0) {
        lstWords->setCurrentRow(0);
        lstWords->setFocus(Qt::OtherFocusReason);
    } else {
        txtWord->setFocus(Qt::OtherFocusReason);
    }
}
