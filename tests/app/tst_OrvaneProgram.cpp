// The program as it is put together for the user, started in this process:
// what it tells the user in its own message boxes.

#include "MessageBoxDriver.h"
#include "OrvaneProgram.h"
#include "PluginLibrary.h"
#include "ProgramAssembly.h"
#include "TestHttpServer.h"
#include "UpdateScheduler.h"
#include "WidgetShots.h"
#include "frmActivatePlugin.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "modConfiguration.h"
#include "modOrvane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void fileFromTheFileManagerHasTheFocus();
};

void tst_OrvaneProgram::initTestCase()
{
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
