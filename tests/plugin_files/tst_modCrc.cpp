/*
 * Checks GetFileCRC32 against files written to a temporary folder. Each row's bytes must give the
 * expected uppercase hexadecimal CRC-32 text. A missing file, an empty file or a file larger than
 * the byte cap in the second argument must give empty text. Two files with the same bytes but
 * different names must give the same non-empty text.
 */
#include "modCrc.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestModCrc : public QObject {
    Q_OBJECT

private slots:
    void checksum_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("check value") << QByteArray("123456789") << QStringLiteral("CBF43926");
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << QStringLiteral("D202EF8D");
        // An empty file expects empty text, not the hexadecimal text of some checksum.
        QTest::newRow("empty file") << QByteArray() << QString();
        // 0x0D39271C: leading zeros are not written.
        QTest::newRow("no leading zeros") << QByteArray("Orvane") << QStringLiteral("D39271C");
    }
    void checksum()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString sPath = dir.filePath(QStringLiteral("logo.dat"));
        QFile file(sPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // A cap of 1024 is above every row's size, so each file here is within the cap and gets
        // read.
        QCOMPARE(GetFileCRC32(sPath, 1024), expected);
        // Larger than the cap: not read, as if it were not there.
        QCOMPARE(GetFileCRC32(sPath, content.size() - 1), QString());
    }

    void missingFileGivesEmptyText()
    {
        QCOMPARE(GetFileCRC32(QStringLiteral("/nonexistent/logo.gif"), 1024), QString());
    }

    void sameBytesSameText()
    {
        QTemporaryDir dir;
        // The bytes are a varying pattern of 100000 bytes rather than all zeros, and each file is
        // read with a cap equal to its own size, so a file exactly at the cap must still give
        // text.
        QByteArray content(100000, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7919);
        QStringList results;
        // The second name differs in stem, extension and a space, so equal results show that the
        // name plays no part.
        for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("other name.gif")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            results << GetFileCRC32(file.fileName(), content.size());
        }
        QCOMPARE(results.at(0), results.at(1));
        QVERIFY(!results.at(0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModCrc)
#include "tst_modCrc.moc"
