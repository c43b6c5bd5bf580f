#pragma once

#include <QString>
#include <QStringList>

// The plugin paths of a command line: split at spaces, a double-quoted part
// (spaces and all) is one path and the character after its closing quote is
// skipped. Empty tokens are kept: the caller ignores them.
QStringList SplitCommandLine(const QString& sCommand);

// The arguments of this process as one command line that SplitCommandLine
// takes apart again: arguments holding a space are quoted.
QString JoinCommandLine(const QStringList& cArguments);
