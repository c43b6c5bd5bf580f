#pragma once

// One running Orvane per user: the first start listens on a local socket
// named from the instance mark and the user; a later start hands its command
// line (or "_OPEN") over and ends once the first has taken it.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kInstanceMark = "64141c55-ae6c-48ab-8d36-d2b68d57529a";
    // The text a start without arguments hands over.
    static constexpr const char* kOpenCommand = "_OPEN";
    // The longest text handed over, in UTF-8: more than any command line the
    // system lets through (Linux allows at most 6 MB of arguments, which
    // quoting and the conversion to UTF-8 may make three times as long).
    static constexpr qsizetype kMaxHandOverBytes = 32 * 1024 * 1024;

    enum class HandOverResult {
        NoInstance, // nobody listens: this start is the running instance
        Taken,      // the running instance has the text
        Refused     // it is running but would not take the text (too long)
    };

    explicit SingleInstance(QObject* pParent = nullptr);
    ~SingleInstance() override;

    // Hands sText to a running instance and waits until it has taken it.
    HandOverResult HandOver(const QString& sText, int iTimeoutMilliseconds = 10000);
    // Becomes the running instance; a socket left by a crashed instance is
    // taken over. False when the socket cannot be made.
    bool Listen();
    QString ServerName() const { return sServerName; }

signals:
    // A later start's text arrived. The later start has had its answer
    // already and the socket is gone: whatever handles the text may take
    // its time (a message box) without keeping anyone waiting.
    void received(const QString& sText);

private:
    void Accept();
    void ReadFrom(QLocalSocket* pSocket);

    QString sServerName;
    QLocalServer* pServer = nullptr;
};
