/*
 * Edits a URL-options record in a fixed-size dialog that does not block the wizard. Its four
 * sections are hidden panels built once and shown one at a time through the combo box. Display
 * fills every control from the record with bFilled false, so the toggled handlers set visibility
 * and enabled state but move no focus. SaveOptions writes every control back on Ok and whenever
 * the user leaves a section. The HTTP parameter list is shared with the record, and closeEvent
 * lets the record go, after which SaveOptions writes nothing.
 */
#include "frmWizardAdvancedURL.h"

#include "OpenWindows.h"
#include "ScreenTwips.h"
#include "WindowFrame.h"
#include "WizardLabels.h"
#include "WizardRendering.h"
#include "WizardURLTest.h"
#include "clsPluginPreview.h"
#include "frmCalendar.h"
#include "frmWizard.h"
#include "frmWizardAdvancedURLParameter.h"
#include "modUtilities.h"
#include "modUtilitiesUi.h"
#include "modXPTheme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 6600;
constexpr int kClientHeight = 5400;
constexpr int kSectionLeft = 240;
constexpr int kSectionTop = 1200;
// 6600 - 2 * 240 = 6120 twips: the sections fill the dialog less the same margin on both sides.
constexpr int kSectionWidth = kClientWidth - 2 * kSectionLeft;
constexpr int kSectionHeight = 3360;
constexpr int kFootTop = 4680;
constexpr int kButtonWidth = 1095;
constexpr int kBoxHeight = 315;
constexpr int kLabelHeight = 255;
constexpr int kCaptionWidth = 1800;

// A label wraps only when it is given more than one line's height, as the info paragraphs are.
QLabel* NewLabel(QWidget* pParent, const char* sName, const QString& sText, int lLeft, int lTop, int lWidth,
                 int lHeight = kLabelHeight)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setObjectName(QString::fromLatin1(sName));
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pLabel->setWordWrap(lHeight > kLabelHeight);
    SetGeometryTwips(pLabel, lLeft, lTop, lWidth, lHeight);
    return pLabel;
}

// The system's long time format without its time zone: the expiry moment is
// a wall-clock time of the zone's standard offset, and a zone name beside
// it would be wrong half of the year.
QString LongTimeWithoutZone(const QLocale& oLocale)
{
    // Walks the format once, flipping the quoted state at each apostrophe (the apostrophes are
    // kept) and dropping each unquoted 't', the time-zone field of QLocale formats. "h:mm:ss AP t"
    // becomes "h:mm:ss AP ", trimmed to "h:mm:ss AP"; a quoted literal such as 'at' keeps its t.
    const QString sFormat = oLocale.timeFormat(QLocale::LongFormat);
    QString sResult;
    bool bQuoted = false;
    for (const QChar ch : sFormat) {
        if (ch == u'\'')
            bQuoted = !bQuoted;
        if (!bQuoted && ch == u't')
            continue;
        sResult += ch;
    }
    return sResult.trimmed();
}

} // namespace

frmWizardAdvancedURL::frmWizardAdvancedURL(frmWizard& oOwner)
    : WizardDialog(&oOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
                   QStringLiteral("frmWizardAdvancedURL"), QStringLiteral("URL Advanced Options"), kFootTop)
{
    // The wizard stays usable while this dialog is open.
    setModal(false);
    setFixedSize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));
    // Fixed: the window manager offers neither minimise nor maximise.
    KeepFixedFrame(this, false, false);

    QLabel* pHeader = NewLabel(
        this, "lblHeader", QStringLiteral("Select from the following available advanced options for URLs:"),
        240, 180, kClientWidth - 480, 480);
    pHeader->setFont(AlertFont(true));
    cboSection = new QComboBox(this);
    cboSection->setObjectName(QStringLiteral("cboSection"));
    SetGeometryTwips(cboSection, kSectionLeft, 720, 3000, kBoxHeight);

    // The names' order is the sections' order: cSections is filled in this order and indexed by
    // kAuthentication to kMiscellaneous, the same index the combo reports.
    const QStringList cNames = {QStringLiteral("Authentication"), QStringLiteral("HTTP Parameters"),
                                QStringLiteral("Click URL"), QStringLiteral("Miscellaneous")};
    for (int i = 0; i < cNames.size(); ++i) {
        auto* pSection = new QWidget(this);
        pSection->setObjectName(QStringLiteral("fraSection") + QString::number(i));
        SetGeometryTwips(pSection, kSectionLeft, kSectionTop, kSectionWidth, kSectionHeight);
        pSection->hide();
        cSections.append(pSection);
    }
    BuildAuthentication(cSections.at(kAuthentication));
    BuildParameters(cSections.at(kParameters));
    BuildClickURL(cSections.at(kClickURL));
    BuildMiscellaneous(cSections.at(kMiscellaneous));

    AddOkCancel(kClientWidth);
    ApplyButtonTheme(this);

    // As the window loads: the four sections, the first one chosen.
    cboSection->addItems(cNames);
    // The signal is connected after addItems, whose first item becomes current and emits.
    // SectionChosen is then called directly because setCurrentIndex emits nothing when the index
    // is already current.
    connect(cboSection, &QComboBox::currentIndexChanged, this, &frmWizardAdvancedURL::SectionChosen);
    cboSection->setCurrentIndex(kAuthentication);
    SectionChosen(kAuthentication);
}

frmWizardAdvancedURL::~frmWizardAdvancedURL() = default;

// Null when the parent is not a frmWizard; TestURL then does nothing.
frmWizard* frmWizardAdvancedURL::Owner() const
{
    return qobject_cast<frmWizard*>(parentWidget());
}

// ---- The sections ----

void frmWizardAdvancedURL::BuildAuthentication(QWidget* pSection)
{
    auto* pInfo = new MnemonicLabel(
        QStringLiteral(
            "Some URLs require authentication in order to access private web pages.  If you are not "
            "sure whether or not your URL requires this, click the &Test URL button below:"),
        pSection);
    pInfo->setObjectName(QStringLiteral("lblAuthenticationInfo"));
    pInfo->setWordWrap(true);
    pInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetGeometryTwips(pInfo, 0, 0, kSectionWidth, 720);
    cmdTestURL = NewWizardButton(pSection, "cmdTestURL", QStringLiteral("&Test URL"), 0, 780);
    cmdTestURL->resize(TwipsToPixelsX(1320), cmdTestURL->height());
    connect(cmdTestURL, &QPushButton::clicked, this, &frmWizardAdvancedURL::TestURL);
    chkAuthentication = NewWizardCheck(pSection, "chkAuthentication", QStringLiteral("Use authentication"), 0,
                                       1230, kSectionWidth);
    connect(chkAuthentication, &QCheckBox::toggled, this, &frmWizardAdvancedURL::AuthenticationTicked);

    fraAuthentication = new QWidget(pSection);
    fraAuthentication->setObjectName(QStringLiteral("fraAuthentication"));
    // The authentication controls share one frame, 240 twips in, which is shown only while
    // chkAuthentication is ticked.
    const int lWidth = kSectionWidth - 240;
    SetGeometryTwips(fraAuthentication, 240, 1560, lWidth, 1800);
    const int lBoxWidth = lWidth - kCaptionWidth;
    NewLabel(fraAuthentication, "lblUsername", QStringLiteral("Default username:"), 0, 30, kCaptionWidth);
    txtUsername = NewWizardBox(fraAuthentication, "txtUsername", kCaptionWidth, 0, lBoxWidth);
    NewLabel(fraAuthentication, "lblPassword", QStringLiteral("Default password:"), 0, 390, kCaptionWidth);
    txtPassword = NewWizardBox(fraAuthentication, "txtPassword", kCaptionWidth, 360, lBoxWidth);
    txtPassword->setEchoMode(QLineEdit::Password);
    NewLabel(fraAuthentication, "lblAskFor", QStringLiteral("Ask user for:"), 0, 750, kCaptionWidth);
    chkAskUsername = NewWizardCheck(fraAuthentication, "chkAskUsername", QStringLiteral("Username"),
                                    kCaptionWidth, 735, 1320);
    chkAskPassword = NewWizardCheck(fraAuthentication, "chkAskPassword", QStringLiteral("Password"),
                                    kCaptionWidth + 1440, 735, 1320);
    lblUsernameQuestion = NewLabel(fraAuthentication, "lblUsernameQuestion",
                                   QStringLiteral("Username question:"), 0, 1110, kCaptionWidth);
    txtUsernameQuestion =
        NewWizardBox(fraAuthentication, "txtUsernameQuestion", kCaptionWidth, 1080, lBoxWidth);
    lblPasswordQuestion = NewLabel(fraAuthentication, "lblPasswordQuestion",
                                   QStringLiteral("Password question:"), 0, 1470, kCaptionWidth);
    txtPasswordQuestion =
        NewWizardBox(fraAuthentication, "txtPasswordQuestion", kCaptionWidth, 1440, lBoxWidth);
    connect(chkAskUsername, &QCheckBox::toggled, this, &frmWizardAdvancedURL::AskUsernameTicked);
    connect(chkAskPassword, &QCheckBox::toggled, this, &frmWizardAdvancedURL::AskPasswordTicked);
    // Run once so that each frame and question row starts in the state its box shows.
    AuthenticationTicked();
    AskUsernameTicked();
    AskPasswordTicked();
}

void frmWizardAdvancedURL::BuildParameters(QWidget* pSection)
{
    NewLabel(pSection, "lblParametersInfo",
             QStringLiteral(
                 "Many web sites use HTTP GET and HTTP POST parameters to communicate with the web server.  "
                 "These can be found in HTML forms (<FORM>...</FORM>).  You can add as many parameters as "
                 "you would like using this screen."),
             0, 0, kSectionWidth, 960);
    cmdNewParameter = NewWizardButton(pSection, "cmdNew", QStringLiteral("&New"), 0, 1080);
    connect(cmdNewParameter, &QPushButton::clicked, this, &frmWizardAdvancedURL::NewParameter);

    fraParameterList = new QWidget(pSection);
    fraParameterList->setObjectName(QStringLiteral("fraParameterList"));
    SetGeometryTwips(fraParameterList, 0, 1620, kSectionWidth, 840);
    // The label is empty until UpdateParameterCount, at the end of this method, writes the count.
    lblParameterCount = NewLabel(fraParameterList, "lblParameterCount", {}, 0, 0, kSectionWidth);
    cboParameters = new QComboBox(fraParameterList);
    cboParameters->setObjectName(QStringLiteral("cboParameters"));
    SetGeometryTwips(cboParameters, 0, 360, 3300, kBoxHeight);
    cmdEditParameter = NewWizardButton(fraParameterList, "cmdEdit", QStringLiteral("&Edit"), 3420, 330);
    cmdDeleteParameter = NewWizardButton(fraParameterList, "cmdDelete", QStringLiteral("&Delete"),
                                         3420 + kButtonWidth + 105, 330);
    connect(cmdEditParameter, &QPushButton::clicked, this, &frmWizardAdvancedURL::EditParameter);
    connect(cmdDeleteParameter, &QPushButton::clicked, this, &frmWizardAdvancedURL::DeleteParameter);
    UpdateParameterCount();
}

void frmWizardAdvancedURL::BuildClickURL(QWidget* pSection)
{
    NewLabel(pSection, "lblClickURLInfo",
             QStringLiteral(
                 "If you would like a different URL to be displayed when an alert is clicked, you can enter "
                 "it below. The same authentication and HTTP GET parameter information will be sent to "
                 "this URL as is sent to the URL you are monitoring.  HTTP POST parameters will not be "
                 "included."),
             0, 0, kSectionWidth, 1200);
    NewLabel(pSection, "lblClickURL",
             QStringLiteral("Enter the URL that will be displayed when an alert is clicked:"), 0, 1320,
             kSectionWidth);
    txtClickURL = NewWizardBox(pSection, "txtClickURL", 0, 1620, kSectionWidth);
}

void frmWizardAdvancedURL::BuildMiscellaneous(QWidget* pSection)
{
    // Boxes start after a 240-twip indent and a caption, at 240 + 1800 = 2040, and are 6120 - 2040
    // = 4080 twips wide.
    const int lBoxLeft = 240 + kCaptionWidth;
    const int lBoxWidth = kSectionWidth - lBoxLeft;
    chkAlertTimeout =
        NewWizardCheck(pSection, "chkAlertTimeout",
                       QStringLiteral("Alert me if the web site can not be reached"), 0, 0, kSectionWidth);
    lblTimeoutText =
        NewLabel(pSection, "lblTimeoutText", QStringLiteral("Error text:"), 240, 360, kCaptionWidth);
    txtTimeoutText = NewWizardBox(pSection, "txtTimeoutText", lBoxLeft, 330, lBoxWidth);

    chkFinalUpdate = NewWizardCheck(pSection, "chkFinalUpdate",
                                    QStringLiteral("This plugin should expire at the following time:"), 0,
                                    840, kSectionWidth);
    // The expiry text leaves room for Change: 6120 - 240 - 1095 - 120 = 4665 twips, ending 120
    // twips before the button at 5025.
    lblFinalUpdate =
        NewLabel(pSection, "lblFinalUpdate", {}, 240, 1215, kSectionWidth - 240 - kButtonWidth - 120);
    cmdChange =
        NewWizardButton(pSection, "cmdChange", QStringLiteral("&Change"), kSectionWidth - kButtonWidth, 1140);
    connect(cmdChange, &QPushButton::clicked, this, &frmWizardAdvancedURL::ChangeExpiry);

    chkAskURL = NewWizardCheck(pSection, "chkAskURL",
                               QStringLiteral("Ask the user to specify the URL to be monitored"), 0, 1680,
                               kSectionWidth);
    lblURLQuestion =
        NewLabel(pSection, "lblURLQuestion", QStringLiteral("URL question:"), 240, 2040, kCaptionWidth);
    txtURLQuestion = NewWizardBox(pSection, "txtURLQuestion", lBoxLeft, 2010, lBoxWidth);

    // The caption on two lines: the dialog is not wide enough for one.
    chkRender = NewWizardCheck(pSection, "chkRender",
                               QStringLiteral("Run the page's scripts before reading it\n"
                                              "(for pages that build their content in the browser)"),
                               0, 2520, kSectionWidth);
    // The height comes from the size hint, so both caption lines show.
    chkRender->resize(chkRender->width(), chkRender->sizeHint().height());

    // Each box enables its own controls; ticked by the user, it hands the
    // focus on to them.
    FocusSwitchOnDisabledClick(txtTimeoutText, chkAlertTimeout);
    FocusSwitchOnDisabledClick(txtURLQuestion, chkAskURL);
    // Each handler first re-applies the enabled states. Focus moves only when the user ticks a box
    // after Display, since bFilled is false while a record loads.
    connect(chkAlertTimeout, &QCheckBox::toggled, this, [this](bool bTicked) {
        MiscellaneousTicked();
        if (bFilled && bTicked)
            CaretToEnd(txtTimeoutText);
    });
    connect(chkFinalUpdate, &QCheckBox::toggled, this, [this](bool bTicked) {
        MiscellaneousTicked();
        if (bFilled && bTicked)
            cmdChange->setFocus(Qt::OtherFocusReason);
    });
    connect(chkAskURL, &QCheckBox::toggled, this, [this](bool bTicked) {
        MiscellaneousTicked();
        if (bFilled && bTicked)
            CaretToEnd(txtURLQuestion);
    });
    MiscellaneousTicked();
}

// Saves only after Display has filled the controls, only when a section was shown before (a
// non-negative index), and only when the choice really changes; choosing the same section again
// saves nothing.
void frmWizardAdvancedURL::SectionChosen(int iSection)
{
    // What was set in the section left stays, even if the dialog is later
    // cancelled.
    if (bFilled && iShownSection >= 0 && iShownSection != iSection)
        SaveOptions();
    iShownSection = iSection;
    for (int i = 0; i < cSections.size(); ++i)
        cSections.at(i)->setVisible(i == iSection);
}

// ---- Opening, saving, closing ----

void frmWizardAdvancedURL::Display(std::shared_ptr<clsWizardURLOptions> oURLOptions)
{
    // Without a record the dialog works on a fresh default one.
    oOptions = std::move(oURLOptions);
    if (!oOptions)
        oOptions = std::make_shared<clsWizardURLOptions>();
    // While bFilled is false, the toggled handlers skip focus moves and a section switch saves
    // none of the half-loaded controls.
    bFilled = false;
    chkAuthentication->setChecked(oOptions->bAuthenticationEnabled);
    chkAskPassword->setChecked(oOptions->bAuthenticationAskPassword);
    chkAskUsername->setChecked(oOptions->bAuthenticationAskUsername);
    chkAlertTimeout->setChecked(oOptions->bMiscellaneousAlertTimeout);
    chkAskURL->setChecked(oOptions->bMiscellaneousAskUserURL);
    chkFinalUpdate->setChecked(oOptions->bMiscellaneousFinalUpdate);
    chkRender->setChecked(oOptions->bRenderPage);
    // The record's own collection: parameter changes reach it at once.
    cParameters = oOptions->cHTTPParameters;
    cboParameters->clear();
    if (cParameters) {
        for (const auto& oParameter : std::as_const(*cParameters))
            AddParameter(oParameter, true);
    }
    txtPasswordQuestion->setText(oOptions->sAuthenticationAskPasswordQuestion);
    txtUsernameQuestion->setText(oOptions->sAuthenticationAskUsernameQuestion);
    txtPassword->setText(oOptions->sAuthenticationDefaultPassword);
    txtUsername->setText(oOptions->sAuthenticationDefaultUsername);
    txtTimeoutText->setText(oOptions->sMiscellaneousAlertTimeoutText);
    txtURLQuestion->setText(oOptions->sMiscellaneousAskUserURLQuestion);
    txtClickURL->setText(oOptions->sClickURL);
    lFinalUpdate = oOptions->lMiscellaneousFinalUpdate;
    bFilled = true;

    CentreOnOwner(this);
    show();
    raise();
    activateWindow();
    // Run after show, so the parameter count, enabled states and expiry text match the loaded
    // record.
    UpdateParameterCount();
    MiscellaneousTicked();
    ShowExpiry();
    cboSection->setFocus(Qt::OtherFocusReason);
}

void frmWizardAdvancedURL::SaveOptions()
{
    if (!oOptions)
        return;
    clsWizardURLOptions& oRecord = *oOptions;
    oRecord.bAuthenticationEnabled = chkAuthentication->isChecked();
    oRecord.bAuthenticationAskPassword = chkAskPassword->isChecked();
    oRecord.bAuthenticationAskUsername = chkAskUsername->isChecked();
    oRecord.bMiscellaneousAlertTimeout = chkAlertTimeout->isChecked();
    oRecord.bMiscellaneousAskUserURL = chkAskURL->isChecked();
    oRecord.bMiscellaneousFinalUpdate = chkFinalUpdate->isChecked();
    oRecord.bRenderPage = chkRender->isChecked();
    // Writes the list pointer back; this matters when AddParameter created a list the record did
    // not have.
    oRecord.cHTTPParameters = cParameters;
    oRecord.sAuthenticationAskPasswordQuestion = txtPasswordQuestion->text();
    oRecord.sAuthenticationAskUsernameQuestion = txtUsernameQuestion->text();
    oRecord.sAuthenticationDefaultPassword = txtPassword->text();
    oRecord.sAuthenticationDefaultUsername = txtUsername->text();
    oRecord.sMiscellaneousAlertTimeoutText = txtTimeoutText->text();
    oRecord.sMiscellaneousAskUserURLQuestion = txtURLQuestion->text();
    oRecord.sClickURL = txtClickURL->text();
    oRecord.lMiscellaneousFinalUpdate = lFinalUpdate;
}

void frmWizardAdvancedURL::accept()
{
    SaveOptions();
    // Saves first; closeEvent then lets the record go.
    close();
}

void frmWizardAdvancedURL::closeEvent(QCloseEvent* pEvent)
{
    // Closed without "&Ok": what changed since the last switch is dropped,
    // and the record is let go.
    oOptions.reset();
    WizardDialog::closeEvent(pEvent);
}

// ---- Authentication ----

void frmWizardAdvancedURL::TestURL()
{
    frmWizard* pWizard = Owner();
    if (!pWizard)
        return;
    // The preview asks the plugin's questions first, if it has any, and then
    // hands the composed address back here.
    (new clsPluginPreview(*pWizard))->DoTestURL(this);
}

void frmWizardAdvancedURL::TestURL_2(const QString& sURL, const QString& sPOST)
{
    // The fetch keeps events running, so pSelf turns null if the dialog is deleted meanwhile; each
    // later step checks it.
    const QPointer<frmWizardAdvancedURL> pSelf(this);
    cmdTestURL->setEnabled(false);
    // Other events run while the request waits: the dialog may close. A
    // page that runs its scripts is asked as it will be read: rendered.
    frmWizard* pWizard = Owner();
    // The rendered check needs both the box ticked and an owning wizard; otherwise the plain fetch
    // uses oInet.
    const std::optional<int> iStatus = chkRender->isChecked() && pWizard
                                           ? RenderedStatusCode(pWizard->Renderer(), sURL, sPOST)
                                           : FetchStatusCode(oInet, sURL, sPOST);
    if (!pSelf)
        return;
    QString sMessage;
    if (!iStatus) {
        sMessage = QStringLiteral("Unable to determine authentication requirements for the URL you entered");
    } else {
        // Only 401 counts as required and ticks the box; any other status, such as 200 or 404,
        // unticks it. With no status the box is left as it was.
        const bool bRequired = *iStatus == 401;
        chkAuthentication->setChecked(bRequired);
        sMessage = bRequired ? QStringLiteral("The URL you have entered requires authentication")
                             : QStringLiteral("The URL you have entered does not require authentication");
    }
    // Without a parent: the box waits in an event loop of its own, and a
    // parent that closed meanwhile would take the box with it.
    ShowMessage(sMessage, nullptr);
    // The message box runs its own loop, so the dialog is checked again before its button is
    // touched.
    if (pSelf)
        cmdTestURL->setEnabled(true);
}

void frmWizardAdvancedURL::AuthenticationTicked()
{
    // The whole frame shows or hides with the box; the caret goes to the username only once the
    // dialog is filled.
    fraAuthentication->setVisible(chkAuthentication->isChecked());
    if (bFilled && chkAuthentication->isChecked())
        CaretToEnd(txtUsername);
}

void frmWizardAdvancedURL::AskUsernameTicked()
{
    lblUsernameQuestion->setVisible(chkAskUsername->isChecked());
    txtUsernameQuestion->setVisible(chkAskUsername->isChecked());
    if (bFilled && chkAskUsername->isChecked())
        CaretToEnd(txtUsernameQuestion);
}

void frmWizardAdvancedURL::AskPasswordTicked()
{
    lblPasswordQuestion->setVisible(chkAskPassword->isChecked());
    txtPasswordQuestion->setVisible(chkAskPassword->isChecked());
    if (bFilled && chkAskPassword->isChecked())
        CaretToEnd(txtPasswordQuestion);
}

// ---- Parameters ----

void frmWizardAdvancedURL::NewParameter()
{
    (new frmWizardAdvancedURLParameter(*this))->Display(nullptr);
}

void frmWizardAdvancedURL::EditParameter()
{
    const int iSelected = cboParameters->currentIndex();
    // Nothing happens without a selection, or when the selected row has no list entry.
    if (iSelected < 0 || !cParameters || iSelected >= cParameters->size())
        return;
    (new frmWizardAdvancedURLParameter(*this))->Display(cParameters->at(iSelected));
}

void frmWizardAdvancedURL::AddParameter(std::shared_ptr<clsHTTPParameter> Parameter, bool bAlreadyExists)
{
    // Loading passes bAlreadyExists true, so the name is listed without being appended twice. A
    // new parameter goes to the end of both the list and the combo and becomes the selection;
    // focus returns to New only once the dialog is filled.
    if (!Parameter)
        return;
    if (!cParameters)
        cParameters = std::make_shared<HTTPParameterList>();
    if (!bAlreadyExists)
        cParameters->append(Parameter);
    cboParameters->addItem(Parameter->sName);
    cboParameters->setCurrentIndex(cboParameters->count() - 1);
    UpdateParameterCount();
    if (bFilled)
        cmdNewParameter->setFocus(Qt::OtherFocusReason);
}

void frmWizardAdvancedURL::UpdateParameter(const std::shared_ptr<clsHTTPParameter>& Parameter)
{
    if (!Parameter || !cParameters)
        return;
    // Row i of the combo is entry i of the list, because Add and Delete keep them in the same
    // order. The first entry with the same iParameterID gets the new name; an unknown id changes
    // nothing.
    for (int i = 0; i < cParameters->size() && i < cboParameters->count(); ++i) {
        if (cParameters->at(i)->iParameterID == Parameter->iParameterID) {
            cboParameters->setItemText(i, Parameter->sName);
            return;
        }
    }
}

void frmWizardAdvancedURL::DeleteParameter()
{
    const int iSelected = cboParameters->currentIndex();
    if (iSelected < 0)
        return;
    // The same index leaves both the list and the combo, and the first remaining parameter is then
    // selected.
    if (cParameters && iSelected < cParameters->size())
        cParameters->removeAt(iSelected);
    cboParameters->removeItem(iSelected);
    UpdateParameterCount();
    if (cboParameters->count() > 0)
        cboParameters->setCurrentIndex(0);
}

void frmWizardAdvancedURL::UpdateParameterCount()
{
    // With no parameters, the frame with the count, the combo and the Edit and Delete buttons is
    // hidden.
    fraParameterList->setVisible(cboParameters->count() > 0);
    lblParameterCount->setText(u"You currently have " + QString::number(cboParameters->count()) +
                               u" HTTP parameter(s)");
}

// ---- Miscellaneous ----

void frmWizardAdvancedURL::MiscellaneousTicked()
{
    // Each box enables its own label and field; unlike the authentication rows, these stay visible
    // when off.
    const bool bTimeout = chkAlertTimeout->isChecked();
    lblTimeoutText->setEnabled(bTimeout);
    txtTimeoutText->setEnabled(bTimeout);
    const bool bExpires = chkFinalUpdate->isChecked();
    lblFinalUpdate->setEnabled(bExpires);
    cmdChange->setEnabled(bExpires);
    const bool bAskURL = chkAskURL->isChecked();
    lblURLQuestion->setEnabled(bAskURL);
    txtURLQuestion->setEnabled(bAskURL);
}

QString frmWizardAdvancedURL::ExpiryText() const
{
    // The stored timestamp, converted by EpochSecondsToDate, is shown as the system locale's long
    // date, " at ", and its long time without the zone.
    const QDateTime dLocal = EpochSecondsToDate(lFinalUpdate);
    const QLocale oLocale = QLocale::system();
    return oLocale.toString(dLocal.date(), QLocale::LongFormat) + u" at " +
           oLocale.toString(dLocal.time(), LongTimeWithoutZone(oLocale));
}

void frmWizardAdvancedURL::ShowExpiry()
{
    lblFinalUpdate->setText(ExpiryText());
}

void frmWizardAdvancedURL::ChangeExpiry()
{
    ShowExpiry();
    // A calendar still on screen is passed to RaiseOrCreate; otherwise null is passed and the
    // lambda builds a new calendar seeded with the current lFinalUpdate.
    pCalendar = RaiseOrCreate(pCalendar && !pCalendar->isHidden() ? pCalendar.data() : nullptr, [this] {
        auto* pNew = new frmCalendar(*this);
        pNew->SetTimestamp(lFinalUpdate);
        pNew->Display();
        return pNew;
    });
}

void frmWizardAdvancedURL::SetRenderPage(bool bRender)
{
    chkRender->setChecked(bRender);
    // The record is written directly as well, so this choice stays even if the dialog is then
    // cancelled.
    if (oOptions)
        oOptions->bRenderPage = bRender;
}

void frmWizardAdvancedURL::SetTimestamp(qint32 lTimestamp)
{
    lFinalUpdate = lTimestamp;
    ShowExpiry();
    // Ticking the box lets its toggled handler enable Change and, once the dialog is filled, move
    // focus to it; a box already ticked emits nothing.
    chkFinalUpdate->setChecked(true);
}
