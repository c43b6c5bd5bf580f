// Trying the plugin from the wizard: the preview alert, the questions put
// first in the read-only questions dialog, and the requests handed to the
// item editor and the URL options dialog.

#include "AlertFixture.h"
#include "TestHttpServer.h"
#include "WidgetShots.h"
#include "WizardFixture.h"
#include "clsPluginPreview.h"
#include "frmOrvane.h"
#include "frmStickyOrvane.h"
#include "modHttp.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Stands in for the item editor and the URL options dialog: records what
// the preview hands them.
class RecordingTarget : public QWidget, public WizardDownloadTarget, public WizardTestURLTarget {
    Q_OBJECT

public:
    struct Request {
        QString sURL;
        QString sPOST;
    };
    QList<Request> cDownloads;
    QList<Request> cTests;
    int iCancelled = 0;

    void DownloadDocument_2(const QString& sURL, const QString& sPOST) override
    {
        cDownloads.append({sURL, sPOST});
    }
    void DownloadDocument_Cancel() override { ++iCancelled; }
    void TestURL_2(const QString& sURL, const QString& sPOST) override { cTests.append({sURL, sPOST}); }
};

std::shared_ptr<clsWizardAlert> Item(const QString& sDescription, const QString& sSample)
{
    auto oAlert = std::make_shared<clsWizardAlert>();
    oAlert->sDescription = sDescription;
    oAlert->SetCurrentValueForPreviewOnly(sSample);
    return oAlert;
}

std::shared_ptr<clsHTTPParameter> Parameter(const QString& sSpec, bool bAsk = false)
{
    // "get:name=value" or "post:name=value"
    auto oParameter = std::make_shared<clsHTTPParameter>();
    oParameter->iType = sSpec.startsWith(u"get:") ? clsHTTPParameter::kGet : clsHTTPParameter::kPost;
    const QString sPair = sSpec.section(u':', 1);
    oParameter->sName = sPair.section(u'=', 0, 0);
    oParameter->sValue = sPair.section(u'=', 1);
    oParameter->bAsk = bAsk;
    oParameter->sDescription = u"Value of " + oParameter->sName + u'?';
    return oParameter;
}

QList<AlertWindowBase*> VisibleAlerts()
{
    QList<AlertWindowBase*> cAlerts;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (auto* pAlert = qobject_cast<AlertWindowBase*>(pWindow); pAlert && pAlert->isVisible())
            cAlerts.append(pAlert);
    }
    return cAlerts;
}

} // namespace

class tst_clsPluginPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previewAlertShowsTheItemsThatCanAlert();
    void stickyPreview();
    void questionsComeFirstReadOnly();
    void requestComposition_data();
    void requestComposition();
    void answersGoIntoTheRequest();
    void cancellingTheQuestions();
    void wizardClosedWhileTheQuestionsAreOpen();

private:
    std::unique_ptr<WizardFixture> oFixture;
    QPointer<frmWizard> pWizard;
    TestHttpServer oServer;
};

void tst_clsPluginPreview::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    QVERIFY(oServer.Listen());
}

void tst_clsPluginPreview::init()
{
    ResetPluginFolders();
    oFixture = std::make_unique<WizardFixture>();
    pWizard = frmWizard::Open(oFixture->oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    pWizard->ShowStep(2);
    TypeInto(pWizard, "txtVendor", QStringLiteral("Shop"));
    TypeInto(pWizard, "txtDescription", QStringLiteral("Stock"));
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", oServer.Url(QStringLiteral("/page")));
    pWizard->ShowStep(1);
}

void tst_clsPluginPreview::cleanup()
{
    CloseEveryWindow();
    delete pWizard.data();
    oFixture.reset();
    LetClosedWindowsGo();
}

void tst_clsPluginPreview::previewAlertShowsTheItemsThatCanAlert()
{
    auto oPrice = Item(QStringLiteral("Price"), QStringLiteral("<b>  12.50 </b>"));
    oPrice->bAlertChange = true;
    oPrice->bStripHTML = true;
    oPrice->bTrimWhitespace = true;
    pWizard->AddAlert(oPrice);
    // No condition: never in an alert, but it keeps its number.
    pWizard->AddAlert(Item(QStringLiteral("Footer"), QStringLiteral("(c) 2026")));
    auto oStock = Item(QStringLiteral("In stock"), QStringLiteral("(value)"));
    oStock->bAlertContains = true;
    oStock->cAlertContainsWords = {std::make_shared<clsWizardAlertContainsWord>()};
    oStock->cAlertContainsWords.first()->sDisplay = QStringLiteral("Yes!");
    pWizard->AddAlert(oStock);
    auto oNews = Item(QStringLiteral("News"), QStringLiteral("(value)"));
    oNews->bAlert = true;
    pWizard->AddAlert(oNews);

    const qint32 lCounted = modConfiguration::GetAlertsDisplayed();
    BrowserRecorder oBrowser;
    auto* pButton = Part<QPushButton>(pWizard, "cmdPreview");
    QTest::mouseClick(pButton, Qt::LeftButton);
    QVERIFY(pButton->isEnabled());
    auto* pPopup = qobject_cast<frmOrvane*>(VisibleWindow("frmOrvane"));
    QVERIFY(pPopup);
    QCOMPARE(pPopup->GetTitle(), QStringLiteral("Shop - Stock"));
    const QList<AlertItem> cItems = pPopup->Items();
    QCOMPARE(cItems.size(), 3);
    QCOMPARE(cItems.at(0).sDescription, QStringLiteral("Price"));
    QCOMPARE(cItems.at(0).sText, QStringLiteral("12.50"));
    QCOMPARE(cItems.at(0).iPosition, 1);
    QCOMPARE(cItems.at(1).sText, QStringLiteral("Yes!"));
    QCOMPARE(cItems.at(1).iPosition, 3);
    QCOMPARE(cItems.at(2).sText, QStringLiteral("(value)"));
    QCOMPARE(cItems.at(2).iPosition, 4);
    // A try is not counted and opens nothing.
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lCounted);
    QVERIFY(pPopup->GetGoURL().isEmpty());

    FreezeTicks(pPopup);
    TickUntilArrived(pPopup);
    QVERIFY(!SaveScreenshot(pPopup, QStringLiteral("wizard-preview-popup")).isEmpty());
    QTest::mouseClick(pPopup, Qt::LeftButton, {}, QPoint(pPopup->width() / 2, pPopup->height() - 10));
    QVERIFY(oBrowser.cOpened.isEmpty());
}

void tst_clsPluginPreview::stickyPreview()
{
    auto oPrice = Item(QStringLiteral("Price"), QStringLiteral("12.50"));
    oPrice->bAlertChange = true;
    pWizard->AddAlert(oPrice);
    pWizard->ShowStep(6);
    Part<QCheckBox>(pWizard, "chkSticky")->setChecked(true);
    const qint32 lCounted = modConfiguration::GetAlertsDisplayed();
    Click(pWizard, "cmdPreview");
    auto* pSticky = qobject_cast<frmStickyOrvane*>(VisibleWindow("frmStickyOrvane"));
    QVERIFY(pSticky);
    QCOMPARE(pSticky->Items().size(), 1);
    QCOMPARE(modConfiguration::GetAlertsDisplayed(), lCounted);
    QVERIFY(!VisibleWindow("frmOrvane"));
}

void tst_clsPluginPreview::questionsComeFirstReadOnly()
{
    const auto oOptions = pWizard->PrepareURLOptions();
    oOptions->bAuthenticationEnabled = true;
    oOptions->bAuthenticationAskUsername = true;
    oOptions->sAuthenticationAskUsernameQuestion = QStringLiteral("User name");
    oOptions->sAuthenticationDefaultUsername = QStringLiteral("jane&co <x> \"q\"");
    pWizard->AddAlert(Item(QStringLiteral("Price"), QStringLiteral("12")));
    pWizard->Alerts().first()->bAlert = true;

    for (bool bOk : {false, true}) {
        Click(pWizard, "cmdPreview");
        auto* pQuestions = VisibleWindow("frmInput");
        QVERIFY(pQuestions);
        QVERIFY(VisibleAlerts().isEmpty());
        QCOMPARE(pQuestions->windowTitle(), QStringLiteral("Shop - Stock"));
        QCOMPARE(Part<QLineEdit>(pQuestions, "txtAnswer1")->text(), QStringLiteral("jane&co <x> \"q\""));
        QVERIFY(!Part<QPushButton>(pQuestions, "cmdSave")->isEnabled());
        QVERIFY(!Part<QCheckBox>(pQuestions, "chkDoNotAskAgain")->isEnabled());
        if (!bOk) {
            QVERIFY(!SaveScreenshot(pQuestions, QStringLiteral("wizard-preview-questions")).isEmpty());
            Click(pQuestions, "cmdCancel");
            LetClosedWindowsGo();
            QVERIFY(!VisibleWindow("frmInput"));
            QVERIFY(VisibleAlerts().isEmpty());
            continue;
        }
        Click(pQuestions, "cmdOk");
        QTRY_VERIFY(VisibleWindow("frmOrvane"));
        QTRY_VERIFY(!VisibleWindow("frmInput"));
    }
}

void tst_clsPluginPreview::requestComposition_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("post");

    const QString H = QStringLiteral("http://h.example/page");
    QTest::newRow("two get") << H << QStringList{QStringLiteral("get:a=x y"), QStringLiteral("get:b=z")} << ""
                             << "" << H + QStringLiteral("?a=x+y&b=z") << H + QStringLiteral("?a=x+y&b=z")
                             << "";
    QTest::newRow("get after a query")
        << H + QStringLiteral("?id=3") << QStringList{QStringLiteral("get:a=x y"), QStringLiteral("get:b=z")}
        << ""
        << "" << H + QStringLiteral("?id=3&a=x+y&b=z") << H + QStringLiteral("?id=3&a=x+y&b=z") << "";
    QTest::newRow("two post") << H << QStringList{QStringLiteral("post:a=1"), QStringLiteral("post:b=2")}
                              << ""
                              << "" << H << H << "a=1&b=2";
    QTest::newRow("one post") << H << QStringList{QStringLiteral("post:a=1")} << ""
                              << "" << H << H << "a=1";
    QTest::newRow("both, nothing else encoded")
        << H
        << QStringList{QStringLiteral("post:a b=1&2"), QStringLiteral("get:c=d=e"),
                       QStringLiteral("post:f=g h")}
        << ""
        << "" << H + QStringLiteral("?c=d=e") << H + QStringLiteral("?c=d=e") << "a+b=1&2&f=g+h";
    QTest::newRow("credentials for the download only") << H << QStringList{} << "u"
                                                       << "p@ss"
                                                       << "http://u:p%40ss@h.example/page" << H << "";
}

void tst_clsPluginPreview::requestComposition()
{
    QFETCH(QString, page);
    QFETCH(QStringList, parameters);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, download);
    QFETCH(QString, test);
    QFETCH(QString, post);

    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", page);
    const auto oOptions = pWizard->PrepareURLOptions();
    oOptions->cHTTPParameters = std::make_shared<HTTPParameterList>();
    for (const QString& sSpec : parameters)
        oOptions->cHTTPParameters->append(Parameter(sSpec));
    oOptions->bAuthenticationEnabled = !user.isEmpty() || !password.isEmpty();
    oOptions->sAuthenticationDefaultUsername = user;
    oOptions->sAuthenticationDefaultPassword = password;

    RecordingTarget oTarget;
    (new clsPluginPreview(*pWizard))->DoDownloadHTML(&oTarget);
    (new clsPluginPreview(*pWizard))->DoTestURL(&oTarget);
    QCOMPARE(oTarget.cDownloads.size(), 1);
    QCOMPARE(oTarget.cDownloads.first().sURL, download);
    QCOMPARE(oTarget.cDownloads.first().sPOST, post);
    QCOMPARE(oTarget.cTests.size(), 1);
    QCOMPARE(oTarget.cTests.first().sURL, test);
    QCOMPARE(oTarget.cTests.first().sPOST, post);
}

void tst_clsPluginPreview::answersGoIntoTheRequest()
{
    oServer.SetPage("/page", "<html>the page</html>");
    const auto oOptions = pWizard->PrepareURLOptions();
    oOptions->bAuthenticationEnabled = true;
    oOptions->bAuthenticationAskUsername = true;
    oOptions->bAuthenticationAskPassword = true;
    oOptions->sAuthenticationDefaultUsername = QStringLiteral("jane");
    oOptions->sAuthenticationDefaultPassword = QStringLiteral("secret");
    oOptions->bMiscellaneousAskUserURL = true;
    oOptions->sMiscellaneousAskUserURLQuestion = QStringLiteral("Which page?");
    oOptions->cHTTPParameters = std::make_shared<HTTPParameterList>(HTTPParameterList{
        Parameter(QStringLiteral("get:q=one"), true), Parameter(QStringLiteral("post:p=two"), true),
        Parameter(QStringLiteral("get:fixed=yes"))});
    // A word asked for is asked, but a request has no use for it.
    auto oItem = Item(QStringLiteral("Price"), {});
    oItem->bAlertContains = true;
    oItem->cAlertContainsWords = {std::make_shared<clsWizardAlertContainsWord>()};
    oItem->cAlertContainsWords.first()->bAsk = true;
    oItem->cAlertContainsWords.first()->sQuestion = QStringLiteral("Which word?");
    pWizard->AddAlert(oItem);

    RecordingTarget oTarget;
    auto* pPreview = new clsPluginPreview(*pWizard);
    pPreview->DoDownloadHTML(&oTarget);
    const QList<clsPluginQuestion> cQuestions = pPreview->Questions();
    QList<qint16> cTypes;
    for (const clsPluginQuestion& oQuestion : cQuestions)
        cTypes.append(oQuestion.QuestionType);
    QCOMPARE(cTypes, (QList<qint16>{0, 1, 4, 2, 3, 5}));
    QCOMPARE(cQuestions.at(3).URLParameterSequence, 0);
    QCOMPARE(cQuestions.at(4).URLParameterSequence, 1);
    QVERIFY(cQuestions.at(1).IsPassword);

    QWidget* pQuestions = VisibleWindow("frmInput");
    QVERIFY(pQuestions);
    QCOMPARE(Part<QLineEdit>(pQuestions, "txtAnswer1")->text(), QStringLiteral("jane"));
    QCOMPARE(Part<QLineEdit>(pQuestions, "txtAnswer2")->echoMode(), QLineEdit::Password);
    const QStringList cTyped = {
        QStringLiteral("joe"),      QStringLiteral("pass word"), oServer.Url(QStringLiteral("/page")),
        QStringLiteral("answer 1"), QStringLiteral("answer 2"),  QStringLiteral("ignored")};
    for (int i = 0; i < cTyped.size(); ++i)
        Part<QLineEdit>(pQuestions, qPrintable(u"txtAnswer" + QString::number(i + 1)))->setText(cTyped.at(i));
    Click(pQuestions, "cmdOk");
    QTRY_COMPARE(oTarget.cDownloads.size(), 1);
    const RecordingTarget::Request oRequest = oTarget.cDownloads.first();
    QCOMPARE(
        oRequest.sURL,
        QStringLiteral("http://joe:pass%20word@127.0.0.1:%1/page?q=answer+1&fixed=yes").arg(oServer.Port()));
    QCOMPARE(oRequest.sPOST, QStringLiteral("p=answer+2"));

    // What the item editor will fetch with it reaches the server so.
    oServer.ClearRequests();
    const HttpResult oPage = FetchPage(pWizard->Inet1(), oRequest.sURL, oRequest.sPOST);
    QCOMPARE(oPage.sPageText, QStringLiteral("<html>the page</html>"));
    QCOMPARE(oServer.Requests().size(), 1);
    const TestHttpServer::Request& oSent = oServer.Requests().first();
    QCOMPARE(oSent.method, QByteArray("POST"));
    QCOMPARE(oSent.query, QByteArray("q=answer+1&fixed=yes"));
    QCOMPARE(oSent.body, QByteArray("p=answer+2"));
    QCOMPARE(oSent.headers.value("authorization"), "Basic " + QByteArray("joe:pass word").toBase64());
}

void tst_clsPluginPreview::cancellingTheQuestions()
{
    const auto oOptions = pWizard->PrepareURLOptions();
    oOptions->bMiscellaneousAskUserURL = true;
    pWizard->AddAlert(Item(QStringLiteral("Price"), QStringLiteral("12")));
    pWizard->Alerts().first()->bAlert = true;

    RecordingTarget oTarget;
    const auto CancelQuestions = [] {
        QWidget* pQuestions = VisibleWindow("frmInput");
        QVERIFY(pQuestions);
        Click(pQuestions, "cmdCancel");
        LetClosedWindowsGo();
    };
    // Only the item editor waits for the answer.
    (new clsPluginPreview(*pWizard))->DoDownloadHTML(&oTarget);
    CancelQuestions();
    QTRY_COMPARE(oTarget.iCancelled, 1);
    (new clsPluginPreview(*pWizard))->DoTestURL(&oTarget);
    CancelQuestions();
    (new clsPluginPreview(*pWizard))->DoPreview();
    CancelQuestions();
    QTest::qWait(20);
    QCOMPARE(oTarget.iCancelled, 1);
    QVERIFY(oTarget.cDownloads.isEmpty() && oTarget.cTests.isEmpty());
    QVERIFY(VisibleAlerts().isEmpty());
}

void tst_clsPluginPreview::wizardClosedWhileTheQuestionsAreOpen()
{
    pWizard->PrepareURLOptions()->bMiscellaneousAskUserURL = true;
    RecordingTarget oTarget;
    (new clsPluginPreview(*pWizard))->DoDownloadHTML(&oTarget);
    QPointer<QWidget> pQuestions = VisibleWindow("frmInput");
    QVERIFY(pQuestions);
    pWizard->close();
    LetClosedWindowsGo();
    QVERIFY(!pWizard);
    QTRY_VERIFY(!pQuestions);
    QVERIFY(oTarget.cDownloads.isEmpty());
}

QTEST_MAIN(tst_clsPluginPreview)
#include "tst_clsPluginPreview.moc"
