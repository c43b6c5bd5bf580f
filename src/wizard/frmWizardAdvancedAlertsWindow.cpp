// The item editor's window: the strip with the step's title, the five step
// panels and the buttons below them, and how they follow the window's size.
// What the steps do is in frmWizardAdvancedAlerts.cpp.

#include "ItemLimitsEditor.h"
#include "PageTextBox.h"
#include "ScreenTwips.h"
#include "ScriptPageHint.h"
#include "WizardLabels.h"
#include "frmWizardAdvancedAlerts.h"
#include "modXPTheme.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>

namespace {

// The window as laid out, in twips.
constexpr int kStripHeight = 780;
// The panels sit kPanelLeft in from the left and kPanelRightGap in from the right. They start at
// kPanelTop, just under the 780-twip strip, and stop kPanelBottomGap above the button bar. In the
// first window size this gives steps 4 and 5 a width of 7920 - 240 - 240 = 7440 twips.
constexpr int kPanelLeft = 240;
constexpr int kPanelTop = 900;
constexpr int kPanelRightGap = 240;
constexpr int kPanelBottomGap = 90;
// The bar's height is also the distance from the window's bottom edge to the bar's top, kept in
// pixels in lButtonBarOffset.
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

// Plain text format shows captions such as the example's "<html><body>..." literally instead of
// rendering them as rich text; top-left alignment keeps a multi-line label's text at its top.
QLabel* NewLabel(QWidget* pParent, const char* sName, const QString& sText)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setObjectName(QString::fromLatin1(sName));
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return pLabel;
}

// A fixed-pitch face for the example's HTML and selections; the TypeWriter style hint lets Qt
// choose another monospaced font where Courier New is missing.
QFont ExampleFont()
{
    QFont oFont(QStringLiteral("Courier New"));
    oFont.setStyleHint(QFont::TypeWriter);
    oFont.setPointSizeF(9);
    return oFont;
}

} // namespace

// Panels are created in step order, 1 to 3 by BuildPageStep, then 4 and 5, and NewPanel appends
// each one, so cPanels.at(i) is the panel of step i + 1. Reordering these calls changes that
// mapping. Nothing but the button offsets is placed in pixels here: LayoutWindow does the rest on
// every resize.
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
    // The line belongs to the window, not to the strip, so LayoutWindow can give it the window's
    // width at the strip's lower edge whatever the strip's own width.
    linTop = new QFrame(this);
    linTop->setFrameShape(QFrame::HLine);
    linTop->setFrameShadow(QFrame::Sunken);

    for (int iStep = 1; iStep <= 3; ++iStep)
        BuildPageStep(iStep);
    BuildDescriptionStep();
    BuildOptionsStep();

    fraButtons = new QWidget(this);
    fraButtons->setObjectName(QStringLiteral("fraButtons"));
    // Cancel and Find keep fixed twip positions on the left; Back and Next start at x 0 and are
    // moved against the right edge by LayoutWindow.
    cmdCancel = NewWizardButton(fraButtons, "cmdCancel", QStringLiteral("&Cancel"), kButtonLeft, kButtonTop);
    cmdFind = NewWizardButton(fraButtons, "cmdFind", QStringLiteral("&Find"),
                              kButtonLeft + kButtonWidth + kButtonGap, kButtonTop);
    cmdBack = NewWizardButton(fraButtons, "cmdBack", QStringLiteral("< &Back"), 0, kButtonTop);
    cmdNext = NewWizardButton(fraButtons, "cmdNext", NextCaption(), 0, kButtonTop);
    cmdNext->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::close);
    connect(cmdFind, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::OpenFind);
    connect(cmdBack, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::Back);
    connect(cmdNext, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::Next);

    // Ctrl+F reaches OpenFind as the Find button does; the shortcut belongs to the window, so it
    // works whichever child has the focus.
    auto* pFindKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(pFindKey, &QShortcut::activated, this, &frmWizardAdvancedAlerts::OpenFind);

    // The distances the layout keeps when the window is resized.
    lButtonBarOffset = TwipsToPixelsY(kButtonBarHeight);
    // Back's left edge lies one button width plus one gap before Next's: 1095 + 105 = 1200 twips,
    // the same pitch as Cancel to Find.
    lBackNextGap = TwipsToPixelsX(kButtonWidth + kButtonGap);
}

// Each panel starts hidden and is named after its step, e.g. "fraStep4"; its place in cPanels is
// its order of creation.
QWidget* frmWizardAdvancedAlerts::NewPanel(int iStep)
{
    auto* pPanel = new QWidget(this);
    pPanel->setObjectName(QStringLiteral("fraStep") + QString::number(iStep));
    pPanel->hide();
    cPanels.append(pPanel);
    return pPanel;
}

// Four labels in a frame; the selection label starts right after its caption, whose width is
// measured from the font. A 2000-twip caption hint gives lCaptionWidth 2120, so the selection
// starts at 2240 and is 7200 - 2120 = 5080 wide, ending at 7320 like the HTML line.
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

// iStep decides which member the box becomes; any value other than 1 or 2 makes it txtAfter. Each
// box reports loadingChanged to UpdateButtons, so Find and Next follow whichever box is still
// taking its text in.
void frmWizardAdvancedAlerts::BuildPageStep(int iStep)
{
    QWidget* pPanel = NewPanel(iStep);
    auto* pBox = new PageTextBox(pPanel);
    pBox->installEventFilter(this);
    connect(pBox, &PageTextBox::loadingChanged, this, &frmWizardAdvancedAlerts::UpdateButtons);
    if (iStep == 1) {
        pBox->setObjectName(QStringLiteral("txtPage"));
        txtPage = pBox;
        // The hint exists from the start but stays hidden; while it is hidden, LayoutWindow gives
        // it no height and txtPage begins at the panel's top.
        fraScriptHint = new ScriptPageHint(pPanel);
        fraScriptHint->hide();
        connect(fraScriptHint, &ScriptPageHint::runScriptsRequested, this,
                &frmWizardAdvancedAlerts::RunPageScripts);
        // The three examples share one document: step 1 selects the monitored "1", step 2 the
        // block before it, and step 3 the block after it.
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

// Step 4 is laid out once in fixed twips inside its panel; LayoutWindow resizes the panel but none
// of these controls. lWidth is 7920 - 240 - 240 = 7440 twips.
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
    // The box starts at 10 and disabled; each toggle of its check box runs
    // AlertChangeMinimumTicked.
    txtAlertChangeMinimum->setText(QStringLiteral("10"));
    txtAlertChangeMinimum->setEnabled(false);
    txtAlertChangeMinimum->installEventFilter(this);
    FocusSwitchOnDisabledClick(txtAlertChangeMinimum, chkAlertChangeMinimum);
    connect(chkAlertChangeMinimum, &QCheckBox::toggled, this,
            &frmWizardAdvancedAlerts::AlertChangeMinimumTicked);
    // The limits share the minimum's line, right of its box.
    fraLimits = new ItemLimitsEditor(pPanel);
    // Left edge 420 + 900 + 360 = 1680 twips, width 7440 - 1680 = 5760, on the minimum box's top
    // so that both read as one line.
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
    // Each row has a measured caption, a 600-twip box and a trailing label that starts 60 twips
    // after the box and runs to the panel's edge. Labels sit 30 twips lower to line up with the
    // box's text. With a 2400-twip caption, lLabelWidth is 2460 and the box spans 2580 to 3180.
    // The trailing label then starts at 3240, is 7440 - 2460 - 780 = 4200 wide and ends at 7440.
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
    // The colour is set in this label's own palette (WindowText), so only the warning turns red.
    QPalette oWarning = lblMarkerWarning->palette();
    oWarning.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    lblMarkerWarning->setPalette(oWarning);
    SetGeometryTwips(lblMarkerWarning, 0, 2910, lWidth, 450);
    lblMarkerWarning->hide();

    chkAdvanced = NewWizardCheck(pPanel, "chkAdvanced", QStringLiteral("Display &advanced options screen"), 0,
                                 3390, lWidth);
    connect(chkAdvanced, &QCheckBox::toggled, this, &frmWizardAdvancedAlerts::UpdateDefaultButton);
}

// Row i of the list stands for kOptions[i], built in array order and unticked here. The list's
// size is derived from its rows, and every control below it is placed lOptionsShift twips lower
// than laid out.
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
    // Every option shows whole: the list is as tall as its rows and as wide
    // as its longest caption, and the window's first size makes room for it;
    // what follows the list moves down with it.
    int iRows = 2 * lstOptions->frameWidth();
    for (int i = 0; i < lstOptions->count(); ++i)
        iRows += lstOptions->sizeHintForRow(i);
    const int lListHeight = std::max(1320, PixelsToTwipsY(iRows) + 30);
    lOptionsShift = lListHeight - 1320;
    // The list is the panel's 7440 twips wide unless the longest caption plus frame and 60 twips
    // is wider. lOptionsWindowWidth adds the margins back, so an unwidened list asks for 7920, the
    // window's first width.
    const int lListWidth = std::max(
        lWidth, PixelsToTwipsX(lstOptions->sizeHintForColumn(0) + 2 * lstOptions->frameWidth()) + 60);
    lOptionsWindowWidth = lListWidth + kPanelLeft + kPanelRightGap;
    SetGeometryTwips(lstOptions, 0, 0, lListWidth, lListHeight);
    const int lShift = lOptionsShift;

    chkDisplay = NewWizardCheck(
        pPanel, "chkDisplay",
        QStringLiteral("Instead of monitored text, display the following if alert condition(s) met:"), 0,
        lShift + 1380, lWidth);
    txtDisplay = NewWizardBox(pPanel, "txtDisplay", 240, lShift + 1650, lWidth - 240);
    txtDisplay->setText(QStringLiteral("Updated!"));
    txtDisplay->setEnabled(false);
    connect(chkDisplay, &QCheckBox::toggled, this, &frmWizardAdvancedAlerts::DisplayTicked);

    chkAlertContains = NewWizardCheck(
        pPanel, "chkAlertContains",
        QStringLiteral("Display an alert if the monitored text contains any of the following words:"), 0,
        lShift + 2010, lWidth);
    connect(chkAlertContains, &QCheckBox::toggled, this, &frmWizardAdvancedAlerts::AlertContainsTicked);
    lstWords = new QListWidget(pPanel);
    lstWords->setObjectName(QStringLiteral("lstWords"));
    SetGeometryTwips(lstWords, 240, lShift + 2310, 2640, 1380);
    cmdAdd = NewWizardButton(pPanel, "cmdAdd", QStringLiteral("&Add"), 2970, lShift + 2310);
    cmdRemove = NewWizardButton(pPanel, "cmdRemove", QStringLiteral("&Remove"), 2970, lShift + 2745);
    connect(cmdAdd, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::AddWord);
    connect(cmdRemove, &QPushButton::clicked, this, &frmWizardAdvancedAlerts::RemoveWord);

    fraWordEntry = new QWidget(pPanel);
    fraWordEntry->setObjectName(QStringLiteral("fraWordEntry"));
    // The entry frame runs from 4185 twips to the laid-out width, 7440 - 4185 = 3255 twips; a
    // widened options list does not widen it.
    const int lEntryLeft = 4185;
    const int lEntryWidth = lWidth - lEntryLeft;
    SetGeometryTwips(fraWordEntry, lEntryLeft, lShift + 2280, lEntryWidth, 1410);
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
    txtWordDisplay->setText(WordFound());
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

// Places everything in pixels from the current size: the strip and the bar across the top and
// bottom, Back and Next at the right edge, each panel between them, and the children of steps 1 to
// 3. The controls of steps 4 and 5 keep their twip positions inside their panels.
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
    // Next's right edge stays twice Cancel's left margin from the window's edge. A 600-px window,
    // Cancel at x 8 and a 73-px Next give 600 - 16 - 73 = 511; at 15 twips a pixel, Back goes to
    // 511 - 80 = 431.
    const int lNextLeft = lWidth - 2 * cmdCancel->x() - cmdNext->width();
    cmdNext->move(lNextLeft, cmdCancel->y());
    cmdBack->move(lNextLeft - lBackNextGap, cmdCancel->y());

    const int lPanelLeft = TwipsToPixelsX(kPanelLeft);
    const int lPanelTop = TwipsToPixelsY(kPanelTop);
    const int lPanelWidth = lWidth - lPanelLeft - TwipsToPixelsX(kPanelRightGap);
    // At 15 twips a pixel, a 400-px window with its 40-px bar puts the bar at 360, so the panels
    // are 360 - 6 - 60 = 294 px tall.
    const int lPanelHeight = lBarTop - TwipsToPixelsY(kPanelBottomGap) - lPanelTop;
    for (QWidget* pPanel : std::as_const(cPanels))
        pPanel->setGeometry(lPanelLeft, lPanelTop, lPanelWidth, lPanelHeight);

    // Steps 1 to 3: the example at the bottom, the text box above it, and the
    // note between them, right-aligned with the box.
    const int lExampleHeight = TwipsToPixelsY(kExampleHeight);
    // With a 294-px panel and a 68-px (1020-twip) example, the example starts at 226.
    const int lExampleTop = lPanelHeight - lExampleHeight;
    for (QFrame* pExample : std::as_const(cExamples))
        pExample->setGeometry(0, lExampleTop, lPanelWidth, lExampleHeight);
    const int lGap = TwipsToPixelsY(kGap);
    // The note on a page its scripts build, when there is one, above the page.
    const int lHintBottom = fraScriptHint->isHidden() ? 0 : fraScriptHint->HeightFor(lPanelWidth) + lGap;
    fraScriptHint->setGeometry(0, 0, lPanelWidth, std::max(0, lHintBottom - lGap));
    txtPage->setGeometry(0, lHintBottom, lPanelWidth, lExampleTop - lGap - lHintBottom);
    const int lNoteHeight = TwipsToPixelsY(kNoteHeight);
    // The note begins half a gap below the box and ends a gap and a half above the example. With
    // lExampleTop 226, a 17-px note and 4-px gaps, the boxes are 201 tall and the note spans 203
    // to 220.
    const int lBoxHeight = lExampleTop - lNoteHeight - 2 * lGap;
    txtBefore->setGeometry(0, 0, lPanelWidth, lBoxHeight);
    txtAfter->setGeometry(0, 0, lPanelWidth, lBoxHeight);
    lblBeforeNote->setGeometry(0, lBoxHeight + lGap / 2, lPanelWidth, lNoteHeight);
    lblAfterNote->setGeometry(0, lBoxHeight + lGap / 2, lPanelWidth, lNoteHeight);
}

// With both maxima positive, the window is bounded and returned to its minimum size. If either
// maximum is 0, there is no upper bound, only the minimum is set, and the size is not reset.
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

// The bar's top in pixels, the same place LayoutWindow moves fraButtons to.
int frmWizardAdvancedAlerts::FootTop() const
{
    return height() - lButtonBarOffset;
}
