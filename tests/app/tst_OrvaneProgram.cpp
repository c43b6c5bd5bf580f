// The program as it is put together for the user, started in this process:
// what it tells the user in its own message boxes.

#include "MessageBoxDriver.h"
#include "OrvaneProgram.h"
#include "frmMain.h"
#include "frmOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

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

    MessageBoxDriver oDriver(QMessageBox::Ok);
    QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("cmdApply")), Qt::LeftButton);
    // The box comes once the save is over; a save that fails for every value
    // shows it once.
    QTRY_COMPARE(oDriver.answered(), iBoxes);
    QTest::qWait(200);
    QCOMPARE(oDriver.answered(), iBoxes);
    QCOMPARE(oDriver.texts(), QStringList(iBoxes, QStringLiteral("Unable to save configuration")));
    if (iBoxes > 0) {
        QCOMPARE(oDriver.seen().sTitle, QStringLiteral("Orvane"));
        QCOMPARE(oDriver.seen().icon, QMessageBox::Information);
    }
    pDialog->close();
}

QTEST_MAIN(tst_OrvaneProgram)
#include "tst_OrvaneProgram.moc"
