#include "HistoryStore.h"

#include "DebugLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>
#include <atomic>

namespace {

// "ORVH": tells our database from any other SQLite file.
constexpr qint32 kApplicationId = 0x4F525648;
// Items pruned in one transaction: short enough for a pass waiting behind.
constexpr int kItemsPerPruneStep = 64;

// SQLite's primary result codes, as Qt's driver reports them.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// The schema of each version, from the first on. A database of version n is
// brought up to date by the steps from n on, in one transaction.
const char* const kMigrations[] = {
    // 0 -> 1. The values of one item lie together (the key begins with the
    // item), so that an item's history reads from a few pages.
    "CREATE TABLE item("
    " id INTEGER PRIMARY KEY,"
    " plugin TEXT NOT NULL,"
    " position INTEGER NOT NULL,"
    " description TEXT NOT NULL,"
    " UNIQUE(plugin, position));"
    "CREATE TABLE reading("
    " item INTEGER NOT NULL,"
    " time INTEGER NOT NULL,"
    " seq INTEGER NOT NULL,"
    " value TEXT NOT NULL,"
    " alerted INTEGER NOT NULL,"
    " PRIMARY KEY(item, time, seq)) WITHOUT ROWID;",
};
static_assert(std::size(kMigrations) == HistoryStore::kSchemaVersion);

QString NewConnectionName()
{
    static std::atomic<int> iNext{0};
    return QStringLiteral("orvane-history-%1").arg(++iNext);
}

QByteArray Digest(const QString& sValue)
{
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(sValue.utf16()),
                                                   sValue.size() * qsizetype(sizeof(QChar))),
                                    QCryptographicHash::Sha1);
}

int PrimaryCode(const QSqlError& oError)
{
    return oError.nativeErrorCode().toInt() & 0xff;
}

// Runs each statement of a script of ours; false at the first that fails.
bool RunScript(QSqlDatabase& oDatabase, const char* pScript, QSqlError& oError)
{
    for (const QString& sStatement : QString::fromLatin1(pScript).split(u';', Qt::SkipEmptyParts)) {
        if (sStatement.trimmed().isEmpty())
            continue;
        QSqlQuery oQuery(oDatabase);
        if (!oQuery.exec(sStatement)) {
            oError = oQuery.lastError();
            return false;
        }
    }
    return true;
}

} // namespace

HistoryStore::HistoryStore() : sConnection(NewConnectionName())
{}

HistoryStore::~HistoryStore()
{
    Close();
}

QString HistoryStore::DamagedFile(const QString& sFile)
{
    return sFile + u".damaged";
}

bool HistoryStore::IsOpen() const
{
    return QSqlDatabase::contains(sConnection) && QSqlDatabase::database(sConnection, false).isOpen();
}

void HistoryStore::Close()
{
    cItems.clear();
    cLastRows.clear();
    if (!QSqlDatabase::contains(sConnection))
        return;
    {
        QSqlDatabase oDatabase = QSqlDatabase::database(sConnection, false);
        oDatabase.close();
    }
    QSqlDatabase::removeDatabase(sConnection);
}

bool HistoryStore::OpenConnection(bool bOnlyRead)
{
    Close();
    bReadOnly = bOnlyRead;
    QSqlDatabase oDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), sConnection);
    oDatabase.setDatabaseName(sFile);
    // Another connection may be writing (the program, while orvane-check reads).
    oDatabase.setConnectOptions(bOnlyRead ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                          : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!oDatabase.open()) {
        DebugLog(u"History: cannot open " + sFile + u": " + oDatabase.lastError().text());
        return false;
    }
    return true;
}

HistoryStore::Kind HistoryStore::Examine() const
{
    QSqlDatabase oDatabase = QSqlDatabase::database(sConnection, false);
    QSqlQuery oQuery(oDatabase);
    qint64 cNumbers[3] = {};
    const char* const cQueries[] = {"PRAGMA application_id", "PRAGMA user_version",
                                    "SELECT count(*) FROM sqlite_schema"};
    for (int i = 0; i < 3; ++i) {
        // A file that is not a database fails here; so does one out of reach.
        if (!oQuery.exec(QString::fromLatin1(cQueries[i])) || !oQuery.next()) {
            const int iCode = PrimaryCode(oQuery.lastError());
            return iCode == kSqliteCorrupt || iCode == kSqliteNotADatabase ? Kind::Foreign : Kind::Unreadable;
        }
        cNumbers[i] = oQuery.value(0).toLongLong();
    }
    const auto [lApplication, lVersion, lObjects] = cNumbers;
    if (lApplication == 0 && lVersion == 0 && lObjects == 0)
        return Kind::Empty;
    // A newer program's history is not ours to change either.
    return lApplication == kApplicationId && lVersion >= 1 && lVersion <= kSchemaVersion ? Kind::Ours
                                                                                         : Kind::Foreign;
}

HistoryStore::OpenResult HistoryStore::Open(const QString& sNewFile)
{
    sFile = sNewFile;
    QDir().mkpath(QFileInfo(sFile).path());
    // A FIFO or a device in its place would hang or never end: it is not
    // ours, and goes aside like any other file that is not.
    const QFileInfo oInfo(sFile);
    if ((oInfo.exists() || oInfo.isSymLink()) && !oInfo.isFile())
        return StartAfresh();
    if (!OpenConnection(false))
        return OpenResult::Failed;
    switch (Examine()) {
    case Kind::Unreadable:
        // Out of reach for now, not damaged: it stays as it is.
        Close();
        return OpenResult::Failed;
    case Kind::Foreign:
        return StartAfresh();
    case Kind::Empty:
    case Kind::Ours:
        break;
    }
    if (PrepareSchema())
        return OpenResult::Opened;
    Close();
    return OpenResult::Failed;
}

bool HistoryStore::PrepareSchema()
{
    QSqlDatabase oDatabase = QSqlDatabase::database(sConnection, false);
    QSqlQuery oQuery(oDatabase);
    // Committed passes survive the program being killed; only a power cut
    // may lose the latest ones, never the file.
    if (!oQuery.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !oQuery.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return false;
    // A pass touches a page for each item it changes: they must all fit in
    // the cache, or it spills to disk before the pass is written.
    oQuery.exec(QStringLiteral("PRAGMA cache_size=-32768"));
    // The log goes back into the file (with a flush to disk) once it holds
    // this many pages: every sixteen passes of a large library rather than
    // after each one.
    oQuery.exec(QStringLiteral("PRAGMA wal_autocheckpoint=16384"));
    if (!oQuery.exec(QStringLiteral("PRAGMA user_version")) || !oQuery.next())
        return false;
    const int iVersion = oQuery.value(0).toInt();
    oQuery.finish();
    if (iVersion == kSchemaVersion)
        return true;

    if (!oDatabase.transaction())
        return false;
    QSqlError oError;
    bool bOk = true;
    for (int i = iVersion; i < kSchemaVersion && bOk; ++i)
        bOk = RunScript(oDatabase, kMigrations[i], oError);
    bOk = bOk && oQuery.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId)) &&
          oQuery.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    if (!bOk || !oDatabase.commit()) {
        DebugLog(u"History: cannot prepare " + sFile + u": " + oError.text());
        oDatabase.rollback();
        return false;
    }
    return true;
}

bool HistoryStore::OpenReadOnly(const QString& sNewFile)
{
    sFile = sNewFile;
    const QFileInfo oInfo(sFile);
    // Only a regular file: a FIFO or a device would hang or never end.
    if (!oInfo.isFile()) {
        Close();
        return false;
    }
    if (!OpenConnection(true) || Examine() != Kind::Ours) {
        Close();
        return false;
    }
    return true;
}

void HistoryStore::SetAside()
{
    Close();
    const QString sAside = DamagedFile(sFile);
    for (const QString& sPart : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(sAside + sPart);
    QFile::rename(sFile, sAside);
    // The log belongs to the file it was written for; the shared memory index
    // is rebuilt by whoever opens it.
    QFile::rename(sFile + u"-wal", sAside + u"-wal");
    QFile::remove(sFile + u"-shm");
    // What could not be moved goes: a new database must not meet it.
    for (const QString& sPart : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(sFile + sPart);
}

HistoryStore::OpenResult HistoryStore::StartAfresh()
{
    DebugLog(u"History: the database is damaged or not ours and starts afresh: " + sFile);
    SetAside();
    if (!OpenConnection(false) || !PrepareSchema()) {
        Close();
        return OpenResult::Failed;
    }
    return OpenResult::StartedAfresh;
}

HistoryStore::WriteFailure HistoryStore::Failure(const QString& sWhat, const QSqlError& oError)
{
    DebugLog(u"History: " + sWhat + u": " + oError.text());
    // What this connection believed it knew may not be on disk.
    cItems.clear();
    cLastRows.clear();
    const int iCode = PrimaryCode(oError);
    return iCode == kSqliteCorrupt || iCode == kSqliteNotADatabase ? WriteFailure::Damaged
                                                                   : WriteFailure::Unwritable;
}

qint64 HistoryStore::FindItem(const QString& sPlugin, int iPosition) const
{
    QSqlQuery oQuery(QSqlDatabase::database(sConnection, false));
    oQuery.prepare(QStringLiteral("SELECT id FROM item WHERE plugin = ? AND position = ?"));
    oQuery.addBindValue(sPlugin);
    oQuery.addBindValue(iPosition);
    if (!oQuery.exec() || !oQuery.next())
        return 0;
    return oQuery.value(0).toLongLong();
}

HistoryStore::LastRow HistoryStore::LastRowOf(qint64 lItem)
{
    const auto it = cLastRows.constFind(lItem);
    if (it != cLastRows.cend())
        return *it;
    QSqlQuery oQuery(QSqlDatabase::database(sConnection, false));
    oQuery.setForwardOnly(true);
    oQuery.prepare(QStringLiteral(
        "SELECT value, time, seq FROM reading WHERE item = ? ORDER BY time DESC, seq DESC LIMIT 1"));
    oQuery.addBindValue(lItem);
    LastRow oLast;
    if (oQuery.exec() && oQuery.next())
        oLast = {Digest(oQuery.value(0).toString()), oQuery.value(1).toLongLong(),
                 oQuery.value(2).toLongLong()};
    cLastRows.insert(lItem, oLast);
    return oLast;
}

HistoryStore::WriteFailure HistoryStore::AppendPass(const QList<HistoryRow>& cRows)
{
    if (cRows.isEmpty())
        return WriteFailure::None;
    if (!IsOpen() || bReadOnly)
        return WriteFailure::Unwritable;
    QSqlDatabase oDatabase = QSqlDatabase::database(sConnection, false);
    if (!oDatabase.transaction())
        return Failure(QStringLiteral("cannot begin a pass"), oDatabase.lastError());

    QSqlQuery oFind(oDatabase);
    oFind.setForwardOnly(true);
    oFind.prepare(QStringLiteral("SELECT id, description FROM item WHERE plugin = ? AND position = ?"));
    QSqlQuery oItem(oDatabase);
    oItem.prepare(
        QStringLiteral("INSERT INTO item(plugin, position, description) VALUES(?, ?, ?) "
                       "ON CONFLICT(plugin, position) DO UPDATE SET description = excluded.description "
                       "RETURNING id"));
    QSqlQuery oInsert(oDatabase);
    oInsert.prepare(
        QStringLiteral("INSERT INTO reading(item, time, seq, value, alerted) VALUES(?, ?, ?, ?, ?)"));
    // A time before the item's newest (the clock was put back) may meet rows
    // of its own: its place is looked for.
    QSqlQuery oInsertEarlier(oDatabase);
    oInsertEarlier.prepare(
        QStringLiteral("INSERT INTO reading(item, time, seq, value, alerted) VALUES(?, ?, "
                       "(SELECT IFNULL(MAX(seq) + 1, 0) FROM reading WHERE item = ? AND time = ?), ?, ?)"));
    QHash<qint64, LastRow> cPassRows;
    for (const HistoryRow& oRow : cRows) {
        const ItemKey oKey{oRow.sPlugin, oRow.iPosition};
        auto itKnown = cItems.find(oKey);
        if (itKnown == cItems.end()) {
            // Looked up before it is written: a known item costs a read, not a write.
            oFind.bindValue(0, oRow.sPlugin);
            oFind.bindValue(1, oRow.iPosition);
            if (oFind.exec() && oFind.next())
                itKnown = cItems.insert(oKey, {oFind.value(0).toLongLong(), oFind.value(1).toString()});
            oFind.finish();
        }
        if (itKnown == cItems.end() || itKnown->sDescription != oRow.sDescription) {
            oItem.bindValue(0, oRow.sPlugin);
            oItem.bindValue(1, oRow.iPosition);
            oItem.bindValue(2, oRow.sDescription);
            if (!oItem.exec() || !oItem.next()) {
                const QSqlError oError = oItem.lastError();
                oItem.finish();
                oDatabase.rollback();
                return Failure(QStringLiteral("cannot add an item"), oError);
            }
            itKnown = cItems.insert(oKey, {oItem.value(0).toLongLong(), oRow.sDescription});
            oItem.finish();
        }
        const qint64 lItem = itKnown->lId;
        const QByteArray cDigest = Digest(oRow.sValue);
        const auto itPass = cPassRows.constFind(lItem);
        const LastRow oLast = itPass != cPassRows.cend() ? *itPass : LastRowOf(lItem);
        if (oLast.cDigest == cDigest)
            continue;
        const qint64 lTime = oRow.dWhen.toSecsSinceEpoch();
        const bool bEarlier = !oLast.cDigest.isEmpty() && lTime < oLast.lTime;
        // Two values of an item within one second keep their order.
        const qint64 lSeq = !oLast.cDigest.isEmpty() && lTime == oLast.lTime ? oLast.lSeq + 1 : 0;
        QSqlQuery& oQuery = bEarlier ? oInsertEarlier : oInsert;
        int iBind = 0;
        oQuery.bindValue(iBind++, lItem);
        oQuery.bindValue(iBind++, lTime);
        if (bEarlier) {
            oQuery.bindValue(iBind++, lItem);
            oQuery.bindValue(iBind++, lTime);
        } else {
            oQuery.bindValue(iBind++, lSeq);
        }
        oQuery.bindValue(iBind++, oRow.sValue);
        oQuery.bindValue(iBind++, oRow.bAlerted ? 1 : 0);
        if (!oQuery.exec()) {
            const QSqlError oError = oQuery.lastError();
            oDatabase.rollback();
            return Failure(QStringLiteral("cannot write a pass"), oError);
        }
        // The newest row stays the newest when this one came in earlier.
        cPassRows.insert(lItem, bEarlier ? LastRow{cDigest, oLast.lTime, oLast.lSeq}
                                         : LastRow{cDigest, lTime, lSeq});
    }
    if (!oDatabase.commit()) {
        const QSqlError oError = oDatabase.lastError();
        oDatabase.rollback();
        return Failure(QStringLiteral("cannot commit a pass"), oError);
    }
    cLastRows.insert(cPassRows);
    return WriteFailure::None;
}

HistoryStore::WriteFailure HistoryStore::Prune(const HistoryRetention& oRetention, const QDateTime& dNow,
                                               const std::function<bool()>& fnStop)
{
    if (!IsOpen() || bReadOnly)
        return WriteFailure::Unwritable;
    QSqlDatabase oDatabase = QSqlDatabase::database(sConnection, false);
    QList<qint64> cIds;
    {
        QSqlQuery oQuery(oDatabase);
        oQuery.setForwardOnly(true);
        if (!oQuery.exec(QStringLiteral("SELECT id FROM item ORDER BY id")))
            return Failure(QStringLiteral("cannot list the items"), oQuery.lastError());
        while (oQuery.next())
            cIds.append(oQuery.value(0).toLongLong());
    }
    // Whatever is dropped, the next value of an item is compared afresh.
    cLastRows.clear();
    const qint64 lCutOff = dNow.toSecsSinceEpoch() - qint64(oRetention.iMaxDays) * 86400;
    QSqlQuery oByAge(oDatabase);
    oByAge.prepare(QStringLiteral("DELETE FROM reading WHERE item = ? AND time < ?"));
    QSqlQuery oByCount(oDatabase);
    oByCount.prepare(QStringLiteral("DELETE FROM reading WHERE item = ? AND (time, seq) < "
                                    "(SELECT time, seq FROM reading WHERE item = ? "
                                    "ORDER BY time DESC, seq DESC LIMIT 1 OFFSET ?)"));
    QSqlQuery oEmpty(oDatabase);
    oEmpty.prepare(QStringLiteral("DELETE FROM item WHERE id = ? AND NOT EXISTS "
                                  "(SELECT 1 FROM reading WHERE item = ?)"));
    for (qsizetype iStart = 0; iStart < cIds.size(); iStart += kItemsPerPruneStep) {
        if (fnStop && fnStop())
            break;
        if (!oDatabase.transaction())
            return Failure(QStringLiteral("cannot begin pruning"), oDatabase.lastError());
        const qsizetype iEnd = std::min(cIds.size(), iStart + kItemsPerPruneStep);
        for (qsizetype i = iStart; i < iEnd; ++i) {
            const qint64 lItem = cIds.at(i);
            oByAge.bindValue(0, lItem);
            oByAge.bindValue(1, lCutOff);
            oByCount.bindValue(0, lItem);
            oByCount.bindValue(1, lItem);
            oByCount.bindValue(2, std::max(oRetention.iMaxValues, 1) - 1);
            oEmpty.bindValue(0, lItem);
            oEmpty.bindValue(1, lItem);
            for (QSqlQuery* pQuery : {&oByAge, &oByCount, &oEmpty}) {
                if (!pQuery->exec()) {
                    const QSqlError oError = pQuery->lastError();
                    oDatabase.rollback();
                    return Failure(QStringLiteral("cannot prune"), oError);
                }
            }
        }
        if (!oDatabase.commit()) {
            const QSqlError oError = oDatabase.lastError();
            oDatabase.rollback();
            return Failure(QStringLiteral("cannot commit pruning"), oError);
        }
    }
    // Items may have gone with their last values.
    cItems.clear();
    return WriteFailure::None;
}

HistoryStore::WriteFailure HistoryStore::DeletePlugin(const QString& sPlugin)
{
    if (!IsOpen() || bReadOnly)
        return WriteFailure::Unwritable;
    QSqlDatabase oDatabase = QSqlDatabase::database(sConnection, false);
    if (!oDatabase.transaction())
        return Failure(QStringLiteral("cannot begin a deletion"), oDatabase.lastError());
    QSqlQuery oReadings(oDatabase);
    oReadings.prepare(
        QStringLiteral("DELETE FROM reading WHERE item IN (SELECT id FROM item WHERE plugin = ?)"));
    oReadings.addBindValue(sPlugin);
    QSqlQuery oItems(oDatabase);
    oItems.prepare(QStringLiteral("DELETE FROM item WHERE plugin = ?"));
    oItems.addBindValue(sPlugin);
    if (!oReadings.exec() || !oItems.exec() || !oDatabase.commit()) {
        const QSqlError oError = oReadings.lastError().isValid() ? oReadings.lastError() : oItems.lastError();
        oDatabase.rollback();
        return Failure(QStringLiteral("cannot delete a plugin's history"), oError);
    }
    cItems.clear();
    cLastRows.clear();
    return WriteFailure::None;
}

QList<HistoryItem> HistoryStore::Items(const QString& sPlugin) const
{
    QList<HistoryItem> cResult;
    if (!IsOpen())
        return cResult;
    QSqlQuery oQuery(QSqlDatabase::database(sConnection, false));
    oQuery.setForwardOnly(true);
    oQuery.prepare(
        QStringLiteral("SELECT position, description FROM item WHERE plugin = ? ORDER BY position"));
    oQuery.addBindValue(sPlugin);
    if (!oQuery.exec())
        return cResult;
    while (oQuery.next())
        cResult.append({oQuery.value(0).toInt(), oQuery.value(1).toString()});
    return cResult;
}

QList<HistoryValue> HistoryStore::Values(const QString& sPlugin, int iPosition, int iLimit) const
{
    QList<HistoryValue> cResult;
    if (!IsOpen())
        return cResult;
    const qint64 lItem = FindItem(sPlugin, iPosition);
    if (lItem == 0)
        return cResult;
    QSqlQuery oQuery(QSqlDatabase::database(sConnection, false));
    oQuery.setForwardOnly(true);
    oQuery.prepare(QStringLiteral("SELECT time, value, alerted FROM reading WHERE item = ? "
                                  "ORDER BY time DESC, seq DESC LIMIT ?"));
    oQuery.addBindValue(lItem);
    oQuery.addBindValue(iLimit < 0 ? -1 : iLimit);
    if (!oQuery.exec())
        return cResult;
    // In UTC, which costs nothing to make; shown in local time where shown.
    while (oQuery.next())
        cResult.append({QDateTime::fromSecsSinceEpoch(oQuery.value(0).toLongLong(), QTimeZone::utc()),
                        oQuery.value(1).toString(), oQuery.value(2).toInt() != 0});
    return cResult;
}
