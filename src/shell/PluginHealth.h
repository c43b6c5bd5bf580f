#pragma once

// Whether each active plugin still works: the outcome of its recent checks,
// its last good check and how many bad ones came since. A plugin becomes
// broken after so many bad checks in a row and so long without a good one;
// the user is told once when it breaks and once when it works again.
//
// Kept in a small file of its own beside the settings, keyed by the name of
// the plugin's file in the active folder; the plugin files stay as they are.
// What the user sees and reads of it is the HealthMonitor's.

#include "CycleOutcome.h"
#include "modConfiguration.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class SerialWorker;
class clsPlugin;

struct HealthRules {
    bool bEnabled = true;
    int iBadChecks = modConfiguration::Setting::HealthBadChecks.lDefault;
    int iMinutes = modConfiguration::Setting::HealthMinutes.lDefault;
    static HealthRules From(const modConfiguration::Settings& oSettings);
    // The rules the user chose in the options, as they are in effect.
    static HealthRules FromSettings();
};

struct HealthResult {
    QDateTime dWhen;
    CycleOutcome eOutcome = CycleOutcome::Ok;
};

struct PluginHealthRecord {
    // The newest last; at most kRecentResults.
    QList<HealthResult> cRecent;
    // Invalid while the plugin has not had a good check.
    QDateTime dLastGood;
    // The first of the bad checks in a row; invalid after a good one.
    QDateTime dBadSince;
    int iBadInARow = 0;
    // The latest bad outcome.
    CycleOutcome eCause = CycleOutcome::Ok;
    bool bBroken = false;
    // What the user was last told: that it broke (true) or nothing, or that
    // it works again (false).
    bool bAnnouncedBroken = false;
};

class PluginHealth {
public:
    static constexpr int kRecentResults = 10;
    // A file larger than this is not ours to read.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
    // Between two writes of results alone; a plugin breaking or recovering
    // is written at once.
    static constexpr int kSaveEverySeconds = 300;

    enum class Change { None, Broke, Recovered };

    // Forgets everything and reads sFile; a missing or damaged file gives an
    // empty record (a damaged one is set aside as sFile.damaged). Later
    // saves go to sFile; without a file, or when it cannot be read, nothing
    // is saved.
    void Load(const QString& sFile);
    // Writes the file as a whole (atomically) when something changed; false
    // when it could not be written. With a writer, the file is written there
    // and a failure is told by a notice.
    bool Save();
    // The worker that writes the file, in order with the program's other
    // saves, off the interface thread; none writes it in place.
    void SetWriter(SerialWorker* pNewWriter) { pWriter = pNewWriter; }
    // Save, unless only results changed and the last save is recent.
    bool SaveIfDue(const QDateTime& dNow);

    // The key of a plugin file: its name in the active folder.
    static QString KeyOf(const QString& sPluginFile);
    // The key of an active plugin's file.
    static QString KeyOf(const clsPlugin& oPlugin);

    // One check's outcome (NotRun is ignored) under the rules.
    Change Record(const QString& sKey, CycleOutcome eOutcome, const QDateTime& dNow,
                  const HealthRules& rules);
    // Nothing is broken while health is off, and nothing waits to be told.
    // Turned on again, plugins break anew by their results to come.
    void ApplyRules(const HealthRules& rules);
    const PluginHealthRecord* Find(const QString& sKey) const;
    bool IsBroken(const QString& sKey) const;
    int BrokenCount() const;
    void Forget(const QString& sKey);
    // Drops every record whose key is not among cKeys.
    void KeepOnly(const QStringList& cKeys);
    // The plugins whose breaking or recovery the user has not been told of.
    QStringList PendingAnnouncements() const;
    void MarkAnnounced(const QString& sKey);

    static bool IsBad(CycleOutcome eOutcome);

private:
    void RemoveWriteLeftovers() const;

    QString sFile;
    QHash<QString, PluginHealthRecord> cRecords;
    bool bDirty = false;
    // A plugin broke, recovered, was told of or forgotten since the last save.
    bool bStateChanged = false;
    QDateTime dLastSave;
    SerialWorker* pWriter = nullptr;
};
