#include "modUtilities.h"

#include "DebugLog.h"
#include "TextScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimeZone>
#include <algorithm>

qint32 GetTimeZoneBias()
{
    // The standard offset, never the daylight-saving one: time stamps in
    // plugin files have always been converted this way, and both directions
    // of conversion must agree whatever the season.
    const int iOffsetSeconds =
        QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTimeUtc());
    return -iOffsetSeconds / 60;
}

QDateTime EpochSecondsToDate(qint32 lSeconds)
{
    const QDateTime dUtc = QDateTime::fromSecsSinceEpoch(lSeconds, Qt::UTC);
    const QDateTime dShifted = dUtc.addSecs(-qint64(GetTimeZoneBias()) * 60);
    // Only the wall-clock fields carry meaning. During the hour that the zone
    // skips in spring the result reports !isValid(), but its date() and time()
    // still hold the fields, so DateToEpochSeconds gives the same seconds back.
    return QDateTime(dShifted.date(), dShifted.time(), Qt::LocalTime);
}

qint32 DateToEpochSeconds(const QDateTime& dLocal)
{
    // The fields are read as they stand (whatever the timeSpec, and even when
    // Qt calls the moment invalid because it lies in a daylight-saving gap),
    // so that this is the exact inverse of EpochSecondsToDate.
    const QDate date = dLocal.date();
    if (!date.isValid()) {
        DebugLog(QStringLiteral("DateToEpochSeconds: no date given, using 0"));
        return 0;
    }
    const QTime time = dLocal.time().isValid() ? dLocal.time() : QTime(0, 0);
    // Time stamps have whole seconds; milliseconds would round negative moments the wrong way.
    const QDateTime dFields(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
    const qint64 lSeconds = dFields.toSecsSinceEpoch() + qint64(GetTimeZoneBias()) * 60;
    return static_cast<qint32>(lSeconds);
}

namespace {

// Whether every line break of the text is already CR LF. Most pages and
// plugin values are, and this finds out in one quick pass that looks
// closer only at the line breaks (and the rare other characters below CR).
bool EndsLinesWithCrLfOnly(QStringView sText)
{
    const char16_t* p = sText.utf16();
    const qsizetype iSize = sText.size();
    for (qsizetype i = NextUnitBelow(p, 0, iSize, char16_t(u'\r' + 1)); i < iSize;
         i = NextUnitBelow(p, i + 1, iSize, char16_t(u'\r' + 1))) {
        if (p[i] == u'\n')
            return false; // a CR LF is passed over as a whole below
        if (p[i] == u'\r') {
            if (i + 1 == iSize || p[i + 1] != u'\n')
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace

QString NormalizeLineBreaks(const QString& sText)
{
    if (EndsLinesWithCrLfOnly(sText))
        return sText;
    // Every CR LF, lone CR and lone LF becomes one CR LF, in one pass: Qt's
    // replace with a longer text copies the rest of the text again for
    // every batch of matches.
    const qsizetype iSize = sText.size();
    const QChar* p = sText.constData();
    qsizetype iLength = 0;
    for (qsizetype i = 0; i < iSize; ++i) {
        if (p[i] == u'\r' && i + 1 < iSize && p[i + 1] == u'\n')
            ++i;
        iLength += (p[i] == u'\r' || p[i] == u'\n') ? 2 : 1;
    }
    if (iLength == iSize)
        return sText;

    QString sResult(iLength, Qt::Uninitialized);
    QChar* out = sResult.data();
    for (qsizetype i = 0; i < iSize; ++i) {
        if (p[i] == u'\r' || p[i] == u'\n') {
            if (p[i] == u'\r' && i + 1 < iSize && p[i + 1] == u'\n')
                ++i;
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = p[i];
        }
    }
    return sResult;
}

PathParts SplitPath(const QString& sPath)
{
    // Paths come both from this desktop and from plugin files written on
    // Windows, so either slash ends the folder.
    const qsizetype iSeparator = std::max(sPath.lastIndexOf(u'/'), sPath.lastIndexOf(u'\\'));

    PathParts parts;
    parts.Folder = sPath.left(iSeparator + 1);
    const QString sFile = sPath.mid(iSeparator + 1);

    const qsizetype iDot = sFile.lastIndexOf(u'.');
    if (iDot >= 0) {
        parts.Name = sFile.left(iDot);
        parts.Extension = sFile.mid(iDot);
    } else {
        parts.Name = sFile;
    }
    return parts;
}

QString MakeValidFileName(const QString& sText)
{
    // Characters that Windows refuses in a file name; the files must move
    // freely between desktops, so they are refused here too.
    static const QString sForbidden = QStringLiteral("\\/:*?\"<>|");

    QString sResult;
    sResult.reserve(sText.size());
    for (const QChar ch : sText) {
        if (!sForbidden.contains(ch))
            sResult.append(ch);
    }
    // A trailing dot would be an empty extension; only one is removed.
    if (sResult.endsWith(u'.'))
        sResult.chop(1);
    return sResult;
}

QString MakeTempFilePath(const QString& sExtension)
{
    QString sFolder = QDir::tempPath();
    if (!sFolder.endsWith(u'/'))
        sFolder += u'/';

    QString sSuffix = sExtension;
    if (!sSuffix.isEmpty() && !sSuffix.startsWith(u'.'))
        sSuffix.prepend(u'.');

    // The global generator is seeded by the system, so two runs do not walk
    // the same sequence of names.
    QRandomGenerator* pRandom = QRandomGenerator::global();
    for (;;) {
        const QString sPath = sFolder + QString::number(pRandom->bounded(1, 100001)) + sSuffix;
        if (!QFileInfo::exists(sPath))
            return sPath;
    }
}

bool MoveFileToTrash(const QString& sPath)
{
    const QString sTrimmed = sPath.trimmed();
    if (sTrimmed.isEmpty() || !QFileInfo::exists(sTrimmed))
        return false;

    // Qt 6.4 builds the trash inside the user's data folder without creating
    // that folder. When it is missing, moveToTrash still reports success but
    // puts the file in "files" under the current folder, so create it first.
    const QString sDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (sDataFolder.isEmpty() || !QDir().mkpath(sDataFolder)) {
        DebugLog(QStringLiteral("MoveFileToTrash: cannot create the data folder '%1'").arg(sDataFolder));
        return false;
    }

    QFile file(sTrimmed);
    if (!file.moveToTrash())
        DebugLog(QStringLiteral("MoveFileToTrash: '%1' not moved: %2").arg(sTrimmed, file.errorString()));

    // Judge by the file system, not by the call's answer, which is not always right.
    return !QFileInfo::exists(sTrimmed);
}

QString GetSpecialFolderPath(int iFolder)
{
    if (iFolder != CSIDL_APPDATA) {
        DebugLog(QStringLiteral("GetSpecialFolderPath: unknown folder %1").arg(iFolder));
        return QString();
    }
    // The per-user data folder (XDG_DATA_HOME, by default ~/.local/share) is
    // what the roaming application-data folder is on Windows.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString CutForDisplay(const QString& sText, qsizetype iMaxLength)
{
    if (sText.size() <= iMaxLength || iMaxLength < 2)
        return sText;
    qsizetype iKeep = iMaxLength - 1;
    if (sText.at(iKeep - 1).isHighSurrogate())
        --iKeep;
    return sText.left(iKeep) + u'\u2026';
}

QString TitleForDisplay(const QString& sTitle)
{
    return CutForDisplay(sTitle, kMaxTitleLength);
}

bool CheckValueToBool(Qt::CheckState checkValue)
{
    return checkValue == Qt::Checked;
}

Qt::CheckState BoolToCheckValue(bool bValue)
{
    return bValue ? Qt::Checked : Qt::Unchecked;
}

bool IsURL(const QString& sText)
{
    return sText.contains(QStringLiteral("://"));
}
