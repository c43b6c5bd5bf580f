// The value history at the size of a large library: 1000 plugins with 10
// items each and 5,000 values kept of every item, plus one item with 10,000.
// Times writing the rows of one pass of 1000 changes and opening the history
// window on the large item (table and chart filled), and gives the size of
// the database per stored value.
//
// The database is made once and kept (it is large); pass its path as the
// first argument, or it goes to bench-history.sqlite in the working folder.

#include "BenchTiming.h"
#include "HistoryService.h"
#include "HistoryStore.h"
#include "frmValueHistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>
#include <cstdio>

namespace {

constexpr int kPlugins = 1000;
constexpr int kItems = 10;
constexpr int kValuesPerItem = 5000;
constexpr int kLargeItemValues = 10000;
const QString kLarge = QStringLiteral("large.orv");
const QDateTime kNow = QDateTime::currentDateTime();

QString PluginKey(int i)
{
    return QStringLiteral("plugin %1.orv").arg(i);
}

// A short value as a price reads: "1234.56".
QString Price(qint64 lSeed)
{
    return QString::number(100 + lSeed % 9000) + u'.' + QString::number(10 + lSeed % 89);
}

qint64 Count(const QString& sFile)
{
    QSqlDatabase oDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
    oDatabase.setDatabaseName(sFile);
    qint64 lCount = -1;
    if (oDatabase.open()) {
        QSqlQuery oQuery(oDatabase);
        if (oQuery.exec(QStringLiteral("SELECT count(*) FROM reading")) && oQuery.next())
            lCount = oQuery.value(0).toLongLong();
    }
    oDatabase = {};
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return lCount;
}

// Writes the values item by item, as the store keeps them, in large
// transactions: the making is not what is measured.
bool MakeDatabase(const QString& sFile)
{
    {
        HistoryStore oStore;
        if (oStore.Open(sFile) != HistoryStore::OpenResult::Opened)
            return false;
    }
    QSqlDatabase oDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
    oDatabase.setDatabaseName(sFile);
    if (!oDatabase.open())
        return false;
    QSqlQuery oQuery(oDatabase);
    oQuery.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    QSqlQuery oItem(oDatabase);
    oItem.prepare(
        QStringLiteral("INSERT INTO item(plugin, position, description) VALUES(?, ?, ?) RETURNING id"));
    QSqlQuery oValue(oDatabase);
    oValue.prepare(
        QStringLiteral("INSERT INTO reading(item, time, seq, value, alerted) VALUES(?, ?, 0, ?, ?)"));
    const qint64 lNow = kNow.toSecsSinceEpoch();
    const auto addItem = [&](const QString& sPlugin, int iPosition, int iValues) {
        oItem.bindValue(0, sPlugin);
        oItem.bindValue(1, iPosition);
        oItem.bindValue(2, QStringLiteral("Item %1").arg(iPosition));
        if (!oItem.exec() || !oItem.next())
            return false;
        const qint64 lItem = oItem.value(0).toLongLong();
        oItem.finish();
        // One value an hour, the newest an hour ago.
        for (int v = 0; v < iValues; ++v) {
            oValue.bindValue(0, lItem);
            oValue.bindValue(1, lNow - qint64(iValues - v) * 3600);
            oValue.bindValue(2, Price(lItem * 7919 + v * 31));
            oValue.bindValue(3, v % 10 == 0 ? 1 : 0);
            if (!oValue.exec())
                return false;
        }
        return true;
    };
    bool bOk = true;
    for (int p = 0; p < kPlugins && bOk; ++p) {
        oDatabase.transaction();
        for (int i = 0; i < kItems && bOk; ++i)
            bOk = addItem(PluginKey(p), i, kValuesPerItem);
        bOk = oDatabase.commit() && bOk;
        if (p % 100 == 99)
            QTextStream(stdout) << "  made " << (p + 1) << " of " << kPlugins << " plugins\n" << Qt::flush;
    }
    oDatabase.transaction();
    bOk = bOk && addItem(kLarge, 0, kLargeItemValues);
    bOk = oDatabase.commit() && bOk;
    oQuery.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    oItem = QSqlQuery();
    oValue = QSqlQuery();
    oQuery = QSqlQuery();
    oDatabase = {};
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    return bOk;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString sFile = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QFileInfo(QStringLiteral("bench-history.sqlite")).absoluteFilePath();
    const qint64 lExpected = qint64(kPlugins) * kItems * kValuesPerItem + kLargeItemValues;
    QTextStream out(stdout);
    // Each run adds a few passes of its own; fewer values than made means it is not ours.
    if (Count(sFile) < lExpected) {
        out << "Making " << sFile << " with " << lExpected << " values (once)...\n" << Qt::flush;
        for (const QString& sPart : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(sFile + sPart);
        QElapsedTimer oTimer;
        oTimer.start();
        if (!MakeDatabase(sFile))
            return 2;
        out << "  made in " << oTimer.elapsed() / 1000 << " s\n" << Qt::flush;
    }
    const qint64 lBytes = QFileInfo(sFile).size();
    const double dPerValue = double(lBytes) / double(lExpected);
    const bool bSize = dPerValue <= 100.0;
    out << QStringLiteral("Database: %1 MB for %2 values, %3 bytes per value (target 100): %4\n")
               .arg(lBytes / 1'000'000)
               .arg(lExpected)
               .arg(dPerValue, 0, 'f', 1)
               .arg(bSize ? QStringLiteral("met") : QStringLiteral("MISSED"));

    bool bMet = bSize;
    {
        HistoryStore oStore;
        if (oStore.Open(sFile) != HistoryStore::OpenResult::Opened)
            return 2;
        // Passes of 1000 changes, one item of each plugin. The first after
        // the start finds each item and its last value; the later ones, as
        // in a running program, know them.
        for (int iPass = 0; iPass < 6; ++iPass) {
            QList<HistoryRow> cRows;
            for (int p = 0; p < kPlugins; ++p)
                cRows.append({PluginKey(p), 0, QStringLiteral("Item 0"), kNow.addSecs(iPass),
                              Price(p * 13 + iPass * 101 + 5), false});
            HistoryStore::WriteFailure eFailure = HistoryStore::WriteFailure::None;
            bMet &= Measure(QStringLiteral("A pass of %1 changes (%2)")
                                .arg(kPlugins)
                                .arg(iPass == 0 ? QStringLiteral("the first after the start")
                                                : QStringLiteral("a later one")),
                            0.020, [&] { eFailure = oStore.AppendPass(cRows); });
            if (eFailure != HistoryStore::WriteFailure::None)
                return 2;
        }
        // The pass hands its rows to the worker; the interface thread only posts them.
        HistoryService oService(sFile, {});
        QList<HistoryRow> cRows;
        for (int p = 0; p < kPlugins; ++p)
            cRows.append(
                {PluginKey(p), 9, QStringLiteral("Item 9"), kNow.addSecs(10), Price(p * 3 + 1), false});
        bMet &= Measure(QStringLiteral("Handing a pass of %1 changes to the worker").arg(kPlugins), 0.016,
                        [&] { oService.RecordPass(cRows); });
        oService.WaitForIdle();

        // The history window on the item with 10,000 values: from opening
        // until its table and chart are filled.
        frmValueHistory* pWindow = nullptr;
        bMet &= Measure(QStringLiteral("Opening the history window on %1 values").arg(kLargeItemValues),
                        0.300, [&] {
                            pWindow = new frmValueHistory(oService, kLarge, QStringLiteral("Large"));
                            pWindow->show();
                            while (!pWindow->IsFilled())
                                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                            QCoreApplication::processEvents();
                        });
        if (!pWindow->ShowsChart())
            return 2;
        delete pWindow;

        // Not a target: what the daily pruning costs at this size.
        QElapsedTimer oTimer;
        oTimer.start();
        oStore.Prune({}, kNow);
        out << QStringLiteral("Pruning (nothing to drop): %1 s\n").arg(oTimer.elapsed() / 1000.0, 0, 'f', 2);
    }
    return bMet ? 0 : 1;
}
