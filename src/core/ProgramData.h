#pragma once

// The program's own read-only files (its logo, the example plugins): beside
// the executable in a build tree, in share/orvane of the prefix the program
// was installed into, or in share/orvane of one of the desktop's data folders.

#include <QString>
#include <QStringList>

// The folders searched, in this order: the executable's own folder, then
// <prefix>/share/orvane for the prefix that holds the executable's bin/,
// then orvane/ in each XDG data folder. Only folders that exist are listed.
QStringList ProgramDataFolders();
// The first of those folders that holds sName (a file or folder name, with
// "/" allowed inside), as a full path; empty when none does.
QString FindProgramDataFile(const QString& sName);

// A helper program of ours (such as orvane-render): beside the executable in
// a build tree, or in <prefix>/libexec/orvane for the prefix that holds the
// executable's bin/. Empty when neither has it.
QString FindHelperProgram(const QString& sName);
