#pragma once

// Small stateless routines shared across the program (window-free part).

#include <QDateTime>
#include <QString>

struct PathParts {
    QString Name;      // file name without folder and extension
    QString Extension; // ".orv", or empty
    QString Folder;    // up to and including the last "/" or "\", or empty
};

// Minutes with universal time = local time + bias, from the zone's standard
// (non-daylight-saving) offset.
qint32 GetTimeZoneBias();

// Plugin time stamps (seconds since 1970 UTC) to local date-times and back,
// both with the base bias only, so each is the exact inverse of the other.
// Only the date() and time() fields count: in summer they run an hour behind
// the wall clock, and in the hour the zone skips each spring the returned
// QDateTime reports !isValid() while its fields still round-trip.
QDateTime EpochSecondsToDate(qint32 lSeconds);
qint32 DateToEpochSeconds(const QDateTime& dLocal);

QString NormalizeLineBreaks(const QString& sText);
PathParts SplitPath(const QString& sPath);
QString MakeValidFileName(const QString& sText);

// A path in the temporary folder that names no existing file; the file is not created.
QString MakeTempFilePath(const QString& sExtension);

// Moves a file (path trimmed of surrounding spaces) to the desktop's trash
// without asking; true when the file is gone afterwards. RecycleFile
// (modUtilitiesUi.h) asks the user first.
bool MoveFileToTrash(const QString& sPath);

// Identifier of the per-user application-data folder, the only one in use.
inline constexpr int CSIDL_APPDATA = 26;
QString GetSpecialFolderPath(int iFolder);

// A text as a window shows it: at most iMaxLength characters, a longer one
// cut with "…" at its end (never in the middle of a character).
QString CutForDisplay(const QString& sText, qsizetype iMaxLength);
// A title as windows, menus and the tree show it.
inline constexpr qsizetype kMaxTitleLength = 256;
QString TitleForDisplay(const QString& sTitle);

bool CheckValueToBool(Qt::CheckState checkValue);
Qt::CheckState BoolToCheckValue(bool bValue);
bool IsURL(const QString& sText);
