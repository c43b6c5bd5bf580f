// The program as it is put together for the user, started in this process:
// what it tells the user in its own message boxes.

#include "FileDialogDriver.h"
#include "MessageBoxDriver.h"
#include "OrvaneProgram.h"
#include "PluginLibrary.h"
#include "PluginTreeWidget.h"
#include "PopupPlacement.h"
#include "ProgramAssembly.h"
#include "TestHttpServer.h"
#include "UpdateScheduler.h"
#include "WizardPlugin.h"
#include "WidgetShots.h"
#include "frmActivatePlugin.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "frmWizard.h"
#include "modConfiguration.h"
#include "modOrvane.h"
#include "modXMLUtilities.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

QString ConfPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvane/Orvane.conf");
}

QString AutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QAction* MenuItem(QWidget* pWindow, const QString& sText)
{
    const auto cItems = pWindow->findChildren<QAction*>();
    for (QAction* pItem : cItems) {
        if (pItem->text() == sText)
            return pItem;
    }
    return nullptr;
}

// The save notices on the screen: boxes that do not wait for the user.
QStringList NoticeTexts()
{
    QStringList cTexts;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pWindow);
            pBox && pBox->objectName() == QLatin1String("orvaneNotice") && pBox->isVisible()) {
            // A notice must not wait for the user: one that does fails every comparison.
            cTexts << (pBox->isModal() ? u"(waits) " + pBox->text() : pBox->text());
        }
    }
    return cTexts;
}

void CloseNotices()
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (pWindow->objectName() == QLatin1String("orvaneNotice"))
            pWindow->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A plugin in the active folder whose every check alerts.
void WriteAlertingPlugin(const QString& sName, const QString& sUrl)
{
    QFile file(modConfiguration::GetActivePluginsFolder() + sName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<orvane><plugin><vendor>Acme</vendor><description>%1</description>"
                              "<url address=\"%2\"/><logo src=\"\"/><interval>60</interval>"
                              "<data always=\"False\" trimWhitespace=\"True\" ignoreHTML=\"True\">"
                              "<description>Price</description>"
                              "<dataStart occurrence=\"1\" included=\"False\"><![CDATA[<b>]]></dataStart>"
                              "<dataEnd occurrence=\"1\" included=\"False\"><![CDATA[</b>]]></dataEnd>"
                              "<alert/></data><sticky>false</sticky></plugin></orvane>")
                   .arg(sName, sUrl)
                   .toUtf8());
}

// Opens the menu of a plugin's node as a right click does and chooses an item.
void ChooseFromNodeMenu(frmMain* pMain, const QString& sKey, const QString& sItem)
{
    PluginTreeWidget* pTree = pMain->Tree();
    const QPoint oAt = pTree->visualItemRect(pTree->FindNode(sKey)).center();
    QTest::mousePress(pTree->viewport(), Qt::RightButton, {}, oAt);
    QTest::mouseRelease(pTree->viewport(), Qt::RightButton, {}, oAt);
    QMenu* pMenu = sKey.startsWith(u'_') ? pMain->ActiveMenu() : pMain->NotActiveMenu();
    QTRY_VERIFY(pMenu->isVisible());
    QAction* pChosen = nullptr;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->text() == sItem)
            pChosen = pAction;
    }
    QVERIFY2(pChosen, qPrintable(sItem));
    pMenu->hide();
    pChosen->trigger();
}

QByteArray Bytes(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Exported(const QString& sPath, bool bWithValues = false)
{
    XmlDocument oDocument;
    return LoadXMLFromFile(oDocument, sPath) ? ExportPluginXML(oDocument, bWithValues) : QString();
}

frmOptions* OpenOptions()
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (auto* pOptions = qobject_cast<frmOptions*>(pWindow); pOptions && pOptions->isVisible())
            return pOptions;
    }
    return nullptr;
}

} // namespace

class tst_OrvaneProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void failedSaveIsShownOnce_data();
    void failedSaveIsShownOnce();
    void fullDiskHoldsNoPass();
    void startsPastFilesThatAreNotRegular();
    void exportThenImportGivesTheSamePlugin();
    void editWritesThePluginBackInPlace();
    void fileFromTheFileManagerHasTheFocus();
};

void tst_OrvaneProgram::initTestCase()
{
    // Qt's own file dialog, which a test can answer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
}

void tst_OrvaneProgram::failedSaveIsShownOnce_data()
{
    QTest::addColumn<bool>("bBlockSettings");
    QTest::addColumn<bool>("bBlockAutostart");
    QTest::addColumn<int>("iBoxes");

    QTest::newRow("both saved") << false << false << 0;
    QTest::newRow("settings file") << true << false << 1;
    QTest::newRow("autostart entry") << false << true << 1;
    QTest::newRow("both fail") << true << true << 1;
}

void tst_OrvaneProgram::failedSaveIsShownOnce()
{
    QFETCH(bool, bBlockSettings);
    QFETCH(bool, bBlockAutostart);
    QFETCH(int, iBoxes);

    OrvaneProgram oProgram;
    QCOMPARE(oProgram.Start({}), OrvaneProgram::StartResult::Running);
    QVERIFY(QTest::qWaitForWindowExposed(oProgram.MainWindow()));

    // A folder where the settings file belongs and a file where the autostart
    // folder belongs defeat writing even for root.
    const auto removeBlockers = qScopeGuard([] {
        QDir(ConfPath()).removeRecursively();
        QFile::remove(AutostartFolder());
    });
    if (bBlockSettings) {
        QVERIFY(QFile::remove(ConfPath()));
        QVERIFY(QDir().mkdir(ConfPath()));
    }
    if (bBlockAutostart) {
        QDir(AutostartFolder()).removeRecursively();
        QFile oBlocker(AutostartFolder());
        QVERIFY(oBlocker.open(QIODevice::WriteOnly));
    }

    // "&Options...", start at log-on ticked, "&Apply".
    QAction* pOptions = MenuItem(oProgram.MainWindow(), QStringLiteral("&Options..."));
    QVERIFY(pOptions);
    pOptions->trigger();
    QTRY_VERIFY(OpenOptions());
    frmOptions* pDialog = OpenOptions();
    auto* pAutostart = pDialog->findChild<QCheckBox*>(QStringLiteral("chkStartWhenWindowsStarts"));
    pAutostart->setChecked(true);

    QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("cmdApply")), Qt::LeftButton);
    // The box comes once the save is over, without waiting for an answer; a
    // save that fails for every value shows it once.
    QTRY_COMPARE(NoticeTexts().size(), iBoxes);
    QTest::qWait(200);
    const QStringList cTexts = NoticeTexts();
    QCOMPARE(cTexts.size(), iBoxes);
    for (const QString& sText : cTexts)
        QVERIFY2(sText.startsWith(QStringLiteral("Unable to save configuration")), qPrintable(sText));
    CloseNotices();
    pDialog->close();
    // A save that works again: the next failure is told anew.
    QDir(ConfPath()).removeRecursively();
    QFile::remove(AutostartFolder());
    modConfiguration::SaveConfiguration();
    modConfiguration::SetAutostart(false);
}

// With the disk full, every save fails while an update pass shows its
// alerts: the pass goes through to its end, and the user hears once of
// each kind of file that could not be saved, in boxes that do not wait.
void tst_OrvaneProgram::fullDiskHoldsNoPass()
{
    TestHttpServer oServer;
    QVERIFY(oServer.Listen());
    oServer.SetPage("/p", "<b>1</b>");
    modConfiguration::CreateDirectoryStructure();
    const int iPlugins = 12;
    for (int i = 0; i < iPlugins; ++i)
        WriteAlertingPlugin(QStringLiteral("p%1.orv").arg(i), oServer.Url(QStringLiteral("/p")));
    const auto removePlugins =
        qScopeGuard([] { QDir(modConfiguration::GetActivePluginsFolder()).removeRecursively(); });

    OrvaneProgram oProgram;
    QCOMPARE(oProgram.Start({}), OrvaneProgram::StartResult::Running);
    QVERIFY(QTest::qWaitForWindowExposed(oProgram.MainWindow()));
    QCOMPARE(oProgram.Parts()->Library().ActivePlugins.size(), size_t(iPlugins));

    // Folders where the settings and the health file belong: no save of
    // either can work, even for root.
    const QString sHealth = modConfiguration::GetHealthFile();
    QFile::remove(ConfPath());
    QFile::remove(sHealth);
    QVERIFY(QDir().mkdir(ConfPath()));
    QVERIFY(QDir().mkdir(sHealth));
    const auto removeBlockers = qScopeGuard([&] {
        QDir(ConfPath()).removeRecursively();
        QDir(sHealth).removeRecursively();
        CloseNotices();
        // Saves work again: the next failure is told anew.
        modConfiguration::SaveConfiguration();
    });

    oProgram.Parts()->Scheduler().Update(true, 0);
    QVERIFY(!oProgram.Parts()->Scheduler().IsUpdatePassRunning());
    QCOMPARE(oProgram.Parts()->Alerts().Placement().DisplayedPopups() +
                 oProgram.Parts()->Alerts().Placement().QueuedPopups(),
             iPlugins);
    QTRY_COMPARE(NoticeTexts().size(), 2);
    QTest::qWait(300);
    QStringList cTexts = NoticeTexts();
    cTexts.sort();
    QCOMPARE(cTexts.size(), 2);
    QVERIFY2(cTexts.at(0).startsWith(QStringLiteral("Unable to save configuration\n")),
             qPrintable(cTexts.at(0)));
    QVERIFY2(cTexts.at(1).startsWith(QStringLiteral("Unable to save the health of the plugins:\n")),
             qPrintable(cTexts.at(1)));

    // A second pass says nothing new.
    oProgram.Parts()->Scheduler().Update(true, 0);
    QTest::qWait(300);
    QCOMPARE(NoticeTexts().size(), 2);
    oProgram.ExitProgram();
}

// A FIFO where the settings or the health file belong, and a link to
// /dev/zero among the plugins, neither hold the start nor end it: the main
// window comes, and the plugin is set aside.
void tst_OrvaneProgram::startsPastFilesThatAreNotRegular()
{
    modConfiguration::CreateDirectoryStructure();
    const QString sHealth = modConfiguration::GetHealthFile();
    const QString sZero = modConfiguration::GetActivePluginsFolder() + QStringLiteral("zero.orv");
    QFile::remove(ConfPath());
    QFile::remove(sHealth);
    QCOMPARE(::mkfifo(QFile::encodeName(ConfPath()).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(sHealth).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), sZero));
    const auto removeBlockers = qScopeGuard([&] {
        for (const QString& sPath : {ConfPath(), sHealth, sZero})
            QFile::remove(sPath);
        CloseNotices();
    });

    OrvaneProgram oProgram;
    QCOMPARE(oProgram.Start({}), OrvaneProgram::StartResult::Running);
    QVERIFY(QTest::qWaitForWindowExposed(oProgram.MainWindow()));
    const PluginLibrary& oLibrary = oProgram.Parts()->Library();
    QCOMPARE(oLibrary.SetAside().size(), 1);
    QCOMPARE(oLibrary.SetAside().at(0).sPath, sZero);
    // The settings could not be stored where a FIFO stands; the user hears why.
    QTRY_COMPARE(NoticeTexts().size(), 1);
    QVERIFY2(NoticeTexts().at(0).contains(QStringLiteral("not a regular file")),
             qPrintable(NoticeTexts().at(0)));
    QVERIFY(!QFileInfo(ConfPath()).isFile());
    oProgram.ExitProgram();
}

// "E&xport…" writes a readable copy where the user chooses, without what
// the plugin remembered; importing the copy gives back the same plugin.
void tst_OrvaneProgram::exportThenImportGivesTheSamePlugin()
{
    TestHttpServer oServer;
    QVERIFY(oServer.Listen());
    oServer.SetPage("/p", "<b>1</b>");
    modConfiguration::CreateDirectoryStructure();
    WriteAlertingPlugin(QStringLiteral("export.orv"), oServer.Url(QStringLiteral("/p")));
    const auto removePlugins =
        qScopeGuard([] { QDir(modConfiguration::GetActivePluginsFolder()).removeRecursively(); });
    {
        // A value it remembered.
        QFile file(modConfiguration::GetActivePluginsFolder() + QStringLiteral("export.orv"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray text = file.readAll().replace(
            "<alert/></data>", "<alert/><previousValue><![CDATA[1]]></previousValue></data>");
        file.resize(0);
        file.write(text);
    }
    QTemporaryDir oFolder;
    const QString sTarget = oFolder.filePath(QStringLiteral("shared.orv"));

    OrvaneProgram oProgram;
    QCOMPARE(oProgram.Start({}), OrvaneProgram::StartResult::Running);
    QVERIFY(QTest::qWaitForWindowExposed(oProgram.MainWindow()));
    PluginLibrary& oLibrary = oProgram.Parts()->Library();
    clsPlugin* pPlugin = oLibrary.ActivePlugins.at(0).get();
    const QString sSource = pPlugin->GetFilename();
    QVERIFY(Exported(sSource, true).contains(QStringLiteral("<previousValue>")));
    const QByteArray source = Bytes(sSource);

    {
        FileDialogDriver oDriver(sTarget);
        ChooseFromNodeMenu(oProgram.MainWindow(), u'_' + QString::number(pPlugin->iPluginID),
                           QStringLiteral("E&xport\u2026"));
        QTRY_VERIFY(oDriver.bSeen);
        QCOMPARE(oDriver.sTitle, QStringLiteral("Export Plugin"));
    }
    QTRY_VERIFY(QFileInfo::exists(sTarget));
    const QByteArray exported = Bytes(sTarget);
    QVERIFY2(exported.startsWith("<?xml version=\"1.0\"?>\r\n<orvane>\r\n <plugin>\r\n"),
             exported.constData());
    QVERIFY(!exported.contains("previousValue"));
    QCOMPARE(QString::fromUtf8(exported), Exported(sSource));
    QCOMPARE(Bytes(sSource), source);

    // Imported, it is the same plugin.
    oLibrary.ActivatePlugin(sTarget, false, false, {}, true);
    QCOMPARE(oLibrary.ActivePlugins.size(), size_t(2));
    const QString sImported = oLibrary.ActivePlugins.at(1)->GetFilename();
    QVERIFY(sImported != sSource);
    QCOMPARE(Exported(sImported), Exported(sSource));
    QCOMPARE(oLibrary.ActivePlugins.at(1)->GetTitle(), pPlugin->GetTitle());
    oProgram.ExitProgram();
}

// "&Edit…" opens the plugin in the wizard. Cancel changes nothing; Finish
// writes the plugin back into its own file, where the items that did not
// change keep what they remembered and the plugin keeps its health and id.
// One wizard at a time.
void tst_OrvaneProgram::editWritesThePluginBackInPlace()
{
    TestHttpServer oServer;
    QVERIFY(oServer.Listen());
    oServer.SetPage("/e", "<b>7</b><i>Widget</i>");
    modConfiguration::CreateDirectoryStructure();
    const QString sFile = modConfiguration::GetActivePluginsFolder() + QStringLiteral("edit.orv");
    {
        QFile file(sFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<orvane><plugin><vendor>Acme</vendor><description>Stock</description>"
                                  "<url address=\"%1\"/><logo src=\"\"/><interval>60</interval>"
                                  "<data always=\"False\" trimWhitespace=\"True\" ignoreHTML=\"True\">"
                                  "<description>Price</description>"
                                  "<dataStart occurrence=\"1\" included=\"False\"><![CDATA[<b>]]></dataStart>"
                                  "<dataEnd occurrence=\"1\" included=\"False\"><![CDATA[</b>]]></dataEnd>"
                                  "<alertChange/></data>"
                                  "<data always=\"False\" trimWhitespace=\"True\" ignoreHTML=\"True\">"
                                  "<description>Name</description>"
                                  "<dataStart occurrence=\"1\" included=\"False\"><![CDATA[<i>]]></dataStart>"
                                  "<dataEnd occurrence=\"1\" included=\"False\"><![CDATA[</i>]]></dataEnd>"
                                  "<alertChange/></data>"
                                  "<sticky>false</sticky><copyName>Mine</copyName></plugin></orvane>")
                       .arg(oServer.Url(QStringLiteral("/e")))
                       .toUtf8());
    }
    // And one that is not active.
    const QString sResting = modConfiguration::GetNotActivePluginsFolder() + QStringLiteral("resting.orv");
    QVERIFY(QFile::copy(sFile, sResting));
    const auto removePlugins = qScopeGuard([] {
        QDir(modConfiguration::GetActivePluginsFolder()).removeRecursively();
        QDir(modConfiguration::GetNotActivePluginsFolder()).removeRecursively();
    });

    OrvaneProgram oProgram;
    QCOMPARE(oProgram.Start({}), OrvaneProgram::StartResult::Running);
    QVERIFY(QTest::qWaitForWindowExposed(oProgram.MainWindow()));
    PluginLibrary& oLibrary = oProgram.Parts()->Library();
    clsPlugin* pPlugin = oLibrary.ActivePlugins.at(0).get();
    const qint16 iPluginID = pPlugin->iPluginID;
    const QString sKey = u'_' + QString::number(iPluginID);
    oProgram.Parts()->Scheduler().Update(true, iPluginID);
    // What the pass remembered goes to the file on the program's writer.
    WaitForPluginFileSaves(oProgram.Parts()->Context());
    const QString sHealthKey = PluginHealth::KeyOf(sFile);
    QVERIFY(oLibrary.Health().Find(sHealthKey));
    const int iChecks = int(oLibrary.Health().Find(sHealthKey)->cRecent.size());
    QVERIFY(iChecks > 0);
    const QByteArray before = Bytes(sFile);

    // Cancel: not a byte changes.
    ChooseFromNodeMenu(oProgram.MainWindow(), sKey, QStringLiteral("&Edit\u2026"));
    QPointer<frmWizard> pWizard = frmWizard::Find();
    QVERIFY(pWizard);
    QCOMPARE(pWizard->EditedFile(), sFile);
    QCOMPARE(pWizard->findChild<QLineEdit*>(QStringLiteral("txtDescription"))->text(),
             QStringLiteral("Stock"));
    QTest::mouseClick(pWizard->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QTRY_VERIFY(!pWizard);
    QCOMPARE(Bytes(sFile), before);

    // A second Edit while one is open brings that one to the front.
    ChooseFromNodeMenu(oProgram.MainWindow(), sKey, QStringLiteral("&Edit\u2026"));
    pWizard = frmWizard::Find();
    QVERIFY(pWizard);
    pWizard->findChild<QLineEdit*>(QStringLiteral("txtDescription"))->setText(QStringLiteral("Stock price"));
    QCOMPARE(oProgram.EditPlugin(sFile), pWizard.data());
    QCOMPARE(pWizard->findChild<QLineEdit*>(QStringLiteral("txtDescription"))->text(),
             QStringLiteral("Stock price"));

    // The second item goes; the first stays as it was.
    pWizard->ShowStep(5);
    pWizard->findChild<QComboBox*>(QStringLiteral("cboAlerts"))->setCurrentIndex(1);
    QTest::mouseClick(pWizard->findChild<QPushButton*>(QStringLiteral("cmdDelete")), Qt::LeftButton);
    QCOMPARE(pWizard->Alerts().size(), qsizetype(1));
    pWizard->ShowStep(frmWizard::kStepCount);
    QTest::mouseClick(pWizard->findChild<QPushButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
    QTRY_VERIFY(!pWizard);

    QCOMPARE(QDir(modConfiguration::GetActivePluginsFolder()).entryList(QDir::Files),
             QStringList{QStringLiteral("edit.orv")});
    QVERIFY(Bytes(sFile).startsWith("----- BEGIN ORVANE PLUGIN -----"));
    XmlDocument oDocument;
    QVERIFY(LoadXMLFromFile(oDocument, sFile));
    QCOMPARE(GetXMLValue(oDocument, QStringLiteral("//orvane/plugin/description")),
             QStringLiteral("Stock price"));
    QCOMPARE(CountNodes(oDocument, QStringLiteral("//orvane/plugin/data")), 1);
    QCOMPARE(GetXMLValue(oDocument, QStringLiteral("//orvane/plugin/data/previousValue")),
             QStringLiteral("7"));
    QCOMPARE(GetXMLValue(oDocument, QStringLiteral("//orvane/plugin/copyName")), QStringLiteral("Mine"));
    // The running plugin took it: the same object and id, the new title.
    QCOMPARE(oLibrary.ActivePlugins.size(), size_t(1));
    QCOMPARE(oLibrary.ActivePlugins.at(0).get(), pPlugin);
    QCOMPARE(pPlugin->iPluginID, iPluginID);
    QCOMPARE(pPlugin->GetTitle(), QStringLiteral("Acme - Stock price (Mine)"));
    QCOMPARE(oProgram.MainWindow()->Tree()->FindNode(sKey)->text(0), pPlugin->GetTitle());
    QVERIFY(oLibrary.Health().Find(sHealthKey));
    QCOMPARE(int(oLibrary.Health().Find(sHealthKey)->cRecent.size()), iChecks);

    // A double click with Shift held opens the same.
    PluginTreeWidget* pTree = oProgram.MainWindow()->Tree();
    const QPoint oAt = pTree->visualItemRect(pTree->FindNode(sKey)).center();
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, oAt);
    QTest::mouseDClick(pTree->viewport(), Qt::LeftButton, Qt::ShiftModifier, oAt);
    QTRY_VERIFY(frmWizard::Find());
    pWizard = frmWizard::Find();
    QCOMPARE(pWizard->EditedFile(), sFile);
    pWizard->close();
    QTRY_VERIFY(!pWizard);

    // A plugin that is not active is changed in its place too, and its node follows.
    ChooseFromNodeMenu(oProgram.MainWindow(), sResting, QStringLiteral("&Edit\u2026"));
    pWizard = frmWizard::Find();
    QVERIFY(pWizard);
    QCOMPARE(pWizard->EditedFile(), sResting);
    pWizard->findChild<QLineEdit*>(QStringLiteral("txtVendor"))->setText(QStringLiteral("Acme Ltd"));
    pWizard->ShowStep(frmWizard::kStepCount);
    QTest::mouseClick(pWizard->findChild<QPushButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
    QTRY_VERIFY(!pWizard);
    QCOMPARE(QDir(modConfiguration::GetNotActivePluginsFolder()).entryList(QDir::Files),
             QStringList{QStringLiteral("resting.orv")});
    QCOMPARE(pTree->FindNode(sResting)->text(0), QStringLiteral("Acme Ltd - Stock (Mine)"));
    QCOMPARE(oLibrary.ActivePlugins.size(), size_t(1));

    // What it remembered holds: the next check of the same page alerts no one.
    const int iPopups = oProgram.Parts()->Alerts().Placement().DisplayedPopups() +
                        oProgram.Parts()->Alerts().Placement().QueuedPopups();
    oProgram.Parts()->Scheduler().Update(true, iPluginID);
    QCOMPARE(oProgram.Parts()->Alerts().Placement().DisplayedPopups() +
                 oProgram.Parts()->Alerts().Placement().QueuedPopups(),
             iPopups);
    oProgram.ExitProgram();
}

// A plugin file opened from the file manager starts the program, or is
// handed over to the running one by a second start: the activation dialog
// that asks about it has the focus, not the main window shown with it.
void tst_OrvaneProgram::fileFromTheFileManagerHasTheFocus()
{
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs the X display of the test command");
    QTemporaryDir oDownloads;
    const auto writePlugin = [&oDownloads](const QString& sName, const QString& sVendor) {
        const QString sPath = oDownloads.filePath(sName);
        QFile file(sPath);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("<orvane><plugin><vendor>%1</vendor><description>Prices</description>"
                                  "<url address=\"http://127.0.0.1:9/\"/><interval>60</interval>"
                                  "<sticky>false</sticky></plugin></orvane>")
                       .arg(sVendor)
                       .toUtf8());
        return sPath;
    };
    const QString sFirst = writePlugin(QStringLiteral("first.orv"), QStringLiteral("Acme"));
    const QString sSecond = writePlugin(QStringLiteral("second.orv"), QStringLiteral("Bolt"));
    const auto activeDialog = [] {
        auto* pDialog = qobject_cast<frmActivatePlugin*>(QApplication::activeWindow());
        return pDialog ? pDialog->GetFilename() : QString();
    };

    OrvaneProgram oProgram;
    QCOMPARE(oProgram.Start({sFirst}), OrvaneProgram::StartResult::Running);
    QVERIFY(QTest::qWaitForWindowExposed(oProgram.MainWindow()));
    QTRY_COMPARE(activeDialog(), sFirst);
    QTest::qWait(300);
    QCOMPARE(activeDialog(), sFirst);
    SaveScreenScreenshot(QStringLiteral("activation-dialog-has-the-focus"));
    QApplication::activeWindow()->close();

    // The main window has the focus when the second start comes.
    oProgram.MainWindow()->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), oProgram.MainWindow());
    QProcess oSecondStart;
    oSecondStart.start(qEnvironmentVariable("ORVANE_BIN"), {sSecond});
    QVERIFY(oSecondStart.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(activeDialog(), sSecond, 60000);
    QTRY_COMPARE(oSecondStart.state(), QProcess::NotRunning);
    QCOMPARE(oSecondStart.exitCode(), 0);
    oProgram.ExitProgram();
}

QTEST_MAIN(tst_OrvaneProgram)
#include "tst_OrvaneProgram.moc"
