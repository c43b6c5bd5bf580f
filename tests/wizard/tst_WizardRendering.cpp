// A plugin for a page that its scripts build, made the way a new user would
// make it: the item editor downloads the page, finds nothing worth marking
// and says why; its button runs the page's scripts, the user marks the value
// in the rendered page, and the saved plugin alerts in a real pass of the
// scheduler. The URL test asks such a page as it will be read. And when a
// downloaded page looks built by its scripts.

#include "MessageBoxDriver.h"
#include "PageRenderer.h"
#include "PageTextBox.h"
#include "ProgramAssembly.h"
#include "TestHttpServer.h"
#include "WidgetShots.h"
#include "WizardFixture.h"
#include "WizardRendering.h"
#include "frmActivatePlugin.h"
#include "frmMain.h"
#include "frmOrvane.h"
#include "frmWizardAdvancedAlerts.h"
#include "frmWizardAdvancedURL.h"
#include "modOrvane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The value comes from JSON the page's script fetches; as downloaded, the
// page has neither the value nor the markers around it.
const QByteArray kShopPage =
    "<!DOCTYPE html><html><head><title>Night train</title>\n"
    "<script src=\"/bundle.js\" defer></script></head>\n"
    "<body><div id=\"root\"></div>\n"
    "<noscript>You need to enable JavaScript to run this app.</noscript></body></html>\n";
const QByteArray kBundle =
    "fetch('/fare.json').then(r => r.json()).then(d => {\n"
    "  const p = document.createElement('p'); p.append('Cheapest fare: ');\n"
    "  const b = document.createElement('b'); b.className = 'fare'; b.textContent = d.fare;\n"
    "  p.append(b, ' EUR'); document.getElementById('root').append(p);\n"
    "});\n";

} // namespace

class tst_WizardRendering : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void renderAttributeOnlyWhenTicked();
    void looksScriptBuilt_data();
    void looksScriptBuilt();
    void markedInTheRenderedPageAlertsInARealPass();
    void urlTestAsksTheRenderedPage();

private:
    TestHttpServer oServer;
    QByteArray fare = "39.90";
    std::unique_ptr<PageRenderer> oRenderer;
};

void tst_WizardRendering::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(oServer.Listen());
    oServer.SetPage("/shop", kShopPage);
    oServer.SetPage("/bundle.js", kBundle, "text/javascript");
    oServer.Route("/fare.json", [this](const TestHttpServer::Request&) {
        return TestHttpServer::Ok("{\"fare\": \"" + fare + "\"}", "application/json");
    });
    oServer.RequireBasicAuth("/private", "user", "pass", kShopPage);
    oRenderer = std::make_unique<PageRenderer>(PageRenderer::Options{
        qEnvironmentVariable("ORVANE_RENDER"), modConfiguration::GetBrowserProfileFolder()});
}

void tst_WizardRendering::cleanup()
{
    // The program's alert windows went with it.
    CloseEveryWindow();
}

void tst_WizardRendering::renderAttributeOnlyWhenTicked()
{
    WizardPlugin oPlugin;
    oPlugin.sVendor = QStringLiteral("Night train");
    oPlugin.sDescription = QStringLiteral("Fare");
    oPlugin.sURL = QStringLiteral("http://127.0.0.1/shop");
    // Without URL options, and with them unticked: not a byte of it.
    QVERIFY(!BuildPluginXML(oPlugin).contains(QStringLiteral("render")));
    oPlugin.URLOptions = std::make_shared<clsWizardURLOptions>();
    QVERIFY(!BuildPluginXML(oPlugin).contains(QStringLiteral("render")));

    oPlugin.URLOptions->bRenderPage = true;
    const QString sXml = BuildPluginXML(oPlugin);
    QVERIFY(sXml.contains(QStringLiteral(
        "     <url address=\"http://127.0.0.1/shop\" ask=\"False\" description=\"\" render=\"True\">\r\n")));
    // Read back, in any case of the word, as the reading rules say.
    for (const QString& sTrue : {QStringLiteral("True"), QStringLiteral(" true ")}) {
        XmlDocument oDoc;
        QVERIFY(LoadXMLText(oDoc, QString(sXml).replace(QStringLiteral("\"True\">"), u'"' + sTrue + u"\">")));
        WizardPlugin oRead;
        QVERIFY(ReadWizardPlugin(oDoc, oRead, 0));
        QVERIFY(oRead.URLOptions->bRenderPage);
    }
}

void tst_WizardRendering::looksScriptBuilt_data()
{
    QTest::addColumn<QString>("sPage");
    QTest::addColumn<bool>("bScriptBuilt");
    const QString sWords = QStringLiteral("word ").repeated(50);
    QTest::newRow("shell and bundle") << QString::fromLatin1(kShopPage) << true;
    QTest::newRow("text of its own") << u"<script>x()</script><p>" + sWords + u"</p>" << false;
    QTest::newRow("no script") << QStringLiteral("<div id=\"root\"></div>") << false;
    // What scripts, styles and comments hold is no text the user sees.
    QTest::newRow("long script and style") << u"<style>" + sWords + u"</style><SCRIPT type=module>" + sWords +
                                                  u"</SCRIPT><!-- " + sWords + u" --><div></div>"
                                           << true;
    QTest::newRow("a tag that only begins like script")
        << u"<scripture>" + sWords + u"</scripture><script></script>" << false;
    QTest::newRow("script never closed") << QStringLiteral("<p>a</p><script>") + sWords << true;
}

void tst_WizardRendering::looksScriptBuilt()
{
    QFETCH(QString, sPage);
    QFETCH(bool, bScriptBuilt);
    QCOMPARE(LooksScriptBuilt(sPage), bScriptBuilt);
}

void tst_WizardRendering::markedInTheRenderedPageAlertsInARealPass()
{
    fare = "39.90";
    ResetPluginFolders();
    ProgramAssembly oParts(std::make_unique<UnknownIdle>());
    oParts.Context().pRenderer = oRenderer.get();
    oParts.Load();
    LibraryWizardHost oHost(oParts.Library(), oParts.Alerts().Placement(), &oParts.MainWindow());
    QPointer<frmWizard> pWizard = frmWizard::Open(oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    MakeActive(pWizard);
    pWizard->ShowStep(2);
    TypeInto(pWizard, "txtVendor", QStringLiteral("Night train"));
    TypeInto(pWizard, "txtDescription", QStringLiteral("Cheapest fare"));
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", oServer.Url(QStringLiteral("/shop")));

    // Downloaded, the page has nothing to mark, and the editor says why.
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    PageTextBox* pPage = StepBox(pEditor, 1);
    QVERIFY(!pPage->Text().contains(QStringLiteral("39.90")));
    auto* pHint = Part<QWidget>(pEditor, "fraScriptHint");
    QVERIFY(pHint->isVisible());
    QVERIFY(pHint->geometry().bottom() < pPage->geometry().top());
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-script-hint")).isEmpty());

    // Its button: the option ticked, the page downloaded again, rendered.
    Click(pEditor, "cmdRunScripts");
    QVERIFY(RendersPage(*pWizard));
    QVERIFY(!pHint->isVisible());
    auto* pNext = Part<QPushButton>(pEditor, "cmdNext");
    QVERIFY(QTest::qWaitFor([&] { return pNext->isEnabled(); }, 35000));
    QVERIFY2(pPage->Text().contains(QStringLiteral("<b class=\"fare\">39.90</b>")),
             qPrintable(pPage->Text()));
    QVERIFY(!pHint->isVisible());

    // The user marks the fare and the blocks around it.
    SelectByMouse(pPage, QStringLiteral("39.90"));
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-rendered-page")).isEmpty());
    Click(pEditor, "cmdNext");
    PageTextBox* pBefore = StepBox(pEditor, 2);
    const QString sBefore = QStringLiteral("<b class=\"fare\">");
    SelectByKeys(pBefore, pBefore->Text().size() - sBefore.size(), sBefore.size());
    Click(pEditor, "cmdNext");
    SelectByKeys(StepBox(pEditor, 3), 0, 4);
    QCOMPARE(StepBox(pEditor, 3)->SelText(), QStringLiteral("</b>"));
    Click(pEditor, "cmdNext");
    TypeInto(pEditor, "txtDescription", QStringLiteral("Fare"));
    Click(pEditor, "cmdNext");
    QCOMPARE(pWizard->Alerts().size(), 1);

    Finish(pWizard, true);
    QTRY_VERIFY(!pWizard);
    auto* pDialog = qobject_cast<frmActivatePlugin*>(VisibleWindow("frmActivatePlugin"));
    QVERIFY(pDialog);
    Click(pDialog, "cmdOk");
    const QStringList cActive = FilesIn(ActiveFolder());
    QCOMPARE(cActive.size(), 1);
    QVERIFY(StoredDocument(ActiveFolder() + cActive.first()).contains(" render=\"True\""));

    // A real pass renders the page and alerts; so does the next, on a new fare.
    oParts.Scheduler().Update(true, 0);
    QTRY_COMPARE_WITH_TIMEOUT(PopupsShowing(QStringLiteral("39.90")).size(), 1, 30000);
    fare = "41.20";
    oParts.Scheduler().Update(true, 0);
    QTRY_COMPARE_WITH_TIMEOUT(PopupsShowing(QStringLiteral("41.20")).size(), 1, 30000);
}

void tst_WizardRendering::urlTestAsksTheRenderedPage()
{
    ResetPluginFolders();
    WizardFixture oFixture;
    oFixture.oLibrary.oEngine.oContext.pRenderer = oRenderer.get();
    QPointer<frmWizard> pWizard = frmWizard::Open(oFixture.oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    MakeActive(pWizard);
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", oServer.Url(QStringLiteral("/private")));
    pWizard->OpenURLOptions();
    auto* pDialog = qobject_cast<frmWizardAdvancedURL*>(VisibleWindow("frmWizardAdvancedURL"));
    QVERIFY(pDialog);
    auto* pSection = Part<QComboBox>(pDialog, "cboSection");
    pSection->setCurrentIndex(frmWizardAdvancedURL::kMiscellaneous);
    Click(pDialog, "chkRender");
    pSection->setCurrentIndex(frmWizardAdvancedURL::kAuthentication);
    oServer.ClearRequests();
    {
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Click(pDialog, "cmdTestURL");
        QTRY_VERIFY_WITH_TIMEOUT(oDriver.seen().bSeen, 35000);
        QCOMPARE(oDriver.seen().sText, QStringLiteral("The URL you have entered requires authentication"));
    }
    // Asked by the browser engine, as the page will be read, and without
    // credentials.
    QVERIFY(!oServer.Requests().isEmpty());
    QVERIFY(oServer.Requests().constFirst().headers.contains("upgrade-insecure-requests"));
    QVERIFY(!oServer.Requests().constFirst().headers.contains("authorization"));
    // Saved with the dialog: the plugin runs its page's scripts.
    Click(pDialog, "cmdOk");
    QVERIFY(RendersPage(*pWizard));
}

QTEST_MAIN(tst_WizardRendering)
#include "tst_WizardRendering.moc"
