#include "CappedFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Every file from outside is read through here: what is not a regular file,
// or is larger than the cap, is refused at once and with a reason, never
// waited for or read without end.
class tst_CappedFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString PathOf(const char* sName) const { return dir.filePath(QString::fromLatin1(sName)); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QFile file(PathOf("plain.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
        file.close();
        QVERIFY(QFile::link(PathOf("plain.txt"), PathOf("link-to-plain")));
        QVERIFY(::mkfifo(QFile::encodeName(PathOf("fifo")).constData(), 0600) == 0);
        QVERIFY(QFile::link(PathOf("fifo"), PathOf("link-to-fifo")));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), PathOf("link-to-zero")));
        QVERIFY(QFile::link(PathOf("nothing"), PathOf("dangling")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    }

    void readsOnlyRegularFilesWithinTheCap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* sName, const QString& sPath, qint64 lCap, CappedRead::State eState,
                            const QByteArray& bytes, const QString& sError) {
            QTest::newRow(sName) << sPath << lCap << int(eState) << bytes << sError;
        };
        const QString sNotRegular =
            QStringLiteral("It is not a regular file (a device, a pipe or a socket), so it is not read.");
        row("regular file", PathOf("plain.txt"), 100, CappedRead::State::Read, "0123456789", {});
        row("exactly at the cap", PathOf("plain.txt"), 10, CappedRead::State::Read, "0123456789", {});
        row("link to a regular file", PathOf("link-to-plain"), 10, CappedRead::State::Read, "0123456789", {});
        row("one byte over the cap", PathOf("plain.txt"), 9, CappedRead::State::TooLarge, {},
            QStringLiteral("The file is larger than 9 bytes, so it is not read."));
        row("FIFO", PathOf("fifo"), 100, CappedRead::State::NotRegular, {}, sNotRegular);
        row("link to a FIFO", PathOf("link-to-fifo"), 100, CappedRead::State::NotRegular, {}, sNotRegular);
        row("/dev/zero", QStringLiteral("/dev/zero"), 100, CappedRead::State::NotRegular, {}, sNotRegular);
        row("link to /dev/zero", PathOf("link-to-zero"), 100, CappedRead::State::NotRegular, {}, sNotRegular);
        row("folder", PathOf("folder"), 100, CappedRead::State::NotRegular, {},
            QStringLiteral("It is a folder, not a file."));
        row("missing", PathOf("nothing"), 100, CappedRead::State::Missing, {},
            QStringLiteral("The file does not exist."));
        row("dangling link", PathOf("dangling"), 100, CappedRead::State::Missing, {},
            QStringLiteral("The file does not exist."));
    }
    void readsOnlyRegularFilesWithinTheCap()
    {
        QFETCH(QString, path);
        QFETCH(qint64, cap);
        QFETCH(int, state);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QElapsedTimer oClock;
        oClock.start();
        const CappedRead oRead = ReadRegularFile(path, cap);
        QCOMPARE(int(oRead.eState), state);
        QCOMPARE(oRead.bytes, bytes);
        QCOMPARE(oRead.sError, error);
        const CappedRead oCheck = CheckRegularFile(path, cap);
        QCOMPARE(int(oCheck.eState), state);
        QVERIFY(oCheck.bytes.isEmpty());
        // A FIFO without a writer would hold a blocking open forever.
        QVERIFY(oClock.elapsed() < 5000);
    }

    // Read piece by piece, a file that grows past the cap after it was
    // opened is refused all the same.
    void fileGrowingPastTheCap()
    {
        const QString sPath = PathOf("growing.txt");
        QFile file(sPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12345");
        file.flush();
        CappedFileReader oReader(sPath, 8);
        QVERIFY(oReader.Status().IsRead());
        QCOMPARE(oReader.Size(), 5);
        file.write("6789");
        file.close();
        char buffer[64];
        qsizetype iTotal = 0;
        qsizetype iRead;
        while ((iRead = oReader.ReadPiece(buffer, 3)) > 0)
            iTotal += iRead;
        QCOMPARE(iRead, -1);
        QVERIFY(iTotal <= 9);
        QCOMPARE(int(oReader.Status().eState), int(CappedRead::State::TooLarge));
    }
};

QTEST_GUILESS_MAIN(tst_CappedFile)
#include "tst_CappedFile.moc"
