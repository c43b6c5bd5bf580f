/*
 * Ignores both arguments, so platforms built with this file watch no signals.
 */
#include "TerminationSignals.h"

void WatchTerminationSignals(QObject*, std::function<void()>)
{}
