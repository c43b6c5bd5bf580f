// Linux and other Unix systems: a socketpair, a process group of our own,
// and the process table in /proc.

#include "HelperProcess.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HelperProcess {

namespace {

struct ProcessEntry {
    qint64 iParent = 0;
    qint64 iGroup = 0;
};

// "pid (name) state ppid pgrp ...": the name may hold anything, so the fields
// are read after its last ")".
bool ReadStat(const QString& sPid, ProcessEntry& oEntry)
{
    QFile oFile(QStringLiteral("/proc/") + sPid + QStringLiteral("/stat"));
    if (!oFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = oFile.read(4096);
    const qsizetype iEnd = stat.lastIndexOf(')');
    if (iEnd < 0)
        return false;
    const QList<QByteArray> cFields = stat.mid(iEnd + 2).split(' ');
    if (cFields.size() < 3)
        return false;
    bool bParent = false;
    bool bGroup = false;
    oEntry.iParent = cFields.at(1).toLongLong(&bParent);
    oEntry.iGroup = cFields.at(2).toLongLong(&bGroup);
    return bParent && bGroup;
}

// The helper, every process below it, and whatever else runs in its group.
QList<qint64> ProcessesOf(qint64 iPid)
{
    QHash<qint64, ProcessEntry> cTable;
    const QStringList cNames = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& sName : cNames) {
        bool bNumber = false;
        const qint64 iEntry = sName.toLongLong(&bNumber);
        ProcessEntry oEntry;
        if (bNumber && ReadStat(sName, oEntry))
            cTable.insert(iEntry, oEntry);
    }
    QSet<qint64> cFound{iPid};
    // Parents come before their children in no particular order: go over
    // the table until nothing new turns up (as deep as the tree, a few times).
    for (bool bGrew = true; bGrew;) {
        bGrew = false;
        for (auto it = cTable.cbegin(); it != cTable.cend(); ++it) {
            if (!cFound.contains(it.key()) && (it->iGroup == iPid || cFound.contains(it->iParent))) {
                cFound.insert(it.key());
                bGrew = true;
            }
        }
    }
    return QList<qint64>(cFound.cbegin(), cFound.cend());
}

qint64 MemoryOf(qint64 iPid)
{
    const QString sBase = QStringLiteral("/proc/") + QString::number(iPid);
    QFile oRollup(sBase + QStringLiteral("/smaps_rollup"));
    if (oRollup.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> cLines = oRollup.read(64 * 1024).split('\n');
        for (const QByteArray& line : cLines) {
            if (line.startsWith("Pss:"))
                return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    // Older kernels: the resident set, which counts shared pages in each.
    QFile oStatm(sBase + QStringLiteral("/statm"));
    if (!oStatm.open(QIODevice::ReadOnly))
        return 0;
    return oStatm.read(256).split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

bool Start(QProcess& oProcess, const QString& sProgram, const QStringList& cArguments, QLocalSocket& oSocket)
{
    int aPair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aPair) != 0)
        return false;
    const int iOurs = aPair[0];
    const int iTheirs = aPair[1];
    // Runs in the child between fork and exec: only calls that are safe there.
    oProcess.setChildProcessModifier([iTheirs] {
        if (iTheirs == kHelperSocket)
            fcntl(kHelperSocket, F_SETFD, 0);
        else
            dup2(iTheirs, kHelperSocket);
        // A group of its own: the helper and the browser engine's processes
        // end together, and a terminal's Ctrl+C meant for us does not reach them.
        setpgid(0, 0);
    });
    oProcess.start(sProgram, cArguments);
    ::close(iTheirs);
    if (oProcess.state() == QProcess::NotRunning ||
        !oSocket.setSocketDescriptor(iOurs, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(iOurs);
        return false;
    }
    return true;
}

void KillAll(qint64 iPid)
{
    if (iPid <= 0)
        return;
    const QList<qint64> cProcesses = ProcessesOf(iPid);
    ::kill(pid_t(-iPid), SIGKILL);
    for (const qint64 iProcess : cProcesses)
        ::kill(pid_t(iProcess), SIGKILL);
}

void KillLeftovers(qint64 iPid)
{
    if (iPid > 0)
        ::kill(pid_t(-iPid), SIGKILL);
}

qint64 MemoryOfAll(qint64 iPid)
{
    if (iPid <= 0)
        return -1;
    qint64 iBytes = 0;
    for (const qint64 iProcess : ProcessesOf(iPid))
        iBytes += MemoryOf(iProcess);
    return iBytes;
}

bool RunsAsRoot()
{
    return geteuid() == 0;
}

} // namespace HelperProcess
