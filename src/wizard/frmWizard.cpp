/*
 * The plugin wizard's main window. Six steps, each with its own panel, are moved through with Back
 * and Next, and Next on the last step saves. The plugin being built lives in the boxes plus three
 * shared records: the item list cAlerts, the URL options and the logo options. The advanced
 * dialogs receive these records and edit them in place. Only one wizard that is not closing can be
 * open at a time. It can build on a loaded plugin, or, through OpenToEdit, replace an existing
 * file instead of writing a new one. Message boxes and dialogs can run event loops in which the
 * wizard is closed and deleted, so pSelf guards are checked after each of them.
 */
#include "frmWizard.h"

#include "DebugLog.h"
#include "OpenWindows.h"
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
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

namespace {

// A file name of more bytes than this, with the number in front and the
// extension, would be longer than file systems allow.
constexpr qsizetype kFileNameMaxBytes = 200;

// The name without its last characters, so that its UTF-8 form fits; a
// character is never cut in half.
QString LimitFileName(const QString& sName)
{
    // One UTF-16 unit is chopped at a time until the UTF-8 form is 200 bytes or fewer. A name of
    // 150 two-byte characters (300 bytes) loses 50 characters.
    QString sResult = sName;
    while (sResult.toUtf8().size() > kFileNameMaxBytes) {
        sResult.chop(1);
        // If the new last unit is a high surrogate, its low half was just chopped, so the high
        // half goes too.
        if (!sResult.isEmpty() && sResult.back().isHighSurrogate())
            sResult.chop(1);
    }
    return sResult;
}

qint32 SevenDaysFromNow()
{
    // This is the default expiry: one week after now.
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
    // Closing deletes the wizard, and closing it never quits the application.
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
    // The progress bar also stores the current step; CurrentStep reads its value.
    pgbStep->setRange(1, kStepCount);
    pgbStep->setValue(1);
    ShowStep(1);
    UpdateTitlePreview();
    bLoadedExisting = false;
}

frmWizard::~frmWizard() = default;

PopupPlacement& frmWizard::Popups()
{
    return oHost.Popups();
}

frmWizard* frmWizard::Find()
{
    // A wizard that is already closing is skipped, so a new one can open while the old one
    // finishes closing.
    return FindOpenWindow<frmWizard>([](const frmWizard& oWizard) { return !oWizard.bClosing; });
}

frmWizard* frmWizard::Open(WizardHost& oHost)
{
    return RaiseOrCreate(Find(), [&oHost] {
        // The new wizard is centred on the screen and brought to the front.
        auto* pWizard = new frmWizard(oHost);
        CentreOnScreen(pWizard);
        BringToFront(pWizard);
        return pWizard;
    });
}

frmWizard* frmWizard::OpenToEdit(WizardHost& oHost, const QString& sPath)
{
    // One wizard at a time: the open one may hold the user's work.
    if (Find())
        return Open(oHost);
    // The file is read before any wizard opens, so an invalid file opens nothing and the caller
    // gets nullptr.
    XmlDocument oDocument;
    WizardPlugin oPlugin;
    if (!LoadXMLFromFile(oDocument, sPath) || !ReadWizardPlugin(oDocument, oPlugin, SevenDaysFromNow())) {
        ::ShowMessage(u"The file '" + SplitPath(sPath).Name + u"' does not\nappear to be a valid plugin");
        return nullptr;
    }
    frmWizard* pWizard = Open(oHost);
    pWizard->ApplyLoadedPlugin(oPlugin, SplitPath(sPath).Name);
    // A non-empty sEditedFile makes SaveWizardPlugin replace this file instead of writing a new
    // one.
    pWizard->sEditedFile = sPath;
    // The plugin stays where it is, active or not.
    pWizard->chkActivateNow->setChecked(false);
    pWizard->chkActivateNow->setEnabled(false);
    pWizard->chkPublish->setEnabled(false);
    return pWizard;
}

// ---- Steps ----

int frmWizard::CurrentStep() const
{
    return pgbStep->value();
}

void frmWizard::ShowStep(int iStep)
{
    // A step out of range shows the first or the last step.
    iStep = std::clamp(iStep, 1, kStepCount);
    pgbStep->setValue(iStep);
    lblStep->setText(u"Step " + QString::number(iStep) + u':');
    lblStepName->setText(sStepNames.value(iStep - 1));
    cmdBack->setEnabled(true);
    cmdNext->setText(NextCaption());
    for (QWidget* pPanel : std::as_const(cPanels))
        pPanel->hide();
    // cPanels is indexed by step minus one, so it needs one panel for each of the kStepCount
    // steps.
    cPanels.at(iStep - 1)->show();

    if (iStep == 1) {
        cmdBack->setEnabled(false);
        // Enter means "&Next" here: the focus frame says so too.
        cmdNext->setFocus(Qt::OtherFocusReason);
    } else if (iStep == kStepCount) {
        cmdNext->setText(QStringLiteral("&Finish"));
    } else {
        QLineEdit* pFocus = nullptr;
        // Steps 2 to 4 put the focus in their first box, but only when that box can be seen, since
        // a hidden box cannot take the focus.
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
    // Every step change closes the advanced and Find dialogs first.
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
    // Dialogs are found by class name across all top-level windows: any visible one whose name
    // contains "WizardAdvanced", or is exactly "frmFind". QPointer entries become null if an
    // earlier close destroyed that window.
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
    // Escape goes through close, so closeEvent runs and the wizard is deleted, rather than being
    // merely hidden.
    close();
}

void frmWizard::closeEvent(QCloseEvent* pEvent)
{
    // bClosing is set first so Find no longer returns this wizard while it is closing.
    bClosing = true;
    CloseAdvancedDialogs();
    // The wizard lets go of its shared item and option records.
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
    // The room is the label's content width less its margin on both sides; the shortened title
    // must fit within it.
    const int iRoom = lblTitlePreview->contentsRect().width() - 2 * lblTitlePreview->margin();
    const QFontMetrics oMetrics(lblTitlePreview->font());
    lblTitlePreview->setText(ShortenText(sVendor + u" - " + sDescription, [&](const QString& sShown) {
        return oMetrics.horizontalAdvance(sShown) <= iRoom;
    }));
    // A title made only of " - " is not shown: the preview and its caption show only when the
    // vendor or the description has text after trimming.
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
                // The timer takes the box as its context, so the call is dropped if the box is
                // destroyed first. The focus check skips it if the focus has already moved on.
                QTimer::singleShot(0, pBox, [pBox] {
                    if (pBox && pBox->hasFocus()) {
                        pBox->deselect();
                        pBox->end(false);
                    }
                });
            }
        } else if (pEvent->type() == QEvent::FocusOut) {
            // The address is corrected each time the focus leaves the box.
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
    // A RandomNumber function, when set, replaces the default draw of 0 to 9999.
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
    RaiseOrCreate(FindOpenChildWindow<frmWizardAdvancedLogo>(this), [this] {
        auto* pDialog = new frmWizardAdvancedLogo(this);
        // The dialog gets the wizard's own record and edits it in place.
        pDialog->Display(oLogoOptions);
        return pDialog;
    });
}

std::shared_ptr<clsWizardURLOptions> frmWizard::PrepareURLOptions()
{
    // The first call sets the expiry to one week ahead and the click address to the page address.
    // Later calls refill only an empty click address, and every call refreshes sPluginURL.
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
    RaiseOrCreate(FindOpenChildWindow<frmWizardAdvancedURL>(this), [this] {
        auto* pDialog = new frmWizardAdvancedURL(*this);
        pDialog->Display(oURLOptions);
        return pDialog;
    });
}

// ---- Items ----

namespace {

QString EntryText(const clsWizardAlert& oAlert)
{
    // An item with no description is listed by "No desc.: " followed by its preview value.
    if (!oAlert.sDescription.isEmpty())
        return oAlert.sDescription;
    return u"No desc.: " + oAlert.CurrentValueForPreviewOnly();
}

} // namespace

void frmWizard::AddAlert(std::shared_ptr<clsWizardAlert> oAlert)
{
    if (!oAlert)
        return;
    // cAlerts and the combo box stay parallel, index for index, and the new entry becomes the
    // selected one.
    cAlerts.append(oAlert);
    cboAlerts->addItem(EntryText(*oAlert));
    cboAlerts->setCurrentIndex(cboAlerts->count() - 1);
    UpdateAlertButtons();
}

void frmWizard::DoneEditAlert()
{
    // Names are refreshed in place; the loop stops at whichever of the two lists is shorter.
    for (int i = 0; i < cboAlerts->count() && i < cAlerts.size(); ++i)
        cboAlerts->setItemText(i, EntryText(*cAlerts.at(i)));
}

void frmWizard::UpdateAlertButtons()
{
    // Delete, Edit, Duplicate and the list frame all follow whether there is at least one item.
    const bool bAny = !cAlerts.isEmpty();
    cmdDelete->setEnabled(bAny);
    cmdEdit->setEnabled(cmdDelete->isEnabled());
    cmdDuplicate->setEnabled(cmdDelete->isEnabled());
    fraAlertList->setVisible(cmdEdit->isEnabled());
    lblAlertCount->setText(u"You currently have " + QString::number(cAlerts.size()) +
                           u" items in your desktop alert.");
}

void frmWizard::OpenAlertEditor(const std::shared_ptr<clsWizardAlert>& oAlert)
{
    // One item at a time: an editor that is open keeps its work.
    RaiseOrCreate(FindOpenChildWindow<frmWizardAdvancedAlerts>(this), [this, &oAlert] {
        auto* pEditor = new frmWizardAdvancedAlerts(*this);
        pEditor->Display(oAlert);
        return pEditor;
    });
}

void frmWizard::NewAlert()
{
    // The editor is given no item.
    OpenAlertEditor(nullptr);
}

void frmWizard::EditAlert()
{
    const int iSelected = cboAlerts->currentIndex();
    if (iSelected < 0 || iSelected >= cAlerts.size())
        return;
    OpenAlertEditor(cAlerts.at(iSelected));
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
    // The entry is removed at the same index from both lists, and then the last entry, if any, is
    // selected.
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
    // checkedId is -1 when no unit is checked; that case is stored as unit 0.
    oPlugin.iIntervalUnit = std::max(optInterval->checkedId(), 0);
    // The plugin holds the same item and option objects as the wizard, not copies of them.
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
    // Only one plugin can be loaded into each wizard.
    if (bLoadedExisting)
        return;
    const QPointer<frmWizard> pSelf(this);
    // The plugin the user wants to build on is one of their own files: the
    // program's folders hold only its copies.
    QString sDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(sDocuments).isDir())
        sDocuments = QDir::homePath();
    const QString sPath = ShowOpenDialog(QStringLiteral("Load existing plugin"), this, sDocuments);
    // The open dialog runs its own event loop. In that time the wizard may have been closed or may
    // already have loaded a plugin, so both are checked again.
    if (!pSelf || sPath.isEmpty() || bLoadedExisting)
        return;
    const QString sName = SplitPath(sPath).Name;

    XmlDocument oDocument;
    WizardPlugin oPlugin;
    if (!LoadXMLFromFile(oDocument, sPath) || !ReadWizardPlugin(oDocument, oPlugin, SevenDaysFromNow())) {
        ::ShowMessage(u"The file '" + sName + u"' does not\nappear to be a valid plugin", this);
        if (!pSelf)
            return;
        // The host is held in a local reference before close, since the closed wizard is deleted.
        // Find skips this closing wizard, so Open then makes a fresh one.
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
    // A unit with no matching button leaves the current choice as it is.
    if (QAbstractButton* pUnit = optInterval->button(oPlugin.iIntervalUnit))
        pUnit->setChecked(true);
    // Loaded items are appended after any the wizard already has.
    for (const auto& oAlert : oPlugin.Alerts)
        AddAlert(oAlert);
    // Sticky is only ever switched on here, never off.
    if (oPlugin.bSticky)
        chkSticky->setChecked(true);

    bLoadedExisting = true;
    // The link image gives way to the label, which takes its place. The '&' is doubled so it shows
    // as itself rather than as a shortcut marker.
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
    // The label's width is capped at the panel width.
    lblLoadExisting->resize(std::min(lblLoadExisting->sizeHint().width(), TwipsToPixelsX(kPanelWidth)),
                            lblLoadExisting->sizeHint().height());
}

void frmWizard::Preview()
{
    const QPointer<frmWizard> pSelf(this);
    // The button stays disabled while the preview runs. It is enabled again only if the wizard
    // still exists.
    cmdPreview->setEnabled(false);
    (new clsPluginPreview(*this))->DoPreview();
    if (pSelf)
        cmdPreview->setEnabled(true);
}

// ---- Saving ----

QString frmWizard::GetSaveFilename()
{
    // The title "Acme" and "News" asks for "Acme - News.orv". The length limit is applied before
    // ".orv" is added, so the extension is never cut.
    const QString sWanted =
        LimitFileName(MakeValidFileName(txtVendor->text() + u" - " + txtDescription->text())) + u".orv";
    const QString sFolder = modConfiguration::GetNotActivePluginsFolder();
    modConfiguration::EnsureFolderExists(sFolder);
    // DrawNumber is the source of numbers for ChooseTargetPath. An empty path means no target
    // could be chosen.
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
    // Four Backs from the last step, step 6, reach step 2, where the title boxes are; Back never
    // goes below step 1. The result is always false, so callers can return it directly.
    for (int i = 0; i < 4; ++i)
        Back();
    pBox->setFocus(Qt::OtherFocusReason);
    return false;
}

bool frmWizard::ValidateTitle()
{
    // The vendor is checked before the description.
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

void frmWizard::SaveEditedPlugin()
{
    const QPointer<frmWizard> pSelf(this);
    if (!ValidateTitle())
        return;
    const QString sPath = sEditedFile;
    WizardHost& oProgram = oHost;
    // What the plugin remembered is taken from its file as it is now: checks
    // may have stored new values while the wizard was open.
    XmlDocument oEdited;
    XmlDocument oBefore;
    QString sWhy;
    // sWhy receives the error from whichever load fails. The new document built from the boxes
    // takes the remembered state of the file on disk before the host replaces the file.
    if (LoadXMLText(oEdited, BuildPluginXML(), &sWhy) && LoadXMLFromFile(oBefore, sPath, &sWhy)) {
        KeepRememberedState(oBefore, oEdited);
        if (oProgram.ReplacePlugin(sPath, oEdited, sWhy)) {
            if (pSelf)
                close();
            return;
        }
    }
    // Every failure ends up here. pSelf may be null by now, and then the message has no parent.
    DebugLog(u"SavePlugin2 " + sWhy);
    ::ShowMessage(u"Unable to save plugin:\n" + sPath + u"\n" + sWhy, pSelf.data());
}

void frmWizard::SaveWizardPlugin()
{
    const QPointer<frmWizard> pSelf(this);
    if (!sEditedFile.isEmpty()) {
        SaveEditedPlugin();
        return;
    }
    // The target path is chosen before the title is checked.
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
    // The text that is written and published is the one MakeUnusable has changed.
    MakeUnusable(sStored);
    QString sError;
    if (!WriteTextFile(sPath, sStored, &sError)) {
        SaveFailed(sPath, sError);
        return;
    }

    DebugLog(QStringLiteral("Saving.1"));
    // Activation and publishing are offered only when the host loads the written file.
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
    // The wizard closes after a save unless it was deleted meanwhile.
    if (pSelf)
        close();
}
