/*
 * Lists the existing folders that may hold the program's read-only data, in order of preference,
 * and looks names up in them. FindProgramDataFile returns the path in the first listed folder
 * where the name exists. FindHelperProgram does not use that list: it checks only the executable's
 * folder and the prefix's libexec folder, and wants an executable regular file. Each call asks the
 * file system again; nothing is cached.
 */
#include "ProgramData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kDataFolderName = QStringLiteral("orvane");

} // namespace

QStringList ProgramDataFolders()
{
    QStringList cCandidates;
    // A build tree keeps the data beside the executable; an installed copy
    // finds it relative to its own prefix first, so that two installations
    // side by side each use their own files.
    const QString sProgramFolder = QCoreApplication::applicationDirPath();
    if (!sProgramFolder.isEmpty()) {
        cCandidates << sProgramFolder;
        // For an executable in /usr/bin this gives /usr/share/orvane, because cleanPath folds the
        // "bin/.." away.
        cCandidates << QDir::cleanPath(sProgramFolder + QStringLiteral("/../share/") + kDataFolderName);
    }
    const QStringList cDataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& sFolder : cDataFolders)
        cCandidates << QDir::cleanPath(sFolder + u'/' + kDataFolderName);

    QStringList cFolders;
    for (const QString& sFolder : std::as_const(cCandidates)) {
        // The first occurrence of a folder is kept and later duplicates are dropped, so the order
        // of preference survives. A candidate that does not exist, or is not a folder, is left
        // out.
        if (!cFolders.contains(sFolder) && QFileInfo(sFolder).isDir())
            cFolders << sFolder;
    }
    return cFolders;
}

QString FindProgramDataFile(const QString& sName)
{
    // An empty or absolute name gives no path, since it would not be relative to any listed
    // folder.
    if (sName.isEmpty() || QDir::isAbsolutePath(sName))
        return QString();
    const QStringList cFolders = ProgramDataFolders();
    for (const QString& sFolder : cFolders) {
        const QString sPath = sFolder + u'/' + sName;
        // exists() accepts a file or a folder alike, as the header allows.
        if (QFileInfo::exists(sPath))
            return sPath;
    }
    return QString();
}

QString FindHelperProgram(const QString& sName)
{
    const QString sProgramFolder = QCoreApplication::applicationDirPath();
    if (sName.isEmpty() || sProgramFolder.isEmpty())
        return QString();
    for (const QString& sFolder :
         {sProgramFolder,
          QDir::cleanPath(sProgramFolder + QStringLiteral("/../libexec/") + kDataFolderName)}) {
        const QFileInfo oCandidate(sFolder + u'/' + sName);
        // Only a regular file with execute permission counts, and it is returned as an absolute
        // path.
        if (oCandidate.isFile() && oCandidate.isExecutable())
            return oCandidate.absoluteFilePath();
    }
    return QString();
}
