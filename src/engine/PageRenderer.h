#pragma once

// Pages that build their content with scripts are read after a browser
// engine has run them. The engine itself never loads one: it hands such
// pages to this class, which runs our helper program (orvane-render, the only
// part of Orvane that links Qt WebEngine) and talks to it over a private
// socket. A user without such plugins never starts the helper and pays
// nothing for it.
//
// The helper starts on the first page and serves the pages after it, at
// most kPagesAtOnce at a time, the rest waiting here (urgent ones first); it
// ends after some idle minutes. A helper that dies, does not answer in time,
// says something we cannot read, or grows past the memory limit of the
// settings is killed with all its processes: the pages it had fail, and the
// next page starts a fresh helper.
//
// What the helper sends back was made by web pages: it is read with the
// caps of RenderProtocol, and a rendered document is held to the page cap
// of a download.

#include "HttpTransfer.h"
#include "RenderProtocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLocalSocket;
class QProcess;
class QThread;

class PageRenderer : public QObject {
    Q_OBJECT

public:
    static constexpr int kPagesAtOnce = 2;
    static constexpr int kDefaultIdleMs = 5 * 60 * 1000;

    struct Options {
        QString sHelperProgram; // the helper's path; empty: rendering fails
        QString sProfileFolder; // where the browser keeps cookies and storage
        int iIdleMs = kDefaultIdleMs;
        // From the start of a page in the helper to its answer: the deadline
        // of a download.
        int iDeadlineMs = kFetchTimeoutMs;
    };

    explicit PageRenderer(Options oOptions, QObject* pParent = nullptr);
    // Ends the helper; pages still on their way get no answer.
    ~PageRenderer() override;
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // Renders sURL (credentials may be in its user information; a POST of
    // postData when it is not empty) and hands the result to fnDone, once,
    // never from within this call: the document as the page's scripts left
    // it, as a download's body (UTF-8, text/html), with the download's flags.
    using Done = std::function<void(HttpBytesResult)>;
    quint64 Render(const QString& sURL, const QByteArray& postData, bool bUrgent, Done fnDone);
    // Somebody waits for it now: ahead of the others still waiting.
    void MakeUrgent(quint64 iTicket);
    // Not wanted any more: fnDone will not run.
    void Cancel(quint64 iTicket);

    // "Clear the browser data": ends the helper (pages on their way fail),
    // then removes the browser's folder away from the interface thread.
    // Pages asked for meanwhile wait. fnDone gets whether it is gone.
    void ClearBrowserData(std::function<void(bool bCleared)> fnDone);

    bool IsHelperRunning() const;
    // 0 when no helper runs.
    qint64 HelperPid() const;
    // The helper's memory with all its processes, in bytes; -1 without one.
    qint64 HelperMemory() const;

signals:
    // The helper ended, for whatever reason.
    void helperEnded();

private:
    struct Job {
        quint64 iTicket = 0;
        QString sURL;
        QByteArray postData;
        Done fnDone;
        QElapsedTimer oSent; // started when it went to the helper
    };

    void Pump();
    bool StartHelper();
    void SendJob(Job oJob);
    void ReadAnswers();
    void Deliver(Job& oJob, HttpBytesResult oResult);
    void FailLater(Job oJob, const QString& sWhy);
    void CheckHelper();
    void StopWhenIdle();
    // Kills the helper at once; sWhy goes to the debug log.
    void KillHelper(const QString& sWhy);
    // After the helper's end: its pages fail, and what waits goes on.
    void HelperGone(const QString& sWhy);
    void RemoveProfile();

    Options oOptions;
    std::unique_ptr<QProcess> oProcess;
    std::unique_ptr<QLocalSocket> oSocket;
    std::unique_ptr<RenderProtocol::FrameReader> oReader;
    qint64 iHelperPid = 0;
    std::vector<Job> cUrgent;
    std::vector<Job> cWaiting;
    std::map<quint32, Job> cSent;
    // Pages that fail before they reach the helper, told from the event loop.
    std::vector<Job> cFailing;
    quint64 iLastTicket = 0;
    QTimer oIdle;
    // While a helper runs: its answers' deadlines and its memory.
    QTimer oWatch;
    // A helper asked to end by itself that takes too long about it.
    QTimer oEndingTimeout;
    bool bEnding = false;
    bool bClearing = false;
    std::vector<std::function<void(bool)>> cClearDone;
    QPointer<QThread> pClearing;
};
