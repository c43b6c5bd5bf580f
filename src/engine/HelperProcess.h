#pragma once

// The parts of running the rendering helper that differ from one operating
// system to another: starting it with a private socket in a process group of
// its own, ending it with every process it started, and what they use of
// memory together. Where there is no implementation, no helper starts and
// pages that need one fail.

#include <QString>
#include <QStringList>

class QLocalSocket;
class QProcess;

namespace HelperProcess {

// The descriptor under which the helper finds its end of the socket.
inline constexpr int kHelperSocket = 3;

// Starts sProgram with cArguments; our end of the socket goes to oSocket,
// already connected. False (nothing started) when that cannot be done.
bool Start(QProcess& oProcess, const QString& sProgram, const QStringList& cArguments, QLocalSocket& oSocket);
// Ends the helper (still running) and all its processes at once, without asking.
void KillAll(qint64 iPid);
// Ends what a helper that has ended left behind in its process group. Only
// the group is named: the helper's own number may be another process's by now.
void KillLeftovers(qint64 iPid);
// Bytes of memory the helper and all its processes use together (their
// proportional shares, so that what they share is counted once); -1 when
// it cannot be told.
qint64 MemoryOfAll(qint64 iPid);
// This program runs as the superuser.
bool RunsAsRoot();

} // namespace HelperProcess
