#pragma once

// What the process table (/proc) says about the processes a test starts.

#include <QByteArray>
#include <QList>

// The processes named name (as the kernel knows them) whose parent is iParent.
QList<qint64> ChildProcessesNamed(qint64 iParent, const QByteArray& name);
