#include "frmWizard.h"

#include "DebugLog.h"
#include "PluginLibrary.h"
#include "ScreenTwips.h"
#include "WizardDialog.h"
#include "WizardHost.h"
#include "WizardLabels.h"
#include "clsPluginPreview.h"
#include "frmWizardAdvancedAlerts.h"
#include "frmWizardAdvancedLogo.h"
#include "frmWizardAdvancedURL.h"
#include "modConfiguration.h"
#include "modFormatText.h"
#include "modHttp.h"
#include "modLoad.h"
#include "modUtilities.h"
#include "modUtilitiesUi.h"
#include "modWizardPublish.h"
#include "modXPTheme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QTimer>

namespace {

// The window as laid out, in twips.
constexpr int kClientWidth = 7200;
constexpr int kClientHeight = 5280;
constexpr int kPanelLeft = 240;
constexpr int kPanelTop = 960;
constexpr int kPanelWidth = 6720;
constexpr int kPanelHeight = 3240;
constexpr int kFootTop = 4440;
constexpr int kButtonTop = 4650;
constexpr int kBoxHeight = 315;
constexpr int kLabelHeight = 255;
constexpr int kVendorMaxLength = 25;
constexpr int kDescriptionMaxLength = 75;
// A file name of more bytes than this, with the number in front and the
// extension, would be longer than file systems allow.
constexpr qsizetype kFileNameMaxBytes = 200;

const QString kNextCaption = QStringLiteral("&Next >");
const QString kFinishCaption = QStringLiteral("&Finish");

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
    auto* pIcon = new QLabel(pParent);
    pIcon->setObjectName(QString::fromLatin1(sName));
    pIcon->setPixmap(pParent->style()->standardIcon(ePicture).pixmap(16, 16));
    pIcon->move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
    pIcon->resize(16, 16);
    return pIcon;
}

// The name without its last characters, so that its UTF-8 form fits; a
// character is never cut in half.
QString LimitFileName(const QString& sName)
{
    QString sResult = sName;
    while (sResult.toUtf8().size() > kFileNameMaxBytes) {
        sResult.chop(1);
        if (!sResult.isEmpty() && sResult.back().isHighSurrogate())
            sResult.chop(1);
    }
    return sResult;
}

qint32 SevenDaysFromNow()
{
    return DateToEpochSeconds(QDateTime::currentDateTime().addDays(7));
}

} // namespace

frmWizard::frmWizard(WizardHost& oHost)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      oHost(oHost)
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Plugin Wizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    setFont(AlertFont(false));
    UseWhiteBackground(this);
    BuildWindow();
    ApplyButtonTheme(this);

    // Start.
    sStepNames = {QStringLiteral("Introduction"),       QStringLiteral("Desktop Alert Title"),
                  QStringLiteral("Desktop Alert Logo"), QStringLiteral("Desktop Alert URL"),
                  QStringLiteral("Desktop Alert Text"), QStringLiteral("Finished")};
    pgbStep->setRange(1, kStepCount);
    pgbStep->setValue(1);
    ShowStep(1);
    UpdateTitlePreview();
    bLoadedExisting = false;
}

frmWizard::~frmWizard() = default;

frmWizard* frmWizard::Find()
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        auto* pWizard = qobject_cast<frmWizard*>(pWindow);
        if (pWizard && !pWizard->bClosing)
            return pWizard;
    }
    return nullptr;
}

frmWizard* frmWizard::Open(WizardHost& oHost)
{
    frmWizard* pWizard = Find();
    if (!pWizard) {
        pWizard = new frmWizard(oHost);
        CentreOnScreen(pWizard);
    }
    if (pWizard->isMinimized())
        pWizard->showNormal();
    pWizard->show();
    pWizard->raise();
    pWizard->activateWindow();
    return pWizard;
}

// ---- The window ----

void frmWizard::BuildWindow()
{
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
    pgbStep->setTextVisible(false);
    SetGeometryTwips(pgbStep, 240, 540, kPanelWidth, 150);
    auto* pRule = new QFrame(this);
    pRule->setFrameShape(QFrame::HLine);
    pRule->setFrameShadow(QFrame::Sunken);
    SetGeometryTwips(pRule, 0, 810, kClientWidth, 30);

    cPanels = {BuildIntroduction(), BuildTitleStep(), BuildLogoStep(),
               BuildURLStep(),      BuildItemsStep(), BuildFinishedStep()};

    cmdCancel = NewWizardButton(this, "cmdCancel", QStringLiteral("&Cancel"), 240, kButtonTop);
    cmdPreview = NewWizardButton(this, "cmdPreview", QStringLiteral("&Preview"), 1455, kButtonTop);
    cmdBack = NewWizardButton(this, "cmdBack", QStringLiteral("< &Back"), 4665, kButtonTop);
    cmdNext = NewWizardButton(this, "cmdNext", kNextCaption, 5865, kButtonTop);
    cmdNext->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWizard::reject);
    connect(cmdPreview, &QPushButton::clicked, this, &frmWizard::Preview);
    connect(cmdBack, &QPushButton::clicked, this, &frmWizard::Back);
    connect(cmdNext, &QPushButton::clicked, this, &frmWizard::Next);
}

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
    NewIcon(pPanel, "imgTutorial", QStyle::SP_DialogHelpButton, 0, 930);
    lblTutorial = NewLink(pPanel, "lblTutorial",
                          QStringLiteral("Need some help?  Click here to see our tutorials!"), 360, 930);
    connect(lblTutorial, &LinkLabel::clicked, this, &frmWizard::OpenTutorial);
    NewLabel(
        pPanel, "lblPreviewHint",
        QStringLiteral("You can test your plugin at any time by clicking the &Preview button.  Go ahead, "
                       "try it now!"),
        0, 1500, kPanelWidth, 480, true);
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
    lblTitlePreview->setTextFormat(Qt::PlainText);
    lblTitlePreview->setFont(AlertFont(true));
    lblTitlePreview->setFrameShape(QFrame::StyledPanel);
    lblTitlePreview->setMargin(2);
    SetGeometryTwips(lblTitlePreview, 0, 1965, kPanelWidth, kBoxHeight + 30);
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
    txtURL->installEventFilter(this);
    NewLabel(pPanel, "lblHowOften", QStringLiteral("How often would you like to check this URL for updates?"),
             0, 840, kPanelWidth, kLabelHeight);
    NewLabel(pPanel, "lblEvery", QStringLiteral("Every"), 0, 1185, 600, kLabelHeight);
    txtInterval = NewWizardBox(pPanel, "txtInterval", 600, 1140, 720);
    txtInterval->setText(QStringLiteral("25"));
    optInterval = new QButtonGroup(pPanel);
    const QStringList cUnits = {QStringLiteral("minutes"), QStringLiteral("hours"), QStringLiteral("days")};
    for (int i = 0; i < cUnits.size(); ++i) {
        auto* pOption = new QRadioButton(cUnits.at(i), pPanel);
        pOption->setObjectName(QStringLiteral("optInterval") + QString::number(i));
        SetGeometryTwips(pOption, 1500 + i * 1200, 1155, 1140, kLabelHeight + 30);
        optInterval->addButton(pOption, i);
    }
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
    const auto NewCheck = [pPanel](const char* sName, const QString& sCaption, int lTop) {
        return NewWizardCheck(pPanel, sName, sCaption, 0, lTop, kPanelWidth);
    };
    chkActivateNow = NewCheck("chkActivateNow", QStringLiteral("&Activate this plugin now"), 960);
    chkActivateNow->setChecked(true);
    chkSticky = NewCheck("chkSticky", QStringLiteral("By default, alerts should appear \"sticky\""), 1320);
    chkPublish = NewCheck("chkPublish", QStringLiteral("Publish this plugin on the Orvane web site!"), 1680);
    return pPanel;
}

void frmWizard::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    PaintFootGradient(this, TwipsToPixelsY(kFootTop));
}

// ---- Steps ----

int frmWizard::CurrentStep() const
{
    return pgbStep->value();
}

void frmWizard::ShowStep(int iStep)
{
    iStep = std::clamp(iStep, 1, kStepCount);
    pgbStep->setValue(iStep);
    lblStep->setText(u"Step " + QString::number(iStep) + u':');
    lblStepName->setText(sStepNames.value(iStep - 1));
    cmdBack->setEnabled(true);
    cmdNext->setText(kNextCaption);
    for (QWidget* pPanel : std::as_const(cPanels))
        pPanel->hide();
    cPanels.at(iStep - 1)->show();

    if (iStep == 1) {
        cmdBack->setEnabled(false);
    } else if (iStep == kStepCount) {
        cmdNext->setText(kFinishCaption);
    } else {
        QLineEdit* pFocus = nullptr;
        if (iStep == 2)
            pFocus = txtVendor;
        else if (iStep == 3)
            pFocus = txtLogoURL;
        else if (iStep == 4)
            pFocus = txtURL;
        if (pFocus && pFocus->isVisibleTo(this))
            pFocus->setFocus(Qt::OtherFocusReason);
    }
}

void frmWizard::Next()
{
    CloseAdvancedDialogs();
    if (CurrentStep() < kStepCount)
        ShowStep(CurrentStep() + 1);
    else
        SaveWizardPlugin();
}

void frmWizard::Back()
{
    CloseAdvancedDialogs();
    if (CurrentStep() > 1)
        ShowStep(CurrentStep() - 1);
}

void frmWizard::CloseAdvancedDialogs()
{
    QList<QPointer<QWidget>> cOpen;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        const QLatin1String sType(pWindow->metaObject()->className());
        if (pWindow->isVisible() &&
            (QString(sType).contains(QLatin1String("WizardAdvanced")) || sType == QLatin1String("frmFind")))
            cOpen.append(pWindow);
    }
    // Closing one may close another.
    for (const QPointer<QWidget>& pWindow : std::as_const(cOpen)) {
        if (pWindow)
            pWindow->close();
    }
}

void frmWizard::reject()
{
    close();
}

void frmWizard::closeEvent(QCloseEvent* pEvent)
{
    bClosing = true;
    CloseAdvancedDialogs();
    cAlerts.clear();
    oURLOptions.reset();
    oLogoOptions.reset();
    pEvent->accept();
}

// ---- Boxes ----

void frmWizard::UpdateTitlePreview()
{
    const QString sVendor = txtVendor->text();
    const QString sDescription = txtDescription->text();
    const int iRoom = lblTitlePreview->contentsRect().width() - 2 * lblTitlePreview->margin();
    const QFontMetrics oMetrics(lblTitlePreview->font());
    lblTitlePreview->setText(ShortenText(sVendor + u" - " + sDescription, [&](const QString& sShown) {
        return oMetrics.horizontalAdvance(sShown) <= iRoom;
    }));
    const bool bShow = !TrimSpaces(sVendor).isEmpty() || !TrimSpaces(sDescription).isEmpty();
    lblTitlePreview->setVisible(bShow);
    lblTitleCaption->setVisible(bShow);
}

void frmWizard::FixPageAddress()
{
    QString sURL = txtURL->text();
    if (sURL.trimmed().isEmpty())
        return;
    sURL.replace(QStringLiteral(":\\\\"), QStringLiteral("://"));
    if (!sURL.contains(QStringLiteral("://")))
        sURL.prepend(QStringLiteral("http://"));
    if (sURL != txtURL->text())
        txtURL->setText(sURL);
}

bool frmWizard::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == txtURL) {
        if (pEvent->type() == QEvent::FocusIn) {
            // A click puts the caret where the user clicked; any other way in
            // puts it at the end. Queued: the box selects everything itself
            // once the focus has arrived by the keyboard.
            if (static_cast<QFocusEvent*>(pEvent)->reason() != Qt::MouseFocusReason) {
                QPointer<QLineEdit> pBox = txtURL;
                QTimer::singleShot(0, pBox, [pBox] {
                    if (pBox && pBox->hasFocus()) {
                        pBox->deselect();
                        pBox->end(false);
                    }
                });
            }
        } else if (pEvent->type() == QEvent::FocusOut) {
            FixPageAddress();
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void frmWizard::OpenTutorial()
{
    LaunchInBrowser(AddAppVersion(QLatin1String(kMakerWebSite) + QStringLiteral("help/tutorial/")));
}

int frmWizard::DrawNumber() const
{
    return RandomNumber ? RandomNumber() : int(QRandomGenerator::global()->bounded(10000));
}

void frmWizard::OpenLogoOptions()
{
    if (!oLogoOptions) {
        oLogoOptions = std::make_shared<clsWizardLogoOptions>();
        const QString sLogo = txtLogoURL->text();
        if (sLogo.contains(u'/'))
            oLogoOptions->sLogoSaveFilename = MakeValidFileName(QString::number(DrawNumber()) + u'.' +
                                                                sLogo.mid(sLogo.lastIndexOf(u'/') + 1));
        oLogoOptions->iLogoAdvancedOption = clsWizardLogoOptions::kKeepCopy;
    }
    const auto cOpen = findChildren<frmWizardAdvancedLogo*>(QString(), Qt::FindDirectChildrenOnly);
    for (frmWizardAdvancedLogo* pOpen : cOpen) {
        if (pOpen->isVisible()) {
            pOpen->raise();
            pOpen->activateWindow();
            return;
        }
    }
    auto* pDialog = new frmWizardAdvancedLogo(this);
    pDialog->Display(oLogoOptions);
}

std::shared_ptr<clsWizardURLOptions> frmWizard::PrepareURLOptions()
{
    if (!oURLOptions) {
        oURLOptions = std::make_shared<clsWizardURLOptions>();
        oURLOptions->lMiscellaneousFinalUpdate = SevenDaysFromNow();
        oURLOptions->sClickURL = txtURL->text();
    }
    if (oURLOptions->sClickURL.isEmpty())
        oURLOptions->sClickURL = txtURL->text();
    oURLOptions->sPluginURL = txtURL->text();
    return oURLOptions;
}

void frmWizard::OpenURLOptions()
{
    PrepareURLOptions();
    const auto cOpen = findChildren<frmWizardAdvancedURL*>(QString(), Qt::FindDirectChildrenOnly);
    for (frmWizardAdvancedURL* pOpen : cOpen) {
        if (pOpen->isVisible()) {
            pOpen->raise();
            pOpen->activateWindow();
            return;
        }
    }
    (new frmWizardAdvancedURL(*this))->Display(oURLOptions);
}

// ---- Items ----

namespace {

QString EntryText(const clsWizardAlert& oAlert)
{
    if (!oAlert.sDescription.isEmpty())
        return oAlert.sDescription;
    return u"No desc.: " + oAlert.CurrentValueForPreviewOnly();
}

} // namespace

void frmWizard::AddAlert(std::shared_ptr<clsWizardAlert> oAlert)
{
    if (!oAlert)
        return;
    cAlerts.append(oAlert);
    cboAlerts->addItem(EntryText(*oAlert));
    cboAlerts->setCurrentIndex(cboAlerts->count() - 1);
    UpdateAlertButtons();
}

void frmWizard::DoneEditAlert()
{
    for (int i = 0; i < cboAlerts->count() && i < cAlerts.size(); ++i)
        cboAlerts->setItemText(i, EntryText(*cAlerts.at(i)));
}

void frmWizard::UpdateAlertButtons()
{
    const bool bAny = !cAlerts.isEmpty();
    cmdDelete->setEnabled(bAny);
    cmdEdit->setEnabled(cmdDelete->isEnabled());
    cmdDuplicate->setEnabled(cmdDelete->isEnabled());
    fraAlertList->setVisible(cmdEdit->isEnabled());
    lblAlertCount->setText(u"You currently have " + QString::number(cAlerts.size()) +
                           u" items in your desktop alert.");
}

bool frmWizard::RaiseOpenAlertEditor()
{
    const auto cOpen = findChildren<frmWizardAdvancedAlerts*>(QString(), Qt::FindDirectChildrenOnly);
    for (frmWizardAdvancedAlerts* pOpen : cOpen) {
        if (pOpen->isVisible()) {
            pOpen->raise();
            pOpen->activateWindow();
            return true;
        }
    }
    return false;
}

void frmWizard::NewAlert()
{
    // One item at a time: an editor that is open keeps its work.
    if (!RaiseOpenAlertEditor())
        (new frmWizardAdvancedAlerts(*this))->Display(nullptr);
}

void frmWizard::EditAlert()
{
    const int iSelected = cboAlerts->currentIndex();
    if (iSelected < 0 || iSelected >= cAlerts.size())
        return;
    if (!RaiseOpenAlertEditor())
        (new frmWizardAdvancedAlerts(*this))->Display(cAlerts.at(iSelected));
}

void frmWizard::DuplicateAlert()
{
    const int iSelected = cboAlerts->currentIndex();
    if (iSelected >= 0 && iSelected < cAlerts.size())
        AddAlert(cAlerts.at(iSelected)->Clone());
}

void frmWizard::DeleteAlert()
{
    const int iSelected = cboAlerts->currentIndex();
    if (iSelected < 0 || iSelected >= cAlerts.size())
        return;
    cAlerts.removeAt(iSelected);
    cboAlerts->removeItem(iSelected);
    UpdateAlertButtons();
    if (cboAlerts->count() > 0)
        cboAlerts->setCurrentIndex(cboAlerts->count() - 1);
}

// ---- The plugin ----

WizardPlugin frmWizard::CurrentPlugin() const
{
    WizardPlugin oPlugin;
    oPlugin.sVendor = txtVendor->text();
    oPlugin.sDescription = txtDescription->text();
    oPlugin.sLogoURL = txtLogoURL->text();
    oPlugin.sURL = txtURL->text();
    oPlugin.sInterval = txtInterval->text();
    oPlugin.iIntervalUnit = std::max(optInterval->checkedId(), 0);
    oPlugin.Alerts = cAlerts;
    oPlugin.URLOptions = oURLOptions;
    oPlugin.LogoOptions = oLogoOptions;
    oPlugin.bSticky = chkSticky->isChecked();
    return oPlugin;
}

QString frmWizard::GetIntervalSeconds() const
{
    return ::GetIntervalSeconds(txtInterval->text(), std::max(optInterval->checkedId(), 0));
}

QString frmWizard::BuildPluginXML() const
{
    return ::BuildPluginXML(CurrentPlugin());
}

void frmWizard::LoadExistingPlugin()
{
    if (bLoadedExisting)
        return;
    const QPointer<frmWizard> pSelf(this);
    const QString sPath = ShowOpenDialog(QStringLiteral("Load existing plugin"), this,
                                         modConfiguration::GetBaseFolder() + QStringLiteral("/plugins/"));
    if (!pSelf || sPath.isEmpty() || bLoadedExisting)
        return;
    const QString sName = SplitPath(sPath).Name;

    XmlDocument oDocument;
    WizardPlugin oPlugin;
    if (!LoadXMLFromFile(oDocument, sPath) || !ReadWizardPlugin(oDocument, oPlugin, SevenDaysFromNow())) {
        ::ShowMessage(u"The file '" + sName + u"' does not\nappear to be a valid plugin", this);
        if (!pSelf)
            return;
        WizardHost& oProgram = oHost;
        close();
        Open(oProgram);
        return;
    }
    ApplyLoadedPlugin(oPlugin, sName);
}

void frmWizard::ApplyLoadedPlugin(const WizardPlugin& oPlugin, const QString& sName)
{
    // A plugin written elsewhere may have a longer title than is typed here;
    // loading must not cut it.
    txtVendor->setMaxLength(std::max<int>(kVendorMaxLength, int(oPlugin.sVendor.size())));
    txtDescription->setMaxLength(std::max<int>(kDescriptionMaxLength, int(oPlugin.sDescription.size())));
    txtVendor->setText(oPlugin.sVendor);
    txtDescription->setText(oPlugin.sDescription);
    txtURL->setText(oPlugin.sURL);
    oURLOptions = oPlugin.URLOptions;
    oLogoOptions = oPlugin.LogoOptions;
    txtLogoURL->setText(oPlugin.sLogoURL);
    txtInterval->setText(oPlugin.sInterval);
    if (QAbstractButton* pUnit = optInterval->button(oPlugin.iIntervalUnit))
        pUnit->setChecked(true);
    for (const auto& oAlert : oPlugin.Alerts)
        AddAlert(oAlert);
    if (oPlugin.bSticky)
        chkSticky->setChecked(true);

    bLoadedExisting = true;
    imgLoadExisting->hide();
    lblLoadExisting->move(imgLoadExisting->pos());
    QString sShownName = sName;
    sShownName.replace(u'&', QStringLiteral("&&"));
    lblLoadExisting->setText(u"Loaded plugin: '" + sShownName + u'\'');
    QFont oFont = lblLoadExisting->font();
    oFont.setBold(false);
    oFont.setUnderline(false);
    lblLoadExisting->setFont(oFont);
    lblLoadExisting->setCursor(Qt::ArrowCursor);
    lblLoadExisting->resize(std::min(lblLoadExisting->sizeHint().width(), TwipsToPixelsX(kPanelWidth)),
                            lblLoadExisting->sizeHint().height());
}

void frmWizard::Preview()
{
    const QPointer<frmWizard> pSelf(this);
    cmdPreview->setEnabled(false);
    (new clsPluginPreview(*this))->DoPreview();
    if (pSelf)
        cmdPreview->setEnabled(true);
}

// ---- Saving ----

QString frmWizard::GetSaveFilename()
{
    const QString sWanted =
        LimitFileName(MakeValidFileName(txtVendor->text() + u" - " + txtDescription->text())) + u".orv";
    const QString sFolder = modConfiguration::GetNotActivePluginsFolder();
    modConfiguration::EnsureFolderExists(sFolder);
    const QString sPath =
        PluginLibrary::ChooseTargetPath(sWanted, sFolder, false, {}, [this] { return DrawNumber(); });
    if (sPath.isEmpty()) {
        DebugLog(QStringLiteral("GetSaveFilename"));
        ::ShowMessage(u"Unable to save plugin:\n" + sWanted, this);
    }
    return sPath;
}

bool frmWizard::RefuseTitle(const QString& sMessage, QLineEdit* pBox)
{
    const QPointer<frmWizard> pSelf(this);
    ::ShowMessage(sMessage, this);
    if (!pSelf)
        return false;
    for (int i = 0; i < 4; ++i)
        Back();
    pBox->setFocus(Qt::OtherFocusReason);
    return false;
}

bool frmWizard::ValidateTitle()
{
    if (TrimSpaces(txtVendor->text()).isEmpty())
        return RefuseTitle(
            QStringLiteral(
                "Please enter the name of your organization or web site before saving your plugin"),
            txtVendor);
    if (TrimSpaces(txtDescription->text()).isEmpty())
        return RefuseTitle(
            QStringLiteral("Please enter a description of your plugin before saving your plugin"),
            txtDescription);
    return true;
}

void frmWizard::SaveFailed(const QString& sPath, const QString& sError)
{
    DebugLog(u"SavePlugin2 " + sError);
    ::ShowMessage(u"Unable to save plugin:\n" + sPath, this);
}

void frmWizard::SaveWizardPlugin()
{
    const QPointer<frmWizard> pSelf(this);
    const QString sPath = GetSaveFilename();
    if (!pSelf || sPath.isEmpty())
        return;
    if (!ValidateTitle())
        return;

    // What happens after the library took the file may open message boxes
    // and dialogs; the wizard may be closed meanwhile, so nothing below
    // reads it again.
    const QString sVendor = txtVendor->text();
    const QString sDescription = txtDescription->text();
    const bool bActivate = chkActivateNow->isChecked();
    const bool bPublish = chkPublish->isChecked();
    WizardHost& oProgram = oHost;

    QString sStored = BuildPluginXML();
    MakeUnusable(sStored);
    QString sError;
    if (!WriteTextFile(sPath, sStored, &sError)) {
        SaveFailed(sPath, sError);
        return;
    }

    DebugLog(QStringLiteral("Saving.1"));
    if (oProgram.LoadPlugin(sPath, false)) {
        DebugLog(QStringLiteral("Saving.2"));
        if (bActivate) {
            DebugLog(QStringLiteral("Saving.3"));
            oProgram.OpenActivatePluginDialog(sPath, false, false);
            DebugLog(QStringLiteral("Saving.4"));
        }
        if (bPublish && !PublishPlugin(sStored, sVendor, sDescription)) {
            if (pSelf)
                SaveFailed(sPath, QStringLiteral("the publishing page could not be written"));
            return;
        }
    } else {
        DebugLog(QStringLiteral("SavePlugin1"));
        ::ShowMessage(u"Unable to save plugin:\n" + sPath, pSelf.data());
    }
    if (pSelf)
        close();
}
