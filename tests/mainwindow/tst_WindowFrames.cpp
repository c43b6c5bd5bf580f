// The frames the window manager gives the program's fixed windows: it may
// offer only the boxes each window is meant to have.

#include "LibraryFixture.h"
#include "PopupPlacement.h"
#include "QuestionsFormMaker.h"
#include "ScreenTwips.h"
#include "WidgetShots.h"
#include "WindowManagerProbe.h"
#include "frmActivatePlugin.h"
#include "frmInput.h"
#include "frmRenameCopy.h"
#include "frmStickyOrvane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <functional>

namespace {

QString Tool(const char* sName)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(sName));
}

} // namespace

class tst_WindowFrames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fixedWindowsOfferOnlyTheirBoxes_data();
    void fixedWindowsOfferOnlyTheirBoxes();
    void titlesShowWhole_data();
    void titlesShowWhole();

private:
    QProcess oWindowManager;
    std::unique_ptr<LibraryFixture> f;
    QMainWindow oOwner;
};

void tst_WindowFrames::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb" || Tool("xprop").isEmpty())
        QSKIP("needs the X display and xprop of the test command");
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    oOwner.setWindowTitle(QStringLiteral("Owner"));
    oOwner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oOwner));
    // A window manager, where there is one to start. Where it never takes
    // the owner in, the hints below are still checked; only what it makes of
    // them is not.
    StartWindowManager(oWindowManager, &oOwner);
    ResetPluginFolders();
    f = std::make_unique<LibraryFixture>();
}

void tst_WindowFrames::cleanupTestCase()
{
    f.reset();
    if (oWindowManager.state() != QProcess::NotRunning) {
        oWindowManager.terminate();
        oWindowManager.waitForFinished(5000);
    }
}

void tst_WindowFrames::fixedWindowsOfferOnlyTheirBoxes_data()
{
    QTest::addColumn<QString>("sWindow");
    QTest::addColumn<QString>("sHints");

    // The Motif hints every window manager of X reads: which of its own
    // functions it offers (move 4, minimise 8, maximise 16, close 32; resize 2
    // would be wrong for a fixed window) and which decorations it draws
    // (border 2, title 8, window menu 16, minimise box 32, maximise box 64).
    // No control box: a title bar and nothing in it.
    QTest::newRow("activation dialog")
        << QStringLiteral("activation") << QStringLiteral("0x3, 0x4, 0xa, 0x0, 0x0");
    QTest::newRow("rename dialog") << QStringLiteral("rename") << QStringLiteral("0x3, 0x4, 0xa, 0x0, 0x0");
    // Fixed border, no minimise, maximise or close box.
    QTest::newRow("questions dialog")
        << QStringLiteral("questions") << QStringLiteral("0x3, 0x4, 0xa, 0x0, 0x0");
    // Close and minimise boxes, no maximise box.
    QTest::newRow("sticky window") << QStringLiteral("sticky") << QStringLiteral("0x3, 0x2c, 0x3a, 0x0, 0x0");
}

void tst_WindowFrames::fixedWindowsOfferOnlyTheirBoxes()
{
    QFETCH(QString, sWindow);
    QFETCH(QString, sHints);

    QPointer<QWidget> pWindow;
    std::unique_ptr<clsPlugin> oPlugin;
    QuestionsFormMaker oForms(f->oEngine.oTransfer);
    PopupPlacement oPopups;
    if (sWindow == u"activation") {
        auto* pDialog =
            new frmActivatePlugin([](const QString&, bool, bool, const QString&, bool) {}, &oOwner);
        pDialog->SetTitle(QStringLiteral("Acme - Weather"));
        pDialog->SetStatusBarText(QStringLiteral("http://127.0.0.1:9/weather"));
        pDialog->show();
        pWindow = pDialog;
    } else if (sWindow == u"rename") {
        const QString sPath =
            WritePluginFile(ActiveFolder(), QStringLiteral("w.orv"), QStringLiteral("Weather"));
        oPlugin = std::make_unique<clsPlugin>(f->oEngine.oContext);
        QVERIFY(oPlugin->LoadPluginFromFile(sPath));
        auto* pDialog = new frmRenameCopy(f->oLibrary, &oOwner);
        pDialog->Rename(*oPlugin);
        pDialog->show();
        pWindow = pDialog;
    } else if (sWindow == u"questions") {
        auto* pDialog = dynamic_cast<frmInput*>(oForms.CreateQuestionsForm());
        pDialog->SetTitle(QStringLiteral("Acme - Weather"));
        pDialog->SetURL(QStringLiteral("http://127.0.0.1:9/weather"));
        pDialog->AddQuestion(QStringLiteral("User name"), QStringLiteral("homer"), false);
        pDialog->Initialize();
        pDialog->Show();
        pWindow = pDialog;
    } else {
        auto* pSticky = new frmStickyOrvane(f->oEngine.oTransfer, oPopups);
        pSticky->SetTitle(QStringLiteral("Acme - Weather"));
        pSticky->AddItem(QStringLiteral("Rain"), QStringLiteral("Heavy"), 0);
        pSticky->animate(1, true);
        pWindow = pSticky;
    }
    const auto closeWindow = qScopeGuard([&] {
        if (auto* pForm = dynamic_cast<frmInput*>(pWindow.data()))
            pForm->Destroy();
        else
            delete pWindow;
    });
    QVERIFY(QTest::qWaitForWindowExposed(pWindow));
    QCOMPARE(WindowProperty(pWindow, "_MOTIF_WM_HINTS"), u"_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = " + sHints);
    // Fixed: the smallest and the largest size are the size.
    const QString sSizes = WindowProperty(pWindow, "WM_NORMAL_HINTS");
    const QString sSize = QStringLiteral("%1 by %2").arg(pWindow->width()).arg(pWindow->height());
    QVERIFY2(sSizes.contains(u"program specified minimum size: " + sSize) &&
                 sSizes.contains(u"program specified maximum size: " + sSize),
             qPrintable(sSizes));

    // Under a window manager (openbox) the window is neither resizable nor
    // maximisable. Openbox keeps its minimise and close buttons whatever a
    // window asks for; the hints above are what the others go by.
    if (oWindowManager.state() != QProcess::Running)
        return;
    const QString sAllowed = WaitForAllowedActions(pWindow);
    QVERIFY2(!sAllowed.isEmpty(), "the window manager did not take the window in");
    QVERIFY2(!sAllowed.contains(u"_NET_WM_ACTION_MAXIMIZE"), qPrintable(sAllowed));
    QVERIFY2(!sAllowed.contains(u"_NET_WM_ACTION_RESIZE"), qPrintable(sAllowed));
}

// The plugin's name is the title of its sticky window and of the dialog
// that activates it: the window is wide enough for the title bar to show a
// typical name whole, and a name too long even for that is told whole in the
// window's tool tip.
void tst_WindowFrames::titlesShowWhole_data()
{
    QTest::addColumn<QString>("sWindow");
    QTest::addColumn<QString>("sTitle");
    QTest::addColumn<bool>("bFits");

    const QString sTypical = QStringLiteral("Orvane Demo Exchange - Share price");
    const QString sLong =
        QStringLiteral("Northern Regional Railways Passenger Information Service - Cheapest "
                       "fare to the coast this weekend, both ways, with a railcard");
    QTest::newRow("activation, typical") << QStringLiteral("activation") << sTypical << true;
    QTest::newRow("activation, long") << QStringLiteral("activation") << sLong << false;
    QTest::newRow("sticky, typical") << QStringLiteral("sticky") << sTypical << true;
    QTest::newRow("sticky, long") << QStringLiteral("sticky") << sLong << false;
}

void tst_WindowFrames::titlesShowWhole()
{
    QFETCH(QString, sWindow);
    QFETCH(QString, sTitle);
    QFETCH(bool, bFits);

    PopupPlacement oPopups;
    QPointer<QWidget> pWindow;
    if (sWindow == u"activation") {
        auto* pDialog =
            new frmActivatePlugin([](const QString&, bool, bool, const QString&, bool) {}, &oOwner);
        pDialog->SetTitle(sTitle);
        pDialog->SetStatusBarText(QStringLiteral("http://127.0.0.1:9/exchange"));
        pDialog->show();
        pWindow = pDialog;
    } else {
        auto* pSticky = new frmStickyOrvane(f->oEngine.oTransfer, oPopups);
        pSticky->SetTitle(sTitle);
        pSticky->AddItem(QStringLiteral("Price"), QStringLiteral("12.40"), 0);
        pSticky->animate(1, true);
        pWindow = pSticky;
    }
    const auto closeWindow = qScopeGuard([&] { delete pWindow; });
    QVERIFY(QTest::qWaitForWindowExposed(pWindow));
    if (oWindowManager.state() == QProcess::Running)
        WaitForAllowedActions(pWindow);
    QTest::qWait(200);
    SaveScreenScreenshot(u"title-" + sWindow + (bFits ? u"-typical" : u"-long"));

    // The frame's 90 twips count in the width, as the windows lay it out;
    // a pixel of rounding either way.
    const int lWidth = PixelsToTwipsX(pWindow->width()) + 90;
    QCOMPARE(lWidth + 15 >= TitleBarWidthTwips(sTitle), bFits);
    QCOMPARE(pWindow->toolTip(), bFits ? QString() : sTitle);
}

QTEST_MAIN(tst_WindowFrames)
#include "tst_WindowFrames.moc"
