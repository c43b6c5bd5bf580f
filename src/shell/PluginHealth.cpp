/*
 * Keeps a health record per plugin in a hash keyed by the plugin's file name, and turns each
 * check's outcome into a break or a recovery under the user's rules. Load must run first: it sets
 * the file that later saves write to, and it clears that path when the file cannot be read. Every
 * change sets bDirty. A break, recovery, announcement or removal also sets bStateChanged, which
 * makes SaveIfDue write at once rather than wait. The file is compact JSON with a format number
 * and one object per plugin, written directly or through the serial writer.
 */
#include "PluginHealth.h"

#include "CappedFile.h"
#include "DebugLog.h"
#include "SaveNotices.h"
#include "SerialWorker.h"
#include "clsPlugin.h"
#include "modConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// Written aside and put in place in one step: a program killed while it
// writes leaves the previous file whole. Unbuffered, so that a write error
// is seen here and not lost in a flush at commit, which would put a cut file
// in place. Why it failed, or "".
QString WriteHealthFile(const QString& sFile, const QByteArray& cData)
{
    QSaveFile oFile(sFile);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || oFile.write(cData) != cData.size() ||
        !oFile.commit()) {
        const QString sWhy = oFile.errorString();
        oFile.cancelWriting();
        // errorString() can be empty, so a fixed sentence stands in and an empty result always
        // means success.
        return sWhy.isEmpty() ? QStringLiteral("The file could not be written.") : sWhy;
    }
    return {};
}

// A pass must not wait for the user to read of a failed save; the user hears
// of it once, until a save works again.
void TellSaved(const QString& sFile, const QString& sWhy)
{
    if (sWhy.isEmpty())
        SaveNotices::Succeeded(SaveNotices::Kind::PluginHealth);
    else
        SaveNotices::Failed(SaveNotices::Kind::PluginHealth,
                            u"Unable to save the health of the plugins:\n" + sFile + u'\n' + sWhy);
}

// A file whose "format" differs from this, or lacks it, is treated as damaged by Load.
constexpr int kFormat = 1;
// Counted no further: the rules never ask for more.
constexpr int kMostBadInARow = 1'000'000;

QString DateText(const QDateTime& dMoment)
{
    // An invalid moment becomes "", which DateOf reads back as an invalid QDateTime, so "never"
    // survives a save and a load.
    return dMoment.isValid() ? dMoment.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime DateOf(const QJsonValue& oValue)
{
    const QDateTime dMoment = QDateTime::fromString(oValue.toString(), Qt::ISODate);
    // Moments are stored in UTC and come back as local time for comparison with the local dNow
    // passed to Record.
    return dMoment.isValid() ? dMoment.toLocalTime() : QDateTime();
}

QJsonObject ToJson(const PluginHealthRecord& oRecord)
{
    QJsonArray cRecent;
    for (const HealthResult& oResult : oRecord.cRecent)
        cRecent.append(QJsonArray{DateText(oResult.dWhen), CycleOutcomeName(oResult.eOutcome)});
    return QJsonObject{
        {QStringLiteral("recent"), cRecent},
        {QStringLiteral("lastGood"), DateText(oRecord.dLastGood)},
        {QStringLiteral("badSince"), DateText(oRecord.dBadSince)},
        {QStringLiteral("badInARow"), oRecord.iBadInARow},
        {QStringLiteral("cause"), CycleOutcomeName(oRecord.eCause)},
        {QStringLiteral("broken"), oRecord.bBroken},
        {QStringLiteral("announcedBroken"), oRecord.bAnnouncedBroken},
    };
}

PluginHealthRecord FromJson(const QJsonObject& oJson)
{
    PluginHealthRecord oRecord;
    // With 14 stored results and kRecentResults at 10, the loop starts at index 4 and keeps the
    // last ten in order.
    const QJsonArray cRecent = oJson.value(QStringLiteral("recent")).toArray();
    // Only the newest ones are kept, whatever the file holds.
    for (qsizetype i = std::max<qsizetype>(0, cRecent.size() - PluginHealth::kRecentResults);
         i < cRecent.size(); ++i) {
        const QJsonArray oPair = cRecent.at(i).toArray();
        const std::optional<CycleOutcome> eOutcome = CycleOutcomeFromName(oPair.at(1).toString());
        const QDateTime dWhen = DateOf(oPair.at(0));
        // A pair with an unknown outcome name or an unreadable date is dropped, not kept with
        // defaults.
        if (eOutcome && dWhen.isValid())
            oRecord.cRecent.append({dWhen, *eOutcome});
    }
    oRecord.dLastGood = DateOf(oJson.value(QStringLiteral("lastGood")));
    oRecord.dBadSince = DateOf(oJson.value(QStringLiteral("badSince")));
    // A missing or non-numeric value reads as 0; anything outside 0..kMostBadInARow is clamped
    // into it.
    oRecord.iBadInARow = std::clamp(oJson.value(QStringLiteral("badInARow")).toInt(), 0, kMostBadInARow);
    // An unknown cause name falls back to Ok rather than failing the whole record.
    oRecord.eCause =
        CycleOutcomeFromName(oJson.value(QStringLiteral("cause")).toString()).value_or(CycleOutcome::Ok);
    oRecord.bBroken = oJson.value(QStringLiteral("broken")).toBool();
    oRecord.bAnnouncedBroken = oJson.value(QStringLiteral("announcedBroken")).toBool();
    return oRecord;
}

} // namespace

HealthRules HealthRules::From(const modConfiguration::Settings& oSettings)
{
    return {oSettings.HealthEnabled, oSettings.HealthBadChecks, oSettings.HealthMinutes};
}

HealthRules HealthRules::FromSettings()
{
    return From(modConfiguration::Current());
}

void PluginHealth::Load(const QString& sNewFile)
{
    sFile = sNewFile;
    cRecords.clear();
    bDirty = false;
    bStateChanged = false;
    // Cleared so the first SaveIfDue after a load is not held back by a save of an earlier file.
    dLastSave = {};

    RemoveWriteLeftovers();
    const CappedRead oFile = ReadRegularFile(sFile, kMaxFileBytes);
    if (oFile.eState == CappedRead::State::Missing)
        return;
    const bool bTooLarge = oFile.eState == CappedRead::State::TooLarge;
    // A missing file has already returned with empty records and sFile kept, so the first save
    // creates it.
    if (!oFile.IsRead() && !bTooLarge) {
        // Not damaged, only out of reach for now (or not a file at all): it
        // is neither set aside nor written over by this run's empty health.
        DebugLog(u"Unable to read the plugin health file: " + sFile + u": " + oFile.sError);
        // An empty sFile makes Save return true without writing for the rest of this run.
        sFile.clear();
        return;
    }
    QJsonParseError oError{};
    const QJsonDocument oDocument =
        bTooLarge ? QJsonDocument() : QJsonDocument::fromJson(oFile.bytes, &oError);
    const QJsonObject oRoot = oDocument.object();
    // A file that parses but is not an object or has the wrong format number is set aside like
    // unparsable text.
    const bool bDamaged = bTooLarge || oError.error != QJsonParseError::NoError || !oDocument.isObject() ||
                          oRoot.value(QStringLiteral("format")).toInt() != kFormat;
    if (bDamaged) {
        // Kept for a look, out of the way of the next save.
        DebugLog(u"The plugin health file is damaged and starts afresh: " + sFile);
        const QString sAside = sFile + u".damaged";
        // QFile::rename does not replace an existing file, so an older ".damaged" copy is removed
        // first.
        QFile::remove(sAside);
        QFile::rename(sFile, sAside);
        return;
    }
    const QJsonObject oPlugins = oRoot.value(QStringLiteral("plugins")).toObject();
    for (auto it = oPlugins.begin(); it != oPlugins.end(); ++it)
        cRecords.insert(it.key(), FromJson(it.value().toObject()));
}

namespace {

QByteArray FileText(const QHash<QString, PluginHealthRecord>& cRecords)
{
    QJsonObject oPlugins;
    for (auto it = cRecords.cbegin(); it != cRecords.cend(); ++it)
        oPlugins.insert(it.key(), ToJson(it.value()));
    const QJsonObject oRoot{{QStringLiteral("format"), kFormat}, {QStringLiteral("plugins"), oPlugins}};
    return QJsonDocument(oRoot).toJson(QJsonDocument::Compact);
}

} // namespace

bool PluginHealth::Save()
{
    // Nothing to write, or no file to write to, both count as success.
    if (sFile.isEmpty() || !bDirty)
        return true;
    // The settings folder may not exist yet on a first run.
    QDir().mkpath(QFileInfo(sFile).path());
    if (pWriter) {
        // The records are shared with the job, not copied; they are written
        // as they stand now.
        pWriter->Post([sFile = sFile, cRecords = cRecords] {
            QString sWhy = WriteHealthFile(sFile, FileText(cRecords));
            // The notices are the interface thread's.
            if (QCoreApplication* pApp = QCoreApplication::instance()) {
                // Queued to the application object, so TellSaved runs on the interface thread
                // after this job returns.
                QMetaObject::invokeMethod(
                    pApp, [sFile, sWhy = std::move(sWhy)] { TellSaved(sFile, sWhy); }, Qt::QueuedConnection);
            }
        });
        // Cleared when the job is posted, so a failure on the writer is reported only through the
        // notice, and Save still returns true.
        bDirty = false;
        bStateChanged = false;
        return true;
    }
    const QString sWhy = WriteHealthFile(sFile, FileText(cRecords));
    TellSaved(sFile, sWhy);
    // On failure bDirty stays set, so the next Save or SaveIfDue tries again.
    if (!sWhy.isEmpty())
        return false;
    bDirty = false;
    bStateChanged = false;
    return true;
}

void PluginHealth::RemoveWriteLeftovers() const
{
    // Where the system cannot write a file without a name first, the new
    // content goes to "PluginHealth.json.XXXXXX" beside it, which a program
    // killed in the middle leaves behind.
    const QFileInfo oFile(sFile);
    // "PluginHealth.json.a1B2c3" matches and is removed, while "PluginHealth.json.damaged" has
    // seven letters and is kept.
    const QRegularExpression oLeftover(u'^' + QRegularExpression::escape(oFile.fileName()) +
                                       QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir oFolder = oFile.dir();
    for (const QString& sName : oFolder.entryList(QDir::Files | QDir::Hidden)) {
        if (oLeftover.match(sName).hasMatch())
            QFile::remove(oFolder.filePath(sName));
    }
}

bool PluginHealth::SaveIfDue(const QDateTime& dNow)
{
    if (!bDirty)
        return true;
    // With only results changed, a save at 12:00 holds back one at 12:03 but not one at 12:05. If
    // the clock went back, dNow before dLastSave, it saves anyway.
    if (!bStateChanged && dLastSave.isValid() && dLastSave.secsTo(dNow) < kSaveEverySeconds &&
        dLastSave <= dNow)
        return true;
    // Set before Save, so a failed write of results alone is retried only after another interval,
    // unless a state change comes first.
    dLastSave = dNow;
    return Save();
}

QString PluginHealth::KeyOf(const QString& sPluginFile)
{
    // Only the file name counts: "/a/Active/Weather.xml" and "/b/Weather.xml" share the key
    // "Weather.xml".
    return QFileInfo(sPluginFile).fileName();
}

QString PluginHealth::KeyOf(const clsPlugin& oPlugin)
{
    return KeyOf(oPlugin.GetFilename());
}

bool PluginHealth::IsBad(CycleOutcome eOutcome)
{
    return eOutcome == CycleOutcome::Unreachable || eOutcome == CycleOutcome::Failed ||
           eOutcome == CycleOutcome::NotFound;
}

PluginHealth::Change PluginHealth::Record(const QString& sKey, CycleOutcome eOutcome, const QDateTime& dNow,
                                          const HealthRules& rules)
{
    // No record is created for these, and nothing becomes dirty.
    if (eOutcome == CycleOutcome::NotRun || sKey.isEmpty())
        return Change::None;
    // A key seen for the first time gets a default record: never good, nothing bad, not broken.
    PluginHealthRecord& oRecord = cRecords[sKey];
    bDirty = true;
    oRecord.cRecent.append({dNow, eOutcome});
    if (oRecord.cRecent.size() > kRecentResults)
        oRecord.cRecent.removeFirst();

    if (!IsBad(eOutcome)) {
        oRecord.dLastGood = dNow;
        oRecord.dBadSince = {};
        oRecord.iBadInARow = 0;
        // A good check clears the bad run but reports Recovered only for a plugin that was broken.
        if (!oRecord.bBroken)
            return Change::None;
        oRecord.bBroken = false;
        bStateChanged = true;
        return Change::Recovered;
    }

    // An invalid dBadSince while counting bad checks, as from a hand-edited file, restarts the
    // run's start at this check.
    if (oRecord.iBadInARow == 0 || !oRecord.dBadSince.isValid())
        oRecord.dBadSince = dNow;
    // Capped at kMostBadInARow: at 1,000,000 the min gives 999,999 and the +1 gives 1,000,000
    // again.
    oRecord.iBadInARow = std::min(oRecord.iBadInARow, kMostBadInARow - 1) + 1;
    oRecord.eCause = eOutcome;
    // Bad checks are still counted while the rules are off or the plugin is already broken; only
    // the change is held back.
    if (oRecord.bBroken || !rules.bEnabled || oRecord.iBadInARow < rules.iBadChecks)
        return Change::None;
    // A plugin that never worked is measured from its first bad check.
    const QDateTime dSince = oRecord.dLastGood.isValid() ? oRecord.dLastGood : oRecord.dBadSince;
    // With 3 bad checks and 30 minutes, a third bad check at 10:20 after a good one at 10:00 gives
    // None; the next bad check at 10:31 gives Broke. The multiplication is done in 64 bits.
    if (dSince.secsTo(dNow) < qint64(rules.iMinutes) * 60)
        return Change::None;
    oRecord.bBroken = true;
    bStateChanged = true;
    return Change::Broke;
}

void PluginHealth::ApplyRules(const HealthRules& rules)
{
    // While enabled, the records are left as they are; breaks come only from Record.
    if (rules.bEnabled)
        return;
    for (PluginHealthRecord& oRecord : cRecords) {
        // Both flags go to false, so PendingAnnouncements lists none of these plugins.
        if (oRecord.bBroken || oRecord.bAnnouncedBroken) {
            oRecord.bBroken = false;
            oRecord.bAnnouncedBroken = false;
            bDirty = true;
            bStateChanged = true;
        }
    }
}

const PluginHealthRecord* PluginHealth::Find(const QString& sKey) const
{
    const auto it = cRecords.constFind(sKey);
    // The pointer refers into the hash and holds only until the records next change.
    return it == cRecords.cend() ? nullptr : &*it;
}

bool PluginHealth::IsBroken(const QString& sKey) const
{
    const PluginHealthRecord* pRecord = Find(sKey);
    return pRecord && pRecord->bBroken;
}

int PluginHealth::BrokenCount() const
{
    int iCount = 0;
    for (const PluginHealthRecord& oRecord : cRecords)
        iCount += oRecord.bBroken ? 1 : 0;
    return iCount;
}

void PluginHealth::Forget(const QString& sKey)
{
    // Removing an unknown key changes nothing and does not dirty the file.
    if (cRecords.remove(sKey)) {
        bDirty = true;
        bStateChanged = true;
    }
}

void PluginHealth::KeepOnly(const QStringList& cKeys)
{
    const QSet<QString> cKeep(cKeys.cbegin(), cKeys.cend());
    for (auto it = cRecords.begin(); it != cRecords.end();) {
        if (cKeep.contains(it.key())) {
            ++it;
        } else {
            // erase returns the next element, so the loop goes on without skipping one.
            it = cRecords.erase(it);
            bDirty = true;
            bStateChanged = true;
        }
    }
}

QStringList PluginHealth::PendingAnnouncements() const
{
    QStringList cKeys;
    for (auto it = cRecords.cbegin(); it != cRecords.cend(); ++it) {
        // Broken but not yet told, or told broken but since recovered.
        if (it->bBroken != it->bAnnouncedBroken)
            cKeys.append(it.key());
    }
    // Sorted because the hash order is arbitrary, so announcements come in a fixed order.
    cKeys.sort();
    return cKeys;
}

void PluginHealth::MarkAnnounced(const QString& sKey)
{
    const auto it = cRecords.find(sKey);
    // Already in step: nothing to mark, and no write is caused.
    if (it == cRecords.end() || it->bAnnouncedBroken == it->bBroken)
        return;
    it->bAnnouncedBroken = it->bBroken;
    bDirty = true;
    bStateChanged = true;
}
