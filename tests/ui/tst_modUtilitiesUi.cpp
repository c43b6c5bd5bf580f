#include "MessageBoxDriver.h"
#include "modUtilitiesUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

bool WriteFile(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::WriteOnly) && file.write("content") == 7;
}

QString TrashedPath(const QString& sName)
{
    return qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash/files/" + sName;
}

} // namespace

class tst_modUtilitiesUi : public QObject {
    Q_OBJECT

private slots:
    void showMessage();
    void boxesGoWithTheirParent();
    void recycleFileMissingAsksNothing();
    void recycleFile_data();
    void recycleFile();
    void setWindowTopMost();
    void setWindowTopMostKeepsFocusElsewhere();
};

void tst_modUtilitiesUi::showMessage()
{
    MessageBoxDriver driver(QMessageBox::Ok);
    ShowMessage(QStringLiteral("The plugin could not be loaded."));

    const MessageBoxDriver::Seen& seen = driver.seen();
    QVERIFY(seen.bSeen);
    QVERIFY(!seen.sObjectName.isEmpty());
    QCOMPARE(seen.sTitle, QStringLiteral("Orvane"));
    QCOMPARE(seen.sText, QStringLiteral("The plugin could not be loaded."));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The program can end while a box waits for the user (Exit from the tray):
// its parent goes and takes the box along, and the box's caller goes on
// without anything deleted twice. The trash question counts as No.
void tst_modUtilitiesUi::boxesGoWithTheirParent()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sPath = folder.filePath(QStringLiteral("kept.orv"));
    QVERIFY(WriteFile(sPath));

    auto* pParent = new QWidget;
    pParent->show();
    {
        MessageBoxDriver driver(QMessageBox::Ok, [&pParent] {
            delete pParent;
            pParent = nullptr;
        });
        ShowMessage(QStringLiteral("Going with its parent."), pParent);
    }
    QVERIFY(!pParent);

    pParent = new QWidget;
    pParent->show();
    {
        MessageBoxDriver driver(QMessageBox::Yes, [&pParent] {
            delete pParent;
            pParent = nullptr;
        });
        QVERIFY(!RecycleFile(sPath, pParent));
    }
    QVERIFY(!pParent);
    QVERIFY(QFileInfo::exists(sPath));
}

void tst_modUtilitiesUi::recycleFileMissingAsksNothing()
{
    MessageBoxDriver driver(QMessageBox::Yes);
    QVERIFY(!RecycleFile(QDir::currentPath() + u"/no-such-plugin.orv"));
    QVERIFY(!RecycleFile(QStringLiteral("  ")));
    QVERIFY(!driver.seen().bSeen);
}

void tst_modUtilitiesUi::recycleFile_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("gone");

    QTest::newRow("yes") << QMessageBox::Yes << true;
    QTest::newRow("no") << QMessageBox::No << false;
}

void tst_modUtilitiesUi::recycleFile()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, gone);
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sName = QStringLiteral("weather-%1.orv").arg(QString::fromLatin1(QTest::currentDataTag()));
    const QString sPath = folder.filePath(sName);
    QVERIFY(WriteFile(sPath));

    MessageBoxDriver driver(answer);
    QCOMPARE(RecycleFile(sPath), gone);

    const MessageBoxDriver::Seen& seen = driver.seen();
    QVERIFY(seen.bSeen);
    QVERIFY(!seen.sObjectName.isEmpty());
    QCOMPARE(seen.sTitle, QStringLiteral("Orvane"));
    QVERIFY2(seen.sText.contains(u'\'' + sName + u'\''), qPrintable(seen.sText));
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(seen.defaultButton, QMessageBox::No);

    QCOMPARE(QFileInfo::exists(sPath), !gone);
    QCOMPARE(QFileInfo::exists(TrashedPath(sName)), gone);
}

void tst_modUtilitiesUi::setWindowTopMost()
{
    QWidget window;
    window.setGeometry(QRect(150, 120, 240, 160));

    // A hidden window is shown, floating above the others.
    SetWindowTopMost(&window, false);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
    const QRect shown = window.geometry();

    // Releasing it keeps it visible and where it was.
    SetWindowTopMost(&window, true);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window.geometry(), shown);

    // And so does making a visible window float again.
    SetWindowTopMost(&window, false);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window.geometry(), shown);
}

void tst_modUtilitiesUi::setWindowTopMostKeepsFocusElsewhere()
{
    // The offscreen platform activates every window it shows, and an X server
    // without a window manager activates none, so this only proves something
    // on a real desktop session; there it must leave the focus alone.
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X server");

    QWidget working;
    working.setGeometry(QRect(600, 400, 200, 100));
    working.show();
    working.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&working));

    QWidget popup;
    popup.setGeometry(QRect(100, 100, 200, 100));
    SetWindowTopMost(&popup, false);
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // Give the window manager time to hand the focus over, were it going to.
    QTest::qWait(300);
    QCOMPARE(QApplication::activeWindow(), &working);
}

QTEST_MAIN(tst_modUtilitiesUi)
#include "tst_modUtilitiesUi.moc"
