/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of fnExit on the event loop. The handler writes one
 * byte into one end of a socket pair, and a notifier owned by pContext reads it at the other end
 * and calls fnExit.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the event loop reads the
// other end and does the real work.
int g_aSignalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t iWritten = ::write(g_aSignalPipe[0], &c, 1);
}

} // namespace

void WatchTerminationSignals(QObject* pContext, std::function<void()> fnExit)
{
    // Only the first successful call sets anything up.
    if (g_aSignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_aSignalPipe) != 0)
        return;
    auto* pNotifier = new QSocketNotifier(g_aSignalPipe[1], QSocketNotifier::Read, pContext);
    QObject::connect(pNotifier, &QSocketNotifier::activated, pContext,
                     [pNotifier, fnExit = std::move(fnExit)] {
                         // Kept off while the byte is read and fnExit runs.
                         pNotifier->setEnabled(false);
                         char c = 0;
                         [[maybe_unused]] const ssize_t iRead = ::read(g_aSignalPipe[1], &c, 1);
                         fnExit();
                         pNotifier->setEnabled(true);
                     });

    struct sigaction oAction = {};
    oAction.sa_handler = OnSignal;
    sigemptyset(&oAction.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume.
    oAction.sa_flags = SA_RESTART;
    for (const int iSignal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(iSignal, &oAction, nullptr);
}
