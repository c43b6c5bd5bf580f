/*
 * Qt Test cases for the about dialog. Each test builds a fresh dialog through Open(), which passes
 * in a lambda that counts home-page requests in iHomePageCalls. The tests then inspect the
 * dialog's child widgets by object name through Label(). init and cleanup delete any logo copy
 * beside the test executable, so only logoFromTheProgramFolder and screenshot, which write one,
 * ever see it. The cases cover the texts, the fixed size and centring, the logo lookup, focus on
 * activation, the link's clicks, the three ways of closing and a saved screenshot.
 */
#include "ScreenTwips.h"
#include "WidgetShots.h"
#include "frmAbout.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {

// Looks a QLabel up by object name among all descendants. A missing name stops the whole run
// through qFatal instead of returning null, so callers use the result directly.
QLabel* Label(const QWidget* pWindow, const char* pName)
{
    auto* pLabel = pWindow->findChild<QLabel*>(QLatin1String(pName));
    if (!pLabel)
        qFatal("no label %s", pName);
    return pLabel;
}

// Asks for activation, then waits until the window is really active. A false result means it never
// became active, and callers wrap the call in QVERIFY.
bool Activate(QWidget* pWindow)
{
    pWindow->activateWindow();
    return QTest::qWaitForWindowActive(pWindow);
}

// Our own logo, as the program's files hold it.
QString SourceLogo()
{
    // The source tree's root comes from the ORVANE_SOURCE_DIR environment variable, so the real
    // logo is found only when that variable points at the sources.
    return qEnvironmentVariable("ORVANE_SOURCE_DIR") + u"/data/logo-orvane.gif";
}

// Where a build tree keeps the logo: beside the executable, the first place
// the program looks.
QString LogoBesideTheProgram()
{
    return QCoreApplication::applicationDirPath() + u"/logo-orvane.gif";
}

} // namespace

// Run by QTEST_MAIN. Each private slot is one test, and init and cleanup run around every one of
// them.
class tst_frmAbout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textsAndLayout();
    void logoFromTheProgramFolder_data();
    void logoFromTheProgramFolder();
    void focusGoesToTheHiddenBoxOnActivation();
    void linkOpensTheHomePage();
    void closing_data();
    void closing();
    void screenshot();

private:
    std::unique_ptr<frmAbout> Open();

    // How often the dialog called the home-page callback given in Open(). init resets it, so each
    // test starts from zero.
    int iHomePageCalls = 0;
};

void tst_frmAbout::init()
{
    iHomePageCalls = 0;
    // Clears any logo left by an earlier test or run, so tests that expect none beside the
    // executable start without one.
    QFile::remove(LogoBesideTheProgram());
}

void tst_frmAbout::cleanup()
{
    QFile::remove(LogoBesideTheProgram());
}

std::unique_ptr<frmAbout> tst_frmAbout::Open()
{
    // The lambda captures this, so the dialog must not outlive the test object. Each test keeps
    // the returned pointer only within its own scope.
    auto oAbout = std::make_unique<frmAbout>([this] { ++iHomePageCalls; });
    oAbout->show();
    // Only a warning here. Tests that need the window active check that themselves through
    // Activate.
    if (!QTest::qWaitForWindowExposed(oAbout.get()))
        qWarning("the about box did not show");
    return oAbout;
}

void tst_frmAbout::textsAndLayout()
{
    const auto oAbout = Open();
    QCOMPARE(oAbout->windowTitle(), QStringLiteral("About Orvane"));
    QCOMPARE(Label(oAbout.get(), "lblTitle")->text(), QStringLiteral("Orvane"));
    QVERIFY(Label(oAbout.get(), "lblTitle")->font().bold());
    QCOMPARE(Label(oAbout.get(), "lblVersion")->text(), QStringLiteral("Version " ORVANE_VERSION));
    // Pins the macro's value, so changing ORVANE_VERSION also means changing this expected text.
    QCOMPARE(Label(oAbout.get(), "lblVersion")->text(), QStringLiteral("Version 1.0.171"));
    QVERIFY(Label(oAbout.get(), "lblCopyright")->text().startsWith(QStringLiteral("Copyright \u00A9 ")));
    QVERIFY(!Label(oAbout.get(), "lblRights")->text().isEmpty());

    const QLabel* lblHomePage = Label(oAbout.get(), "lblHomePage");
    QCOMPARE(lblHomePage->text(), QStringLiteral("Go to the Orvane web site"));
    QVERIFY(lblHomePage->font().bold());
    const QColor oLinkColour = lblHomePage->palette().color(QPalette::WindowText);
    // The link colour must be a grey, with equal red, green and blue, strictly between black and
    // 128.
    QVERIFY(oLinkColour.red() == oLinkColour.green() && oLinkColour.green() == oLinkColour.blue());
    QVERIFY(oLinkColour.red() > 0 && oLinkColour.red() < 128);
    const QLabel* imgHomePage = Label(oAbout.get(), "imgHomePage");
    QVERIFY(!imgHomePage->pixmap().isNull());
    // The home-page picture lies wholly to the left of the link text.
    QVERIFY(imgHomePage->geometry().right() < lblHomePage->geometry().left());

    // The size is given in twips and converted per axis by the ScreenTwips helpers, so the pixel
    // size follows the screen's resolution. Equal minimum and maximum sizes mean the user cannot
    // resize the dialog.
    QCOMPARE(oAbout->size(), QSize(TwipsToPixelsX(5340), TwipsToPixelsY(2085)));
    QCOMPARE(oAbout->minimumSize(), oAbout->maximumSize());
    const auto cLabels = oAbout->findChildren<QLabel*>();
    // Every label with text must be wide enough for its size hint, so no text is clipped, and must
    // lie inside the window. Labels with no text, such as picture holders, are skipped.
    for (const QLabel* pLabel : cLabels) {
        if (pLabel->text().isEmpty())
            continue;
        QVERIFY2(pLabel->sizeHint().width() <= pLabel->width(), qPrintable(pLabel->objectName()));
        QVERIFY2(oAbout->rect().contains(pLabel->geometry()), qPrintable(pLabel->objectName()));
    }
    const auto* cmdOk = oAbout->findChild<QPushButton*>(QStringLiteral("cmdOk"));
    QCOMPARE(cmdOk->text(), QStringLiteral("&Close"));
    QVERIFY(oAbout->rect().contains(cmdOk->geometry()));

    // A loose centring check: the horizontal plus vertical distance from the screen's centre may
    // be at most 40 pixels.
    const QPoint oOffset = oAbout->geometry().center() - oAbout->screen()->geometry().center();
    QVERIFY(oOffset.manhattanLength() <= 40);
}

// Three rows: the real logo's bytes (shown), no file at all (not shown), and bytes that begin like
// a GIF but are no picture (not shown). If the source path is wrong, reading the real logo fails
// here, with that path as the message.
void tst_frmAbout::logoFromTheProgramFolder_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("shown");

    QFile logo(SourceLogo());
    QVERIFY2(logo.open(QIODevice::ReadOnly), qPrintable(SourceLogo()));
    QTest::newRow("our logo") << logo.readAll() << true;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not a picture") << QByteArray("GIF89a, or so it says") << false;
}

void tst_frmAbout::logoFromTheProgramFolder()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, shown);
    // With no file written, the dialog could still find a logo wherever LogoPath points. The
    // "missing" row cannot be tested then, so it is skipped.
    if (content.isEmpty() && !frmAbout::LogoPath().isEmpty())
        QSKIP("an installed copy of the program's files holds a logo");
    if (!content.isEmpty()) {
        QFile file(LogoBesideTheProgram());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QFile::write returns the number of bytes written, so a short write is caught before the
        // dialog reads the file.
        QCOMPARE(file.write(content), content.size());
        file.close();
        // The copy beside the executable comes before any installed one.
        QCOMPARE(frmAbout::LogoPath(), LogoBesideTheProgram());
    }

    const auto oAbout = Open();
    QVERIFY(oAbout->isVisible());
    const QLabel* picHere = Label(oAbout.get(), "picHere");
    // picHere holds a pixmap exactly when the row expects the logo shown. A broken file must leave
    // it empty without stopping the dialog from opening.
    QCOMPARE(picHere->pixmap().isNull(), !shown);
    if (!shown)
        return;
    // At the top right, as large as the picture.
    QCOMPARE(picHere->size(), QSize(96, 32));
    // deviceIndependentSize divides by the pixmap's device pixel ratio, so the label matches the
    // picture's logical size on high-DPI screens as well.
    QCOMPARE(picHere->size(), picHere->pixmap().deviceIndependentSize().toSize());
    QCOMPARE(picHere->y(), TwipsToPixelsY(120));
    // geometry().right() is the last pixel column, hence the +1. The gap to the right edge is 120
    // twips, the same as the top margin.
    QCOMPARE(picHere->geometry().right() + 1, oAbout->width() - TwipsToPixelsX(120));
    // Nothing else lies under it.
    const auto cLabels = oAbout->findChildren<QLabel*>();
    for (const QLabel* pLabel : cLabels) {
        if (pLabel == picHere || pLabel->text().isEmpty())
            continue;
        // Takes the width the text needs from the size hint, not the label's full width. A wide
        // label whose text ends before the logo therefore still passes.
        const QRect oText(pLabel->pos(), QSize(pLabel->sizeHint().width(), pLabel->height()));
        QVERIFY2(!oText.intersects(picHere->geometry()), qPrintable(pLabel->objectName()));
    }
}

void tst_frmAbout::focusGoesToTheHiddenBoxOnActivation()
{
    const auto oAbout = Open();
    QVERIFY(Activate(oAbout.get()));
    const auto* txt1 = oAbout->findChild<QLineEdit*>(QStringLiteral("txt1"));
    QCOMPARE(QApplication::focusWidget(), txt1);
    // txt1 lies outside the dialog's rectangle, so the user cannot see it while it takes the
    // keystrokes.
    QVERIFY(!oAbout->rect().intersects(txt1->geometry()));

    // The user moves the focus, works elsewhere and comes back.
    oAbout->findChild<QPushButton*>(QStringLiteral("cmdOk"))->setFocus();
    // A second top-level window takes the activation away, so returning to the dialog is a fresh
    // activation.
    QWidget elsewhere;
    elsewhere.setGeometry(10, 10, 100, 60);
    elsewhere.show();
    QVERIFY(Activate(&elsewhere));
    QVERIFY(Activate(oAbout.get()));
    QCOMPARE(QApplication::focusWidget(), txt1);
}

void tst_frmAbout::linkOpensTheHomePage()
{
    const auto oAbout = Open();
    // Both the link text and the picture beside it call the callback, and the dialog stays open
    // afterwards.
    QTest::mouseClick(Label(oAbout.get(), "lblHomePage"), Qt::LeftButton);
    QCOMPARE(iHomePageCalls, 1);
    QTest::mouseClick(Label(oAbout.get(), "imgHomePage"), Qt::LeftButton);
    QCOMPARE(iHomePageCalls, 2);
    QVERIFY(oAbout->isVisible());

    // Only a left click on the link counts.
    QTest::mouseClick(Label(oAbout.get(), "lblHomePage"), Qt::RightButton);
    QTest::mouseClick(Label(oAbout.get(), "lblTitle"), Qt::LeftButton);
    QTest::mouseClick(oAbout.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(iHomePageCalls, 2);

    // Without a way to the home page the link does nothing.
    frmAbout noLink({});
    noLink.show();
    QTest::mouseClick(noLink.findChild<QLabel*>(QStringLiteral("lblHomePage")), Qt::LeftButton);
    QVERIFY(noLink.isVisible());
}

void tst_frmAbout::closing_data()
{
    QTest::addColumn<int>("key");
    // 0 stands for a mouse click on the Close button instead of a key.
    QTest::newRow("Close button") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void tst_frmAbout::closing()
{
    QFETCH(int, key);
    const auto oAbout = Open();
    QVERIFY(Activate(oAbout.get()));
    if (key == 0)
        QTest::mouseClick(oAbout->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(!oAbout->isVisible());
    // Closing must not count as a visit to the home page.
    QCOMPARE(iHomePageCalls, 0);
}

void tst_frmAbout::screenshot()
{
    // Puts the real logo beside the executable so that it appears in the picture. QFile::copy does
    // not overwrite an existing file, and init has removed any old one; cleanup removes the copy
    // again.
    QFile::copy(SourceLogo(), LogoBesideTheProgram());
    const auto oAbout = Open();
    QVERIFY(Activate(oAbout.get()));
    QVERIFY(!SaveScreenshot(oAbout.get(), QStringLiteral("frmAbout")).isEmpty());
}

QTEST_MAIN(tst_frmAbout)

#include "tst_frmAbout.moc"
