#pragma once

// The developers' window of a debug build: the trace log and a few live
// counters (uptime, downloads, open windows, the idle monitor). The main
// window opens it at start-up; while it is open the scheduler looks for due
// plugins twice as often.

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class modIdle;

class frmDebug : public QWidget {
    Q_OBJECT

public:
    // The window's own tick and the lines the log keeps.
    static constexpr int kTickMilliseconds = 500;
    static constexpr int kMaximumLogLines = 5000;
    // The main window's update interval while this window is open.
    static constexpr int kUpdateMilliseconds = 7500;

    // tmrUpdate is the main window's update timer and oIdle its idle
    // monitor; both must outlive the window. fnProgramEnding tells whether
    // the program is on its way out.
    frmDebug(QTimer& tmrUpdate, modIdle& oIdle, std::function<bool()> fnProgramEnding,
             QWidget* pParent = nullptr);
    ~frmDebug() override;

    // One step of the 500 ms timer: counts it and refreshes every value.
    void Tick();
    qint64 Ticks() const { return lTicks; }

    // Adds one finished log line and moves the caret after it.
    void AppendLog(const QString& sLine);

    // The program's windows, one a line: class name, two tabs, the caption
    // in double quotes, CR LF. "..." shows this.
    static QString ListOpenWindows();
    // How many windows the program has, shown or hidden.
    static int CountOpenWindows();

    // True when the program was already ending as the window was made: it
    // then never shows and closes at once instead.
    bool IsClosedAtOnce() const { return bClosedAtOnce; }

    void setVisible(bool bVisible) override;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    enum Value {
        Uptime,
        BytesDownloaded,
        BytesPerSecond,
        PagesDownloaded,
        FormsLoaded,
        AnimatedNotifications,
        StickyNotifications,
        IdleSetting,
        IdleRightNow,
        AreWeIdle,
        ValueCount
    };

    void BuildWindow();
    void LayoutLog();
    void ShowOpenWindows();

    modIdle& oIdle;
    std::function<bool()> fnProgramEnding;
    qint64 lTicks = 0;
    bool bClosedAtOnce = false;

    QPlainTextEdit* txtLog;
    QPushButton* cmdClear;
    QPushButton* cmdWindows;
    std::array<QLabel*, ValueCount> cCaptions{};
    std::array<QLabel*, ValueCount> cValues{};
    QTimer* tmrDebug;
};
