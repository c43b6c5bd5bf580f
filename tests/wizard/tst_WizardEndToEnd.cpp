// The wizard's output is a plugin the engine runs: an existing plugin for a
// page on the local server is loaded into the wizard, changed in its boxes,
// given a copy of its item, saved with "&Activate this plugin now", activated
// in the dialog, and the real scheduler shows its alerts. And the program
// itself opens the wizard from the main window's link.

#include "FileDialogDriver.h"
#include "OrvaneProgram.h"
#include "ProgramAssembly.h"
#include "TestHttpServer.h"
#include "WidgetShots.h"
#include "WizardFixture.h"
#include "frmActivatePlugin.h"
#include "frmMain.h"
#include "frmOrvane.h"
#include "modOrvane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

class tst_WizardEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void wizardPluginRunsInTheScheduler();
    void theProgramsLinkOpensTheWizard();

private:
    TestHttpServer oServer;
    QByteArray price = "100";
};

void tst_WizardEndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(oServer.Listen());
    oServer.Route("/shop", [this](const TestHttpServer::Request&) {
        return TestHttpServer::Ok("<html><body><p>Price: <b>" + price + "</b></p></body></html>");
    });
}

void tst_WizardEndToEnd::cleanup()
{
    // The program's alert windows went with it.
    CloseEveryWindow();
}

void tst_WizardEndToEnd::wizardPluginRunsInTheScheduler()
{
    ResetPluginFolders();
    // Somebody's plugin for another page of the same site.
    const QString sExisting = QDir::temp().filePath(QStringLiteral("stock.orv"));
    WritePlugin(sExisting, PluginXml(oServer.Url(QStringLiteral("/old")),
                                     ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                             QStringLiteral("</b>"), QStringLiteral("<alertChange/>\r\n"))));

    ProgramAssembly oParts(std::make_unique<UnknownIdle>());
    oParts.Load();
    LibraryWizardHost oHost(oParts.Library(), oParts.Alerts().Placement(), &oParts.MainWindow());
    QPointer<frmWizard> pWizard = frmWizard::Open(oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    MakeActive(pWizard);

    const auto bytes = [&sExisting] {
        QFile file(sExisting);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    LoadExisting(pWizard, sExisting);
    QCOMPARE(pWizard->Alerts().size(), 1);
    // Loaded into the wizard, the plain file is only read.
    QCOMPARE(bytes(), before);
    Click(pWizard, "cmdNext");
    TypeInto(pWizard, "txtVendor", QStringLiteral("Shop"));
    TypeInto(pWizard, "txtDescription", QStringLiteral("Prices"));
    Click(pWizard, "cmdNext");
    Click(pWizard, "cmdNext");
    MakeActive(pWizard);
    // The address as a user types it, without its scheme.
    TypeInto(pWizard, "txtURL", oServer.Url(QStringLiteral("/shop")).mid(int(qstrlen("http://"))));
    Click(pWizard, "cmdNext");
    QCOMPARE(Part<QLineEdit>(pWizard, "txtURL")->text(), oServer.Url(QStringLiteral("/shop")));
    Click(pWizard, "cmdDuplicate");
    QCOMPARE(pWizard->Alerts().size(), 2);
    Click(pWizard, "cmdNext");
    QVERIFY(Part<QCheckBox>(pWizard, "chkActivateNow")->isChecked());
    Click(pWizard, "cmdNext");
    QTRY_VERIFY(!pWizard);

    // The new plugin is in the library, and its activation dialog is open.
    const QString sSaved = NotActiveFolder() + QStringLiteral("Shop - Prices.orv");
    QVERIFY(oParts.MainWindow().Tree()->FindNode(sSaved));
    auto* pDialog = qobject_cast<frmActivatePlugin*>(VisibleWindow("frmActivatePlugin"));
    QVERIFY(pDialog);
    QCOMPARE(pDialog->GetFilename(), sSaved);
    Click(pDialog, "cmdOk");
    QCOMPARE(oParts.Library().ActivePlugins.size(), size_t(1));
    QCOMPARE(oParts.Library().ActivePlugins.front()->GetTitle(), QStringLiteral("Shop - Prices"));

    // A pass of the scheduler: both items show the price of the page.
    oParts.Scheduler().Update(true, 0);
    QTRY_COMPARE(PopupsShowing(QStringLiteral("100")).size(), 1);
    frmOrvane* pFirst = PopupsShowing(QStringLiteral("100")).first();
    QCOMPARE(pFirst->GetTitle(), QStringLiteral("Shop - Prices"));
    const QList<AlertItem> cItems = pFirst->Items();
    QCOMPARE(cItems.size(), 2);
    for (const AlertItem& oItem : cItems) {
        QCOMPARE(oItem.sDescription, QStringLiteral("Price"));
        QCOMPARE(oItem.sText, QStringLiteral("100"));
    }
    QCOMPARE(oServer.RequestCount("/shop"), 1);

    // The page changes: the next pass alerts again.
    price = "101";
    oParts.Scheduler().Update(true, 0);
    QTRY_COMPARE(PopupsShowing(QStringLiteral("101")).size(), 1);
    QCOMPARE(PopupsShowing(QStringLiteral("101")).first()->Items().size(), 2);
}

void tst_WizardEndToEnd::theProgramsLinkOpensTheWizard()
{
    OrvaneProgram oProgram;
    QCOMPARE(oProgram.Start({}), OrvaneProgram::StartResult::Running);
    frmMain* pMain = oProgram.MainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(pMain));

    auto* pLink = Part<QLabel>(pMain, "lblCreateNewPlugin");
    QVERIFY(pLink);
    QCOMPARE(pLink->text(), QStringLiteral("Click Here To Create Your Own Plugin!"));
    QTest::mouseClick(pLink, Qt::LeftButton);
    QPointer<frmWizard> pWizard = frmWizard::Find();
    QVERIFY(pWizard);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    QVERIFY(!SaveScreenshot(pWizard, QStringLiteral("wizard-from-the-program")).isEmpty());

    // Asked again, by the link's icon or the menu, the same wizard comes to the front.
    pWizard->showMinimized();
    QTest::mouseClick(Part<QLabel>(pMain, "imgCreateNewPlugin"), Qt::LeftButton);
    QCOMPARE(frmWizard::Find(), pWizard.data());
    QVERIFY(!pWizard->isMinimized());
    QAction* pMenuItem = nullptr;
    for (QAction* pItem : Part<QMenu>(pMain, "mnuTools")->actions()) {
        if (pItem->text() == u"&Create New Plugin")
            pMenuItem = pItem;
    }
    QVERIFY(pMenuItem);
    pMenuItem->trigger();
    QCOMPARE(frmWizard::Find(), pWizard.data());

    oProgram.ExitProgram();
    QVERIFY(!pWizard || !pWizard->isVisible());
}

QTEST_MAIN(tst_WizardEndToEnd)
#include "tst_WizardEndToEnd.moc"
