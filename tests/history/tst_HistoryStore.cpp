#include "HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

const QDateTime kStart(QDate(2026, 6, 1), QTime(12, 0, 0));
const QString kPlugin = QStringLiteral("Share price.orv");

HistoryRow Row(const QString& sValue, int iMinute = 0, int iPosition = 0, const QString& sPlugin = kPlugin)
{
    return {sPlugin, iPosition, QStringLiteral("Item %1").arg(iPosition), kStart.addSecs(iMinute * 60),
            sValue,  false};
}

QStringList ValuesOf(const HistoryStore& oStore, int iPosition = 0, const QString& sPlugin = kPlugin)
{
    QStringList cValues;
    for (const HistoryValue& oValue : oStore.Values(sPlugin, iPosition))
        cValues << oValue.sValue;
    return cValues;
}

QStringList Split(const char* pWords)
{
    return QString::fromLatin1(pWords).split(u' ');
}

QByteArray FileBytes(const QString& sPath)
{
    QFile oFile(sPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

// Writes passes over and over in a process of its own, so that the test can
// kill it at any moment: each pass gives every one of its items the pass's number.
constexpr const char* kWriterVariable = "ORVANE_TEST_HISTORY_WRITER";
constexpr int kWriterItems = 300;

int RunWriter(const QString& sFile)
{
    HistoryStore oStore;
    if (oStore.Open(sFile) == HistoryStore::OpenResult::Failed)
        return 1;
    // Go on from where an earlier writer was killed.
    int iPass = int(oStore.Values(kPlugin, 0, 1).value(0).sValue.section(u' ', 0, 0).toInt()) + 1;
    for (;; ++iPass) {
        QList<HistoryRow> cRows;
        // Long values, so that a pass takes a while to write.
        const QString sFiller(2000, u'x');
        for (int i = 0; i < kWriterItems; ++i)
            cRows.append(Row(QString::number(iPass) + u' ' + sFiller, iPass, i));
        if (oStore.AppendPass(cRows) != HistoryStore::WriteFailure::None)
            return 1;
    }
}

} // namespace

class tst_HistoryStore : public QObject {
    Q_OBJECT

    QTemporaryDir oDir;
    QString DatabaseFile() const { return oDir.filePath(QStringLiteral("history.sqlite")); }

private slots:
    void init()
    {
        for (const QString& sName : QDir(oDir.path()).entryList(QDir::Files))
            QFile::remove(oDir.filePath(sName));
    }

    // Values come back exactly as they went in, through a closed and
    // reopened file.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QString sLarge(16 * 1024 * 1024, u'a');
        for (qsizetype i = 0; i < sLarge.size(); i += 4099)
            sLarge[i] = QChar(u'0' + int(i % 10));
        QTest::newRow("16 MiB") << sLarge;
        QTest::newRow("NULs") << QString::fromUtf16(u"a\0b\0\0c", 6);
        QTest::newRow("non-BMP") << QString::fromUtf8("\xF0\x9F\x93\x88 1,35 \xE2\x82\xAC \xF0\x90\x8D\x88");
        QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\nthree\rfour\r\n");
        QTest::newRow("control characters") << QStringLiteral("\x01\x02\t\x1F\x7F");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes and SQL") << QStringLiteral("'); DROP TABLE reading; --\"");
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        {
            HistoryStore oStore;
            QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
            QCOMPARE(oStore.AppendPass({Row(QStringLiteral("before")), Row(value, 1)}),
                     HistoryStore::WriteFailure::None);
        }
        HistoryStore oStore;
        QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
        const QList<HistoryValue> cValues = oStore.Values(kPlugin, 0);
        QCOMPARE(cValues.size(), 2);
        QVERIFY(cValues.at(0).sValue == value);
        QCOMPARE(cValues.at(0).dWhen, kStart.addSecs(60));
    }

    // A value equal to its item's last one writes nothing, in the same run
    // and in the next; a change of case is a change. Items and plugins are
    // apart, and values within one second keep their order.
    void onlyChangesAreWritten()
    {
        {
            HistoryStore oStore;
            QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
            oStore.AppendPass({Row(QStringLiteral("1")), Row(QStringLiteral("x"), 0, 1)});
            oStore.AppendPass({Row(QStringLiteral("1"), 1), Row(QStringLiteral("x"), 1, 1)});
            oStore.AppendPass({Row(QStringLiteral("2"), 2), Row(QStringLiteral("x"), 2, 1)});
            oStore.AppendPass(
                {Row(QStringLiteral("3"), 2), Row(QStringLiteral("x"), 3, 0, QStringLiteral("other.orv"))});
        }
        HistoryStore oStore;
        QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
        oStore.AppendPass({Row(QStringLiteral("3"), 3), Row(QStringLiteral("X"), 3, 1)});
        QCOMPARE(ValuesOf(oStore), Split("3 2 1"));
        // The clock put back to a second that has a value already.
        QCOMPARE(oStore.AppendPass({Row(QStringLiteral("back"), 1)}), HistoryStore::WriteFailure::None);
        QCOMPARE(ValuesOf(oStore), Split("3 2 back 1"));
        QCOMPARE(ValuesOf(oStore, 1), Split("X x"));
        QCOMPARE(ValuesOf(oStore, 0, QStringLiteral("other.orv")), Split("x"));
        const QList<HistoryItem> cItems = oStore.Items(kPlugin);
        QCOMPARE(cItems.size(), 2);
        QCOMPARE(cItems.at(1).iPosition, 1);
        QCOMPARE(cItems.at(1).sDescription, QStringLiteral("Item 1"));
    }

    // Each item keeps its newest values within the count and the days;
    // an item left with none goes, and its next value is written again.
    void retention()
    {
        HistoryStore oStore;
        QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
        for (int iDay = 0; iDay < 10; ++iDay)
            oStore.AppendPass({Row(QString::number(iDay), iDay * 24 * 60),
                               Row(QStringLiteral("old"), iDay == 0 ? 0 : -1, 1)});
        const QDateTime dNow = kStart.addDays(10);
        QCOMPARE(oStore.Prune({4, 30}, dNow), HistoryStore::WriteFailure::None);
        QCOMPARE(ValuesOf(oStore), Split("9 8 7 6"));
        QCOMPARE(oStore.Prune({100, 3}, dNow), HistoryStore::WriteFailure::None);
        QCOMPARE(ValuesOf(oStore), Split("9 8 7"));
        QCOMPARE(oStore.Items(kPlugin).size(), 1);
        oStore.AppendPass(
            {Row(QStringLiteral("9"), 11 * 24 * 60), Row(QStringLiteral("old"), 11 * 24 * 60, 1)});
        QCOMPARE(ValuesOf(oStore), Split("9 8 7"));
        QCOMPARE(ValuesOf(oStore, 1), Split("old"));
    }

    void deletingAPluginKeepsTheOthers()
    {
        HistoryStore oStore;
        QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
        oStore.AppendPass(
            {Row(QStringLiteral("1")), Row(QStringLiteral("2"), 0, 0, QStringLiteral("b.orv"))});
        QCOMPARE(oStore.DeletePlugin(kPlugin), HistoryStore::WriteFailure::None);
        QVERIFY(oStore.Items(kPlugin).isEmpty());
        QCOMPARE(ValuesOf(oStore, 0, QStringLiteral("b.orv")), Split("2"));
        // The same value again is a first value again.
        oStore.AppendPass({Row(QStringLiteral("1"), 1)});
        QCOMPARE(ValuesOf(oStore), Split("1"));
    }

    // A file that is not our database is set aside unchanged, and a new
    // history begins; an empty file simply becomes one.
    void damagedOrForeignFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("sql"); // run on the file first, when not empty
        QTest::addColumn<bool>("setAside");
        QByteArray cNoise(70000, 'z');
        QTest::newRow("not a database") << cNoise << QString() << true;
        QByteArray cHeader("SQLite format 3");
        cHeader.append('\0');
        cHeader.append(cNoise);
        QTest::newRow("a database header and noise") << cHeader << QString() << true;
        QTest::newRow("another program's database") << QByteArray() << "CREATE TABLE notes(text)" << true;
        QTest::newRow("a newer history") << QByteArray() << "PRAGMA user_version=99" << true;
        QTest::newRow("an empty file") << QByteArray("") << QString() << false;
    }
    void damagedOrForeignFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, sql);
        QFETCH(bool, setAside);
        if (!sql.isEmpty()) {
            {
                QSqlDatabase oDatabase =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
                oDatabase.setDatabaseName(DatabaseFile());
                QVERIFY(oDatabase.open());
                if (sql.contains(QStringLiteral("user_version"))) {
                    HistoryStore oStore;
                    QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
                }
                QSqlQuery oQuery(oDatabase);
                QVERIFY(oQuery.exec(sql));
                oDatabase.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        } else {
            QFile oFile(DatabaseFile());
            QVERIFY(oFile.open(QIODevice::WriteOnly));
            oFile.write(content);
        }
        const QByteArray cBefore = FileBytes(DatabaseFile());

        HistoryStore oStore;
        QCOMPARE(oStore.Open(DatabaseFile()),
                 setAside ? HistoryStore::OpenResult::StartedAfresh : HistoryStore::OpenResult::Opened);
        QCOMPARE(QFileInfo::exists(HistoryStore::DamagedFile(DatabaseFile())), setAside);
        if (setAside)
            QCOMPARE(FileBytes(HistoryStore::DamagedFile(DatabaseFile())), cBefore);
        QCOMPARE(oStore.AppendPass({Row(QStringLiteral("new"))}), HistoryStore::WriteFailure::None);
        QCOMPARE(ValuesOf(oStore), Split("new"));
    }

    // A FIFO or a link to a device in the database's place neither hangs nor
    // is read: it goes aside and a new history begins.
    void notARegularFile()
    {
        QVERIFY(mkfifo(QFile::encodeName(DatabaseFile()).constData(), 0600) == 0);
        HistoryStore oStore;
        QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::StartedAfresh);
        QCOMPARE(oStore.AppendPass({Row(QStringLiteral("1"))}), HistoryStore::WriteFailure::None);
        oStore.Close();
        QVERIFY(QFile::remove(DatabaseFile()));
        QVERIFY(QFile::remove(HistoryStore::DamagedFile(DatabaseFile())));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), DatabaseFile()));
        QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::StartedAfresh);
        QVERIFY(QFileInfo(HistoryStore::DamagedFile(DatabaseFile())).isSymLink());
    }

    // Reading only: nothing is made, changed or set aside.
    void readOnlyOpeningChangesNothing()
    {
        HistoryStore oReader;
        QVERIFY(!oReader.OpenReadOnly(DatabaseFile()));
        QVERIFY(!QFileInfo::exists(DatabaseFile()));
        QFile oFile(DatabaseFile());
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.write("not a database");
        oFile.close();
        QVERIFY(!oReader.OpenReadOnly(DatabaseFile()));
        QCOMPARE(FileBytes(DatabaseFile()), QByteArray("not a database"));
        QVERIFY(!QFileInfo::exists(HistoryStore::DamagedFile(DatabaseFile())));
        QVERIFY(!oReader.OpenReadOnly(QStringLiteral("/dev/zero")));

        QFile::remove(DatabaseFile());
        {
            HistoryStore oWriter;
            QCOMPARE(oWriter.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
            oWriter.AppendPass({Row(QStringLiteral("1"))});
            QVERIFY(oReader.OpenReadOnly(DatabaseFile()));
            QCOMPARE(ValuesOf(oReader), Split("1"));
            QCOMPARE(oReader.AppendPass({Row(QStringLiteral("2"), 1)}),
                     HistoryStore::WriteFailure::Unwritable);
        }
        QCOMPARE(ValuesOf(oReader), Split("1"));
    }

    // Where no database can be made, nothing is written and the history
    // says so; nothing beside it is touched.
    void unwritablePlace()
    {
        const QString sBlocker = oDir.filePath(QStringLiteral("a file"));
        QFile oFile(sBlocker);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.close();
        HistoryStore oStore;
        QCOMPARE(oStore.Open(sBlocker + QStringLiteral("/history.sqlite")), HistoryStore::OpenResult::Failed);
        QCOMPARE(oStore.AppendPass({Row(QStringLiteral("1"))}), HistoryStore::WriteFailure::Unwritable);
        QVERIFY(QFileInfo(sBlocker).isFile());
    }

    // A writer killed at any moment loses at most the pass it was writing:
    // the database opens as it is, and every item holds the same passes.
    void killDuringPassesKeepsTheDatabase()
    {
        for (int iKill = 0; iKill < 8; ++iKill) {
            QProcess oWriter;
            QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
            oEnvironment.insert(QString::fromLatin1(kWriterVariable), DatabaseFile());
            oWriter.setProcessEnvironment(oEnvironment);
            oWriter.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(oWriter.waitForStarted());
            QElapsedTimer oTimer;
            oTimer.start();
            while (!QFileInfo::exists(DatabaseFile()) && oTimer.elapsed() < 60000)
                QTest::qWait(5);
            QTest::qWait(int(QRandomGenerator::global()->bounded(50, 400)));
            oWriter.kill();
            QVERIFY(oWriter.waitForFinished());
            QCOMPARE(oWriter.exitStatus(), QProcess::CrashExit);

            HistoryStore oStore;
            QCOMPARE(oStore.Open(DatabaseFile()), HistoryStore::OpenResult::Opened);
            QVERIFY(!QFileInfo::exists(HistoryStore::DamagedFile(DatabaseFile())));
            const QString sFirst = oStore.Values(kPlugin, 0, 1).value(0).sValue;
            const QString sLast = oStore.Values(kPlugin, kWriterItems - 1, 1).value(0).sValue;
            QCOMPARE(sLast, sFirst);
            QCOMPARE(oStore.Values(kPlugin, 7).size(), oStore.Values(kPlugin, kWriterItems - 1).size());
        }
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kWriterVariable))
        return RunWriter(qEnvironmentVariable(kWriterVariable));
    tst_HistoryStore oTest;
    return QTest::qExec(&oTest, argc, argv);
}

#include "tst_HistoryStore.moc"
