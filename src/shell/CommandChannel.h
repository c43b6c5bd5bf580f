#pragma once

// Alerts handed to a command of the user's: the program runs with its
// arguments as given (no shell reads them), the alert's JSON on its standard
// input and ORVANE_TITLE and ORVANE_URL in its environment. A run that takes
// longer than the limit is killed; what it writes goes to the debug log.
// A few run at once; more wait their turn, and a long queue drops its
// oldest.

#include "AlertChannel.h"

#include <QObject>
#include <QQueue>
#include <QStringList>
#include <functional>

class QProcess;

class CommandChannel : public QObject, public AlertChannel {
    Q_OBJECT

public:
    struct Result {
        bool bRan = false;
        int iExitCode = -1;
        bool bKilled = false;
        QString sReport;
    };
    static constexpr int kLimitMs = 10000;
    static constexpr int kMaxRunning = 4;
    static constexpr int kMaxWaiting = 64;
    // The most of a run's output that reaches the log.
    static constexpr qsizetype kMaxOutputBytes = 16 * 1024;

    explicit CommandChannel(QObject* pParent = nullptr, int iLimitMs = kLimitMs);
    ~CommandChannel() override;

    // The program and then its arguments, one to a line; empty lines at the
    // end do not count.
    void SetCommand(const QString& sLines);
    static QStringList SplitCommand(const QString& sLines);
    void SetPluginNamer(std::function<QString(qint16)> fnNamer) { fnPluginName = std::move(fnNamer); }

    // AlertChannel
    void Deliver(const AlertNotice& oNotice) override;
    // As Deliver, with the report in finished.
    void Send(const AlertNotice& oNotice, int iTag);

    int Running() const { return iRunning; }

signals:
    void finished(int iTag, const CommandChannel::Result& oResult);

private:
    struct Run {
        QStringList cCommand;
        QByteArray input;
        QString sTitle;
        QString sURL;
        int iTag = -1;
    };
    void StartNext();
    void Start(const Run& oRun);

    int iLimitMs;
    QStringList cCommand;
    std::function<QString(qint16)> fnPluginName;
    QQueue<Run> cWaiting;
    int iRunning = 0;
};
