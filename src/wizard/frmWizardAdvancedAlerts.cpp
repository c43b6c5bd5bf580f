#include "frmWizardAdvancedAlerts.h"

#include "ItemLimitsEditor.h"
#include "MarkerSearch.h"
#include "PageTextBox.h"
#include "ScreenTwips.h"
#include "ScriptPageHint.h"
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

namespace {

// The window as laid out, in twips.
constexpr int kClientWidth = 7920;
constexpr int kClientHeight = 5280;
constexpr int kStripHeight = 780;
constexpr int kPanelLeft = 240;
constexpr int kPanelTop = 900;
constexpr int kPanelRightGap = 240;
constexpr int kPanelBottomGap = 90;
constexpr int kButtonBarHeight = 600;
constexpr int kButtonTop = 112;
constexpr int kButtonLeft = 120;
constexpr int kButtonWidth = 1095;
constexpr int kButtonGap = 105;
constexpr int kExampleHeight = 1020;
constexpr int kNoteHeight = 255;
constexpr int kGap = 60;
constexpr int kLabelHeight = 240;
constexpr int kNumberBoxWidth = 900;

const QString kNextCaption = QStringLiteral("&Next >");
const QString kFinishCaption = QStringLiteral("&Finish");
const QString kWordFound = QStringLiteral("Word found!");

// The options of step 5, in list order, and the fields they stand for.
struct Option {
    const char* sCaption;
    bool clsWizardAlert::*pField;
    bool bNewItem; // ticked for a new item
};
const std::array<Option, 8> kOptions = {{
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

QLabel* NewLabel(QWidget* pParent, const char* sName, const QString& sText)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setObjectName(QString::fromLatin1(sName));
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return pLabel;
}

QFont ExampleFont()
{
    QFont oFont(QStringLiteral("Courier New"));
    oFont.setStyleHint(QFont::TypeWriter);
    oFont.setPointSizeF(9);
    return oFont;
}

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
    BuildWindow();
    ApplyButtonTheme(this);
    resize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));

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

// ---- The window ----

void frmWizardAdvancedAlerts::BuildWindow()
{
    fraTop = new QWidget(this);
    fraTop->setObjectName(QStringLiteral("fraTop"));
    UseWhiteBackground(fraTop);
    // The captions name their buttons as the buttons show them: "&Next".
    lblStepTitle = new MnemonicLabel({}, fraTop);
    lblStepTitle->setObjectName(QStringLiteral("lblStepTitle"));
    lblStepTitle->setFont(AlertFont(true));
    lblStepTitle->setWordWrap(true);
    lblStepTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    linTop = new QFrame(this);
    linTop->setFrameShape(QFrame::HLine);
    linTop->setFrameShadow(QFrame::Sunken);

    for (int iStep = 1; iStep <= 3; ++iStep)
        BuildPageStep(iStep);
    BuildDescriptionStep();
    BuildOptionsStep();

    fraButtons = new QWidget(this);
    fraButtons->setObjectName(QStringLiteral("fraButtons"));
    cmdCancel = NewWizardButton(fraButtons, "cmdCancel", QStringLiteral("&Cancel"), kButtonLeft, kButtonTop);
    cmdFind = NewWizardButton(fraButtons, "cmdFind", QStringLiteral("&Find"),
                              kButtonLeft + kButtonWidth + kButtonGap, kButtonTop);
    cmdBack = NewWizardButton(fraButtons, "cmdBack", QStringLiteral("< &Back"), 0, kButtonTop);
    cmdNext = NewWizardButton(fraButtons, "cmdNext", kNextCaption, 0, kButtonTop);
    cmdNext->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::close);
    connect(cmdFind, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::OpenFind);
    connect(cmdBack, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::Back);
    connect(cmdNext, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::Next);

    auto* pFindKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(pFindKey, &QShortcut::activated, this, &frmWizardAdvancedAlerts::OpenFind);

    // The distances the layout keeps when the window is resized.
    lButtonBarOffset = TwipsToPixelsY(kButtonBarHeight);
    lBackNextGap = TwipsToPixelsX(kButtonWidth + kButtonGap);
}

QWidget* frmWizardAdvancedAlerts::NewPanel(int iStep)
{
    auto* pPanel = new QWidget(this);
    pPanel->setObjectName(QStringLiteral("fraStep") + QString::number(iStep));
    pPanel->hide();
    cPanels.append(pPanel);
    return pPanel;
}

QFrame* frmWizardAdvancedAlerts::NewExample(QWidget* pPanel, int iStep, const QString& sSelect)
{
    auto* pExample = new QFrame(pPanel);
    pExample->setObjectName(QStringLiteral("fraExample") + QString::number(iStep));
    pExample->setFrameShape(QFrame::StyledPanel);
    QLabel* pTitle = NewLabel(pExample, "lblExample", QStringLiteral("Example:"));
    pTitle->setFont(AlertFont(true));
    SetGeometryTwips(pTitle, 120, 60, 3000, kLabelHeight);
    SetGeometryTwips(NewLabel(pExample, "lblExampleDocument", QStringLiteral("If your HTML document is:")),
                     120, 300, 4800, kLabelHeight);
    QLabel* pDocument =
        NewLabel(pExample, "lblExampleHTML", QStringLiteral("<html><body>New email: <b>1</b></body></html>"));
    pDocument->setFont(ExampleFont());
    SetGeometryTwips(pDocument, 120, 510, 7200, kLabelHeight);
    QLabel* pSelectCaption =
        NewLabel(pExample, "lblExampleSelect", QStringLiteral("You would probably select:"));
    const int lCaptionWidth = PixelsToTwipsX(pSelectCaption->sizeHint().width()) + 120;
    SetGeometryTwips(pSelectCaption, 120, 750, lCaptionWidth, kLabelHeight);
    QLabel* pSelect = NewLabel(pExample, "lblExampleSelection", sSelect);
    pSelect->setFont(ExampleFont());
    SetGeometryTwips(pSelect, 120 + lCaptionWidth, 750, 7200 - lCaptionWidth, kLabelHeight);
    cExamples.append(pExample);
    return pExample;
}

void frmWizardAdvancedAlerts::BuildPageStep(int iStep)
{
    QWidget* pPanel = NewPanel(iStep);
    auto* pBox = new PageTextBox(pPanel);
    pBox->installEventFilter(this);
    if (iStep == 1) {
        pBox->setObjectName(QStringLiteral("txtPage"));
        txtPage = pBox;
        fraScriptHint = new ScriptPageHint(pPanel);
        fraScriptHint->hide();
        connect(fraScriptHint, &ScriptPageHint::runScriptsRequested, this,
                &frmWizardAdvancedAlerts::RunPageScripts);
        NewExample(pPanel, iStep, QStringLiteral("1"));
    } else if (iStep == 2) {
        pBox->setObjectName(QStringLiteral("txtBefore"));
        txtBefore = pBox;
        lblBeforeNote =
            NewLabel(pPanel, "lblBeforeNote",
                     QStringLiteral("* Only the text preceding the monitored text is displayed above"));
        lblBeforeNote->setAlignment(Qt::AlignRight | Qt::AlignTop);
        NewExample(pPanel, iStep, QStringLiteral("New email: <b>"));
    } else {
        pBox->setObjectName(QStringLiteral("txtAfter"));
        txtAfter = pBox;
        lblAfterNote =
            NewLabel(pPanel, "lblAfterNote",
                     QStringLiteral("* Only the text trailing the monitored text is displayed above"));
        lblAfterNote->setAlignment(Qt::AlignRight | Qt::AlignTop);
        NewExample(pPanel, iStep, QStringLiteral("</b>"));
    }
}

void frmWizardAdvancedAlerts::BuildDescriptionStep()
{
    QWidget* pPanel = NewPanel(4);
    const int lWidth = kClientWidth - kPanelLeft - kPanelRightGap;
    QLabel* pDescription = NewLabel(pPanel, "lblDescription", QStringLiteral("Description:"));
    SetGeometryTwips(pDescription, 0, 0, lWidth, kLabelHeight);
    txtDescription = NewWizardBox(pPanel, "txtDescription", 0, 240, lWidth);
    pDescription->setBuddy(txtDescription);
    SetGeometryTwips(NewLabel(pPanel, "lblDisplayAlert", QStringLiteral("Display an alert:")), 0, 660, lWidth,
                     kLabelHeight);
    chkAlertChange =
        NewWizardCheck(pPanel, "chkAlertChange", QStringLiteral("Every time the monitored text changes"), 120,
                       900, lWidth - 120);
    chkAlertChange->setChecked(true);
    chkAlertChangeMinimum = NewWizardCheck(
        pPanel, "chkAlertChangeMinimum",
        QStringLiteral("Every time the numerical value of the monitored text changes by at least:"), 120,
        1170, lWidth - 120);
    // Below its check box: the caption takes the whole width.
    txtAlertChangeMinimum = NewWizardBox(pPanel, "txtAlertChangeMinimum", 420, 1455, kNumberBoxWidth);
    txtAlertChangeMinimum->setText(QStringLiteral("10"));
    txtAlertChangeMinimum->setEnabled(false);
    txtAlertChangeMinimum->installEventFilter(this);
    connect(chkAlertChangeMinimum, &QCheckBox::toggled, this,
            &frmWizardAdvancedAlerts::AlertChangeMinimumTicked);
    // The limits share the minimum's line, right of its box.
    fraLimits = new ItemLimitsEditor(pPanel);
    SetGeometryTwips(fraLimits, 420 + kNumberBoxWidth + 360, 1455, lWidth - 420 - kNumberBoxWidth - 360, 345);

    fraOccurrences = new QWidget(pPanel);
    fraOccurrences->setObjectName(QStringLiteral("fraOccurrences"));
    SetGeometryTwips(fraOccurrences, 0, 1860, lWidth, 1020);
    QLabel* pMultiple = NewLabel(
        fraOccurrences, "lblOccurrences",
        QStringLiteral(
            "The HTML document contains multiple occurences of your preceding and/or trailing text:"));
    pMultiple->setWordWrap(true);
    SetGeometryTwips(pMultiple, 0, 0, lWidth, 300);
    const auto OccurrenceRow = [&](int lTop, const char* sBox, const char* sFirst, const char* sSecond,
                                   const QString& sAfter) {
        QLabel* pBefore = NewLabel(fraOccurrences, sFirst, QStringLiteral("Always look for occurrence"));
        const int lLabelWidth = PixelsToTwipsX(pBefore->sizeHint().width()) + 60;
        SetGeometryTwips(pBefore, 120, lTop + 30, lLabelWidth, kLabelHeight);
        QLineEdit* pBox = NewWizardBox(fraOccurrences, sBox, 120 + lLabelWidth, lTop, 600);
        pBox->installEventFilter(this);
        SetGeometryTwips(NewLabel(fraOccurrences, sSecond, sAfter), 120 + lLabelWidth + 660, lTop + 30,
                         lWidth - lLabelWidth - 780, kLabelHeight);
        return pBox;
    };
    txtDataStartOccurrence =
        OccurrenceRow(330, "txtDataStartOccurrence", "lblStartOccurrence", "lblStartOccurrenceOf",
                      QStringLiteral("of the text appearing before the monitored text"));
    txtDataEndOccurrence =
        OccurrenceRow(690, "txtDataEndOccurrence", "lblEndOccurrence", "lblEndOccurrenceOf",
                      QStringLiteral("of the text appearing after the monitored text"));
    fraOccurrences->hide();

    lblMarkerWarning = NewLabel(
        pPanel, "lblMarkerWarning",
        QStringLiteral(
            "Warning: with these blocks and numbers the plugin will not find exactly the text selected in "
            "step 1. Select the blocks directly before and after it."));
    lblMarkerWarning->setWordWrap(true);
    QPalette oWarning = lblMarkerWarning->palette();
    oWarning.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    lblMarkerWarning->setPalette(oWarning);
    SetGeometryTwips(lblMarkerWarning, 0, 2910, lWidth, 450);
    lblMarkerWarning->hide();

    chkAdvanced = NewWizardCheck(pPanel, "chkAdvanced", QStringLiteral("Display &advanced options screen"), 0,
                                 3390, lWidth);
    connect(chkAdvanced, &QCheckBox::toggled, this, &frmWizardAdvancedAlerts::UpdateDefaultButton);
}

void frmWizardAdvancedAlerts::BuildOptionsStep()
{
    QWidget* pPanel = NewPanel(5);
    const int lWidth = kClientWidth - kPanelLeft - kPanelRightGap;
    lstOptions = new QListWidget(pPanel);
    lstOptions->setObjectName(QStringLiteral("lstOptions"));
    for (const Option& oOption : kOptions) {
        auto* pItem = new QListWidgetItem(QString::fromLatin1(oOption.sCaption), lstOptions);
        pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        pItem->setCheckState(Qt::Unchecked);
    }
    SetGeometryTwips(lstOptions, 0, 0, lWidth, 1320);

    chkDisplay = NewWizardCheck(
        pPanel, "chkDisplay",
        QStringLiteral("Instead of monitored text, display the following if alert condition(s) met:"), 0,
        1380, lWidth);
    txtDisplay = NewWizardBox(pPanel, "txtDisplay", 240, 1650, lWidth - 240);
    txtDisplay->setText(QStringLiteral("Updated!"));
    txtDisplay->setEnabled(false);
    connect(chkDisplay, &QCheckBox::toggled, this, &frmWizardAdvancedAlerts::DisplayTicked);

    chkAlertContains = NewWizardCheck(
        pPanel, "chkAlertContains",
        QStringLiteral("Display an alert if the monitored text contains any of the following words:"), 0,
        2010, lWidth);
    connect(chkAlertContains, &QCheckBox::toggled, this, &frmWizardAdvancedAlerts::AlertContainsTicked);
    lstWords = new QListWidget(pPanel);
    lstWords->setObjectName(QStringLiteral("lstWords"));
    SetGeometryTwips(lstWords, 240, 2310, 2640, 1380);
    cmdAdd = NewWizardButton(pPanel, "cmdAdd", QStringLiteral("&Add"), 2970, 2310);
    cmdRemove = NewWizardButton(pPanel, "cmdRemove", QStringLiteral("&Remove"), 2970, 2745);
    connect(cmdAdd, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::AddWord);
    connect(cmdRemove, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::RemoveWord);

    fraWordEntry = new QWidget(pPanel);
    fraWordEntry->setObjectName(QStringLiteral("fraWordEntry"));
    const int lEntryLeft = 4185;
    const int lEntryWidth = lWidth - lEntryLeft;
    SetGeometryTwips(fraWordEntry, lEntryLeft, 2280, lEntryWidth, 1410);
    auto* pEntry = new MnemonicLabel(
        QStringLiteral("Enter the following details, and then click the &Add button:"), fraWordEntry);
    pEntry->setObjectName(QStringLiteral("lblWordEntry"));
    pEntry->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pEntry->setWordWrap(true);
    SetGeometryTwips(pEntry, 0, 0, lEntryWidth, 390);
    lblWord = NewLabel(fraWordEntry, "lblWord", QStringLiteral("Word to find:"));
    SetGeometryTwips(lblWord, 0, 450, 1320, kLabelHeight);
    txtWord = NewWizardBox(fraWordEntry, "txtWord", 1350, 420, lEntryWidth - 1350);
    SetGeometryTwips(NewLabel(fraWordEntry, "lblWordDisplay", QStringLiteral("Display if found:")), 0, 810,
                     1320, kLabelHeight);
    txtWordDisplay = NewWizardBox(fraWordEntry, "txtWordDisplay", 1350, 780, lEntryWidth - 1350);
    txtWordDisplay->setText(kWordFound);
    chkAsk = NewWizardCheck(fraWordEntry, "chkAsk", QStringLiteral("Ask user to specify this word"), 0, 1110,
                            lEntryWidth);
    connect(chkAsk, &QCheckBox::toggled, this, &frmWizardAdvancedAlerts::AskTicked);

    // Unticked at first: the words are out of reach.
    AlertContainsTicked();
}

void frmWizardAdvancedAlerts::resizeEvent(QResizeEvent* pEvent)
{
    WizardDialog::resizeEvent(pEvent);
    LayoutWindow();
}

void frmWizardAdvancedAlerts::LayoutWindow()
{
    const int lWidth = width();
    const int lHeight = height();
    // The strip and the bar are made twice as wide as the window when it
    // outgrows them, so that growing further in small steps costs nothing.
    if (fraTop->width() < lWidth)
        fraTop->resize(2 * lWidth, TwipsToPixelsY(kStripHeight));
    lblStepTitle->setGeometry(TwipsToPixelsX(240), TwipsToPixelsY(60), lWidth - TwipsToPixelsX(480),
                              TwipsToPixelsY(kStripHeight - 120));
    linTop->setGeometry(0, TwipsToPixelsY(kStripHeight), lWidth, 2);

    const int lBarTop = lHeight - lButtonBarOffset;
    fraButtons->move(0, lBarTop);
    if (fraButtons->width() < lWidth)
        fraButtons->resize(2 * lWidth, lButtonBarOffset);
    const int lNextLeft = lWidth - 2 * cmdCancel->x() - cmdNext->width();
    cmdNext->move(lNextLeft, cmdCancel->y());
    cmdBack->move(lNextLeft - lBackNextGap, cmdCancel->y());

    const int lPanelLeft = TwipsToPixelsX(kPanelLeft);
    const int lPanelTop = TwipsToPixelsY(kPanelTop);
    const int lPanelWidth = lWidth - lPanelLeft - TwipsToPixelsX(kPanelRightGap);
    const int lPanelHeight = lBarTop - TwipsToPixelsY(kPanelBottomGap) - lPanelTop;
    for (QWidget* pPanel : std::as_const(cPanels))
        pPanel->setGeometry(lPanelLeft, lPanelTop, lPanelWidth, lPanelHeight);

    // Steps 1 to 3: the example at the bottom, the text box above it, and the
    // note between them, right-aligned with the box.
    const int lExampleHeight = TwipsToPixelsY(kExampleHeight);
    const int lExampleTop = lPanelHeight - lExampleHeight;
    for (QFrame* pExample : std::as_const(cExamples))
        pExample->setGeometry(0, lExampleTop, lPanelWidth, lExampleHeight);
    const int lGap = TwipsToPixelsY(kGap);
    // The note on a page its scripts build, when there is one, above the page.
    const int lHintBottom = fraScriptHint->isHidden() ? 0 : fraScriptHint->HeightFor(lPanelWidth) + lGap;
    fraScriptHint->setGeometry(0, 0, lPanelWidth, std::max(0, lHintBottom - lGap));
    txtPage->setGeometry(0, lHintBottom, lPanelWidth, lExampleTop - lGap - lHintBottom);
    const int lNoteHeight = TwipsToPixelsY(kNoteHeight);
    const int lBoxHeight = lExampleTop - lNoteHeight - 2 * lGap;
    txtBefore->setGeometry(0, 0, lPanelWidth, lBoxHeight);
    txtAfter->setGeometry(0, 0, lPanelWidth, lBoxHeight);
    lblBeforeNote->setGeometry(0, lBoxHeight + lGap / 2, lPanelWidth, lNoteHeight);
    lblAfterNote->setGeometry(0, lBoxHeight + lGap / 2, lPanelWidth, lNoteHeight);
}

void frmWizardAdvancedAlerts::ApplySizeLimits()
{
    if (lMaxWidth > 0 && lMaxHeight > 0) {
        setMinimumSize(lMinWidth, lMinHeight);
        setMaximumSize(lMaxWidth, lMaxHeight);
        resize(lMinWidth, lMinHeight);
    } else {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(lMinWidth, lMinHeight);
    }
}

int frmWizardAdvancedAlerts::FootTop() const
{
    return height() - lButtonBarOffset;
}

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
    cmdCancel->setEnabled(!bBusy);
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
    cmdNext->setText(bLast ? kFinishCaption : kNextCaption);
}

void frmWizardAdvancedAlerts::ShowItemStep(int n)
{
    n = std::clamp(n, 1, kStepCount);
    iCurrentStep = n;
    cmdBack->setEnabled(n > 1);
    cmdFind->setEnabled(n < 4 && !bDownloading);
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
    if (cmdNext->text() == kFinishCaption)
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
        txtWordDisplay->setText(kWordFound);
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
