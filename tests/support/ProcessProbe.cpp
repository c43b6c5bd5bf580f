/*
 * Lists /proc and keeps each entry whose stat line has the given process name and parent.
 */
#include "ProcessProbe.h"

#include <QDir>
#include <QFile>

QList<qint64> ChildProcessesNamed(qint64 iParent, const QByteArray& name)
{
    QList<qint64> cFound;
    const QStringList cEntries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& sEntry : cEntries) {
        QFile oStat(QStringLiteral("/proc/") + sEntry + QStringLiteral("/stat"));
        if (!oStat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold anything.
        const QByteArray stat = oStat.readAll();
        // The name lies between the first '(' and the last ')', so brackets inside the name stay
        // part of it.
        const qsizetype iOpen = stat.indexOf('(');
        const qsizetype iClose = stat.lastIndexOf(')');
        if (iOpen < 0 || iClose < iOpen)
            continue;
        // After ") " come the state and then the parent pid: "42 (sh) S 7 …" gives parent 7.
        if (stat.mid(iOpen + 1, iClose - iOpen - 1) == name &&
            stat.mid(iClose + 2).split(' ').value(1).toLongLong() == iParent)
            cFound << sEntry.toLongLong();
    }
    return cFound;
}
