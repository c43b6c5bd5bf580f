// The questions dialogs of active plugins in the running program: the real
// main window, the real dialogs, pages and logos from a local server. Events
// run while a pass downloads, while a logo downloads and while a message box
// waits; a dialog or a plugin that goes away meanwhile must leave nothing
// behind that still points at it.

#include "EngineFixture.h"
#include "MessageBoxDriver.h"
#include "ProgramAssembly.h"
#include "TestHttpServer.h"
#include "TestIdleSources.h"
#include "frmInput.h"
#include "modConfiguration.h"
#include "modUtilities.h"
#include "modXMLUtilities.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

namespace {

// A plugin of sVendor that asks for its user name when sAsk is set.
QString PluginWithQuestion(const QString& sVendor, const QString& sUrl, bool bAsk, const QString& sLogo = {},
                           const QString& sMore = {})
{
    const QString sUser =
        bAsk ? QStringLiteral("<username ask=\"true\" description=\"User name\">homer</username>")
             : QString();
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n<orvane>\r\n <plugin>\r\n"
                          "  <vendor>%1</vendor>\r\n  <description>Prices</description>\r\n"
                          "  <url address=\"%2\">%3</url>\r\n  <logo src=\"%4\"/>\r\n"
                          "  <interval>1800</interval>\r\n%5 </plugin>\r\n</orvane>\r\n")
        .arg(sVendor, EscapeXMLText(sUrl), sUser, EscapeXMLText(sLogo), sMore);
}

QList<frmInput*> VisibleQuestionDialogs()
{
    QList<frmInput*> cDialogs;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (auto* pDialog = qobject_cast<frmInput*>(pWindow); pDialog && pDialog->isVisible())
            cDialogs << pDialog;
    }
    return cDialogs;
}

QByteArray LogoBytes()
{
    QImage oLogo(40, 12, QImage::Format_RGB32);
    oLogo.fill(Qt::darkCyan);
    QByteArray oBytes;
    QBuffer oBuffer(&oBytes);
    oBuffer.open(QIODevice::WriteOnly);
    oLogo.save(&oBuffer, "PNG");
    return oBytes;
}

} // namespace

class tst_PluginQuestions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void propertiesDuringThePassReplacesTheCycleDialog();
    void secondPropertiesWhileTheLogoDownloads();
    void pluginGoneWhileTheSaveQuestionIsOpen();
    void answeredPluginExpiresInItsForcedUpdate();

private:
    void Start();
    qint16 PluginID(const QString& sVendor) const;

    TestHttpServer oServer;
    std::unique_ptr<ProgramAssembly> oParts;
    QDateTime dNow;
};

void tst_PluginQuestions::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    QVERIFY(oServer.Listen());
    oServer.SetPage("/page", "<b>1</b>");
}

void tst_PluginQuestions::init()
{
    for (const QString& sFolder :
         {modConfiguration::GetActivePluginsFolder(), modConfiguration::GetNotActivePluginsFolder()})
        QDir(sFolder).removeRecursively();
    modConfiguration::CreateDirectoryStructure();
    dNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0));
}

void tst_PluginQuestions::cleanup()
{
    oParts.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_PluginQuestions::Start()
{
    oParts = std::make_unique<ProgramAssembly>(std::make_unique<UnknownIdleSource>());
    oParts->Context().Now = [this] { return dNow; };
    oParts->Load();
}

qint16 tst_PluginQuestions::PluginID(const QString& sVendor) const
{
    for (const auto& oPlugin : oParts->Library().ActivePlugins) {
        if (oPlugin->GetTitle().startsWith(sVendor + u" - "))
            return oPlugin->iPluginID;
    }
    return 0;
}

void tst_PluginQuestions::propertiesDuringThePassReplacesTheCycleDialog()
{
    // The first plugin asks; while the pass downloads the second one's page
    // the user chooses "&Properties" on the first. Its edit dialog takes the
    // place of the one the pass opened, and the pass must not show the
    // dialog that is gone.
    const QString sActive = modConfiguration::GetActivePluginsFolder();
    WritePlugin(sActive + QStringLiteral("a.orv"),
                PluginWithQuestion(QStringLiteral("Asks"), oServer.Url(QStringLiteral("/page")), true));
    WritePlugin(sActive + QStringLiteral("b.orv"),
                PluginWithQuestion(QStringLiteral("Slow"), oServer.Url(QStringLiteral("/slow")), false));
    Start();
    const qint16 iAsks = PluginID(QStringLiteral("Asks"));
    QVERIFY(iAsks);
    int iProperties = 0;
    oServer.Route("/slow", [&](const TestHttpServer::Request&) {
        ++iProperties;
        oParts->Library().EditPlugin(iAsks);
        return TestHttpServer::Ok("<b>2</b>");
    });

    oParts->Scheduler().Update(true, 0);
    QCOMPARE(iProperties, 1);
    const QList<frmInput*> cDialogs = VisibleQuestionDialogs();
    QCOMPARE(cDialogs.size(), 1);
    QVERIFY(cDialogs.first()->IsEdit());
}

void tst_PluginQuestions::secondPropertiesWhileTheLogoDownloads()
{
    // "&Properties" twice: the second comes while the first dialog's logo
    // is still on its way. One dialog for the plugin, with its questions.
    WritePlugin(modConfiguration::GetActivePluginsFolder() + QStringLiteral("a.orv"),
                PluginWithQuestion(QStringLiteral("Asks"), oServer.Url(QStringLiteral("/page")), true,
                                   oServer.Url(QStringLiteral("/logo.png"))));
    Start();
    const qint16 iAsks = PluginID(QStringLiteral("Asks"));
    int iRequests = 0;
    oServer.Route("/logo.png", [&](const TestHttpServer::Request&) {
        if (++iRequests == 1)
            oParts->Library().EditPlugin(iAsks);
        return TestHttpServer::Ok(LogoBytes(), "image/png");
    });

    oParts->Library().EditPlugin(iAsks);
    QVERIFY(iRequests >= 1);
    const QList<frmInput*> cDialogs = VisibleQuestionDialogs();
    QCOMPARE(cDialogs.size(), 1);
    QCOMPARE(cDialogs.first()->QuestionCount(), 1);
    QVERIFY(oParts->Library().GetPluginByID(iAsks)->bInputFormActive);
    // Its answer still reaches the plugin.
    QTest::mouseClick(cDialogs.first()->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    QVERIFY(!oParts->Library().GetPluginByID(iAsks)->bInputFormActive);
    QVERIFY(VisibleQuestionDialogs().isEmpty());
}

void tst_PluginQuestions::pluginGoneWhileTheSaveQuestionIsOpen()
{
    // The user ticks "Do &not ask me again" and presses "&Ok"; while
    // "Save this information to disk?" waits, a tick finds the plugin
    // expired and deactivates it at the end of its pass.
    const QString sFile = modConfiguration::GetActivePluginsFolder() + QStringLiteral("a.orv");
    const qint32 lExpiry = DateToEpochSeconds(dNow.addSecs(3600));
    WritePlugin(sFile,
                PluginWithQuestion(QStringLiteral("Asks"), oServer.Url(QStringLiteral("/page")), true, {},
                                   QStringLiteral("  <finalUpdate>%1</finalUpdate>\r\n").arg(lExpiry)));
    Start();
    const qint16 iAsks = PluginID(QStringLiteral("Asks"));
    oParts->Library().EditPlugin(iAsks);
    QCOMPARE(VisibleQuestionDialogs().size(), 1);
    frmInput* pDialog = VisibleQuestionDialogs().first();
    pDialog->findChild<QCheckBox*>(QStringLiteral("chkDoNotAskAgain"))->setChecked(true);

    MessageBoxDriver oDriver(QMessageBox::Yes, [&] {
        dNow = dNow.addSecs(7200);
        oParts->Scheduler().Update(false, 0);
    });
    QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    QCOMPARE(oDriver.answered(), 1);
    QVERIFY(oDriver.texts().first().startsWith(QStringLiteral("Save this information to disk?")));
    // The plugin went to the non-active folder as it was; nothing was written
    // for the plugin that was gone.
    QVERIFY(!oParts->Library().GetPluginByID(iAsks));
    QVERIFY(!QFile::exists(sFile));
    const QString sMoved = modConfiguration::GetNotActivePluginsFolder() + QStringLiteral("a.orv");
    QVERIFY(QFile::exists(sMoved));
    XmlDocument oMoved;
    QVERIFY(LoadXMLFromFile(oMoved, sMoved));
    QCOMPARE(CountNodes(oMoved, QStringLiteral("//orvane/plugin/doNotAskAgain")), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(VisibleQuestionDialogs().isEmpty());
}

void tst_PluginQuestions::answeredPluginExpiresInItsForcedUpdate()
{
    // "&Run now" on a plugin that asks first: the answer runs the plugin,
    // which has expired meanwhile; that forced pass deactivates it while its
    // own answer is still being handled.
    const qint32 lExpiry = DateToEpochSeconds(dNow.addSecs(3600));
    WritePlugin(modConfiguration::GetActivePluginsFolder() + QStringLiteral("a.orv"),
                PluginWithQuestion(QStringLiteral("Asks"), oServer.Url(QStringLiteral("/page")), true, {},
                                   QStringLiteral("  <finalUpdate>%1</finalUpdate>\r\n").arg(lExpiry)));
    Start();
    const qint16 iAsks = PluginID(QStringLiteral("Asks"));
    oParts->Scheduler().Update(true, iAsks);
    QCOMPARE(VisibleQuestionDialogs().size(), 1);

    dNow = dNow.addSecs(7200);
    QTest::mouseClick(VisibleQuestionDialogs().first()->findChild<QPushButton*>(QStringLiteral("cmdOk")),
                      Qt::LeftButton);
    QVERIFY(!oParts->Library().GetPluginByID(iAsks));
    QVERIFY(QFile::exists(modConfiguration::GetNotActivePluginsFolder() + QStringLiteral("a.orv")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(VisibleQuestionDialogs().isEmpty());
}

QTEST_MAIN(tst_PluginQuestions)
#include "tst_PluginQuestions.moc"
