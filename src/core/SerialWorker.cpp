/*
 * Runs jobs on a single std::thread. Run takes them from a mutex-guarded deque in posting order
 * and calls each one with the mutex released. bBusy covers the job in progress, so WaitForIdle
 * waits for both the queue and the running job. Once Finish sets bFinishing, Post drops new jobs
 * and Run drains the queue before leaving.
 */
#include "SerialWorker.h"

#include <pthread.h>

SerialWorker::SerialWorker(const QString& sName)
{
    // The members Run uses are built before the constructor body runs, so the thread may start at
    // once.
    oThread = std::thread([this] { Run(); });
#ifdef __linux__
    // The system keeps at most 15 characters of a thread's name.
    pthread_setname_np(oThread.native_handle(), sName.left(15).toLocal8Bit().constData());
#else
    Q_UNUSED(sName);
#endif
}

SerialWorker::~SerialWorker()
{
    Finish();
}

void SerialWorker::Post(Job job)
{
    const QMutexLocker oLock(&oMutex);
    if (bFinishing)
        return;
    cJobs.push_back(std::move(job));
    oWork.wakeOne();
}

void SerialWorker::WaitForIdle()
{
    // Waiting here from a job would deadlock, because that job keeps the worker busy.
    if (IsWorkerThread())
        return;
    QMutexLocker oLock(&oMutex);
    while (!cJobs.empty() || bBusy)
        oIdle.wait(&oMutex);
}

void SerialWorker::Finish()
{
    {
        const QMutexLocker oLock(&oMutex);
        bFinishing = true;
        oWork.wakeOne();
    }
    // A job that calls Finish must not join its own thread.
    if (oThread.joinable() && !IsWorkerThread())
        oThread.join();
}

bool SerialWorker::IsWorkerThread() const
{
    return std::this_thread::get_id() == oThread.get_id();
}

bool SerialWorker::IsFinishing() const
{
    const QMutexLocker oLock(&oMutex);
    return bFinishing;
}

void SerialWorker::Run()
{
    QMutexLocker oLock(&oMutex);
    for (;;) {
        while (cJobs.empty() && !bFinishing)
            oWork.wait(&oMutex);
        // The queue can be empty here only with bFinishing set, so every queued job has run before
        // the loop ends.
        if (cJobs.empty())
            break;
        Job job = std::move(cJobs.front());
        cJobs.pop_front();
        bBusy = true;
        oLock.unlock();
        job();
        // Whatever the job held goes before the worker counts as idle.
        job = nullptr;
        oLock.relock();
        bBusy = false;
        // Idle is signalled only on an empty queue, the same condition WaitForIdle loops on.
        if (cJobs.empty())
            oIdle.wakeAll();
    }
    bBusy = false;
    oIdle.wakeAll();
}
