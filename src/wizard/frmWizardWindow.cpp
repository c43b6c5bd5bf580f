// The wizard's window: the step strip, the six step panels and the buttons
// below them. What the steps do is in frmWizard.cpp.

#include "ScreenTwips.h"
#include "WizardDialog.h"
#include "WizardLabels.h"
#include "frmWizard.h"
#include "modXPTheme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

// The window as laid out, in twips.
constexpr int kClientWidth = 7200;
// Vertical order: the panels start at 960, below the rule at 810, and end at 960 + 3240 = 4200.
// The shaded foot begins at 4440, and the buttons at 4650 sit inside it.
constexpr int kClientHeight = 5280;
constexpr int kPanelLeft = 240;
constexpr int kPanelTop = 960;
constexpr int kPanelHeight = 3240;
constexpr int kFootTop = 4440;
constexpr int kButtonTop = 4650;
// Shared heights: 315 for single-line boxes and 255 for one line of label text. The alert combo
// and the title preview add 30 to the box height.
constexpr int kBoxHeight = 315;
constexpr int kLabelHeight = 255;

// Labels are top-left aligned, so wrapped text starts at the top of the given area rather than
// being centred in it. By default, bWrap keeps a label on one line.
MnemonicLabel* NewLabel(QWidget* pParent, const char* sName, const QString& sText, int lLeft, int lTop,
                        int lWidth, int lHeight, bool bWrap = false)
{
    auto* pLabel = new MnemonicLabel(sText, pParent);
    pLabel->setObjectName(QString::fromLatin1(sName));
    pLabel->setWordWrap(bWrap);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetGeometryTwips(pLabel, lLeft, lTop, lWidth, lHeight);
    return pLabel;
}

LinkLabel* NewLink(QWidget* pParent, const char* sName, const QString& sText, int lLeft, int lTop)
{
    // The link is bold and then resized to its own sizeHint, so its widget is only as large as its
    // text. Only the position is taken in twips.
    auto* pLink = new LinkLabel(sText, pParent);
    pLink->setObjectName(QString::fromLatin1(sName));
    QFont oFont = pLink->font();
    oFont.setBold(true);
    pLink->setFont(oFont);
    pLink->move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
    pLink->resize(pLink->sizeHint());
    return pLink;
}

QLabel* NewIcon(QWidget* pParent, const char* sName, QStyle::StandardPixmap ePicture, int lLeft, int lTop)
{
    // Icons come from the current style's standard set and are fixed at 16 by 16 pixels, unlike
    // the twip-based position.
    auto* pIcon = new QLabel(pParent);
    pIcon->setObjectName(QString::fromLatin1(sName));
    pIcon->setPixmap(pParent->style()->standardIcon(ePicture).pixmap(16, 16));
    pIcon->move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
    pIcon->resize(16, 16);
    return pIcon;
}

} // namespace

void frmWizard::BuildWindow()
{
    // The window size is fixed, so every twip position below always lands on the same pixel spot.
    setFixedSize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));

    lblStep = new QLabel(this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setFont(AlertFont(true));
    SetGeometryTwips(lblStep, 240, 180, 840, kLabelHeight);
    lblStepName = new QLabel(this);
    lblStepName->setObjectName(QStringLiteral("lblStepName"));
    lblStepName->setFont(AlertFont(true));
    SetGeometryTwips(lblStepName, 1080, 180, 5880, kLabelHeight);
    pgbStep = new QProgressBar(this);
    pgbStep->setObjectName(QStringLiteral("pgbStep"));
    // The percentage text is hidden, so the progress bar shows only the filled strip.
    pgbStep->setTextVisible(false);
    SetGeometryTwips(pgbStep, 240, 540, kPanelWidth, 150);
    auto* pRule = new QFrame(this);
    pRule->setFrameShape(QFrame::HLine);
    pRule->setFrameShadow(QFrame::Sunken);
    // A sunken horizontal rule spans the full client width and separates the step header from the
    // panels below it.
    SetGeometryTwips(pRule, 0, 810, kClientWidth, 30);

    // The list order is the step order, and each Build function numbers its panel 1 to 6, one more
    // than its index here.
    cPanels = {BuildIntroduction(), BuildTitleStep(), BuildLogoStep(),
               BuildURLStep(),      BuildItemsStep(), BuildFinishedStep()};

    // Cancel and Preview sit at the left, 1215 apart, and Back and Next sit at the right, 1200
    // apart. The Next caption comes from NextCaption rather than being fixed here.
    cmdCancel = NewWizardButton(this, "cmdCancel", QStringLiteral("&Cancel"), 240, kButtonTop);
    cmdPreview = NewWizardButton(this, "cmdPreview", QStringLiteral("&Preview"), 1455, kButtonTop);
    cmdBack = NewWizardButton(this, "cmdBack", QStringLiteral("< &Back"), 4665, kButtonTop);
    cmdNext = NewWizardButton(this, "cmdNext", NextCaption(), 5865, kButtonTop);
    // As the dialog's default button, Next is the button that Enter presses.
    cmdNext->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWizard::reject);
    connect(cmdPreview, &QPushButton::clicked, this, &frmWizard::Preview);
    connect(cmdBack, &QPushButton::clicked, this, &frmWizard::Back);
    connect(cmdNext, &QPushButton::clicked, this, &frmWizard::Next);
}

// Every panel gets the same rectangle, so all six overlap, and which one is seen depends on their
// visibility. The object name carries the step number; for example, the URL step's panel is
// fraStep4.
QWidget* frmWizard::NewPanel(int iStep)
{
    auto* pPanel = new QWidget(this);
    pPanel->setObjectName(QStringLiteral("fraStep") + QString::number(iStep));
    SetGeometryTwips(pPanel, kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    return pPanel;
}

QWidget* frmWizard::BuildIntroduction()
{
    QWidget* pPanel = NewPanel(1);
    NewLabel(
        pPanel, "lblWelcome",
        QStringLiteral("Welcome to the Plugin Wizard.  Using this tool, and a little knowledge of HTML, you "
                       "should be able to create desktop alerts for any web site in just a few minutes!"),
        0, 0, kPanelWidth, 720, true);
    // The icon sits at left 0 and its link at 360 on the same top, so the link reads as the icon's
    // caption. The load-existing pair below repeats this layout.
    NewIcon(pPanel, "imgTutorial", QStyle::SP_DialogHelpButton, 0, 930);
    lblTutorial = NewLink(pPanel, "lblTutorial",
                          QStringLiteral("Need some help?  Click here to see our tutorials!"), 360, 930);
    connect(lblTutorial, &LinkLabel::clicked, this, &frmWizard::OpenTutorial);
    NewLabel(
        pPanel, "lblPreviewHint",
        QStringLiteral("You can test your plugin at any time by clicking the &Preview button.  Go ahead, "
                       "try it now!"),
        0, 1500, kPanelWidth, 480, true);
    // This icon and its link are kept in members, unlike the tutorial pair, so other frmWizard
    // code can reach them after construction.
    imgLoadExisting = NewIcon(pPanel, "imgLoadExisting", QStyle::SP_DialogOpenButton, 0, 2310);
    lblLoadExisting = NewLink(pPanel, "lblLoadExisting", QStringLiteral("Load existing plugin"), 360, 2310);
    connect(lblLoadExisting, &LinkLabel::clicked, this, &frmWizard::LoadExistingPlugin);
    return pPanel;
}

QWidget* frmWizard::BuildTitleStep()
{
    QWidget* pPanel = NewPanel(2);
    NewLabel(pPanel, "lblVendor", QStringLiteral("Enter the name of your organization or website:"), 0, 0,
             kPanelWidth, kLabelHeight);
    txtVendor = NewWizardBox(pPanel, "txtVendor", 0, 285, 4095);
    txtVendor->setMaxLength(kVendorMaxLength);
    NewLabel(pPanel, "lblDescription",
             QStringLiteral("Enter a short description of the plugin you are creating:"), 0, 840, kPanelWidth,
             kLabelHeight);
    txtDescription = NewWizardBox(pPanel, "txtDescription", 0, 1125, kPanelWidth);
    txtDescription->setMaxLength(kDescriptionMaxLength);
    lblTitleCaption = NewLabel(pPanel, "lblTitleCaption", QStringLiteral("Title of your plugin:"), 0, 1680,
                               kPanelWidth, kLabelHeight);
    lblTitlePreview = new QLabel(pPanel);
    lblTitlePreview->setObjectName(QStringLiteral("lblTitlePreview"));
    // Plain text format makes any markup typed into the vendor or description box show literally
    // rather than being rendered.
    lblTitlePreview->setTextFormat(Qt::PlainText);
    lblTitlePreview->setFont(AlertFont(true));
    lblTitlePreview->setFrameShape(QFrame::StyledPanel);
    lblTitlePreview->setMargin(2);
    SetGeometryTwips(lblTitlePreview, 0, 1965, kPanelWidth, kBoxHeight + 30);
    // Each change in either box rebuilds the preview, so it always reflects both current texts.
    connect(txtVendor, &QLineEdit::textChanged, this, &frmWizard::UpdateTitlePreview);
    connect(txtDescription, &QLineEdit::textChanged, this, &frmWizard::UpdateTitlePreview);
    return pPanel;
}

QWidget* frmWizard::BuildLogoStep()
{
    QWidget* pPanel = NewPanel(3);
    NewLabel(pPanel, "lblLogoURL", QStringLiteral("Enter the URL of your logo image:"), 0, 0, kPanelWidth,
             kLabelHeight);
    txtLogoURL = NewWizardBox(pPanel, "txtLogoURL", 0, 285, kPanelWidth);
    NewLabel(
        pPanel, "lblLogoTip",
        QStringLiteral("Tip: to find the address of an image on a web page, click the image with the right "
                       "mouse button in your web browser and choose \"Copy Image Address\" (or \"Copy "
                       "Image Location\"), then paste the address into the box above."),
        0, 840, kPanelWidth, 960, true);
    // The logo step's only action beyond the address box is this link to the logo options.
    auto* pAdvanced = NewLink(pPanel, "lblLogoAdvanced", QStringLiteral("Advanced options"), 0, 2040);
    connect(pAdvanced, &LinkLabel::clicked, this, &frmWizard::OpenLogoOptions);
    return pPanel;
}

QWidget* frmWizard::BuildURLStep()
{
    QWidget* pPanel = NewPanel(4);
    NewLabel(pPanel, "lblURL", QStringLiteral("Enter the URL of the web page you would like to monitor:"), 0,
             0, kPanelWidth, kLabelHeight);
    txtURL = NewWizardBox(pPanel, "txtURL", 0, 285, kPanelWidth);
    // frmWizard receives this box's events through its eventFilter before the box handles them.
    txtURL->installEventFilter(this);
    NewLabel(pPanel, "lblHowOften", QStringLiteral("How often would you like to check this URL for updates?"),
             0, 840, kPanelWidth, kLabelHeight);
    NewLabel(pPanel, "lblEvery", QStringLiteral("Every"), 0, 1185, 600, kLabelHeight);
    txtInterval = NewWizardBox(pPanel, "txtInterval", 600, 1140, 720);
    // Together with the minutes option ticked below, this gives a starting interval of 25 minutes.
    txtInterval->setText(QStringLiteral("25"));
    optInterval = new QButtonGroup(pPanel);
    const QStringList cUnits = {QStringLiteral("minutes"), QStringLiteral("hours"), QStringLiteral("days")};
    for (int i = 0; i < cUnits.size(); ++i) {
        auto* pOption = new QRadioButton(cUnits.at(i), pPanel);
        pOption->setObjectName(QStringLiteral("optInterval") + QString::number(i));
        // The units sit at 1500, 2700 and 3900, each 1140 wide, which leaves 60 between them.
        // Their group ids, 0 to 2, follow the list order.
        SetGeometryTwips(pOption, 1500 + i * 1200, 1155, 1140, kLabelHeight + 30);
        optInterval->addButton(pOption, i);
    }
    // This relies on WizardPlugin::kMinutes being the group id of the minutes button, which is 0
    // here.
    optInterval->button(WizardPlugin::kMinutes)->setChecked(true);
    auto* pAdvanced = NewLink(pPanel, "lblURLAdvanced", QStringLiteral("Advanced options"), 0, 2040);
    connect(pAdvanced, &LinkLabel::clicked, this, &frmWizard::OpenURLOptions);
    return pPanel;
}

QWidget* frmWizard::BuildItemsStep()
{
    QWidget* pPanel = NewPanel(5);
    NewLabel(pPanel, "lblItems",
             QStringLiteral("Now for the fun part.  You can add as many items as you would like using this "
                            "screen.  To start, click the &New button:"),
             0, 0, kPanelWidth, 480, true);
    cmdNew = NewWizardButton(pPanel, "cmdNew", QStringLiteral("&New"), 0, 600);
    connect(cmdNew, &QPushButton::clicked, this, &frmWizard::NewAlert);

    // The count label, the alert list and its three buttons share one container, so they can be
    // shown, hidden or enabled as a block.
    fraAlertList = new QWidget(pPanel);
    fraAlertList->setObjectName(QStringLiteral("fraAlertList"));
    SetGeometryTwips(fraAlertList, 0, 1200, kPanelWidth, 1500);
    lblAlertCount = new QLabel(fraAlertList);
    lblAlertCount->setObjectName(QStringLiteral("lblAlertCount"));
    SetGeometryTwips(lblAlertCount, 0, 0, kPanelWidth, kLabelHeight);
    cboAlerts = new QComboBox(fraAlertList);
    cboAlerts->setObjectName(QStringLiteral("cboAlerts"));
    SetGeometryTwips(cboAlerts, 0, 330, kPanelWidth, kBoxHeight + 30);
    cmdEdit = NewWizardButton(fraAlertList, "cmdEdit", QStringLiteral("&Edit"), 0, 840);
    cmdDuplicate = NewWizardButton(fraAlertList, "cmdDuplicate", QStringLiteral("D&uplicate"), 1215, 840);
    cmdDelete = NewWizardButton(fraAlertList, "cmdDelete", QStringLiteral("&Delete"), 2430, 840);
    connect(cmdEdit, &QPushButton::clicked, this, &frmWizard::EditAlert);
    connect(cmdDuplicate, &QPushButton::clicked, this, &frmWizard::DuplicateAlert);
    connect(cmdDelete, &QPushButton::clicked, this, &frmWizard::DeleteAlert);
    // Called once the list is built, so the buttons start in the state that matches the alert
    // list.
    UpdateAlertButtons();
    return pPanel;
}

QWidget* frmWizard::BuildFinishedStep()
{
    QWidget* pPanel = NewPanel(6);
    NewLabel(
        pPanel, "lblFinished",
        QStringLiteral("Congratulations!  You have finished creating your plugin.  Click the &Finish button "
                       "when you are ready to save your work."),
        0, 0, kPanelWidth, 720, true);
    // The lambda fixes the panel, the left edge and the full panel width, so only the name,
    // caption and top vary. The checks are placed 360 twips apart.
    const auto NewCheck = [pPanel](const char* sName, const QString& sCaption, int lTop) {
        return NewWizardCheck(pPanel, sName, sCaption, 0, lTop, kPanelWidth);
    };
    chkActivateNow = NewCheck("chkActivateNow", QStringLiteral("&Activate this plugin now"), 960);
    // Activation is ticked by default, while the sticky and publish choices start unticked.
    chkActivateNow->setChecked(true);
    chkSticky = NewCheck("chkSticky", QStringLiteral("By default, alerts should appear \"sticky\""), 1320);
    chkPublish = NewCheck("chkPublish", QStringLiteral("Publish this plugin on the Orvane web site!"), 1680);
    return pPanel;
}

void frmWizard::paintEvent(QPaintEvent* pEvent)
{
    // Normal dialog painting runs first, and then the gradient is drawn over it from the foot's
    // top at 4440 twips downward.
    QDialog::paintEvent(pEvent);
    PaintFootGradient(this, TwipsToPixelsY(kFootTop));
}
