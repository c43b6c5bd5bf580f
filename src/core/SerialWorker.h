#pragma once

// One thread of its own that runs jobs one after the other, in the order
// they were posted: the disk work the interface thread must not wait for.
// Whatever a job touches belongs to that thread while the job runs; results
// go back by a queued call to an object on the interface thread.

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <deque>
#include <functional>
#include <thread>

class SerialWorker {
public:
    using Job = std::function<void()>;

    // sName names the thread for the debugger and the system's tools.
    explicit SerialWorker(const QString& sName);
    // Finish(): the jobs posted so far still run.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues a job; after Finish it is dropped.
    void Post(Job job);
    // Blocks until every job posted before has run.
    void WaitForIdle();
    // Runs the jobs that are queued, then ends the thread and waits for it.
    // At the end of the program: nothing posted so far is lost.
    void Finish();
    // Whether the calling code runs on the worker's thread.
    bool IsWorkerThread() const;
    // True once Finish began: a long job may stop early between its steps.
    bool IsFinishing() const;

private:
    void Run();

    mutable QMutex oMutex;
    QWaitCondition oWork;
    QWaitCondition oIdle;
    std::deque<Job> cJobs;
    bool bFinishing = false;
    bool bBusy = false;
    std::thread oThread;
};
