#include "frmDebug.h"

#include "DebugLog.h"
#include "ScreenTwips.h"
#include "frmOrvane.h"
#include "frmStickyOrvane.h"
#include "modIdle.h"
#include "modUtilitiesUi.h"
#include "modXPTheme.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace {

// The window's first inside size, in twips.
constexpr int kWidthTwips = 7800;
constexpr int kHeightTwips = 7800;

constexpr int kMargin = 120;
constexpr int kRowHeight = 255;
constexpr int kCaptionWidth = 3000;
constexpr int kValueLeft = 3180;
constexpr int kValueWidth = 2400;
constexpr int kLogTop = 2880;
constexpr int kButtonHeight = 345;
constexpr int kClearWidth = 1095;
constexpr int kButtonGap = 75;
// What the log box leaves free at the right and at the bottom.
constexpr int kLogRightSpace = 270;
constexpr int kLogBottomSpace = 600;

const QString kCaption = QStringLiteral("Debug Window");

// "#,##0": whole numbers with the digit groups of the user's own regional
// settings (QLocale::system(), which groups digits even in the C locale).
QString FormatCount(qint64 lValue)
{
    return QLocale::system().toString(lValue);
}

// The windows that belong to the program, shown or hidden. Menus and tool
// tips are top-level widgets as well, but only passing ones.
bool IsProgramWindow(const QWidget* pWidget)
{
    if (!pWidget->isWindow())
        return false;
    const Qt::WindowType type = pWidget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

template <typename Window> int CountShown()
{
    int iCount = 0;
    const auto cWindows = QApplication::topLevelWidgets();
    for (const QWidget* pWindow : cWindows) {
        if (qobject_cast<const Window*>(pWindow) && pWindow->isVisible())
            ++iCount;
    }
    return iCount;
}

} // namespace

frmDebug::frmDebug(QTimer& tmrUpdate, modIdle& oIdle, std::function<bool()> fnProgramEnding, QWidget* pParent)
    : QWidget(pParent, Qt::Window), oIdle(oIdle), fnProgramEnding(std::move(fnProgramEnding)),
      txtLog(new QPlainTextEdit(this)), cmdClear(new QPushButton(QStringLiteral("&Clear"), this)),
      cmdWindows(new QPushButton(QStringLiteral("..."), this)), tmrDebug(new QTimer(this))
{
    BuildWindow();
    ApplyButtonTheme(this);

    if (this->fnProgramEnding && this->fnProgramEnding()) {
        // Too late for a window: it closes as soon as it is shown, and the
        // main window's timer is left as it is.
        bClosedAtOnce = true;
        return;
    }

    // With this window open the scheduler looks for due plugins twice as
    // often, so that a developer sees the effect of a change sooner.
    tmrUpdate.setInterval(kUpdateMilliseconds);
    tmrUpdate.start();

    SetDebugLogSink([this](const QString& sLine) {
        // Nothing is logged any more once the program has begun to end.
        if (this->fnProgramEnding && this->fnProgramEnding())
            return;
        AppendLog(sLine);
    });
    tmrDebug->start();
}

frmDebug::~frmDebug()
{
    if (!bClosedAtOnce)
        SetDebugLogSink({});
}

void frmDebug::BuildWindow()
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));

    static constexpr std::array<const char*, ValueCount> cNames = {"Uptime",
                                                                   "BytesDownloaded",
                                                                   "BytesPerSecond",
                                                                   "PagesDownloaded",
                                                                   "FormsLoaded",
                                                                   "AnimatedNotifications",
                                                                   "StickyNotifications",
                                                                   "IdleSetting",
                                                                   "IdleRightNow",
                                                                   "AreWeIdle"};
    const std::array<QString, ValueCount> cTexts = {QStringLiteral("Uptime (h):"),
                                                    QStringLiteral("Bytes downloaded:"),
                                                    QStringLiteral("Bytes downloaded/s:"),
                                                    QStringLiteral("Pages downloaded:"),
                                                    QStringLiteral("Total forms loaded:"),
                                                    QStringLiteral("Active animated notifications:"),
                                                    QStringLiteral("Active sticky notifications:"),
                                                    QStringLiteral("Idle Setting (s):"),
                                                    QStringLiteral("Idle right now for (s):"),
                                                    QStringLiteral("Are we idle?:")};
    for (int i = 0; i < ValueCount; ++i) {
        const int lTop = kMargin + i * kRowHeight;
        auto* pCaption = new QLabel(cTexts[std::size_t(i)], this);
        pCaption->setObjectName(u"lbl" + QLatin1String(cNames[std::size_t(i)]) + u"Caption");
        SetGeometryTwips(pCaption, kMargin, lTop, kCaptionWidth, kRowHeight);
        auto* pValue = new QLabel(i == AreWeIdle ? QStringLiteral("False") : QStringLiteral("0"), this);
        pValue->setObjectName(u"lbl" + QLatin1String(cNames[std::size_t(i)]));
        pValue->setTextFormat(Qt::PlainText);
        SetGeometryTwips(pValue, kValueLeft, lTop, kValueWidth, kRowHeight);
        cCaptions[std::size_t(i)] = pCaption;
        cValues[std::size_t(i)] = pValue;
    }

    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The log would otherwise grow for as long as the program runs; the
    // oldest lines make way for new ones.
    txtLog->setMaximumBlockCount(kMaximumLogLines);
    SetGeometryTwips(txtLog, kMargin, kLogTop, kWidthTwips - kMargin - kLogRightSpace,
                     kHeightTwips - kLogTop - kLogBottomSpace);

    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdClear->setAutoDefault(false);
    cmdWindows->setObjectName(QStringLiteral("cmdWindows"));
    cmdWindows->setAutoDefault(false);
    cmdWindows->setToolTip(QStringLiteral("List the open windows"));
    const int lClearLeft = kWidthTwips - kLogRightSpace - kClearWidth;
    SetGeometryTwips(cmdClear, lClearLeft, kMargin, kClearWidth, kButtonHeight);
    SetGeometryTwips(cmdWindows, lClearLeft, kMargin + kButtonHeight + kButtonGap, kClearWidth,
                     kButtonHeight);

    connect(cmdClear, &QPushButton::clicked, txtLog, &QPlainTextEdit::clear);
    connect(cmdWindows, &QPushButton::clicked, this, &frmDebug::ShowOpenWindows);

    tmrDebug->setObjectName(QStringLiteral("tmrDebug"));
    tmrDebug->setInterval(kTickMilliseconds);
    connect(tmrDebug, &QTimer::timeout, this, &frmDebug::Tick);
}

void frmDebug::setVisible(bool bVisible)
{
    if (bVisible && bClosedAtOnce) {
        close();
        return;
    }
    QWidget::setVisible(bVisible);
}

void frmDebug::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayoutLog();
}

void frmDebug::LayoutLog()
{
    // The log box keeps its corner and takes the rest of the window; a
    // window too small for it leaves it as it was.
    QRect oLog = txtLog->geometry();
    const int iWidth = width() - oLog.left() - TwipsToPixelsX(kLogRightSpace);
    const int iHeight = height() - oLog.top() - TwipsToPixelsY(kLogBottomSpace);
    if (iWidth > 0)
        oLog.setWidth(iWidth);
    if (iHeight > 0)
        oLog.setHeight(iHeight);
    txtLog->setGeometry(oLog);

    // The buttons keep their height and line up with the log's right edge.
    const int iLeft = oLog.right() + 1 - cmdClear->width();
    cmdClear->move(iLeft, cmdClear->y());
    cmdWindows->move(iLeft, cmdWindows->y());
}

void frmDebug::AppendLog(const QString& sLine)
{
    QTextCursor oCursor(txtLog->document());
    oCursor.movePosition(QTextCursor::End);
    // A new line of the box is what a line end is here.
    oCursor.insertText(sLine + u'\n');
    oCursor.movePosition(QTextCursor::End);
    txtLog->setTextCursor(oCursor);
    txtLog->ensureCursorVisible();
}

void frmDebug::Tick()
{
    ++lTicks;
    const qint64 lSeconds = lTicks / 2;
    const double dUptime = double(lTicks) / 2.0;
    const DownloadCounters oCounters = GetDownloadCounters();

    cValues[BytesDownloaded]->setText(FormatCount(oCounters.lBytes));
    cValues[PagesDownloaded]->setText(FormatCount(oCounters.lPages));
    // No time has passed before the first tick, and no rate either.
    const qint64 lRate = dUptime > 0 ? std::llround(double(oCounters.lBytes) / dUptime) : 0;
    cValues[BytesPerSecond]->setText(FormatCount(lRate));
    cValues[Uptime]->setText(QStringLiteral("%1:%2:%3")
                                 .arg(lSeconds / 3600)
                                 .arg(lSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(lSeconds % 60, 2, 10, QLatin1Char('0')));

    cValues[AnimatedNotifications]->setText(QString::number(CountShown<frmOrvane>()));
    cValues[StickyNotifications]->setText(QString::number(CountShown<frmStickyOrvane>()));
    cValues[FormsLoaded]->setText(QString::number(CountOpenWindows()));

    const qint64 lIdleFor = oIdle.GetIdleTimeSeconds();
    const bool bIdle = oIdle.IsIdle();
    cValues[IdleSetting]->setText(QString::number(oIdle.GetIdleSeconds()));
    cValues[IdleRightNow]->setText(QString::number(lIdleFor));
    cValues[AreWeIdle]->setText(bIdle ? QStringLiteral("True") : QStringLiteral("False"));

    setWindowTitle(kCaption + QStringLiteral(" (") + QString::number(lIdleFor) + u')' +
                   (bIdle ? QStringLiteral(" - Away") : QString()));
}

int frmDebug::CountOpenWindows()
{
    int iCount = 0;
    const auto cWindows = QApplication::topLevelWidgets();
    for (const QWidget* pWindow : cWindows) {
        if (IsProgramWindow(pWindow))
            ++iCount;
    }
    return iCount;
}

QString frmDebug::ListOpenWindows()
{
    QString sList;
    const auto cWindows = QApplication::topLevelWidgets();
    for (const QWidget* pWindow : cWindows) {
        if (IsProgramWindow(pWindow))
            sList += QLatin1String(pWindow->metaObject()->className()) + QStringLiteral("\t\t\"") +
                     pWindow->windowTitle() + QStringLiteral("\"\r\n");
    }
    return sList;
}

void frmDebug::ShowOpenWindows()
{
    ShowMessage(ListOpenWindows(), this);
}
