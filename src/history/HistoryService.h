#pragma once

// The program's value history: the database on a worker thread of its own,
// so that no write or read holds the interface. Passes are written in the
// order they come; reads come back to the interface thread by callback. A
// damaged database is set aside and a new one begun, a database that cannot
// be written pauses the history; the user is told of each once.

#include "HistoryRecorder.h"
#include "HistoryStore.h"
#include "SerialWorker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class HistoryService : public QObject, public HistoryRecorder {
    Q_OBJECT

public:
    // What the retention is at each pruning: the settings as they are then.
    using RetentionSource = std::function<HistoryRetention()>;
    using Clock = std::function<QDateTime()>;

    HistoryService(const QString& sFile, RetentionSource fnRetention, Clock fnNow = {});
    // Finish(): what was posted is still written.
    ~HistoryService() override;

    // Opens the database and prunes it, then again once a day.
    void Start();
    // At the end of the program: waits for what is queued; a pruning in
    // progress stops at its next step.
    void Finish();

    void RecordPass(QList<HistoryRow> cRows) override;
    void DeletePlugin(const QString& sPlugin);
    // Prunes now (as the daily timer does).
    void Prune();

    // The callbacks run on the interface thread, and only while pContext
    // lives.
    void ReadItems(const QString& sPlugin, QObject* pContext,
                   std::function<void(const QList<HistoryItem>&)> fnDone);
    void ReadValues(const QString& sPlugin, int iPosition, QObject* pContext,
                    std::function<void(const QList<HistoryValue>&)> fnDone);

    // Blocks until the worker has done what was posted (tests, benchmarks).
    void WaitForIdle();

    // The messages the user reads.
    static QString DamagedMessage(const QString& sFile);
    static QString PausedMessage();

signals:
    // One sentence for the user; each kind at most once a run.
    void problem(const QString& sMessage);

private:
    // Worker side.
    bool EnsureOpen();
    void Handle(HistoryStore::WriteFailure eFailure);
    void Tell(std::atomic<bool>& bTold, const QString& sMessage);
    // Runs fn on the interface thread while pContext lives.
    void BackToInterface(const QPointer<QObject>& pContext, std::function<void()> fn);

    const QString sFile;
    RetentionSource fnRetention;
    Clock fnNow;
    HistoryStore oStore; // used on the worker only
    std::atomic<bool> bToldDamaged{false};
    std::atomic<bool> bToldPaused{false};
    QTimer tmrPrune;
    // Last: it goes first, and with it every job that uses the rest.
    std::unique_ptr<SerialWorker> oWorker;
};
