/*
 * Checks how plugin health turns a series of check outcomes into broken and recovered states and
 * which announcements wait. It also checks how that state is kept in a JSON file. Checks parses
 * scenario strings into minute and outcome pairs that are fed to Record under given rules. The
 * file tests write, damage or block the file and then load it back. When kWriterVariable is set,
 * the same executable runs as a writer process, so one test can kill it in the middle of a save
 * and check the file is still whole.
 */
#include "PluginHealth.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed moment all check times are offset from, so results do not depend on the clock.
const QDateTime kStart(QDate(2026, 6, 1), QTime(12, 0, 0));

// One check of a scenario: "70u" is an unreachable check at minute 70.
struct Check {
    int iMinute = 0;
    CycleOutcome eOutcome = CycleOutcome::Ok;
};

// Each token is a minute and a letter: u unreachable, f failed, n not found, s some not found, and
// anything else, such as o, counts as ok. So 70u gives minute 70, unreachable.
QList<Check> Checks(const QString& sScenario)
{
    QList<Check> cChecks;
    for (const QString& sToken : sScenario.split(u' ', Qt::SkipEmptyParts)) {
        const QChar c = sToken.back();
        const CycleOutcome eOutcome = c == u'u'   ? CycleOutcome::Unreachable
                                      : c == u'f' ? CycleOutcome::Failed
                                      : c == u'n' ? CycleOutcome::NotFound
                                      : c == u's' ? CycleOutcome::SomeNotFound
                                                  : CycleOutcome::Ok;
        cChecks.append({sToken.chopped(1).toInt(), eOutcome});
    }
    return cChecks;
}

// The program's health, written over and over by a process of its own, so
// that the test can kill it in the middle of a write.
constexpr const char* kWriterVariable = "ORVANE_TEST_HEALTH_WRITER";

// Loops until killed, saving after each round, and returns only if a save fails. Loading first
// lets each new process continue from the last whole file.
int RunWriter(const QString& sFile)
{
    PluginHealth oHealth;
    oHealth.Load(sFile);
    QDateTime dNow = kStart;
    for (int iRound = 0;; ++iRound) {
        // Enough plugins that a write takes a while.
        for (int i = 0; i < 2000; ++i)
            oHealth.Record(QStringLiteral("plugin %1.orv").arg(i), CycleOutcome::Ok, dNow, {});
        // round.orv alternates Unreachable and Ok, so its record differs on every save, and the
        // clock moves on a minute per round.
        oHealth.Record(QStringLiteral("round.orv"), iRound % 2 ? CycleOutcome::Unreachable : CycleOutcome::Ok,
                       dNow, {});
        dNow = dNow.addSecs(60);
        if (!oHealth.Save())
            return 1;
    }
}

} // namespace

class tst_PluginHealth : public QObject {
    Q_OBJECT

private slots:
    // When a plugin breaks and recovers, for a scenario of checks under the
    // rules: one character per check, B when it broke, R when it recovered.
    void rules_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("badChecks");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("changes");
        // Breaking takes both at least badChecks bad checks in a row and at least minutes since
        // the last good check. Here 10u to 30u are three bad but only 30 minutes after 0o, and 70u
        // makes four at 70 minutes, so it breaks; 100o recovers.
        QTest::newRow("three within the hour, then past it")
            << true << 3 << 60 << "0o 10u 20u 30u 70u 80u 90n 100o 110o"
            << "----B--R-";
        // Minute 140 is well past the hour but holds only two bad checks.
        QTest::newRow("an hour but two checks") << true << 3 << 60 << "0o 70u 140u 210o"
                                                << "----";
        // With no good check ever, the clock starts at the first bad one: 59u is three bad at 59
        // minutes, 60u four at 60.
        QTest::newRow("never worked: from the first bad check") << true << 3 << 60 << "0u 30u 59u 60u"
                                                                << "---B";
        // The good check at 30 resets both the count and the clock, so 120u breaks with three bad
        // and 90 minutes since it.
        QTest::newRow("a good check starts the count again")
            << true << 3 << 60 << "0o 10u 20u 30o 100u 110u 120u"
            << "------B";
        // The s check at 80 acts as a good one. The failures at 90, 100 and 110 are three bad but
        // only 30 minutes on, and 140 adds a fourth at 60 minutes.
        QTest::newRow("some items missing is not bad") << true << 3 << 60 << "0o 70f 80s 90f 100f 110f 140f"
                                                       << "------B";
        // With one bad check and no time needed, f and n each break at once and o recovers.
        QTest::newRow("one bad check, no time") << true << 1 << 0 << "0o 1f 2f 3o 4n"
                                                << "-B-RB";
        QTest::newRow("health off") << false << 1 << 0 << "0o 1u 2u 3o"
                                    << "----";
    }
    void rules()
    {
        QFETCH(bool, enabled);
        QFETCH(int, badChecks);
        QFETCH(int, minutes);
        QFETCH(QString, scenario);
        QFETCH(QString, changes);
        PluginHealth oHealth;
        QString sChanges;
        for (const Check& oCheck : Checks(scenario)) {
            const PluginHealth::Change change =
                oHealth.Record(QStringLiteral("p.orv"), oCheck.eOutcome, kStart.addSecs(oCheck.iMinute * 60),
                               {enabled, badChecks, minutes});
            sChanges += change == PluginHealth::Change::Broke       ? u'B'
                        : change == PluginHealth::Change::Recovered ? u'R'
                                                                    : u'-';
        }
        QCOMPARE(sChanges, changes);
        // lastIndexOf gives -1 for a missing letter, so a plugin that never broke is expected not
        // to be broken.
        QCOMPARE(oHealth.IsBroken(QStringLiteral("p.orv")),
                 sChanges.lastIndexOf(u'B') > sChanges.lastIndexOf(u'R'));
    }

    // What the user was told is kept: a broken plugin waits to be announced
    // once; switching health off clears what waits and the broken state.
    void announcements()
    {
        PluginHealth oHealth;
        // One bad check with no wait breaks a plugin on its first bad result.
        const HealthRules rules{true, 1, 0};
        oHealth.Record(QStringLiteral("a.orv"), CycleOutcome::Unreachable, kStart, rules);
        oHealth.Record(QStringLiteral("b.orv"), CycleOutcome::Ok, kStart, rules);
        QCOMPARE(oHealth.PendingAnnouncements(), QStringList({QStringLiteral("a.orv")}));
        QCOMPARE(oHealth.BrokenCount(), 1);
        oHealth.MarkAnnounced(QStringLiteral("a.orv"));
        QVERIFY(oHealth.PendingAnnouncements().isEmpty());
        // A further bad check on a plugin already broken and announced does not queue it again.
        oHealth.Record(QStringLiteral("a.orv"), CycleOutcome::Unreachable, kStart.addSecs(60), rules);
        QVERIFY(oHealth.PendingAnnouncements().isEmpty());

        // Turning health off clears the broken and waiting state at once, before any new check.
        oHealth.ApplyRules({false, 1, 0});
        QCOMPARE(oHealth.BrokenCount(), 0);
        QVERIFY(oHealth.PendingAnnouncements().isEmpty());

        // KeepOnly drops the records of plugins not in the list.
        oHealth.KeepOnly({QStringLiteral("b.orv")});
        QVERIFY(!oHealth.Find(QStringLiteral("a.orv")));
        QVERIFY(oHealth.Find(QStringLiteral("b.orv")));
    }

    // Everything comes back from the file as it went in: the newest ten
    // results, the times, the state, and names no plain text would survive.
    void roundTrip()
    {
        QTemporaryDir oDir;
        const QString sFile = oDir.filePath(QStringLiteral("health/PluginHealth.json"));
        // Quotes, a backslash, an emoji, a tab and a control character in the name.
        const QString sOdd = QStringLiteral("\"Q\\uotes\" \U0001F600 \t\x01 .orv");
        PluginHealth oHealth;
        oHealth.Load(sFile);
        const HealthRules rules{true, 1, 0};
        const QList<CycleOutcome> cOutcomes{CycleOutcome::Ok, CycleOutcome::SomeNotFound,
                                            CycleOutcome::NotFound, CycleOutcome::Failed,
                                            CycleOutcome::Unreachable};
        // Thirteen hourly checks cycle through the five outcomes, and only the newest ten, checks
        // 3 to 12, are kept. So entry i is hour i+3 with outcome (i+3) mod 5.
        for (int i = 0; i < 13; ++i)
            oHealth.Record(sOdd, cOutcomes.at(i % 5), kStart.addSecs(i * 3600), rules);
        oHealth.MarkAnnounced(sOdd);
        // The health folder in the path does not exist beforehand, so this save also has to create
        // it.
        QVERIFY(oHealth.Save());

        PluginHealth oRead;
        oRead.Load(sFile);
        const PluginHealthRecord* pWritten = oHealth.Find(sOdd);
        const PluginHealthRecord* pRead = oRead.Find(sOdd);
        QVERIFY(pWritten && pRead);
        QCOMPARE(pRead->cRecent.size(), PluginHealth::kRecentResults);
        for (int i = 0; i < PluginHealth::kRecentResults; ++i) {
            QCOMPARE(pRead->cRecent.at(i).dWhen, kStart.addSecs((i + 3) * 3600));
            QCOMPARE(pRead->cRecent.at(i).eOutcome, cOutcomes.at((i + 3) % 5));
        }
        QCOMPARE(pRead->dLastGood, pWritten->dLastGood);
        QCOMPARE(pRead->dBadSince, pWritten->dBadSince);
        // Check 12 is NotFound after a SomeNotFound, which counts as good. So there is one bad
        // check in a row, the cause is NotFound, and with one bad check enough the plugin is
        // broken; MarkAnnounced above makes it announced.
        QCOMPARE(pRead->iBadInARow, 1);
        QCOMPARE(pRead->eCause, CycleOutcome::NotFound);
        QVERIFY(pRead->bBroken);
        QVERIFY(pRead->bAnnouncedBroken);
    }

    // A file that is not what the program writes is set aside and the
    // health starts afresh; the next save writes a good one.
    void damagedFileStartsAfresh_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The length of 10 is given because the leading NUL would otherwise end the literal at
        // once.
        QTest::newRow("not JSON") << QByteArray("\x00\xff garbage", 10);
        QTest::newRow("cut short") << QByteArray(R"({"format":1,"plugins":{"a.orv":{"recent":[)");
        QTest::newRow("another format") << QByteArray(R"({"format":2,"plugins":{}})");
        QTest::newRow("an array") << QByteArray("[1,2,3]");
        // One byte over the limit, rejected for its size whatever it holds.
        QTest::newRow("too large") << QByteArray(PluginHealth::kMaxFileBytes + 1, ' ');
    }
    void damagedFileStartsAfresh()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir oDir;
        const QString sFile = oDir.filePath(QStringLiteral("PluginHealth.json"));
        QFile oFile(sFile);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.write(content);
        oFile.close();

        PluginHealth oHealth;
        oHealth.Load(sFile);
        QCOMPARE(oHealth.BrokenCount(), 0);
        QVERIFY(!oHealth.Find(QStringLiteral("a.orv")));
        // The damaged file is set aside whole, beside the original, under a .damaged suffix.
        QCOMPARE(QFileInfo(sFile + QStringLiteral(".damaged")).size(), content.size());
        oHealth.Record(QStringLiteral("a.orv"), CycleOutcome::Ok, kStart, {});
        QVERIFY(oHealth.Save());
        PluginHealth oRead;
        oRead.Load(sFile);
        QVERIFY(oRead.Find(QStringLiteral("a.orv")));
    }

    // A file that cannot be read now is not damaged: it is neither set aside
    // nor written over. The leftovers of a save cut short go, nothing else.
    void unreadableFileIsLeftAloneLeftoversGo()
    {
        QTemporaryDir oDir;
        const QString sFile = oDir.filePath(QStringLiteral("PluginHealth.json"));
        // A folder where the file should be cannot be read, which is not treated as damage.
        QVERIFY(QDir().mkpath(sFile));
        // An empty leftover of this file's save, an older damaged copy and a leftover of another
        // file; only the first is expected to go.
        for (const char* pName :
             {"PluginHealth.json.ab12CD", "PluginHealth.json.damaged", "Other.json.ab12CD"}) {
            QFile oFile(oDir.filePath(QString::fromLatin1(pName)));
            QVERIFY(oFile.open(QIODevice::WriteOnly));
        }
        PluginHealth oHealth;
        oHealth.Load(sFile);
        oHealth.Record(QStringLiteral("a.orv"), CycleOutcome::Ok, kStart, {});
        QVERIFY(oHealth.Save());
        // The folder is still there after Save, neither replaced nor set aside.
        QVERIFY(QFileInfo(sFile).isDir());
        QCOMPARE(QDir(oDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("Other.json.ab12CD"), QStringLiteral("PluginHealth.json"),
                              QStringLiteral("PluginHealth.json.damaged")}));
    }

    // Values out of their range in the file are held within it.
    void valuesOutOfRangeAreHeld()
    {
        QTemporaryDir oDir;
        const QString sFile = oDir.filePath(QStringLiteral("PluginHealth.json"));
        QFile oFile(sFile);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        // Every field is out of range or of the wrong kind: the largest int, an unknown cause, a
        // bad date, a recent entry of numbers and one with an unknown outcome.
        oFile.write(R"({"format":1,"plugins":{"a.orv":{"badInARow":2147483647,"cause":"teapot",)"
                    R"("lastGood":"not a date","recent":[[1,2],["2026-06-01T10:00:00Z","exploded"]]}}})");
        oFile.close();
        PluginHealth oHealth;
        oHealth.Load(sFile);
        const PluginHealthRecord* pRecord = oHealth.Find(QStringLiteral("a.orv"));
        QVERIFY(pRecord);
        // Both recent entries are dropped rather than kept half read.
        QVERIFY(pRecord->cRecent.isEmpty());
        QVERIFY(!pRecord->dLastGood.isValid());
        // The stored count is kept, so one failure is enough to pass three in a row. With no last
        // good time, the bad time becomes this check.
        QCOMPARE(oHealth.Record(QStringLiteral("a.orv"), CycleOutcome::Failed, kStart, {true, 3, 0}),
                 PluginHealth::Change::Broke);
        // The test reads pRecord after Record, relying on Record updating that same record; adding
        // to the largest int must not wrap the count below three.
        QVERIFY(pRecord->iBadInARow > 3);
        QCOMPARE(pRecord->dBadSince, kStart);
    }

    // A program killed while it writes its health leaves the file whole:
    // the previous state or the new one, never a mix, and nothing beside it.
    void killDuringWriteLeavesAWholeFile()
    {
        QTemporaryDir oDir;
        const QString sFile = oDir.filePath(QStringLiteral("PluginHealth.json"));
        // Eight kills at random points in the save cycle.
        for (int iKill = 0; iKill < 8; ++iKill) {
            QProcess oWriter;
            QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
            oEnvironment.insert(QString::fromLatin1(kWriterVariable), sFile);
            oWriter.setProcessEnvironment(oEnvironment);
            // Starts this same executable; main sees the variable and runs the writer instead of
            // the tests.
            oWriter.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(oWriter.waitForStarted());
            // Until it has written once, then a little longer.
            QElapsedTimer oTimer;
            oTimer.start();
            // Waits for the first save, then a random 20 to 299 ms more into the saves that
            // follow.
            while (!QFileInfo::exists(sFile) && oTimer.elapsed() < 60000)
                QTest::qWait(5);
            QTest::qWait(int(QRandomGenerator::global()->bounded(20, 300)));
            oWriter.kill();
            QVERIFY(oWriter.waitForFinished());
            // A kill gives a crash exit; a normal exit could only come from a failed save in the
            // writer.
            QCOMPARE(oWriter.exitStatus(), QProcess::CrashExit);

            PluginHealth oRead;
            oRead.Load(sFile);
            QVERIFY2(!QFileInfo::exists(sFile + QStringLiteral(".damaged")), "the file was damaged");
            // The last numbered plugin and round.orv must both be there, so the file holds a whole
            // save and not part of one.
            QVERIFY(oRead.Find(QStringLiteral("round.orv")));
            QVERIFY(oRead.Find(QStringLiteral("plugin 1999.orv")));
            // Only the file remains once it is loaded, with no leftover of the interrupted save
            // beside it.
            QCOMPARE(QDir(oDir.path()).entryList(QDir::Files),
                     QStringList({QStringLiteral("PluginHealth.json")}));
        }
    }
};

// Has its own main instead of a test macro, so the writer mode can run in place of the tests.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kWriterVariable)) {
        QCoreApplication app(argc, argv);
        return RunWriter(qEnvironmentVariable(kWriterVariable));
    }
    QCoreApplication app(argc, argv);
    tst_PluginHealth oTest;
    return QTest::qExec(&oTest, argc, argv);
}

#include "tst_PluginHealth.moc"
