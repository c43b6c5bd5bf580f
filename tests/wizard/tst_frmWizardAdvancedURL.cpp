// The URL options driven as a user drives them: the four sections, the test
// of whether the page asks for authentication against the local server, the
// HTTP parameters and their dialog, the expiry with the date and time picker,
// and what "&Ok" and "&Cancel" keep.

#include "MessageBoxDriver.h"
#include "TestHttpServer.h"
#include "WidgetShots.h"
#include "WizardFixture.h"
#include "frmCalendar.h"
#include "frmWizardAdvancedAlerts.h"
#include "frmWizardAdvancedURL.h"
#include "modUtilities.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

// Looks up the section chooser by its object name, so ChooseSection and the tests name it in one
// place.
QComboBox* Sections(QWidget* pDialog)
{
    return Part<QComboBox>(pDialog, "cboSection");
}

// Picks a section by index and checks that the frame named after that index is shown; for example,
// index 2 expects fraSection2. The section constants and the frame names must therefore stay
// numbered alike. Because QVERIFY returns only from this helper, a failure here records the test
// as failed but lets the caller keep running.
void ChooseSection(QWidget* pDialog, int iSection)
{
    Sections(pDialog)->setCurrentIndex(iSection);
    // The pointer from qPrintable refers to a temporary that lives only to the end of this
    // statement, which is long enough for Part to use it.
    QVERIFY(Part<QWidget>(pDialog, qPrintable(QStringLiteral("fraSection") + QString::number(iSection)))
                ->isVisible());
}

// Leaves a box as a user would: the focus moves on with the Tab key.
void LeaveBox(QWidget* pWindow, const char* sBox)
{
    // The check that the focus really moved matters: it ensures the box's focus-out handling has
    // run before the caller reads the text back.
    auto* pBox = Part<QLineEdit>(pWindow, sBox);
    QTest::keyClick(pBox, Qt::Key_Tab);
    QVERIFY(!pBox->hasFocus());
}

// Builds the text the expiry label is expected to show: the long date, " at ", then the long time
// format with every 't' (Qt's time-zone field) removed and trimmed. For example, "HH:mm:ss t"
// becomes "HH:mm:ss". It uses the system locale, so the expected text follows the machine the
// tests run on.
QString LongText(const QDateTime& dMoment)
{
    const QLocale oLocale = QLocale::system();
    QString sTime = oLocale.timeFormat(QLocale::LongFormat);
    sTime.remove(u't');
    return oLocale.toString(dMoment.date(), QLocale::LongFormat) + u" at " +
           oLocale.toString(dMoment.time(), sTime.trimmed());
}

} // namespace

// Each test gets a fresh wizard, built in init and destroyed in cleanup. The local HTTP server
// lives for the whole run; its routes are set once, and its request log is cleared before every
// test.
class tst_frmWizardAdvancedURL : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingAFreshRecordAndItsSections();
    void authenticationTest_data();
    void authenticationTest();
    void testSendsAPostWithPostParameters();
    void closedWhileTheTestWaits();
    void parameters();
    void parametersReachTheRequestAndTheDocument();
    void cancelKeepsWhatASwitchSaved();
    void clampTimePart_data();
    void clampTimePart();
    void expiryAndThePicker();
    void closingTheWizardClosesThem();

private:
    // Opens the URL options from the wizard's fourth step and returns the visible dialog, or null
    // if none appeared; every caller checks the result with QVERIFY.
    frmWizardAdvancedURL* OpenOptions();

    // Reset only after the wizard has been deleted in cleanup, because the wizard was opened with
    // this fixture's host.
    std::unique_ptr<WizardFixture> oFixture;
    // Guarded so it turns null when the wizard is destroyed. closedWhileTheTestWaits waits on
    // exactly that, and cleanup then deletes nothing.
    QPointer<frmWizard> pWizard;
    TestHttpServer oServer;
    // Address of a port that refused connections once initTestCase ended; used by the "no answer"
    // row.
    QString sUnreachable;
};

void tst_frmWizardAdvancedURL::initTestCase()
{
    // A QSKIP in initTestCase skips every test in this class, not only this function.
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    QVERIFY(oServer.Listen());
    // With no credentials, /secret answers with a basic-authentication challenge. The
    // authentication rows expect "requires authentication" from this route.
    oServer.RequireBasicAuth("/secret", "user", "pass", "<html>secret</html>");
    oServer.SetPage("/open", "<html>open</html>");
    oServer.SetPage("/page", "<html><body>Price: <b>1</b></body></html>");
    // The 600 ms delay keeps the test request pending while closedWhileTheTestWaits closes windows
    // at 200 ms. Its 800 ms waits outlast this delay, so a late answer would have been seen.
    oServer.Route("/slow", [](const TestHttpServer::Request&) {
        TestHttpServer::Response oResponse = TestHttpServer::Ok("<html>slow</html>");
        oResponse.delayMs = 600;
        return oResponse;
    });
    // A port on which nobody listens any more.
    QTcpServer oClosed;
    QVERIFY(oClosed.listen(QHostAddress::LocalHost, 0));
    sUnreachable = QStringLiteral("http://127.0.0.1:%1/").arg(oClosed.serverPort());
}

// Clearing the request log here lets each test count only its own requests. The vendor and
// description typed on step 2 make up the saved file's name, and the /page address on step 4
// becomes the default click URL.
void tst_frmWizardAdvancedURL::init()
{
    ResetPluginFolders();
    oServer.ClearRequests();
    oFixture = std::make_unique<WizardFixture>();
    pWizard = frmWizard::Open(oFixture->oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    MakeActive(pWizard);
    pWizard->ShowStep(2);
    TypeInto(pWizard, "txtVendor", QStringLiteral("Shop"));
    TypeInto(pWizard, "txtDescription", QStringLiteral("Prices"));
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", oServer.Url(QStringLiteral("/page")));
}

// Open windows are closed before the wizard is deleted. If a test already destroyed the wizard,
// the guarded pointer is null and the delete does nothing.
void tst_frmWizardAdvancedURL::cleanup()
{
    CloseEveryWindow();
    delete pWizard.data();
    oFixture.reset();
}

frmWizardAdvancedURL* tst_frmWizardAdvancedURL::OpenOptions()
{
    // The link lives on step 4, so that step is shown first even when it already is; tests that
    // retype the URL rely on this too.
    pWizard->ShowStep(4);
    auto* pLink = Part<QWidget>(pWizard, "lblURLAdvanced");
    // The click lands at (5, 5) so that it falls on the link text near the top-left corner rather
    // than on empty label space.
    QTest::mouseClick(pLink, Qt::LeftButton, {}, QPoint(5, 5));
    auto* pDialog = qobject_cast<frmWizardAdvancedURL*>(VisibleWindow("frmWizardAdvancedURL"));
    // The wait runs only when a dialog was found, so a null result goes straight back to the
    // caller's QVERIFY.
    if (pDialog && QTest::qWaitForWindowExposed(pDialog))
        MakeActive(pDialog);
    return pDialog;
}

void tst_frmWizardAdvancedURL::openingAFreshRecordAndItsSections()
{
    frmWizardAdvancedURL* pDialog = OpenOptions();
    QVERIFY(pDialog);
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("URL Advanced Options"));
    // With no close button, the dialog is left through its buttons or the Escape key.
    QVERIFY(!pDialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(Part<QLabel>(pDialog, "lblHeader")->text(),
             QStringLiteral("Select from the following available advanced options for URLs:"));
    // As the default button, "&Ok" is what Enter triggers.
    QVERIFY(Part<QPushButton>(pDialog, "cmdOk")->isDefault());
    QComboBox* pSections = Sections(pDialog);
    QCOMPARE(pSections->count(), 4);
    QCOMPARE(pSections->itemText(0), QStringLiteral("Authentication"));
    QCOMPARE(pSections->itemText(1), QStringLiteral("HTTP Parameters"));
    QCOMPARE(pSections->itemText(2), QStringLiteral("Click URL"));
    QCOMPARE(pSections->itemText(3), QStringLiteral("Miscellaneous"));
    QCOMPARE(pSections->currentIndex(), 0);
    QVERIFY(pSections->hasFocus());

    // A fresh record: empty boxes, the click address is the page address,
    // the expiry a week ahead.
    QVERIFY(!Part<QCheckBox>(pDialog, "chkAuthentication")->isChecked());
    QVERIFY(!Part<QWidget>(pDialog, "fraAuthentication")->isVisible());
    for (const char* sBox :
         {"txtUsernameQuestion", "txtPasswordQuestion", "txtTimeoutText", "txtURLQuestion"})
        QVERIFY2(Part<QLineEdit>(pDialog, sBox)->text().isEmpty(), sBox);
    QCOMPARE(Part<QLineEdit>(pDialog, "txtClickURL")->text(), oServer.Url(QStringLiteral("/page")));
    // The expiry is read from the record before "&Ok", so the record already holds it when the
    // dialog opens. The 60-second tolerance absorbs the time between opening the dialog and this
    // check.
    const qint32 lWeekAhead = pWizard->URLOptions()->lMiscellaneousFinalUpdate;
    QVERIFY(std::abs(lWeekAhead - DateToEpochSeconds(QDateTime::currentDateTime().addDays(7))) < 60);
    QCOMPARE(Part<QLabel>(pDialog, "lblFinalUpdate")->text(), LongText(EpochSecondsToDate(lWeekAhead)));
    // SaveScreenshot returns the saved path; an empty path means the shot failed.
    QVERIFY(!SaveScreenshot(pDialog, QStringLiteral("url-options-authentication")).isEmpty());

    // The authentication controls follow their check boxes.
    Click(pDialog, "chkAuthentication");
    QVERIFY(Part<QWidget>(pDialog, "fraAuthentication")->isVisible());
    QVERIFY(Part<QLineEdit>(pDialog, "txtUsername")->hasFocus());
    QCOMPARE(Part<QLineEdit>(pDialog, "txtPassword")->echoMode(), QLineEdit::Password);
    QVERIFY(!Part<QLineEdit>(pDialog, "txtUsernameQuestion")->isVisible());
    Click(pDialog, "chkAskUsername");
    QVERIFY(Part<QLineEdit>(pDialog, "txtUsernameQuestion")->isVisible());
    QVERIFY(Part<QLineEdit>(pDialog, "txtUsernameQuestion")->hasFocus());
    Click(pDialog, "chkAskPassword");
    QVERIFY(Part<QLineEdit>(pDialog, "txtPasswordQuestion")->isVisible());
    QVERIFY(!SaveScreenshot(pDialog, QStringLiteral("url-options-authentication-on")).isEmpty());

    ChooseSection(pDialog, frmWizardAdvancedURL::kParameters);
    // The parameter list frame stays hidden while the list is empty; the parameters test shows it
    // appearing with the first entry.
    QVERIFY(!Part<QWidget>(pDialog, "fraParameterList")->isVisible());
    QVERIFY(!SaveScreenshot(pDialog, QStringLiteral("url-options-parameters")).isEmpty());
    ChooseSection(pDialog, frmWizardAdvancedURL::kClickURL);
    QVERIFY(!SaveScreenshot(pDialog, QStringLiteral("url-options-click-url")).isEmpty());

    // Each miscellaneous box enables its controls and hands on the focus.
    ChooseSection(pDialog, frmWizardAdvancedURL::kMiscellaneous);
    QVERIFY(!Part<QLineEdit>(pDialog, "txtTimeoutText")->isEnabled());
    QVERIFY(!Part<QPushButton>(pDialog, "cmdChange")->isEnabled());
    QVERIFY(!Part<QLineEdit>(pDialog, "txtURLQuestion")->isEnabled());
    Click(pDialog, "chkAlertTimeout");
    QVERIFY(Part<QLineEdit>(pDialog, "txtTimeoutText")->hasFocus());
    TypeInto(pDialog, "txtTimeoutText", QStringLiteral("Shop & \"co\" is down"));
    Click(pDialog, "chkFinalUpdate");
    QVERIFY(Part<QPushButton>(pDialog, "cmdChange")->hasFocus());
    Click(pDialog, "chkAskURL");
    QVERIFY(Part<QLineEdit>(pDialog, "txtURLQuestion")->hasFocus());
    TypeInto(pDialog, "txtURLQuestion", QStringLiteral("Which shop?"));
    QVERIFY(!SaveScreenshot(pDialog, QStringLiteral("url-options-miscellaneous")).isEmpty());

    // "&Ok" keeps it all.
    Click(pDialog, "cmdOk");
    LetClosedWindowsGo();
    const auto oOptions = pWizard->URLOptions();
    QVERIFY(oOptions->bAuthenticationEnabled && oOptions->bAuthenticationAskUsername &&
            oOptions->bAuthenticationAskPassword);
    QVERIFY(oOptions->bMiscellaneousAlertTimeout && oOptions->bMiscellaneousFinalUpdate &&
            oOptions->bMiscellaneousAskUserURL);
    QCOMPARE(oOptions->sMiscellaneousAlertTimeoutText, QStringLiteral("Shop & \"co\" is down"));
    QCOMPARE(oOptions->sMiscellaneousAskUserURLQuestion, QStringLiteral("Which shop?"));
    // The picker was never used, so the expiry the record had on opening is kept unchanged.
    QCOMPARE(oOptions->lMiscellaneousFinalUpdate, lWeekAhead);
}

// Each row gives the page path, text put before the host, whether authentication is ticked before
// the test, the expected message, and whether it is ticked afterwards. An empty path means the
// unreachable address.
void tst_frmWizardAdvancedURL::authenticationTest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("userInfo");
    QTest::addColumn<bool>("tickedBefore");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("tickedAfter");

    QTest::newRow("401 asks for it") << QStringLiteral("/secret") << QString() << false
                                     << QStringLiteral("The URL you have entered requires authentication")
                                     << true;
    // The credentials ride in the address, yet the answer is still the challenge. The check on the
    // authorization header below shows that they were not sent.
    QTest::newRow("credentials in the address stay home")
        << QStringLiteral("/secret") << QStringLiteral("user:pass@") << false
        << QStringLiteral("The URL you have entered requires authentication") << true;
    QTest::newRow("200 does not") << QStringLiteral("/open") << QString() << true
                                  << QStringLiteral(
                                         "The URL you have entered does not require authentication")
                                  << false;
    QTest::newRow("404 does not") << QStringLiteral("/missing") << QString() << true
                                  << QStringLiteral(
                                         "The URL you have entered does not require authentication")
                                  << false;
    // With no answer, the check box keeps whatever it had; here it was ticked before.
    QTest::newRow("no answer leaves it")
        << QString() << QString() << true
        << QStringLiteral("Unable to determine authentication requirements for "
                          "the URL you entered")
        << true;
}

void tst_frmWizardAdvancedURL::authenticationTest()
{
    QFETCH(QString, path);
    QFETCH(QString, userInfo);
    QFETCH(bool, tickedBefore);
    QFETCH(QString, message);
    QFETCH(bool, tickedAfter);

    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL",
             path.isEmpty() ? sUnreachable
                            : oServer.Url(path).replace(QStringLiteral("://"), u"://" + userInfo));
    frmWizardAdvancedURL* pDialog = OpenOptions();
    QVERIFY(pDialog);
    auto* pUse = Part<QCheckBox>(pDialog, "chkAuthentication");
    if (tickedBefore) {
        Click(pDialog, "chkAuthentication");
        // Credentials of the plugin never go with the test.
        TypeInto(pDialog, "txtUsername", QStringLiteral("user"));
        TypeInto(pDialog, "txtPassword", QStringLiteral("pass"));
    }
    {
        // The driver is scoped to this block, so it answers only the message box raised by this
        // click.
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Click(pDialog, "cmdTestURL");
        QTRY_VERIFY(oDriver.seen().bSeen);
        QCOMPARE(oDriver.seen().sText, message);
        QCOMPARE(oDriver.seen().sTitle, QStringLiteral("Orvane"));
    }
    QCOMPARE(pUse->isChecked(), tickedAfter);
    QCOMPARE(Part<QWidget>(pDialog, "fraAuthentication")->isVisible(), tickedAfter);
    // QTRY is used because the button can become enabled again only after the message box has been
    // answered.
    QTRY_VERIFY(Part<QPushButton>(pDialog, "cmdTestURL")->isEnabled());
    // The unreachable row is skipped here: no request reaches the local server, so there is
    // nothing to count.
    if (!path.isEmpty()) {
        QCOMPARE(oServer.Requests().size(), 1);
        QCOMPARE(oServer.Requests().first().method, QByteArray("GET"));
        // Whether the credentials came from the address or from the boxes, the test request
        // carries none. Only one GET is made.
        QVERIFY(!oServer.Requests().first().headers.contains("authorization"));
    }
}

void tst_frmWizardAdvancedURL::testSendsAPostWithPostParameters()
{
    // Parameters of both kinds: the GET one in the address, the POST one as
    // the body of a POST.
    const auto oOptions = pWizard->PrepareURLOptions();
    // The parameters are set on the record before the dialog opens, so the dialog starts from
    // them.
    oOptions->cHTTPParameters = std::make_shared<HTTPParameterList>();
    for (const auto& [iType, sName, sValue] :
         {std::tuple{clsHTTPParameter::kGet, "q", "a b"}, std::tuple{clsHTTPParameter::kPost, "id", "7"}}) {
        auto oParameter = std::make_shared<clsHTTPParameter>();
        oParameter->iType = iType;
        oParameter->sName = QString::fromLatin1(sName);
        oParameter->sValue = QString::fromLatin1(sValue);
        oParameter->sPreviewValue = oParameter->sValue;
        oOptions->cHTTPParameters->append(oParameter);
    }
    frmWizardAdvancedURL* pDialog = OpenOptions();
    QVERIFY(pDialog);
    {
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Click(pDialog, "cmdTestURL");
        QTRY_VERIFY(oDriver.seen().bSeen);
        QCOMPARE(oDriver.seen().sText,
                 QStringLiteral("The URL you have entered does not require authentication"));
    }
    QCOMPARE(oServer.Requests().size(), 1);
    const TestHttpServer::Request& oRequest = oServer.Requests().first();
    QCOMPARE(oRequest.method, QByteArray("POST"));
    // The GET parameter is form-encoded into the query, with its space turned into '+'. The body
    // holds only the POST parameter, and its presence makes the request a POST.
    QCOMPARE(oRequest.target, QByteArray("/page?q=a+b"));
    QCOMPARE(oRequest.body, QByteArray("id=7"));
}

void tst_frmWizardAdvancedURL::closedWhileTheTestWaits()
{
    // The test request waits with other events running; the user closes the
    // dialog, then the wizard, meanwhile. Nothing is reported afterwards.
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", oServer.Url(QStringLiteral("/slow")));
    QPointer<QWidget> pDialog = OpenOptions();
    QVERIFY(pDialog);
    // The 200 ms timer fires while the 600 ms response is still pending. The lambda captures the
    // guarded pointer by reference, and that pointer outlives the timer because the test waits
    // well past it.
    QTimer::singleShot(200, this, [&pDialog] {
        if (pDialog)
            pDialog->close();
    });
    MessageBoxDriver oDriver(QMessageBox::Ok);
    Click(pDialog, "cmdTestURL");
    // The guarded pointer turns null only once the dialog object is destroyed, so closing it
    // deletes it even with the request in flight.
    QTRY_VERIFY(!pDialog);
    // 800 ms outlasts the server's 600 ms delay, so any report of the answer would have appeared
    // by now.
    QTest::qWait(800);
    QVERIFY(!oDriver.seen().bSeen);

    pDialog = OpenOptions();
    QVERIFY(pDialog);
    // The second round closes the wizard instead; the checks below show that the dialog goes with
    // it.
    QTimer::singleShot(200, this, [this] {
        if (pWizard)
            pWizard->close();
    });
    Click(pDialog, "cmdTestURL");
    QTRY_VERIFY(!pWizard);
    QTRY_VERIFY(!pDialog);
    QTest::qWait(800);
    // The driver was declared outside both rounds, so it would have caught a box from either one.
    QVERIFY(!oDriver.seen().bSeen);
}

void tst_frmWizardAdvancedURL::parameters()
{
    frmWizardAdvancedURL* pDialog = OpenOptions();
    QVERIFY(pDialog);
    ChooseSection(pDialog, frmWizardAdvancedURL::kParameters);
    auto* pList = Part<QComboBox>(pDialog, "cboParameters");
    auto* pCount = Part<QLabel>(pDialog, "lblParameterCount");

    // The checks inside return only from this lambda; a failure there marks the test failed but
    // does not stop the caller.
    const auto NewParameter = [&](int iType, const QString& sName, const QString& sValue, bool bAsk,
                                  const QString& sDescription) {
        Click(pDialog, "cmdNew");
        QWidget* pParameter = VisibleWindow("frmWizardAdvancedURLParameter");
        QVERIFY(pParameter);
        QCOMPARE(pParameter->windowTitle(), QStringLiteral("HTTP Parameter"));
        auto* pType = Part<QComboBox>(pParameter, "cboType");
        // A new parameter always starts as GET, index 0; index 1 is POST, the order the calls
        // below rely on.
        QCOMPARE(pType->currentIndex(), 0);
        QCOMPARE(pType->itemText(0), QStringLiteral("HTTP GET"));
        QCOMPARE(pType->itemText(1), QStringLiteral("HTTP POST"));
        QTRY_VERIFY(Part<QLineEdit>(pParameter, "txtName")->hasFocus());
        QVERIFY(!Part<QLineEdit>(pParameter, "txtDescription")->isVisible());
        pType->setCurrentIndex(iType);
        TypeInto(pParameter, "txtName", sName);
        TypeInto(pParameter, "txtValue", sValue);
        if (bAsk) {
            Click(pParameter, "chkAsk");
            QVERIFY(Part<QLineEdit>(pParameter, "txtDescription")->isVisible());
            TypeInto(pParameter, "txtDescription", sDescription);
            QVERIFY(!SaveScreenshot(pParameter, QStringLiteral("url-options-parameter-dialog")).isEmpty());
        }
        Click(pParameter, "cmdOk");
        LetClosedWindowsGo();
    };

    // A blank name adds nothing.
    NewParameter(0, QStringLiteral("   "), QStringLiteral("x"), false, {});
    QCOMPARE(pList->count(), 0);
    QVERIFY(!Part<QWidget>(pDialog, "fraParameterList")->isVisible());

    NewParameter(0, QStringLiteral("a"), QStringLiteral("x y"), false, {});
    NewParameter(1, QStringLiteral("b"), QStringLiteral("1"), true, QStringLiteral("Which b?"));
    QVERIFY(Part<QWidget>(pDialog, "fraParameterList")->isVisible());
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pList->itemText(0), QStringLiteral("a"));
    QCOMPARE(pList->itemText(1), QStringLiteral("b"));
    // The newest entry becomes the selected one, and the count label follows the list size.
    QCOMPARE(pList->currentIndex(), 1);
    QCOMPARE(pCount->text(), QStringLiteral("You currently have 2 HTTP parameter(s)"));
    QVERIFY(!SaveScreenshot(pDialog, QStringLiteral("url-options-parameters-listed")).isEmpty());
    // The record had no collection: the dialog's new one reaches it with "&Ok".
    QVERIFY(!pWizard->URLOptions()->cHTTPParameters);

    // Edit changes the record in place and its entry's name.
    pList->setCurrentIndex(0);
    Click(pDialog, "cmdEdit");
    QWidget* pParameter = VisibleWindow("frmWizardAdvancedURLParameter");
    QVERIFY(pParameter);
    QCOMPARE(Part<QLineEdit>(pParameter, "txtName")->text(), QStringLiteral("a"));
    QCOMPARE(Part<QLineEdit>(pParameter, "txtValue")->text(), QStringLiteral("x y"));
    TypeInto(pParameter, "txtName", QStringLiteral("query"));
    Click(pParameter, "cmdOk");
    LetClosedWindowsGo();
    // The combo entry takes the edited name, and the record is changed in place rather than
    // replaced.
    QCOMPARE(pList->itemText(0), QStringLiteral("query"));
    // A name blanked keeps the record's new values but the entry's old name.
    Click(pDialog, "cmdEdit");
    pParameter = VisibleWindow("frmWizardAdvancedURLParameter");
    QVERIFY(pParameter);
    // The name made blank is still written to the record as a single space (see the comparison
    // below), while the entry keeps "query".
    TypeInto(pParameter, "txtName", QStringLiteral(" "));
    Click(pParameter, "cmdOk");
    LetClosedWindowsGo();
    QCOMPARE(pList->itemText(0), QStringLiteral("query"));

    Click(pDialog, "cmdOk");
    LetClosedWindowsGo();
    // This is the shared collection itself. Later changes through a reopened dialog show up in it
    // without reading the record again.
    const auto cParameters = pWizard->URLOptions()->cHTTPParameters;
    QVERIFY(cParameters);
    QCOMPARE(cParameters->size(), 2);
    QCOMPARE(cParameters->at(0)->sName, QStringLiteral(" "));
    QCOMPARE(cParameters->at(0)->iType, clsHTTPParameter::kGet);
    QCOMPARE(cParameters->at(1)->sName, QStringLiteral("b"));
    QCOMPARE(cParameters->at(1)->iType, clsHTTPParameter::kPost);
    QVERIFY(cParameters->at(1)->bAsk);
    QCOMPARE(cParameters->at(1)->sDescription, QStringLiteral("Which b?"));

    // Delete removes the selected one; the first entry is selected.
    pDialog = OpenOptions();
    QVERIFY(pDialog);
    ChooseSection(pDialog, frmWizardAdvancedURL::kParameters);
    pList = Part<QComboBox>(pDialog, "cboParameters");
    QCOMPARE(pList->count(), 2);
    pList->setCurrentIndex(1);
    Click(pDialog, "cmdDelete");
    QCOMPARE(pList->count(), 1);
    // Deleting the second of two entries leaves index 0 selected, and the label drops to 1.
    QCOMPARE(pList->currentIndex(), 0);
    QCOMPARE(Part<QLabel>(pDialog, "lblParameterCount")->text(),
             QStringLiteral("You currently have 1 HTTP parameter(s)"));
    // The record's own collection changes at once, "&Cancel" or not.
    Click(pDialog, "cmdCancel");
    // Deletion acted on the record's collection directly, so "&Cancel" did not bring the entry
    // back.
    QCOMPARE(cParameters->size(), 1);
}

void tst_frmWizardAdvancedURL::parametersReachTheRequestAndTheDocument()
{
    frmWizardAdvancedURL* pDialog = OpenOptions();
    QVERIFY(pDialog);
    ChooseSection(pDialog, frmWizardAdvancedURL::kParameters);
    // Type 0 is GET and type 1 is POST, matching the parameter dialog's combo order.
    for (const auto& [iType, sName, sValue] : {std::tuple{0, "q", "new mail"}, std::tuple{1, "box", "in"}}) {
        Click(pDialog, "cmdNew");
        QWidget* pParameter = VisibleWindow("frmWizardAdvancedURLParameter");
        QVERIFY(pParameter);
        Part<QComboBox>(pParameter, "cboType")->setCurrentIndex(iType);
        TypeInto(pParameter, "txtName", QString::fromLatin1(sName));
        TypeInto(pParameter, "txtValue", QString::fromLatin1(sValue));
        Click(pParameter, "cmdOk");
        LetClosedWindowsGo();
    }
    Click(pDialog, "cmdOk");
    LetClosedWindowsGo();

    // The item editor's page download sends them.
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    QCOMPARE(oServer.Requests().size(), 1);
    QCOMPARE(oServer.Requests().first().method, QByteArray("POST"));
    QCOMPARE(oServer.Requests().first().target, QByteArray("/page?q=new+mail"));
    QCOMPARE(oServer.Requests().first().body, QByteArray("box=in"));
    pEditor->close();

    // And the saved plugin holds them, in order.
    Finish(pWizard);
    const QByteArray document = StoredDocument(NotActiveFolder() + QStringLiteral("Shop - Prices.orv"));
    // Each parameter is saved on its own line ending in CR LF, in the order added. The value is
    // the element's text, and ask and description are written even when unused.
    QVERIFY(document.contains(
        "<parameter type=\"get\" name=\"q\" ask=\"False\" description=\"\">new mail</parameter>\r\n"
        "<parameter type=\"post\" name=\"box\" ask=\"False\" description=\"\">in</parameter>\r\n"));
}

void tst_frmWizardAdvancedURL::cancelKeepsWhatASwitchSaved()
{
    frmWizardAdvancedURL* pDialog = OpenOptions();
    QVERIFY(pDialog);
    Click(pDialog, "chkAuthentication");
    TypeInto(pDialog, "txtUsername", QStringLiteral("ann"));
    // Switching sections keeps what was set so far ...
    ChooseSection(pDialog, frmWizardAdvancedURL::kClickURL);
    // ... and "&Cancel" drops only what came after.
    TypeInto(pDialog, "txtClickURL", QStringLiteral("http://elsewhere.example/"));
    Click(pDialog, "cmdCancel");
    LetClosedWindowsGo();
    const auto oOptions = pWizard->URLOptions();
    QVERIFY(oOptions->bAuthenticationEnabled);
    // Switching to the Click URL section had already stored the username, so "&Cancel" could not
    // drop it.
    QCOMPARE(oOptions->sAuthenticationDefaultUsername, QStringLiteral("ann"));
    // The click address typed after the switch was dropped, so the page address is kept.
    QCOMPARE(oOptions->sClickURL, oServer.Url(QStringLiteral("/page")));

    // Escape is "&Cancel" too.
    pDialog = OpenOptions();
    QVERIFY(pDialog);
    // The username box is visible without ticking anything, because authentication was stored as
    // enabled before the cancel.
    TypeInto(pDialog, "txtUsername", QStringLiteral("bob"));
    QTest::keyClick(pDialog, Qt::Key_Escape);
    LetClosedWindowsGo();
    QVERIFY(!VisibleWindow("frmWizardAdvancedURL"));
    // The same record is read again: "bob", typed before Escape, never reached it.
    QCOMPARE(oOptions->sAuthenticationDefaultUsername, QStringLiteral("ann"));

    // A parameter added to a collection the record already has stays.
    oOptions->cHTTPParameters = std::make_shared<HTTPParameterList>();
    pDialog = OpenOptions();
    QVERIFY(pDialog);
    ChooseSection(pDialog, frmWizardAdvancedURL::kParameters);
    Click(pDialog, "cmdNew");
    QWidget* pParameter = VisibleWindow("frmWizardAdvancedURLParameter");
    QVERIFY(pParameter);
    TypeInto(pParameter, "txtName", QStringLiteral("kept"));
    Click(pParameter, "cmdOk");
    Click(pDialog, "cmdCancel");
    LetClosedWindowsGo();
    QCOMPARE(oOptions->cHTTPParameters->size(), 1);
    QCOMPARE(oOptions->cHTTPParameters->first()->sName, QStringLiteral("kept"));
}

void tst_frmWizardAdvancedURL::clampTimePart_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("kept");

    // Values above the maximum drop to it, and negatives or empty input give zero. Digits stop at
    // the first non-digit, as "12h" and "9.9" show, and results are zero-padded to two digits, so
    // 7 becomes "07".
    QTest::newRow("75 minutes") << QStringLiteral("75") << 59 << QStringLiteral("59");
    QTest::newRow("7 minutes") << QStringLiteral("7") << 59 << QStringLiteral("07");
    QTest::newRow("-3 minutes") << QStringLiteral("-3") << 59 << QStringLiteral("00");
    QTest::newRow("24 hours") << QStringLiteral("24") << 23 << QStringLiteral("23");
    QTest::newRow("nothing") << QString() << 59 << QStringLiteral("00");
    QTest::newRow("letters after") << QStringLiteral("12h") << 23 << QStringLiteral("12");
    QTest::newRow("a fraction") << QStringLiteral("9.9") << 59 << QStringLiteral("09");
}

void tst_frmWizardAdvancedURL::clampTimePart()
{
    QFETCH(QString, typed);
    QFETCH(int, maximum);
    QFETCH(QString, kept);
    // ClampTimePart is tested directly here; expiryAndThePicker covers the same rule through the
    // picker's boxes.
    QCOMPARE(ClampTimePart(typed, maximum), kept);
}

void tst_frmWizardAdvancedURL::expiryAndThePicker()
{
    frmWizardAdvancedURL* pDialog = OpenOptions();
    QVERIFY(pDialog);
    ChooseSection(pDialog, frmWizardAdvancedURL::kMiscellaneous);
    Click(pDialog, "chkFinalUpdate");
    Click(pDialog, "cmdChange");
    QWidget* pPicker = VisibleWindow("frmCalendar");
    QVERIFY(pPicker);
    QCOMPARE(pPicker->windowTitle(), QStringLiteral("Select Date / Time"));
    // It shows the expiry moment.
    const QDateTime dWeekAhead = EpochSecondsToDate(pWizard->URLOptions()->lMiscellaneousFinalUpdate);
    auto* pCalendar = Part<QCalendarWidget>(pPicker, "calDate");
    QCOMPARE(pCalendar->selectedDate(), dWeekAhead.date());
    QCOMPARE(Part<QLineEdit>(pPicker, "txtHours")->text().toInt(), dWeekAhead.time().hour());
    QCOMPARE(Part<QLineEdit>(pPicker, "txtMinutes")->text().toInt(), dWeekAhead.time().minute());
    QVERIFY(!SaveScreenshot(pPicker, QStringLiteral("url-options-calendar")).isEmpty());

    // The time boxes keep their numbers in range when they are left.
    MakeActive(pPicker);
    TypeInto(pPicker, "txtMinutes", QStringLiteral("75"));
    // The clamp runs on focus-out: 75 typed into minutes is shown as 59 once the box is left.
    LeaveBox(pPicker, "txtMinutes");
    QCOMPARE(Part<QLineEdit>(pPicker, "txtMinutes")->text(), QStringLiteral("59"));
    TypeInto(pPicker, "txtHours", QStringLiteral("24"));
    LeaveBox(pPicker, "txtHours");
    QCOMPARE(Part<QLineEdit>(pPicker, "txtHours")->text(), QStringLiteral("23"));

    // "&Cancel" passes nothing.
    Click(pPicker, "cmdCancel");
    LetClosedWindowsGo();
    // After "&Cancel", the label still shows the original expiry, not the clamped times typed in
    // the picker.
    QCOMPARE(Part<QLabel>(pDialog, "lblFinalUpdate")->text(), LongText(dWeekAhead));

    // 1 March 2005, 08:30:00: the expiry shows it and is ticked.
    Click(pDialog, "chkFinalUpdate");
    QVERIFY(!Part<QCheckBox>(pDialog, "chkFinalUpdate")->isChecked());
    // SetTimestamp with the record's value shows that setting a time ticks the expiry box again.
    pDialog->SetTimestamp(pWizard->URLOptions()->lMiscellaneousFinalUpdate);
    QVERIFY(Part<QCheckBox>(pDialog, "chkFinalUpdate")->isChecked());
    Click(pDialog, "cmdChange");
    pPicker = VisibleWindow("frmCalendar");
    QVERIFY(pPicker);
    MakeActive(pPicker);
    Part<QCalendarWidget>(pPicker, "calDate")->setSelectedDate(QDate(2005, 3, 1));
    TypeInto(pPicker, "txtHours", QStringLiteral("8"));
    TypeInto(pPicker, "txtMinutes", QStringLiteral("30"));
    TypeInto(pPicker, "txtSeconds", QStringLiteral("0"));
    // Enter takes the boxes as they are, clamped.
    QTest::keyClick(Part<QLineEdit>(pPicker, "txtSeconds"), Qt::Key_Return);
    LetClosedWindowsGo();
    QVERIFY(!VisibleWindow("frmCalendar"));
    const QDateTime dChosen(QDate(2005, 3, 1), QTime(8, 30, 0));
    QCOMPARE(Part<QLabel>(pDialog, "lblFinalUpdate")->text(), LongText(dChosen));
    // ExpiryText returns the same text the label shows.
    QCOMPARE(pDialog->ExpiryText(), LongText(dChosen));
    QVERIFY(Part<QCheckBox>(pDialog, "chkFinalUpdate")->isChecked());
    Click(pDialog, "cmdOk");
    // "&Ok" stores the chosen moment in the record as epoch seconds.
    QCOMPARE(pWizard->URLOptions()->lMiscellaneousFinalUpdate, DateToEpochSeconds(dChosen));
    QVERIFY(pWizard->URLOptions()->bMiscellaneousFinalUpdate);
}

void tst_frmWizardAdvancedURL::closingTheWizardClosesThem()
{
    frmWizardAdvancedURL* pDialog = OpenOptions();
    QVERIFY(pDialog);
    // Asked for again, the open dialog comes to the front.
    QCOMPARE(OpenOptions(), pDialog);
    ChooseSection(pDialog, frmWizardAdvancedURL::kMiscellaneous);
    Click(pDialog, "chkFinalUpdate");
    Click(pDialog, "cmdChange");
    QPointer<QWidget> pPicker = VisibleWindow("frmCalendar");
    QVERIFY(pPicker);
    // The picker is only closed here. Its guarded pointer is checked after Back, which shows it
    // has been destroyed by then.
    pPicker->close();
    ChooseSection(pDialog, frmWizardAdvancedURL::kParameters);
    Click(pDialog, "cmdNew");
    QPointer<QWidget> pParameter = VisibleWindow("frmWizardAdvancedURLParameter");
    QVERIFY(pParameter);
    // A guarded copy is taken because pDialog would dangle once the dialog is destroyed.
    QPointer<QWidget> pGuard = pDialog;
    // The parameter dialog holds the input of the windows below it, so the
    // wizard steps back the way its button would.
    pWizard->Back();
    LetClosedWindowsGo();
    QVERIFY(!pGuard);
    QVERIFY(!pParameter);
    QVERIFY(!pPicker);
    // The switch to the parameters kept the expiry; the rest went unsaved.
    QVERIFY(pWizard->URLOptions()->bMiscellaneousFinalUpdate);
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output must be included here for
// the slots to be found.
QTEST_MAIN(tst_frmWizardAdvancedURL)
#include "tst_frmWizardAdvancedURL.moc"
