// The wizard's window driven as a user drives it: its steps, boxes and item
// list, the logo options, loading a plugin, and saving it (the document byte
// for byte, the file names, the failures, activation and publishing).

#include "AlertFixture.h"
#include "FileDialogDriver.h"
#include "MessageBoxDriver.h"
#include "WidgetShots.h"
#include "WindowManagerProbe.h"
#include "WizardFixture.h"
#include "frmActivatePlugin.h"
#include "frmWizardAdvancedLogo.h"
#include "modWizardPublish.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace {

// A window of the next wizard windows' kind, to see the wizard close it.
class frmFind : public QWidget {
    Q_OBJECT

public:
    frmFind() { setAttribute(Qt::WA_DeleteOnClose); }
};

// Builds an item with a description and a preview sample, and with bAlertChange set, so each such
// item alerts on a change unless a test clears it, as the Status and Temperature items below do.
std::shared_ptr<clsWizardAlert> NewItem(const QString& sDescription, const QString& sSample = {})
{
    auto oAlert = std::make_shared<clsWizardAlert>();
    oAlert->sDescription = sDescription;
    oAlert->SetCurrentValueForPreviewOnly(sSample);
    oAlert->bAlertChange = true;
    return oAlert;
}

// Builds one word-match entry; an empty word with bAsk set, as in FillItems, stands for a word the
// user is asked for by sQuestion.
std::shared_ptr<clsWizardAlertContainsWord> NewWord(const QString& sWord, const QString& sDisplay,
                                                    bool bAsk = false, const QString& sQuestion = {})
{
    auto oWord = std::make_shared<clsWizardAlertContainsWord>();
    oWord->sWord = sWord;
    oWord->sDisplay = sDisplay;
    oWord->bAsk = bAsk;
    oWord->sQuestion = sQuestion;
    return oWord;
}

// Builds one HTTP parameter; iType takes clsHTTPParameter::kGet or kPost, and bAsk with
// sDescription marks a value asked of the user.
std::shared_ptr<clsHTTPParameter> NewParameter(qint16 iType, const QString& sName, const QString& sValue,
                                               bool bAsk, const QString& sDescription)
{
    auto oParameter = std::make_shared<clsHTTPParameter>();
    oParameter->iType = iType;
    oParameter->sName = sName;
    oParameter->sValue = sValue;
    oParameter->bAsk = bAsk;
    oParameter->sDescription = sDescription;
    return oParameter;
}

// The unit buttons are named "optInterval" followed by the unit's number, so a unit such as
// WizardPlugin::kHours picks its own radio button.
void SetUnit(frmWizard* pWizard, int iUnit)
{
    Part<QRadioButton>(pWizard, qPrintable(QStringLiteral("optInterval") + QString::number(iUnit)))
        ->setChecked(true);
}

// Shows step 2 first, since its panel holds the vendor and description boxes that are typed into
// next.
void Title(frmWizard* pWizard, const QString& sVendor, const QString& sDescription)
{
    pWizard->ShowStep(2);
    TypeInto(pWizard, "txtVendor", sVendor);
    TypeInto(pWizard, "txtDescription", sDescription);
}

// Fills the logo box on step 3, then the page address, interval and unit on step 4, and leaves the
// wizard on step 4.
void Page(frmWizard* pWizard, const QString& sLogo, const QString& sURL, const QString& sInterval, int iUnit)
{
    pWizard->ShowStep(3);
    TypeInto(pWizard, "txtLogoURL", sLogo);
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", sURL);
    TypeInto(pWizard, "txtInterval", sInterval);
    SetUnit(pWizard, iUnit);
}

// "Logo Advanced Options", one option chosen, "&Ok".
void ChooseLogoOption(frmWizard* pWizard, int iOption)
{
    // Opens the logo dialog from step 3, clicks the option button named "optLogo" followed by the
    // option's number, and accepts, so the choice reaches the wizard's logo options as logoOptions
    // shows.
    pWizard->ShowStep(3);
    Click(pWizard, "lblLogoAdvanced");
    auto* pDialog = qobject_cast<frmWizardAdvancedLogo*>(VisibleWindow("frmWizardAdvancedLogo"));
    QVERIFY(pDialog);
    Click(pDialog, qPrintable(QStringLiteral("optLogo") + QString::number(iOption)));
    Click(pDialog, "cmdOk");
}

// The wizard states of the expected documents.
void FillNoOptions(frmWizard* pWizard)
{
    // No PrepareURLOptions call here, so this document is saved without URL options; the
    // round-trip data shows that reloading it gives a different document.
    Title(pWizard, QStringLiteral("Acme"), QStringLiteral("Headlines"));
    Page(pWizard, QStringLiteral("http://example.test/logo.gif"), QStringLiteral("http://example.test/news"),
         QStringLiteral("25"), WizardPlugin::kMinutes);
}

void FillURLOptions(frmWizard* pWizard)
{
    // The "&" in the vendor and in the address checks that the saved document escapes them.
    Title(pWizard, QStringLiteral("Bank & Trust"), QStringLiteral("Balance"));
    Page(pWizard, {}, QStringLiteral("https://bank.example/account?id=7&view=1"), QStringLiteral("2"),
         WizardPlugin::kHours);
    // The returned options object is filled directly rather than through the URL dialog, so every
    // field reaches the document without driving that dialog.
    const auto oOptions = pWizard->PrepareURLOptions();
    oOptions->bMiscellaneousAskUserURL = true;
    oOptions->sMiscellaneousAskUserURLQuestion = QStringLiteral("Which account page?");
    oOptions->bAuthenticationEnabled = true;
    oOptions->bAuthenticationAskUsername = true;
    oOptions->sAuthenticationAskUsernameQuestion = QStringLiteral("Your user name:");
    oOptions->sAuthenticationDefaultUsername = QStringLiteral("jane");
    // A password holding <, > and a double quote checks the escaping of attribute and element
    // text.
    oOptions->sAuthenticationDefaultPassword = QStringLiteral("p<a\"s>s");
    oOptions->cHTTPParameters = std::make_shared<HTTPParameterList>();
    // Three parameters in this order, mixing GET and POST and asked and fixed values, fix the
    // order in which the document lists them.
    oOptions->cHTTPParameters->append(
        NewParameter(clsHTTPParameter::kGet, QStringLiteral("q"), QStringLiteral("x y"), false, {}));
    oOptions->cHTTPParameters->append(NewParameter(clsHTTPParameter::kPost, QStringLiteral("pin code"),
                                                   QStringLiteral("1234"), true,
                                                   QStringLiteral("Your PIN > 4 digits")));
    oOptions->cHTTPParameters->append(NewParameter(clsHTTPParameter::kGet, QStringLiteral("lang"),
                                                   QStringLiteral("en"), true, QStringLiteral("Language?")));
    oOptions->sClickURL = QStringLiteral("https://bank.example/home");
    oOptions->bMiscellaneousAlertTimeout = true;
    oOptions->sMiscellaneousAlertTimeoutText = QStringLiteral("Bank \"offline\"");
    oOptions->bMiscellaneousFinalUpdate = true;
    oOptions->lMiscellaneousFinalUpdate = 1893456000;
    // The sticky box lives on step 6, so that step is shown before it is checked.
    pWizard->ShowStep(6);
    Part<QCheckBox>(pWizard, "chkSticky")->setChecked(true);
}

void FillLogoAlertChange(frmWizard* pWizard)
{
    Title(pWizard, QStringLiteral("Weather"), QStringLiteral("Radar"));
    Page(pWizard, QStringLiteral("http://weather.example/img/radar.png"),
         QStringLiteral("http://weather.example/radar"), QStringLiteral("2"), WizardPlugin::kDays);
    // URL options are prepared before the logo option is chosen, as in the other fill functions
    // that have options.
    pWizard->PrepareURLOptions();
    ChooseLogoOption(pWizard, clsWizardLogoOptions::kAlertChange);
}

void FillLogoKeepCopy(frmWizard* pWizard)
{
    // A fixed random number makes the kept logo's name the same on every run, "4521.logo.gif" as
    // logoOptions traces, so the saved document can match its golden file byte for byte.
    pWizard->RandomNumber = [] { return 4521; };
    Title(pWizard, QStringLiteral("Weather"), QStringLiteral("Forecast"));
    Page(pWizard, QStringLiteral("http://weather.example/img/logo.gif"),
         QStringLiteral("http://weather.example/forecast"), QStringLiteral("1"), WizardPlugin::kHours);
    pWizard->PrepareURLOptions();
    ChooseLogoOption(pWizard, clsWizardLogoOptions::kKeepCopy);
}

void FillItems(frmWizard* pWizard)
{
    Title(pWizard, QStringLiteral("Shop"), QStringLiteral("Stock"));
    Page(pWizard, {}, QStringLiteral("http://shop.example/item/42"), QStringLiteral("30"),
         WizardPlugin::kMinutes);
    pWizard->PrepareURLOptions();

    // Price: trimmed, HTML stripped, data between the first <b> and the first </b>, alerting on
    // changes of at least 5 and at intervals.
    auto oPrice = NewItem(QStringLiteral("Price"));
    oPrice->bTrimWhitespace = true;
    oPrice->bStripHTML = true;
    oPrice->sDataStartHTML = QStringLiteral("<b>");
    oPrice->lDataStartOccurrence = 1;
    oPrice->sDataEndHTML = QStringLiteral("</b>");
    oPrice->lDataEndOccurrence = 1;
    oPrice->bAlert = true;
    oPrice->bAlertChangeMinimum = true;
    oPrice->lAlertChangeMinimum = 5;
    oPrice->bAlertInterval = true;
    oPrice->bAlertNextUpdate = true;
    pWizard->AddAlert(oPrice);

    // Status clears the change alert from NewItem and keeps both markers in its data; its display
    // text keeps its surrounding spaces here so the document shows how they are written.
    auto oStatus = NewItem(QStringLiteral("Status"));
    oStatus->bAlertChange = false;
    oStatus->bAlwaysItem = true;
    oStatus->bDisplay = true;
    oStatus->sDisplay = QStringLiteral("  Changed!  ");
    oStatus->sDataStartHTML = QStringLiteral("<td class=\"s\">");
    oStatus->lDataStartOccurrence = 2;
    oStatus->bDataStartIncluded = true;
    oStatus->sDataEndHTML = QStringLiteral("</td>");
    oStatus->lDataEndOccurrence = 3;
    oStatus->bDataEndIncluded = true;
    oStatus->bAlertContains = true;
    // The four words cover a plain word, an asked-only word with no text, a word with XML specials
    // and a padded display, and a word that is both given and asked.
    oStatus->cAlertContainsWords = {NewWord(QStringLiteral("sold out"), QStringLiteral("Gone!")),
                                    NewWord({}, {}, true, QStringLiteral("Which word?")),
                                    NewWord(QStringLiteral("a&b<c>\"d\""), QStringLiteral("  trimmed  ")),
                                    NewWord(QStringLiteral("default"), QStringLiteral("Both"), true,
                                            QStringLiteral("Another \"word\"?"))};
    pWizard->AddAlert(oStatus);

    // A default-built item, with no description, no sample and none of NewItem's settings, checks
    // what an empty item writes.
    auto oBare = std::make_shared<clsWizardAlert>();
    pWizard->AddAlert(oBare);

    auto oTemperature = NewItem(QStringLiteral("Temperature"));
    oTemperature->bAlertChange = false;
    oTemperature->bTrimWhitespace = true;
    oTemperature->bStripHTML = true;
    oTemperature->sDataStartHTML = QStringLiteral("Temp: ");
    oTemperature->lDataStartOccurrence = 1;
    oTemperature->sDataEndHTML = QStringLiteral(" C");
    oTemperature->lDataEndOccurrence = 1;
    oTemperature->bAlertChangeMinimum = true;
    // A negative minimum change checks that the sign survives saving.
    oTemperature->lAlertChangeMinimum = -3;
    pWizard->AddAlert(oTemperature);
}

void FillMarkers(frmWizard* pWizard)
{
    // Non-ASCII characters and XML specials in the title, and a non-ASCII host in the address,
    // check encoding and escaping.
    Title(pWizard, QStringLiteral("Café Müller"), QStringLiteral("\"Daily\" <special> & more"));
    Page(pWizard, {}, QStringLiteral("http://café.example/menu?day=1&lang=fr"), QStringLiteral("10"),
         WizardPlugin::kMinutes);
    pWizard->PrepareURLOptions();

    // Builds an item that is trimmed, HTML-stripped and reads between the first start marker and
    // the first end marker.
    const auto Marked = [](const QString& sDescription, const QString& sStart, const QString& sEnd) {
        auto oAlert = NewItem(sDescription);
        oAlert->bTrimWhitespace = true;
        oAlert->bStripHTML = true;
        oAlert->sDataStartHTML = sStart;
        oAlert->lDataStartOccurrence = 1;
        oAlert->sDataEndHTML = sEnd;
        oAlert->lDataEndOccurrence = 1;
        return oAlert;
    };
    // Markers holding "]]>" and "<![CDATA[" check that the document writes them so they cannot end
    // or open a CDATA section; the end occurrence is then raised to 2.
    auto oDish = Marked(QStringLiteral("Chef's dish"), QStringLiteral("<div title=\"a&b\">]]>"),
                        QStringLiteral("</div><![CDATA[x]]>"));
    oDish->lDataEndOccurrence = 2;
    pWizard->AddAlert(oDish);
    // Characters from three scripts, one outside the Basic Multilingual Plane, check the
    // document's encoding of marker text.
    pWizard->AddAlert(Marked(QStringLiteral("Prix € 日本 𝄞"), QStringLiteral("<span>Prix € "),
                             QStringLiteral(" 日本𝄞</span>")));
    // Tabs and CRLF pairs inside markers and descriptions check that line breaks are kept as
    // typed.
    pWizard->AddAlert(Marked(QStringLiteral("Tab\tand line\r\nbreak"), QStringLiteral("<p>\r\n  <i>"),
                             QStringLiteral("</i>\r\n</p>")));
}

} // namespace

// Each test function gets a fresh fixture and wizard from init and loses them in cleanup.
class tst_frmWizard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stepsTheirCaptionsAndFocus();
    void titlePreview();
    void pageAddressFixUps_data();
    void pageAddressFixUps();
    void itemList();
    void oneWizardAtATime();
    void advancedDialogsCloseWithTheStep();
    void logoOptions();
    void savedDocumentAndItsRoundTrip_data();
    void savedDocumentAndItsRoundTrip();
    void intervalWhenLoading_data();
    void intervalWhenLoading();
    void intervalWhenSaving_data();
    void intervalWhenSaving();
    void loadingKeepsBothChangeConditions();
    void loadingKeepsLimits();
    void loadingOnceAndRefusingNonPlugins();
    void titleIsRequired();
    void fileNames();
    void failuresWhileSaving();
    void activationAndPublishing();
    void publishingPageCannotBeSteered();
    void tutorialLink();
    void loadDialogOpensInTheDocuments();
    void dialogsOfferOnlyTheirBoxes();

private:
    // Holds the host the wizard is opened with and the plugin library the saves go to.
    std::unique_ptr<WizardFixture> oFixture;
    // A QPointer becomes null once the wizard deletes itself, which is how the tests see that a
    // finished or cancelled wizard has gone.
    QPointer<frmWizard> pWizard;
};

void tst_frmWizard::initTestCase()
{
    // The plugin folders live under the XDG data folder, so without the private folders the tests
    // would write into the user's own.
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    // Makes Qt use its own message and file dialogs rather than the platform's, so the dialog
    // drivers can reach them as widgets.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_frmWizard::init()
{
    // Empty plugin folders before each test, so file counts such as NotActiveFiles start from
    // zero.
    ResetPluginFolders();
    oFixture = std::make_unique<WizardFixture>();
    pWizard = frmWizard::Open(oFixture->oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    // Focus checks need an active window.
    MakeActive(pWizard);
}

void tst_frmWizard::cleanup()
{
    // Windows are closed before the wizard is deleted; if the wizard already deleted itself the
    // QPointer is null and deleting null does nothing.
    CloseEveryWindow();
    delete pWizard.data();
    // The fixture goes last because the wizard was opened with its host.
    oFixture.reset();
}

void tst_frmWizard::stepsTheirCaptionsAndFocus()
{
    QCOMPARE(pWizard->windowTitle(), QStringLiteral("Plugin Wizard"));
    auto* pNext = Part<QPushButton>(pWizard, "cmdNext");
    auto* pBack = Part<QPushButton>(pWizard, "cmdBack");
    // The six captions in step order; the loop reads them by step number minus one.
    const QStringList cNames = {QStringLiteral("Introduction"),       QStringLiteral("Desktop Alert Title"),
                                QStringLiteral("Desktop Alert Logo"), QStringLiteral("Desktop Alert URL"),
                                QStringLiteral("Desktop Alert Text"), QStringLiteral("Finished")};
    // At the first step Enter means "&Next": the focus frame is on it.
    const char* cFocus[] = {"cmdNext", "txtVendor", "txtLogoURL", "txtURL", nullptr, nullptr};

    // Something in every step, so that the pictures show a plugin being made.
    pWizard->AddAlert(NewItem(QStringLiteral("Price")));
    // Step 1 is already shown when the wizard opens, so only later steps are reached by clicking
    // Next.
    for (int iStep = 1; iStep <= frmWizard::kStepCount; ++iStep) {
        if (iStep > 1)
            QTest::mouseClick(pNext, Qt::LeftButton);
        QCOMPARE(pWizard->CurrentStep(), iStep);
        QCOMPARE(Part<QProgressBar>(pWizard, "pgbStep")->value(), iStep);
        QCOMPARE(Part<QLabel>(pWizard, "lblStep")->text(), u"Step " + QString::number(iStep) + u':');
        QCOMPARE(Part<QLabel>(pWizard, "lblStepName")->text(), cNames.at(iStep - 1));
        // Exactly one panel, the current step's, may be visible.
        for (int iPanel = 1; iPanel <= frmWizard::kStepCount; ++iPanel)
            QCOMPARE(Part<QWidget>(pWizard, qPrintable(u"fraStep" + QString::number(iPanel)))->isVisible(),
                     iPanel == iStep);
        QCOMPARE(pBack->isEnabled(), iStep > 1);
        QCOMPARE(pNext->text(),
                 iStep == frmWizard::kStepCount ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
        // Focus moves after the step changes, so the check is retried; steps with nullptr get no
        // focus check.
        if (cFocus[iStep - 1])
            QTRY_COMPARE(pWizard->focusWidget(), Part<QWidget>(pWizard, cFocus[iStep - 1]));
        // Typing into whatever has focus proves the focus really reached the box the user would
        // type into.
        if (iStep == 2) {
            QTest::keyClicks(pWizard->focusWidget(), QStringLiteral("Acme Weather"));
            TypeInto(pWizard, "txtDescription", QStringLiteral("Rain radar for the whole country"));
        } else if (iStep == 3) {
            QTest::keyClicks(pWizard->focusWidget(), QStringLiteral("http://weather.example/logo.gif"));
        } else if (iStep == 4) {
            QTest::keyClicks(pWizard->focusWidget(), QStringLiteral("weather.example/radar"));
        }
        // Each step is pictured with what has been typed so far.
        QVERIFY(!SaveScreenshot(pWizard, u"wizard-step" + QString::number(iStep)).isEmpty());
    }
    // Going back from the last step restores "&Next >" on step 5.
    QTest::mouseClick(pBack, Qt::LeftButton);
    QCOMPARE(pWizard->CurrentStep(), 5);
    QCOMPARE(pNext->text(), QStringLiteral("&Next >"));
    // The step texts, as the user reads them.
    QCOMPARE(Part<QLabel>(pWizard, "lblItems")->text(),
             QStringLiteral("Now for the fun part.  You can add as many items as you would like using this "
                            "screen.  To start, click the &New button:"));
    QCOMPARE(Part<QCheckBox>(pWizard, "chkSticky")->text(),
             QStringLiteral("By default, alerts should appear \"sticky\""));
    // Activation is on and publishing off by default.
    QVERIFY(Part<QCheckBox>(pWizard, "chkActivateNow")->isChecked());
    QVERIFY(!Part<QCheckBox>(pWizard, "chkPublish")->isChecked());
}

void tst_frmWizard::titlePreview()
{
    // Both preview labels stay hidden while vendor and description are blank.
    pWizard->ShowStep(2);
    auto* pCaption = Part<QLabel>(pWizard, "lblTitleCaption");
    auto* pPreview = Part<QLabel>(pWizard, "lblTitlePreview");
    QVERIFY(!pPreview->isVisible());
    QVERIFY(!pCaption->isVisible());

    TypeInto(pWizard, "txtVendor", QStringLiteral("Acme"));
    QVERIFY(pPreview->isVisible() && pCaption->isVisible());
    // A vendor with no description still shows the " - " joint, giving "Acme - ".
    QCOMPARE(pPreview->text(), QStringLiteral("Acme - "));

    // A title wider than the label loses four characters for "..." at a time until it fits.
    TypeInto(pWizard, "txtDescription", QString(75, u'W'));
    // The shown text minus its "..." must be the start of the full title, and its width must fit
    // the label's contents less both margins.
    const QString sShown = pPreview->text();
    QVERIFY(sShown.endsWith(QStringLiteral("...")));
    QVERIFY(QString(u"Acme - " + QString(75, u'W')).startsWith(sShown.chopped(3)));
    const int iRoom = pPreview->contentsRect().width() - 2 * pPreview->margin();
    QVERIFY(QFontMetrics(pPreview->font()).horizontalAdvance(sShown) <= iRoom);

    // The boxes take only as much as a title may have.
    QCOMPARE(Part<QLineEdit>(pWizard, "txtVendor")->maxLength(), 25);
    QCOMPARE(Part<QLineEdit>(pWizard, "txtDescription")->maxLength(), 75);

    // A vendor of spaces counts as blank and hides the preview again.
    TypeInto(pWizard, "txtVendor", QStringLiteral("   "));
    TypeInto(pWizard, "txtDescription", {});
    QVERIFY(!pPreview->isVisible());
    QVERIFY(!pCaption->isVisible());
}

void tst_frmWizard::pageAddressFixUps_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("no scheme") << "weather.example/radar"
                               << "http://weather.example/radar";
    QTest::newRow("backslashes") << "http:\\\\weather.example"
                                 << "http://weather.example";
    QTest::newRow("other scheme") << "https://weather.example"
                                  << "https://weather.example";
    QTest::newRow("blank") << "   "
                           << "   ";
}

// Checks both that the text stays as typed while the box has focus and that the fix-up happens on
// leaving it.
void tst_frmWizard::pageAddressFixUps()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // Each data row needs the window active for focus to move.
    MakeActive(pWizard);
    pWizard->ShowStep(4);
    auto* pBox = Part<QLineEdit>(pWizard, "txtURL");
    TypeInto(pWizard, "txtURL", typed);
    QCOMPARE(pBox->text(), typed);
    // Leaving the box.
    QTest::keyClick(pBox, Qt::Key_Tab);
    QTRY_VERIFY(!pBox->hasFocus());
    QCOMPARE(pBox->text(), kept);

    // Coming back by the keyboard puts the caret at the end, nothing selected.
    QTest::keyClick(Part<QWidget>(pWizard, "txtInterval"), Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_VERIFY(pBox->hasFocus());
    QTRY_VERIFY(!pBox->hasSelectedText());
    QCOMPARE(pBox->cursorPosition(), int(kept.size()));
}

void tst_frmWizard::itemList()
{
    pWizard->ShowStep(5);
    auto* pList = Part<QComboBox>(pWizard, "cboAlerts");
    auto* pArea = Part<QWidget>(pWizard, "fraAlertList");
    auto* pCount = Part<QLabel>(pWizard, "lblAlertCount");
    // With no items the list area is hidden and Edit, Delete and Duplicate are disabled.
    QVERIFY(!pArea->isVisible());
    for (const char* sButton : {"cmdEdit", "cmdDelete", "cmdDuplicate"})
        QVERIFY(!Part<QPushButton>(pWizard, sButton)->isEnabled());

    // A null item is ignored and adds no row.
    pWizard->AddAlert(nullptr);
    QCOMPARE(pList->count(), 0);

    auto oPrice = NewItem(QStringLiteral("Price"));
    oPrice->bAlertContains = true;
    oPrice->cAlertContainsWords = {NewWord(QStringLiteral("up"), QStringLiteral("Rising")),
                                   NewWord(QStringLiteral("down"), {})};
    pWizard->AddAlert(oPrice);
    // An item with no description is listed as "No desc.: " followed by its sample, here "No
    // desc.: 12.50"; the newest item becomes the selection.
    pWizard->AddAlert(NewItem({}, QStringLiteral("12.50")));
    QVERIFY(pArea->isVisible());
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pList->currentIndex(), 1);
    QCOMPARE(pList->itemText(0), QStringLiteral("Price"));
    QCOMPARE(pList->itemText(1), QStringLiteral("No desc.: 12.50"));
    QCOMPARE(pCount->text(), QStringLiteral("You currently have 2 items in your desktop alert."));

    // Duplicate copies the selected item; the copy shares its words.
    pList->setCurrentIndex(0);
    Click(pWizard, "cmdDuplicate");
    QCOMPARE(pWizard->Alerts().size(), 3);
    QCOMPARE(pList->itemText(2), QStringLiteral("Price"));
    QCOMPARE(pList->currentIndex(), 2);
    // The copy is a new object, yet comparing the word lists compares the shared pointers, so both
    // items hold the very same word objects; the copy's preview shows the first word's display
    // text.
    const auto& oCopy = pWizard->Alerts().at(2);
    QVERIFY(oCopy != oPrice);
    QCOMPARE(oCopy->cAlertContainsWords, oPrice->cAlertContainsWords);
    QCOMPARE(oCopy->CurrentValueForPreviewOnly(), QStringLiteral("Rising"));
    oCopy->sDescription.clear();
    // DoneEditAlert refreshes the list text from the edited item, giving "No desc.: Rising".
    pWizard->DoneEditAlert();
    QCOMPARE(pList->itemText(2), QStringLiteral("No desc.: Rising"));
    QCOMPARE(pCount->text(), QStringLiteral("You currently have 3 items in your desktop alert."));

    // New opens the item editor; closed without finishing, it adds nothing.
    Click(pWizard, "cmdNew");
    QWidget* pEditor = VisibleWindow("frmWizardAdvancedAlerts");
    QVERIFY(pEditor);
    pEditor->close();
    LetClosedWindowsGo();
    QCOMPARE(pList->count(), 3);

    // Delete removes the selected item and selects the last one.
    pList->setCurrentIndex(0);
    Click(pWizard, "cmdDelete");
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pWizard->Alerts().first()->CurrentValueForPreviewOnly(), QStringLiteral("12.50"));
    QCOMPARE(pList->currentIndex(), 1);
    // Two more deletes empty the list, hiding the area and disabling the buttons again.
    Click(pWizard, "cmdDelete");
    Click(pWizard, "cmdDelete");
    QVERIFY(pWizard->Alerts().isEmpty());
    QVERIFY(!pArea->isVisible());
    for (const char* sButton : {"cmdEdit", "cmdDelete", "cmdDuplicate"})
        QVERIFY(!Part<QPushButton>(pWizard, sButton)->isEnabled());
}

void tst_frmWizard::oneWizardAtATime()
{
    // Open returns the open wizard rather than making a second one, and restores it from
    // minimized.
    QCOMPARE(frmWizard::Open(oFixture->oHost), pWizard.data());
    pWizard->showMinimized();
    QCOMPARE(frmWizard::Open(oFixture->oHost), pWizard.data());
    QVERIFY(!pWizard->isMinimized());

    // Cancel closes it at once, without asking; then a new one opens.
    Click(pWizard, "cmdCancel");
    QVERIFY(!pWizard->isVisible());
    QCOMPARE(frmWizard::Find(), nullptr);
    LetClosedWindowsGo();
    QVERIFY(!pWizard);
    // After that a fresh wizard opens, starting at step 1.
    pWizard = frmWizard::Open(oFixture->oHost);
    QVERIFY(pWizard && pWizard->isVisible());
    QCOMPARE(pWizard->CurrentStep(), 1);
}

void tst_frmWizard::advancedDialogsCloseWithTheStep()
{
    // Opens the logo dialog and another window each time, so each step change below starts with
    // both open.
    const auto OpenDialogs = [this] {
        pWizard->ShowStep(3);
        Click(pWizard, "lblLogoAdvanced");
        (new frmFind)->show();
        QVERIFY(VisibleWindow("frmWizardAdvancedLogo"));
        QVERIFY(VisibleWindow("frmFind"));
    };
    OpenDialogs();
    // Moving forward or back from the step closes both windows.
    Click(pWizard, "cmdNext");
    QCOMPARE(pWizard->CurrentStep(), 4);
    QVERIFY(!VisibleWindow("frmWizardAdvancedLogo"));
    QVERIFY(!VisibleWindow("frmFind"));

    OpenDialogs();
    Click(pWizard, "cmdBack");
    QCOMPARE(pWizard->CurrentStep(), 2);
    QVERIFY(!VisibleWindow("frmWizardAdvancedLogo"));
    QVERIFY(!VisibleWindow("frmFind"));

    // A second "Advanced options" brings the open dialog to the front.
    OpenDialogs();
    QWidget* pLogo = VisibleWindow("frmWizardAdvancedLogo");
    // A second click reuses the open dialog: the visible one is the same window.
    Click(pWizard, "lblLogoAdvanced");
    QCOMPARE(VisibleWindow("frmWizardAdvancedLogo"), pLogo);

    // Closing the wizard closes both windows too, and the wizard deletes itself.
    pWizard->close();
    QVERIFY(!VisibleWindow("frmWizardAdvancedLogo"));
    QVERIFY(!VisibleWindow("frmFind"));
    LetClosedWindowsGo();
    QVERIFY(!pWizard);
}

void tst_frmWizard::logoOptions()
{
    // Fixes the random number so the offered name is predictable.
    pWizard->RandomNumber = [] { return 4521; };
    pWizard->ShowStep(3);
    TypeInto(pWizard, "txtLogoURL", QStringLiteral("http://weather.example/img/logo.gif"));
    Click(pWizard, "lblLogoAdvanced");
    auto* pDialog = qobject_cast<frmWizardAdvancedLogo*>(VisibleWindow("frmWizardAdvancedLogo"));
    QVERIFY(pDialog);
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("Logo Advanced Options"));
    // With no close button the dialog ends only through its Ok and Cancel buttons.
    QVERIFY(!pDialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    MakeActive(pDialog);
    auto* pName = Part<QLineEdit>(pDialog, "txtFilename");
    // A first opening offers to keep a copy under a name of its own.
    QVERIFY(Part<QRadioButton>(pDialog, "optLogo2")->isChecked());
    QCOMPARE(Part<QRadioButton>(pDialog, "optLogo2")->text(), QStringLiteral("This image never changes."));
    // The offered name is the random number, a dot and the logo's file name: 4521 and "logo.gif"
    // give "4521.logo.gif".
    QCOMPARE(pName->text(), QStringLiteral("4521.logo.gif"));
    QVERIFY(pName->isEnabled() && Part<QLabel>(pDialog, "lblFilename")->isEnabled());
    QTRY_VERIFY(pName->hasFocus());
    QCOMPARE(pName->cursorPosition(), int(pName->text().size()));
    QVERIFY(!SaveScreenshot(pDialog, QStringLiteral("wizard-logo-options")).isEmpty());

    // Alerting on a change needs no name; the name stays as typed.
    Click(pDialog, "optLogo1");
    QVERIFY(!pName->isEnabled() && !Part<QLabel>(pDialog, "lblFilename")->isEnabled());
    Click(pDialog, "cmdOk");
    QCOMPARE(pWizard->LogoOptions()->iLogoAdvancedOption, clsWizardLogoOptions::kAlertChange);
    QCOMPARE(pWizard->LogoOptions()->sLogoSaveFilename, QStringLiteral("4521.logo.gif"));
    LetClosedWindowsGo();

    // A name becomes a file name when the box is left; "&Cancel" keeps the record.
    Click(pWizard, "lblLogoAdvanced");
    pDialog = qobject_cast<frmWizardAdvancedLogo*>(VisibleWindow("frmWizardAdvancedLogo"));
    MakeActive(pDialog);
    QVERIFY(Part<QRadioButton>(pDialog, "optLogo1")->isChecked());
    pName = Part<QLineEdit>(pDialog, "txtFilename");
    QVERIFY(!pName->isEnabled());
    Click(pDialog, "optLogo2");
    QTRY_VERIFY(pName->hasFocus());
    // On leaving the box, "/", ":" and "?" are dropped and so is the trailing dot, while the
    // leading dots stay: "../my:logo?.gif." becomes "..mylogo.gif".
    TypeInto(pDialog, "txtFilename", QStringLiteral("../my:logo?.gif."));
    QTest::keyClick(pName, Qt::Key_Tab);
    QCOMPARE(pName->text(), QStringLiteral("..mylogo.gif"));
    // Cancel leaves the options as the earlier Ok set them.
    Click(pDialog, "cmdCancel");
    QCOMPARE(pWizard->LogoOptions()->iLogoAdvancedOption, clsWizardLogoOptions::kAlertChange);
    QCOMPARE(pWizard->LogoOptions()->sLogoSaveFilename, QStringLiteral("4521.logo.gif"));
    LetClosedWindowsGo();

    // Enter takes the name as leaving the box would.
    Click(pWizard, "lblLogoAdvanced");
    pDialog = qobject_cast<frmWizardAdvancedLogo*>(VisibleWindow("frmWizardAdvancedLogo"));
    Click(pDialog, "optLogo2");
    // The typed text is a\b|c.png; Enter drops the backslash and bar, giving "abc.png", and
    // accepts the dialog with the keep-a-copy option.
    TypeInto(pDialog, "txtFilename", QStringLiteral("a\\b|c.png"));
    QTest::keyClick(Part<QLineEdit>(pDialog, "txtFilename"), Qt::Key_Return);
    QCOMPARE(pWizard->LogoOptions()->iLogoAdvancedOption, clsWizardLogoOptions::kKeepCopy);
    QCOMPARE(pWizard->LogoOptions()->sLogoSaveFilename, QStringLiteral("abc.png"));
}

void tst_frmWizard::savedDocumentAndItsRoundTrip_data()
{
    QTest::addColumn<std::function<void(frmWizard*)>>("fill");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("reloaded");
    // Six fill functions paired by index with six golden file names; the loop count matches both
    // arrays.
    const std::function<void(frmWizard*)> cFills[] = {FillNoOptions,    FillURLOptions, FillLogoAlertChange,
                                                      FillLogoKeepCopy, FillItems,      FillMarkers};
    const char* cNames[] = {"no-options",     "url-options", "logo-alert-change",
                            "logo-keep-copy", "items",       "markers"};
    for (int i = 0; i < 6; ++i) {
        const QString sName = QString::fromLatin1(cNames[i]);
        // A loaded plugin always has URL options, so one without gets them.
        const QString sReloaded = sName == u"no-options" ? QStringLiteral("no-options-reloaded") : sName;
        QTest::newRow(cNames[i]) << cFills[i] << sName + QStringLiteral(".xml")
                                 << sReloaded + QStringLiteral(".xml");
    }
}

// Saves a filled wizard and compares it with its golden file, then loads that golden file into a
// new wizard, saves again and compares with the reloaded golden file.
void tst_frmWizard::savedDocumentAndItsRoundTrip()
{
    QFETCH(std::function<void(frmWizard*)>, fill);
    QFETCH(QString, golden);
    QFETCH(QString, reloaded);
    // A missing or empty golden file fails here rather than giving a meaningless comparison.
    QVERIFY(!Golden(golden).isEmpty());

    fill(pWizard);
    // Finishing deletes the wizard, which happens through the event loop, hence the retried check.
    Finish(pWizard);
    QTRY_VERIFY(!pWizard);
    QStringList cFiles = NotActiveFiles();
    // Exactly one new file must be in the non-active folder.
    QCOMPARE(cFiles.size(), 1);
    QString sDifference = FirstDifference(StoredDocument(NotActiveFolder() + cFiles.first()), Golden(golden));
    QVERIFY2(sDifference.isEmpty(), qPrintable(sDifference));

    // The checked-in document, loaded into a new wizard and saved again.
    ResetPluginFolders();
    pWizard = frmWizard::Open(oFixture->oHost);
    LoadExisting(pWizard, WriteGoldenCopy(golden));
    Finish(pWizard);
    QTRY_VERIFY(!pWizard);
    cFiles = NotActiveFiles();
    QCOMPARE(cFiles.size(), 1);
    sDifference = FirstDifference(StoredDocument(NotActiveFolder() + cFiles.first()), Golden(reloaded));
    QVERIFY2(sDifference.isEmpty(), qPrintable(sDifference));
    // The library took it as a non-active plugin.
    QCOMPARE(oFixture->oLibrary.oLibrary.ActivePlugins.size(), size_t(0));
    QVERIFY(oFixture->oLibrary.oTree.FindNode(NotActiveFolder() + cFiles.first()));
}

void tst_frmWizard::intervalWhenLoading_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("unit");
    // Loading shows whole hours or days only when they divide evenly: 5400 seconds shows 90
    // minutes, 7200 shows 2 hours, 172800 shows 2 days; 90 seconds shows 1 minute, and 0 shows 0
    // days.
    QTest::newRow("5400") << "5400"
                          << "90" << int(WizardPlugin::kMinutes);
    QTest::newRow("7200") << "7200"
                          << "2" << int(WizardPlugin::kHours);
    QTest::newRow("172800") << "172800"
                            << "2" << int(WizardPlugin::kDays);
    QTest::newRow("90") << "90"
                        << "1" << int(WizardPlugin::kMinutes);
    QTest::newRow("0") << "0"
                       << "0" << int(WizardPlugin::kDays);
}

void tst_frmWizard::intervalWhenLoading()
{
    QFETCH(QString, seconds);
    QFETCH(QString, box);
    QFETCH(int, unit);
    const QString sPath = QDir::temp().filePath(QStringLiteral("interval.orv"));
    // A plugin whose only varied setting is the interval in seconds.
    WritePlugin(sPath, PluginXml(QStringLiteral("http://127.0.0.1:9/"), {}, {}, {}, seconds.toInt()));
    LoadExisting(pWizard, sPath);
    QCOMPARE(Part<QLineEdit>(pWizard, "txtInterval")->text(), box);
    QVERIFY(Part<QRadioButton>(pWizard, qPrintable(u"optInterval" + QString::number(unit)))->isChecked());
}

void tst_frmWizard::intervalWhenSaving_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("seconds");
    // Saving gives at least one unit: "0.5" minutes and an empty box in minutes both give 60
    // seconds; "1.5" hours gives 5400; "7 days" reads the leading 7, 7 × 86400 = 604800; a number
    // past 32 bits is held at 2147483647.
    QTest::newRow("half a minute") << "0.5" << int(WizardPlugin::kMinutes) << "60";
    QTest::newRow("an hour and a half") << "1.5" << int(WizardPlugin::kHours) << "5400";
    QTest::newRow("empty, minutes") << "" << int(WizardPlugin::kMinutes) << "60";
    QTest::newRow("empty, hours") << "" << int(WizardPlugin::kHours) << "3600";
    QTest::newRow("empty, days") << "" << int(WizardPlugin::kDays) << "86400";
    QTest::newRow("number and words") << "7 days" << int(WizardPlugin::kDays) << "604800";
    QTest::newRow("more than 32 bits hold") << "99999999999" << int(WizardPlugin::kDays) << "2147483647";
}

void tst_frmWizard::intervalWhenSaving()
{
    QFETCH(QString, box);
    QFETCH(int, unit);
    QFETCH(QString, seconds);
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtInterval", box);
    SetUnit(pWizard, unit);
    // The seconds come back as text and appear in the document on their own indented line ending
    // in CRLF.
    QCOMPARE(pWizard->GetIntervalSeconds(), seconds);
    QVERIFY(pWizard->BuildPluginXML().contains(u"     <interval>" + seconds + u"</interval>\r\n"));
}

void tst_frmWizard::loadingKeepsBothChangeConditions()
{
    // Written by hand: a plain change first, then one by a minimum; a
    // minimum of 0 is a plain change.
    const QString sItems = ItemXml(QStringLiteral("Both"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                   QStringLiteral("<alertChange/><alertChange min=\"7\"/>")) +
                           ItemXml(QStringLiteral("Zero"), QStringLiteral("<i>"), QStringLiteral("</i>"),
                                   QStringLiteral("<alertChange min=\"0\"/>"));
    // The plugin file is written to the temp folder and loaded as a user would pick it.
    const QString sPath = QDir::temp().filePath(QStringLiteral("changes.orv"));
    WritePlugin(sPath, PluginXml(QStringLiteral("http://127.0.0.1:9/"), sItems));
    LoadExisting(pWizard, sPath);
    QCOMPARE(pWizard->Alerts().size(), 2);
    const auto& oBoth = pWizard->Alerts().at(0);
    QVERIFY(oBoth->bAlertChange);
    QVERIFY(oBoth->bAlertChangeMinimum);
    QCOMPARE(oBoth->lAlertChangeMinimum, 7);
    const auto& oZero = pWizard->Alerts().at(1);
    QVERIFY(oZero->bAlertChange);
    QVERIFY(!oZero->bAlertChangeMinimum);
    // Items from a file show their sample value.
    QCOMPARE(oZero->CurrentValueForPreviewOnly(), QStringLiteral("(value)"));
}

// Limits come in from a file and go out as they came; one that is no
// number is no limit.
void tst_frmWizard::loadingKeepsLimits()
{
    const QString sItems =
        ItemXml(QStringLiteral("Band"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                QStringLiteral("<alertBelow limit=\"-3\"/><alertAbove limit=\" 12.5 \"/>")) +
        ItemXml(QStringLiteral("Odd"), QStringLiteral("<i>"), QStringLiteral("</i>"),
                QStringLiteral("<alertAbove limit=\"lots\"/>"));
    const QString sPath = QDir::temp().filePath(QStringLiteral("limits.orv"));
    WritePlugin(sPath, PluginXml(QStringLiteral("http://127.0.0.1:9/"), sItems));
    LoadExisting(pWizard, sPath);
    QCOMPARE(pWizard->Alerts().size(), 2);
    // The limits are written above-first whatever order the file had, and the spaces around " 12.5
    // " are gone.
    const QString sBand = pWizard->Alerts().at(0)->CreateDataXML();
    QVERIFY(
        sBand.contains(QStringLiteral("\t<alertAbove limit=\"12.5\"/>\r\n\t<alertBelow limit=\"-3\"/>\r\n")));
    // A limit that is not a number turns the condition off, so nothing about it is written back.
    QVERIFY(!pWizard->Alerts().at(1)->bAlertAbove);
    QVERIFY(!pWizard->Alerts().at(1)->CreateDataXML().contains(QStringLiteral("alertAbove")));
}

void tst_frmWizard::loadingOnceAndRefusingNonPlugins()
{
    // A file that is no plugin: the message, and a new empty wizard in place of this one.
    const QString sBroken = QDir::temp().filePath(QStringLiteral("R&D notes.orv"));
    // Well-formed XML with the wrong root counts as no plugin.
    WritePlugin(sBroken, QStringLiteral("<?xml version=\"1.0\"?><rss><channel/></rss>"));
    // Text typed beforehand must be gone from the wizard that replaces this one.
    TypeInto(pWizard, "txtVendor", QStringLiteral("Typed before"));
    {
        // The driver answers the message box with Ok and records what it showed.
        MessageBoxDriver oDriver(QMessageBox::Ok);
        LoadExisting(pWizard, sBroken);
        // The message names the file without its folder or extension.
        QCOMPARE(oDriver.seen().sText,
                 QStringLiteral("The file 'R&D notes' does not\nappear to be a valid plugin"));
        QCOMPARE(oDriver.seen().sTitle, QStringLiteral("Orvane"));
        QCOMPARE(oDriver.seen().icon, QMessageBox::Information);
    }
    // Once the event loop runs, the old wizard is gone and Find returns the new one.
    LetClosedWindowsGo();
    QVERIFY(!pWizard);
    pWizard = frmWizard::Find();
    QVERIFY(pWizard && pWizard->isVisible());
    QVERIFY(Part<QLineEdit>(pWizard, "txtVendor")->text().isEmpty());

    // A plugin loads once; the link then names it and does nothing more.
    const QString sPath = QDir::temp().filePath(QStringLiteral("R&D plugin.orv"));
    WritePlugin(sPath, PluginXml(QStringLiteral("http://127.0.0.1:9/"), {}));
    LoadExisting(pWizard, sPath);
    auto* pLink = Part<QLabel>(pWizard, "lblLoadExisting");
    // The label text doubles the ampersand of "R&D".
    QCOMPARE(pLink->text(), QStringLiteral("Loaded plugin: 'R&&D plugin'"));
    // The link takes the hidden icon's place and loses its bold face; the vendor "Acme" comes from
    // the loaded file.
    QVERIFY(!Part<QLabel>(pWizard, "imgLoadExisting")->isVisible());
    QCOMPARE(pLink->pos(), Part<QLabel>(pWizard, "imgLoadExisting")->pos());
    QVERIFY(!pLink->font().bold());
    QCOMPARE(Part<QLineEdit>(pWizard, "txtVendor")->text(), QStringLiteral("Acme"));
    // A second click on the link must open no file dialog; the driver stays unseen after 50 ms.
    FileDialogDriver oDriver(sPath);
    Click(pWizard, "lblLoadExisting");
    QTest::qWait(50);
    QVERIFY(!oDriver.bSeen);
}

void tst_frmWizard::titleIsRequired()
{
    MakeActive(pWizard);
    // A vendor of spaces is blank, so finishing stops on step 2 with the vendor box focused.
    Title(pWizard, QStringLiteral("   "), QStringLiteral("News"));
    {
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Finish(pWizard);
        QCOMPARE(oDriver.seen().sText,
                 QStringLiteral(
                     "Please enter the name of your organization or web site before saving your plugin"));
    }
    QCOMPARE(pWizard->CurrentStep(), 2);
    QTRY_COMPARE(pWizard->focusWidget(), Part<QWidget>(pWizard, "txtVendor"));

    // With a vendor given, a blank description stops finishing the same way and focuses the
    // description box.
    Title(pWizard, QStringLiteral("Acme"), QStringLiteral(" "));
    {
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Finish(pWizard);
        QCOMPARE(oDriver.seen().sText,
                 QStringLiteral("Please enter a description of your plugin before saving your plugin"));
    }
    QCOMPARE(pWizard->CurrentStep(), 2);
    QTRY_COMPARE(pWizard->focusWidget(), Part<QWidget>(pWizard, "txtDescription"));
    // Neither refusal wrote a file.
    QVERIFY(NotActiveFiles().isEmpty());
}

void tst_frmWizard::fileNames()
{
    // Characters a file name may not hold leave the name, not the plugin.
    Title(pWizard, QStringLiteral("A/B: C?"), QStringLiteral("<News>|*"));
    Finish(pWizard);
    QTRY_VERIFY(!pWizard);
    QCOMPARE(NotActiveFiles(), QStringList{QStringLiteral("AB C - News.orv")});
    QVERIFY(StoredDocument(NotActiveFolder() + QStringLiteral("AB C - News.orv"))
                .contains("<vendor>A/B: C?</vendor>\r\n     <description>&lt;News&gt;|*</description>"));

    // The same title again: a number and a dot in front.
    pWizard = frmWizard::Open(oFixture->oHost);
    // The same name again gets the random number and a dot in front: "77.AB C - News.orv".
    pWizard->RandomNumber = [] { return 77; };
    Title(pWizard, QStringLiteral("A/B: C?"), QStringLiteral("<News>|*"));
    Finish(pWizard);
    QTRY_VERIFY(!pWizard);
    QCOMPARE(NotActiveFiles(),
             (QStringList{QStringLiteral("77.AB C - News.orv"), QStringLiteral("AB C - News.orv")}));

    // A long title in a script of three bytes a character still makes a file.
    pWizard = frmWizard::Open(oFixture->oHost);
    // A long vendor and description, each character three bytes in UTF-8, must still give a file.
    Title(pWizard, QString(25, QChar(0x65E5)), QString(75, QChar(0x672C)));
    Finish(pWizard);
    QTRY_VERIFY(!pWizard);
    QCOMPARE(NotActiveFiles().size(), 3);

    // All 100 names taken: nothing is written.
    pWizard = frmWizard::Open(oFixture->oHost);
    // With the number fixed at 77, the plain name and the 77-prefixed name both exist, so every
    // attempt collides; the message shows the plain name without its folder, the wizard stays open
    // and the count stays at 3.
    pWizard->RandomNumber = [] { return 77; };
    Title(pWizard, QStringLiteral("A/B: C?"), QStringLiteral("<News>|*"));
    {
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Finish(pWizard);
        QCOMPARE(oDriver.seen().sText, QStringLiteral("Unable to save plugin:\nAB C - News.orv"));
    }
    QVERIFY(pWizard && pWizard->isVisible());
    QCOMPARE(NotActiveFiles().size(), 3);
}

void tst_frmWizard::failuresWhileSaving()
{
    // The file cannot be written: the wizard stays with everything typed.
    QDir(NotActiveFolder()).removeRecursively();
    {
        QFile oInTheWay(NotActiveFolder().chopped(1));
        QVERIFY(oInTheWay.open(QIODevice::WriteOnly));
    }
    Title(pWizard, QStringLiteral("Acme"), QStringLiteral("News"));
    {
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Finish(pWizard);
        // This message names the full path, and the wizard stays open with the typed text.
        QCOMPARE(oDriver.seen().sText,
                 u"Unable to save plugin:\n" + NotActiveFolder() + QStringLiteral("Acme - News.orv"));
    }
    QVERIFY(pWizard && pWizard->isVisible());
    QCOMPARE(Part<QLineEdit>(pWizard, "txtVendor")->text(), QStringLiteral("Acme"));
    // The blocking file goes before the folders are reset.
    QFile::remove(NotActiveFolder().chopped(1));
    ResetPluginFolders();

    // The library refuses the file: it stays, the wizard closes, nothing is
    // activated or published.
    class RefusingHost : public WizardHost {
    public:
        PopupPlacement& Popups() override { return oPopups; }
        bool LoadPlugin(const QString&, bool) override { return false; }
        void OpenActivatePluginDialog(const QString&, bool, bool) override { bOpened = true; }
        bool bOpened = false;
        PopupPlacement oPopups;
    } oRefusing;
    // Open would return the open wizard, which uses the fixture's host, so it is closed first and
    // a new one opened with the refusing host.
    pWizard->close();
    LetClosedWindowsGo();
    pWizard = frmWizard::Open(oRefusing);
    Title(pWizard, QStringLiteral("Acme"), QStringLiteral("News"));
    pWizard->ShowStep(6);
    Part<QCheckBox>(pWizard, "chkPublish")->setChecked(true);
    BrowserRecorder oBrowser;
    {
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Finish(pWizard, true);
        QCOMPARE(oDriver.seen().sText,
                 u"Unable to save plugin:\n" + NotActiveFolder() + QStringLiteral("Acme - News.orv"));
    }
    // The refused file is kept and the wizard still closes, with neither activation nor
    // publishing.
    QTRY_VERIFY(!pWizard);
    QCOMPARE(NotActiveFiles(), QStringList{QStringLiteral("Acme - News.orv")});
    QVERIFY(!oRefusing.bOpened);
    QVERIFY(oBrowser.cOpened.isEmpty());
}

void tst_frmWizard::activationAndPublishing()
{
    BrowserRecorder oBrowser;
    // The double quotes in the vendor are dropped from the file name, giving "Acme Best -
    // News.orv".
    Title(pWizard, QStringLiteral("Acme \"Best\""), QStringLiteral("News"));
    pWizard->ShowStep(6);
    Part<QCheckBox>(pWizard, "chkPublish")->setChecked(true);
    Finish(pWizard, true);
    QTRY_VERIFY(!pWizard);
    const QString sPath = NotActiveFolder() + QStringLiteral("Acme Best - News.orv");
    QVERIFY(QFile::exists(sPath));

    // The activation dialog is open for the new file and outlives the wizard.
    auto* pDialog = qobject_cast<frmActivatePlugin*>(VisibleWindow("frmActivatePlugin"));
    QVERIFY(pDialog);
    QCOMPARE(pDialog->GetFilename(), sPath);
    QVERIFY(!pDialog->GetImport());
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("Acme \"Best\" - News"));

    // The page that posts the plugin: line by line.
    QCOMPARE(oBrowser.cOpened.size(), 1);
    QFile oPage(oBrowser.cOpened.first().toLocalFile());
    QVERIFY(oPage.open(QIODevice::ReadOnly));
    const QString sPage = QString::fromUtf8(oPage.readAll());
    QVERIFY(sPage.endsWith(QStringLiteral("\r\n")));
    const QStringList cLines = sPage.chopped(2).split(QStringLiteral("\r\n"));
    QFile oStored(sPath);
    QVERIFY(oStored.open(QIODevice::ReadOnly));
    // The stored file is split into its CRLF lines after its final CRLF is removed.
    const QStringList cStored =
        QString::fromLatin1(oStored.readAll()).chopped(2).split(QStringLiteral("\r\n"));
    const qsizetype iScript = cStored.size();
    // Two lines before the script lines and ten after, so 12 lines plus one per stored line.
    QCOMPARE(cLines.size(), 12 + iScript);
    QCOMPARE(cLines.at(0), QStringLiteral("<html><head>"));
    QCOMPARE(cLines.at(1), QStringLiteral("<script>"));
    // One script line per envelope line, joined with "+".
    for (qsizetype i = 0; i < iScript; ++i) {
        const QString sStart = i == 0 ? QStringLiteral("var plugin = '") : QStringLiteral("+'");
        const QString sEnd = i + 1 == iScript ? QStringLiteral("';") : QStringLiteral("\\r\\n'");
        QCOMPARE(cLines.at(2 + i), sStart + cStored.at(i) + sEnd);
    }
    const QStringList cRest = cLines.mid(2 + iScript);
    // The vendor's double quotes become single quotes inside the double-quoted value.
    const QStringList cExpected = {
        QStringLiteral("</script>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body onload='document.forms[\"plugin\"].elements[\"plugin\"].value=plugin;"),
        QStringLiteral("document.forms[\"plugin\"].submit();'>"),
        QStringLiteral("<form method='post' action='https://orvane.example/publish/?app_version=1.0.171' "
                       "name='plugin'>"),
        QStringLiteral("<input type='hidden' name='vendor' value=\"Acme 'Best'\">"),
        QStringLiteral("<input type='hidden' name='description' value=\"News\">"),
        QStringLiteral("<input type='hidden' name='plugin'>"),
        QStringLiteral("</form>"),
        QStringLiteral("</body></html>")};
    QCOMPARE(cRest, cExpected);
    QCOMPARE(PublishAddress(), QStringLiteral("https://orvane.example/publish/?app_version=1.0.171"));

    // "&Activate now" makes it an active plugin.
    Click(pDialog, "cmdOk");
    QCOMPARE(oFixture->oLibrary.oLibrary.ActivePlugins.size(), size_t(1));
    QCOMPARE(oFixture->oLibrary.oLibrary.ActivePlugins.front()->GetTitle(),
             QStringLiteral("Acme \"Best\" - News"));
}

void tst_frmWizard::publishingPageCannotBeSteered()
{
    // A title made to end the attribute and start a script stays a value.
    const QString sPage = BuildPublishPage(
        QStringLiteral("----- BEGIN ORVANE PLUGIN -----\r\nQUJD\r\n----- END ORVANE PLUGIN -----"),
        QStringLiteral("x\"><script>alert(1)</script>"), QStringLiteral("a&b é 𝄞"));
    QVERIFY(!sPage.contains(QStringLiteral("<script>alert")));
    QVERIFY(sPage.contains(QStringLiteral(
        "<input type='hidden' name='vendor' value=\"x'&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">\r\n")));
    // In the description "&" becomes &amp; and characters outside ASCII become numeric references,
    // é as &#233; and 𝄞 as &#119070;.
    QVERIFY(sPage.contains(
        QStringLiteral("<input type='hidden' name='description' value=\"a&amp;b &#233; &#119070;\">\r\n")));
    // Nothing in the stored text can end the script string.
    const QString sOdd = BuildPublishPage(QStringLiteral("a'b\\c</script>"), {}, {});
    QVERIFY(sOdd.contains(QStringLiteral("var plugin = 'a\\'b\\\\c\\x3C/script>';\r\n")));
}

void tst_frmWizard::tutorialLink()
{
    BrowserRecorder oBrowser;
    Click(pWizard, "lblTutorial");
    // The tutorial link opens exactly one address, the tutorial page.
    QCOMPARE(oBrowser.cOpened,
             QList<QUrl>{QUrl(QStringLiteral("https://orvane.example/help/tutorial/?app_version=1.0.171"))});
    QCOMPARE(Part<QLabel>(pWizard, "lblTutorial")->text(),
             QStringLiteral("Need some help?  Click here to see our tutorials!"));
}

// The plugin to build on is one of the user's own files, not one of the
// program's copies in its plugin folders.
void tst_frmWizard::loadDialogOpensInTheDocuments()
{
    // The folder is made first so the dialog can open in it.
    const QString sDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir().mkpath(sDocuments));
    FileDialogDriver oDriver(QString{});
    Click(pWizard, "lblLoadExisting");
    QVERIFY(oDriver.bSeen);
    // Canonical paths are compared so links and trailing separators do not matter; the wizard
    // stays on step 1 afterwards.
    QCOMPARE(QFileInfo(oDriver.sFolder).canonicalFilePath(), QFileInfo(sDocuments).canonicalFilePath());
    QCOMPARE(pWizard->CurrentStep(), 1);
}

// The wizard's fixed dialogs offer the window manager neither resizing nor
// maximising.
void tst_frmWizard::dialogsOfferOnlyTheirBoxes()
{
    // The hints are read with xprop from an X display, so other platforms skip this test.
    if (QGuiApplication::platformName() != u"xcb" ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        QSKIP("needs the X display and xprop of the test command");
    pWizard->show();
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    QProcess oWindowManager;
    // If no window manager could be started, only the hints are checked.
    const bool bManaged = StartWindowManager(oWindowManager, pWizard);
    // The guard stops the window manager even when a check ends the test early.
    const auto stop = qScopeGuard([&oWindowManager] {
        oWindowManager.terminate();
        oWindowManager.waitForFinished(5000);
    });
    // The Motif hints: functions (move 4, close 32) and decorations (border
    // 2, title 8, menu 16).
    const auto check = [&](QWidget* pWindow, const QString& sHints) {
        QVERIFY(pWindow);
        QVERIFY(QTest::qWaitForWindowExposed(pWindow));
        QCOMPARE(WindowProperty(pWindow, "_MOTIF_WM_HINTS"), u"_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = " + sHints);
        if (!bManaged)
            return;
        const QString sAllowed = WaitForAllowedActions(pWindow);
        QVERIFY2(!sAllowed.isEmpty(), "the window manager did not take the window in");
        QVERIFY2(!sAllowed.contains(u"_NET_WM_ACTION_MAXIMIZE"), qPrintable(sAllowed));
        QVERIFY2(!sAllowed.contains(u"_NET_WM_ACTION_RESIZE"), qPrintable(sAllowed));
        QTest::qWait(200);
        SaveScreenScreenshot(u"frame-" + pWindow->objectName());
    };

    pWizard->ShowStep(3);
    Click(pWizard, "lblLogoAdvanced");
    // In "0x4, 0xa" the functions are move only (4) and the decorations border and title (2 + 8 =
    // 0xa).
    check(VisibleWindow("frmWizardAdvancedLogo"), QStringLiteral("0x3, 0x4, 0xa, 0x0, 0x0"));

    pWizard->ShowStep(4);
    Click(pWizard, "lblURLAdvanced");
    QWidget* pURL = VisibleWindow("frmWizardAdvancedURL");
    check(pURL, QStringLiteral("0x3, 0x4, 0xa, 0x0, 0x0"));
    // Section 1 of the URL dialog holds the parameter list whose New button opens the parameter
    // dialog.
    Part<QComboBox>(pURL, "cboSection")->setCurrentIndex(1);
    Click(Part<QWidget>(pURL, "fraSection1"), "cmdNew");
    QWidget* pParameter = VisibleWindow("frmWizardAdvancedURLParameter");
    // The parameter dialog adds close: functions 4 + 32 = 0x24 and decorations 2 + 8 + 16 = 0x1a.
    check(pParameter, QStringLiteral("0x3, 0x24, 0x1a, 0x0, 0x0"));
    // The inner dialog closes before its parent, and the event loop then lets both go.
    pParameter->close();
    pURL->close();
    LetClosedWindowsGo();
}

QTEST_MAIN(tst_frmWizard)
#include "tst_frmWizard.moc"
