#pragma once

// The values the plugins have read, kept in a SQLite database: a row per item
// per change, with its time and whether it alerted. One object is one
// connection and belongs to the thread that opened it; the program keeps its
// one on the history worker (HistoryService), orvane-check and the tests use
// one directly.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// One value an item read in a pass.
struct HistoryRow {
    // The plugin's key: the name of its file, as its health is kept.
    QString sPlugin;
    int iPosition = 0;
    QString sDescription;
    QDateTime dWhen;
    QString sValue;
    bool bAlerted = false;
};

struct HistoryItem {
    int iPosition = 0;
    QString sDescription;
};

struct HistoryValue {
    // In UTC.
    QDateTime dWhen;
    QString sValue;
    bool bAlerted = false;
};

// How much is kept of each item.
struct HistoryRetention {
    int iMaxValues = 10000;
    int iMaxDays = 400;
};

class HistoryStore {
public:
    static constexpr int kSchemaVersion = 1;

    enum class OpenResult {
        Opened,
        // The file was damaged or not ours: it was set aside beside the new
        // one (FILE.damaged) and history starts afresh.
        StartedAfresh,
        // No database could be opened or made (a read-only folder, a full
        // disk); nothing is kept.
        Failed,
    };

    // What a failed write means for the history.
    enum class WriteFailure {
        None,
        // The disk is full or the file cannot be written: try again later.
        Unwritable,
        // The file turned out damaged: set it aside and start afresh.
        Damaged,
    };

    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens sFile for reading and writing, making it and its schema when
    // needed and bringing an older schema up to date.
    OpenResult Open(const QString& sFile);
    // Opens sFile only to read it: nothing is made, migrated, set aside or
    // written. False when there is no such file or it is not ours.
    bool OpenReadOnly(const QString& sFile);
    void Close();
    bool IsOpen() const;
    QString File() const { return sFile; }

    // The rows of one pass, in one transaction and in their order. A row
    // whose value is its item's last one writes nothing. On failure nothing
    // of the pass is written.
    WriteFailure AppendPass(const QList<HistoryRow>& cRows);
    // Drops what is older than the retention allows, item by item; fnStop
    // may end it early (the program is ending), what was done so far stays.
    WriteFailure Prune(const HistoryRetention& oRetention, const QDateTime& dNow,
                       const std::function<bool()>& fnStop = {});
    // Everything kept of a plugin.
    WriteFailure DeletePlugin(const QString& sPlugin);
    // Sets the damaged file aside and opens a new one in its place.
    OpenResult StartAfresh();

    // The plugin's items that have values, by position.
    QList<HistoryItem> Items(const QString& sPlugin) const;
    // An item's values, newest first; at most iLimit of them (all when -1).
    QList<HistoryValue> Values(const QString& sPlugin, int iPosition, int iLimit = -1) const;

    // The file beside sFile that a damaged database is moved to.
    static QString DamagedFile(const QString& sFile);

private:
    bool OpenConnection(bool bReadOnly);
    // What the open file is.
    enum class Kind { Empty, Ours, Foreign, Unreadable };
    Kind Examine() const;
    // Makes or migrates the schema; false when it cannot be written.
    bool PrepareSchema();
    void SetAside();
    WriteFailure Failure(const QString& sWhat, const class QSqlError& oError);
    qint64 ItemId(const HistoryRow& oRow);
    // What is known of an item's newest row, so that an unchanged value
    // costs no query and a new one no search for its place.
    struct LastRow {
        QByteArray cDigest; // empty: the item has no row
        qint64 lTime = 0;
        qint64 lSeq = 0;
    };
    LastRow LastRowOf(qint64 lItem);
    qint64 FindItem(const QString& sPlugin, int iPosition) const;

    QString sFile;
    QString sConnection;
    bool bReadOnly = false;
    // Looked up once per item and kept: the item rows and a digest of each
    // item's last value, so that an unchanged value costs no query.
    struct ItemKey {
        QString sPlugin;
        int iPosition;
        bool operator==(const ItemKey&) const = default;
    };
    friend size_t qHash(const ItemKey& oKey, size_t iSeed)
    {
        return qHashMulti(iSeed, oKey.sPlugin, oKey.iPosition);
    }
    struct KnownItem {
        qint64 lId = 0;
        QString sDescription;
    };
    QHash<ItemKey, KnownItem> cItems;
    QHash<qint64, LastRow> cLastRows;
};
