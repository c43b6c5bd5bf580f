#pragma once

#include <functional>

class QObject;

// Runs fnExit on the event loop when the process is asked to end (SIGTERM,
// SIGINT, SIGHUP on Unix), so that a logout or a service manager's stop ends
// the program as its own "Exit" does. Does nothing where there are no such
// signals.
void WatchTerminationSignals(QObject* pContext, std::function<void()> fnExit);
