/*
 * Qt Test cases for the debug window, which shows the uptime, download counters, idle state,
 * open-window counts and a log. Open() builds each window with the test's own update timer, an
 * idle module fed from lIdleMilliseconds through SettableIdleSource, and a lambda that reports
 * bEnding. Open() also stops the window's own tmrDebug, so the tests call Tick() by hand, each
 * tick counting as half a second. init resets this shared state before every test. cleanup deletes
 * any debug or alert windows left open and flushes deferred deletes before it releases the idle
 * module. The download counters belong to the whole process, so the first test relies on nothing
 * having been counted yet.
 */
#include "DebugLog.h"
#include "MessageBoxDriver.h"
#include "PopupPlacement.h"
#include "ScreenTwips.h"
#include "TestIdleSources.h"
#include "WidgetShots.h"
#include "frmDebug.h"
#include "frmOrvane.h"
#include "frmStickyOrvane.h"
#include "modIdle.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Returns the text of a label found by object name. If there is no such label, it returns a "<no
// name>" marker, so the comparison fails with a readable value instead of crashing.
QString Value(const QWidget* pWindow, const char* pName)
{
    const auto* pLabel = pWindow->findChild<QLabel*>(QLatin1String(pName));
    return pLabel ? pLabel->text() : QStringLiteral("<no %1>").arg(QLatin1String(pName));
}

// Finds the log box by object name; callers assume it exists and use the result directly.
QPlainTextEdit* Log(const QWidget* pWindow)
{
    return pWindow->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"));
}

void DeleteClosed()
{
    // Runs the deletions queued by deleteLater, which would otherwise wait for the event loop, so
    // QPointers to closed windows turn null at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_frmDebug : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Runs first: the download counters belong to the whole program and
    // nothing has been downloaded yet.
    void uptimeOfAnHourTwoMinutesFiveSeconds();
    void downloadCountersWithDigitGroups();
    void countsOpenWindows();
    void idleValuesAndCaption();
    void openingQuickensTheUpdateTimer();
    void openingWhileEndingClosesAtOnce();
    void logLinesAppendWithCaretAtEnd();
    void logKeepsTheNewestLines();
    void clearEmptiesTheLog();
    void resizingFollowsTheWindow();
    void listOfOpenWindows();
    void screenshot();

private:
    QPointer<frmDebug> Open();

    // The update timer handed to every window. Opening a window sets it to kUpdateMilliseconds and
    // starts it; init puts it back to 15000 ms, stopped.
    QTimer tmrUpdate;
    // The SettableIdleSource made in init reads this variable, so assigning to it changes the idle
    // time the window sees on its next tick.
    qint64 lIdleMilliseconds = 0;
    std::unique_ptr<modIdle> oIdle;
    // Returned by the lambda handed to each window; true means the program is ending.
    bool bEnding = false;
    QNetworkAccessManager oTransfer;
    // The popups of the test go here.
    PopupPlacement oPlacement;
};

void tst_frmDebug::init()
{
    tmrUpdate.stop();
    tmrUpdate.setInterval(15000);
    lIdleMilliseconds = 0;
    // A fresh idle module for each test, so an idle setting changed in one test does not carry
    // over into the next.
    oIdle = std::make_unique<modIdle>(std::make_unique<SettableIdleSource>(lIdleMilliseconds));
    bEnding = false;
}

void tst_frmDebug::cleanup()
{
    // Only debug windows and AlertWindowBase windows are deleted here; other top-level widgets are
    // left alone.
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows)
        if (qobject_cast<frmDebug*>(pWindow) || qobject_cast<AlertWindowBase*>(pWindow))
            delete pWindow;
    DeleteClosed();
    // Released only after the windows are gone, since each window was given a reference to it.
    oIdle.reset();
}

QPointer<frmDebug> tst_frmDebug::Open()
{
    // Not owned here: cleanup deletes the window, or it deletes itself later. The returned
    // QPointer lets tests see when that has happened.
    auto* pWindow = new frmDebug(tmrUpdate, *oIdle, [this] { return bEnding; });
    // The test gives the ticks itself.
    if (auto* pTimer = pWindow->findChild<QTimer*>(QStringLiteral("tmrDebug")))
        pTimer->stop();
    pWindow->show();
    return pWindow;
}

void tst_frmDebug::uptimeOfAnHourTwoMinutesFiveSeconds()
{
    // Zero bytes counted so far confirms that this test runs first.
    QCOMPARE(GetDownloadCounters().lBytes, qint64(0));
    const QPointer<frmDebug> pWindow = Open();
    // Before any tick, the uptime shows a plain 0 instead of the h:mm:ss form.
    QCOMPARE(Value(pWindow, "lblUptime"), QStringLiteral("0"));
    QCOMPARE(Value(pWindow, "lblAreWeIdle"), QStringLiteral("False"));

    pWindow->Tick();
    // Half a second: no whole second yet, and no rate without downloads.
    QCOMPARE(Value(pWindow, "lblUptime"), QStringLiteral("0:00:00"));
    QCOMPARE(Value(pWindow, "lblBytesPerSecond"), QStringLiteral("0"));

    // 7450 ticks of half a second are 3725 seconds, which is 1 hour, 2 minutes and 5 seconds.
    while (pWindow->Ticks() < 7450)
        pWindow->Tick();
    QCOMPARE(Value(pWindow, "lblUptime"), QStringLiteral("1:02:05"));
    QCOMPARE(Value(pWindow, "lblBytesPerSecond"), QStringLiteral("0"));
    QCOMPARE(Value(pWindow, "lblBytesDownloaded"), QStringLiteral("0"));
    QCOMPARE(Value(pWindow, "lblPagesDownloaded"), QStringLiteral("0"));
}

void tst_frmDebug::downloadCountersWithDigitGroups()
{
    if (!kDebugBuild)
        QSKIP("the counters only count in a debug build");
    QCOMPARE(GetDownloadCounters().lBytes, qint64(0));
    const QPointer<frmDebug> pWindow = Open();
    // Two downloads, 12000 + 345 = 12345 bytes in all.
    CountDownload(12000);
    CountDownload(345);

    // Three seconds.
    for (int i = 0; i < 6; ++i)
        pWindow->Tick();

    // Grouped the way the user's regional settings group digits; five
    // digits are grouped alike in every common locale.
    const QString sGroup = QLocale::system().groupSeparator();
    QCOMPARE(Value(pWindow, "lblBytesDownloaded"), u"12" + sGroup + u"345");
    QCOMPARE(Value(pWindow, "lblPagesDownloaded"), QStringLiteral("2"));
    // 12345 bytes over six half-second ticks, which is three seconds, give 12345 / 3 = 4115 bytes
    // per second.
    QCOMPARE(Value(pWindow, "lblBytesPerSecond"), u"4" + sGroup + u"115");

    // In the first half second the rate is twice what arrived.
    const QPointer<frmDebug> pFresh = Open();
    pFresh->Tick();
    // The new window counts time from zero, but the global byte count is still 12345. After one
    // half-second tick the rate is 12345 / 0.5 = 24690.
    QCOMPARE(Value(pFresh, "lblBytesPerSecond"), u"24" + sGroup + u"690");
}

void tst_frmDebug::countsOpenWindows()
{
    const QPointer<frmDebug> pWindow = Open();
    pWindow->Tick();
    // The count already includes this window and anything else open, so later counts are compared
    // against this baseline.
    const int iBefore = Value(pWindow, "lblFormsLoaded").toInt();
    QVERIFY(iBefore >= 1);
    QCOMPARE(Value(pWindow, "lblAnimatedNotifications"), QStringLiteral("0"));

    // Four windows are added: one shown frmOrvane, two shown sticky windows and one hidden
    // frmOrvane. The Qt::Popup widget is not counted, which gives iBefore + 4.
    auto* pPopup = new frmOrvane(oTransfer, oPlacement);
    pPopup->show();
    for (int i = 0; i < 2; ++i)
        (new frmStickyOrvane(oTransfer, oPlacement))->show();
    // A hidden copy, as the tray history keeps them, is loaded but shows
    // no notification.
    new frmOrvane(oTransfer, oPlacement);
    // A menu is no window of its own.
    auto* pMenuOwner = new QWidget;
    pMenuOwner->setWindowFlag(Qt::Popup);
    pMenuOwner->show();
    const std::unique_ptr<QWidget> oMenuOwner(pMenuOwner);

    pWindow->Tick();
    // Only the shown frmOrvane counts as an animated notification.
    QCOMPARE(Value(pWindow, "lblAnimatedNotifications"), QStringLiteral("1"));
    QCOMPARE(Value(pWindow, "lblStickyNotifications"), QStringLiteral("2"));
    QCOMPARE(Value(pWindow, "lblFormsLoaded"), QString::number(iBefore + 4));
}

void tst_frmDebug::idleValuesAndCaption()
{
    const QPointer<frmDebug> pWindow = Open();
    // With the setting at 60 seconds, the window reports idle only above it: 60000 ms is not idle,
    // while 61000 ms is.
    oIdle->SetIdleSeconds(60);

    struct Case {
        qint64 lMilliseconds;
        const char* pRightNow;
        const char* pIdle;
        const char* pCaption;
    };
    // The right-now value is shown in seconds, so 5400 ms appears as 5. When idle, the caption
    // adds the value in brackets and then " - Away".
    const Case cCases[] = {
        {5'400, "5", "False", "Debug Window (5)"},
        {60'000, "60", "False", "Debug Window (60)"},
        {61'000, "61", "True", "Debug Window (61) - Away"},
        // The desktop cannot tell.
        {-1, "-1", "False", "Debug Window (-1)"},
    };
    for (const Case& oCase : cCases) {
        lIdleMilliseconds = oCase.lMilliseconds;
        pWindow->Tick();
        QCOMPARE(Value(pWindow, "lblIdleSetting"), QStringLiteral("60"));
        QCOMPARE(Value(pWindow, "lblIdleRightNow"), QLatin1String(oCase.pRightNow));
        QCOMPARE(Value(pWindow, "lblAreWeIdle"), QLatin1String(oCase.pIdle));
        QCOMPARE(pWindow->windowTitle(), QLatin1String(oCase.pCaption));
    }
}

void tst_frmDebug::openingQuickensTheUpdateTimer()
{
    const QPointer<frmDebug> pWindow = Open();
    // Opening a window puts the shared timer on the window's own interval and starts it.
    QCOMPARE(tmrUpdate.interval(), frmDebug::kUpdateMilliseconds);
    QVERIFY(tmrUpdate.isActive());
    QVERIFY(pWindow->isVisible());
    QCOMPARE(pWindow->windowTitle(), QStringLiteral("Debug Window"));

    // The window's own timer runs at 500 ms and drives Tick().
    auto* pWindowTimer = new frmDebug(tmrUpdate, *oIdle, {});
    const std::unique_ptr<frmDebug> oOwned(pWindowTimer);
    auto* pTimer = pWindowTimer->findChild<QTimer*>(QStringLiteral("tmrDebug"));
    QVERIFY(pTimer && pTimer->isActive());
    QCOMPARE(pTimer->interval(), 500);
    pTimer->stop();
    // Invoking the signal with a direct connection runs the connected slot right away. One call
    // gives exactly one tick, without waiting 500 ms.
    QVERIFY(QMetaObject::invokeMethod(pTimer, "timeout", Qt::DirectConnection));
    QCOMPARE(pWindowTimer->Ticks(), qint64(1));
}

void tst_frmDebug::openingWhileEndingClosesAtOnce()
{
    bEnding = true;
    QPointer<frmDebug> pWindow = Open();
    // A window opened while the program ends closes itself straight away. Here it may already be
    // deleted or only hidden; once deferred deletes have run, the QPointer is null.
    QVERIFY(pWindow.isNull() || !pWindow->isVisible());
    DeleteClosed();
    QVERIFY(pWindow.isNull());

    // The update timer is left as it was, and nothing is logged to a window
    // that is gone.
    QCOMPARE(tmrUpdate.interval(), 15000);
    QVERIFY(!tmrUpdate.isActive());
    DebugLog(QStringLiteral("after the end"));
}

void tst_frmDebug::logLinesAppendWithCaretAtEnd()
{
    if (!kDebugBuild)
        QSKIP("the log only writes in a debug build");
    const QPointer<frmDebug> pWindow = Open();
    QPlainTextEdit* txtLog = Log(pWindow);
    QVERIFY(txtLog->isReadOnly());
    // Both scroll bars stay on whether or not the text needs them.
    QCOMPARE(txtLog->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(txtLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Each stamp is taken between these two clock readings, so either reading's short format is
    // accepted.
    const QDateTime dBefore = QDateTime::currentDateTime();
    DebugLog(QStringLiteral("first"));
    DebugLog(QStringLiteral("second: with a colon"));
    const QDateTime dAfter = QDateTime::currentDateTime();

    const QStringList cLines = txtLog->toPlainText().split(u'\n');
    // Every entry ends with a line break, so two lines split into three parts, the last of them
    // empty.
    QCOMPARE(cLines.size(), 3);
    QCOMPARE(cLines.last(), QString());
    const QStringList cTexts = {QStringLiteral("first"), QStringLiteral("second: with a colon")};
    for (int i = 0; i < 2; ++i) {
        const QString sSuffix = u": " + cTexts[i];
        QVERIFY2(cLines[i].endsWith(sSuffix), qPrintable(cLines[i]));
        // The date and time as the system writes them by default, taken
        // between the two readings of the clock.
        const QString sStamp = cLines[i].chopped(sSuffix.size());
        const QStringList cPossible = {QLocale::system().toString(dBefore, QLocale::ShortFormat),
                                       QLocale::system().toString(dAfter, QLocale::ShortFormat)};
        QVERIFY2(cPossible.contains(sStamp), qPrintable(sStamp));
    }
    QVERIFY(txtLog->textCursor().atEnd());

    // Once the program is ending, nothing more is written.
    bEnding = true;
    DebugLog(QStringLiteral("too late"));
    QVERIFY(!txtLog->toPlainText().contains(u"too late"));
    bEnding = false;

    // When the window goes, so does its place in the log.
    delete pWindow.data();
    DebugLog(QStringLiteral("nobody listens"));
}

void tst_frmDebug::logKeepsTheNewestLines()
{
    const QPointer<frmDebug> pWindow = Open();
    // Ten lines over the limit force the oldest lines out.
    const int iLines = frmDebug::kMaximumLogLines + 10;
    for (int i = 1; i <= iLines; ++i)
        pWindow->AppendLog(QStringLiteral("line %1").arg(i));

    QPlainTextEdit* txtLog = Log(pWindow);
    QVERIFY(txtLog->blockCount() <= frmDebug::kMaximumLogLines);
    const QStringList cLines = txtLog->toPlainText().split(u'\n');
    // The text ends with a line break, so the newest line is the second-to-last part.
    QCOMPARE(cLines.at(cLines.size() - 2), QStringLiteral("line %1").arg(iLines));
    QVERIFY(!txtLog->toPlainText().contains(QStringLiteral("line 1\n")));
    QVERIFY(txtLog->textCursor().atEnd());
}

void tst_frmDebug::clearEmptiesTheLog()
{
    const QPointer<frmDebug> pWindow = Open();
    pWindow->AppendLog(QStringLiteral("something"));
    QTest::mouseClick(pWindow->findChild<QPushButton*>(QStringLiteral("cmdClear")), Qt::LeftButton);
    QCOMPARE(Log(pWindow)->toPlainText(), QString());
}

void tst_frmDebug::resizingFollowsTheWindow()
{
    const QPointer<frmDebug> pWindow = Open();
    QPlainTextEdit* txtLog = Log(pWindow);
    const auto* cmdClear = pWindow->findChild<QPushButton*>(QStringLiteral("cmdClear"));
    const QPoint oCorner = txtLog->pos();
    const int iClearTop = cmdClear->y();

    const QList<QSize> cSizes = {QSize(900, 700), QSize(400, 500)};
    for (const QSize& oSize : cSizes) {
        pWindow->resize(oSize);
        QCOMPARE(txtLog->pos(), oCorner);
        // The log box keeps its top-left corner and grows with the window, leaving 270 twips to
        // the right and 600 twips below.
        QCOMPARE(txtLog->width(), oSize.width() - oCorner.x() - TwipsToPixelsX(270));
        QCOMPARE(txtLog->height(), oSize.height() - oCorner.y() - TwipsToPixelsY(600));
        QCOMPARE(cmdClear->geometry().right(), txtLog->geometry().right());
        // The Clear button moves only sideways: its right edge follows the log box's, and its top
        // stays where it was.
        QCOMPARE(cmdClear->y(), iClearTop);
    }

    // Too small for the log box: it keeps its last size; the button still
    // follows the box.
    const QSize oLast = txtLog->size();
    // Leaves 5 pixels past the log's corner, less than the margins take, so the log box keeps its
    // last size instead of shrinking to nothing.
    pWindow->resize(QSize(oCorner.x() + 5, oCorner.y() + 5));
    QCOMPARE(txtLog->size(), oLast);
    QCOMPARE(cmdClear->geometry().right(), txtLog->geometry().right());
}

void tst_frmDebug::listOfOpenWindows()
{
    const QPointer<frmDebug> pWindow = Open();
    auto* pSticky = new frmStickyOrvane(oTransfer, oPlacement);
    pSticky->setWindowTitle(QStringLiteral("Weather"));

    // One entry per open window, each ending in CR LF, so counting CR LF gives the window count.
    // Each entry is the class name, two tabs and the quoted title.
    const QString sList = frmDebug::ListOpenWindows();
    QVERIFY(sList.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(sList.count(QStringLiteral("\r\n")), frmDebug::CountOpenWindows());
    QVERIFY2(sList.contains(QStringLiteral("frmDebug\t\t\"Debug Window\"\r\n")), qPrintable(sList));
    QVERIFY2(sList.contains(QStringLiteral("frmStickyOrvane\t\t\"Weather\"\r\n")), qPrintable(sList));

    // "..." shows it in the program's message box.
    MessageBoxDriver driver(QMessageBox::Ok);
    QTest::mouseClick(pWindow->findChild<QPushButton*>(QStringLiteral("cmdWindows")), Qt::LeftButton);
    QVERIFY(driver.seen().bSeen);
    QCOMPARE(driver.seen().sTitle, QStringLiteral("Orvane"));
    QCOMPARE(driver.seen().sText, sList);
}

void tst_frmDebug::screenshot()
{
    const QPointer<frmDebug> pWindow = Open();
    // A few sample log lines, plus 7450 ticks for an uptime of 1:02:05, give the screenshot
    // realistic content.
    pWindow->AppendLog(
        QStringLiteral("13/12/2026 08:05: CreateDirectoryStructure (/home/user/.local/share/Orvane)"));
    pWindow->AppendLog(
        QStringLiteral("13/12/2026 08:05: Checking if directory exists: /home/user/.local/share/Orvane"));
    pWindow->AppendLog(QStringLiteral("13/12/2026 08:05: Yes"));
    for (int i = 0; i < 7450; ++i)
        pWindow->Tick();
    QVERIFY(QTest::qWaitForWindowExposed(pWindow));
    QVERIFY(!SaveScreenshot(pWindow, QStringLiteral("frmDebug")).isEmpty());
}

QTEST_MAIN(tst_frmDebug)

#include "tst_frmDebug.moc"
