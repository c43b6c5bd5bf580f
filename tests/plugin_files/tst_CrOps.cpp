#include "CrOps.h"

#include <QTest>

namespace {

const QByteArray kBegin = QByteArrayLiteral("----- BEGIN ORVANE PLUGIN -----\r\n");
const QByteArray kEnd = QByteArrayLiteral("----- END ORVANE PLUGIN -----");

QByteArray Block(const QByteArray& body)
{
    return kBegin + body + kEnd;
}

} // namespace

class TestCrOps : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one") << QByteArray("a");
        QTest::newRow("two") << QByteArray("ab");
        QTest::newRow("three") << QByteArray("abc");
        QTest::newRow("45") << QByteArray(45, 'x');
        QTest::newRow("46") << QByteArray(46, 'y');
        QTest::newRow("every byte") << [] {
            QByteArray all;
            for (int i = 0; i < 256; ++i)
                all += char(i);
            return all;
        }();
        QTest::newRow("document") << QByteArray("<?xml version=\"1.0\"?>\r\n<orvane><plugin/></orvane>\r\n");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, text);
        for (int stage : {CrOps::kStandardStage, CrOps::kOwnStage}) {
            CrOps oCrOps;
            const QByteArray encoded = oCrOps.B64Encode(text, stage);
            QVERIFY(encoded.startsWith(kBegin));
            QVERIFY(encoded.endsWith(kEnd));
            QCOMPARE(oCrOps.B64Decode(encoded, stage), text);
        }
        // Both stages nested, as stored files hold them.
        CrOps oCrOps;
        const QByteArray stored = oCrOps.B64Encode(oCrOps.B64Encode(text, 2), 1);
        QCOMPARE(oCrOps.B64Decode(oCrOps.B64Decode(stored, 1), 2), text);
    }

    // Standard base64 at stage 1, and the same layout of lines and padding at stage 2.
    void encodedForm_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << Block("====\r\n");
        QTest::newRow("one") << QByteArray("M") << Block("TQ==\r\n");
        QTest::newRow("two") << QByteArray("Ma") << Block("TWE=\r\n");
        QTest::newRow("three") << QByteArray("Man") << Block("TWFu\r\n");
        QTest::newRow("45 fill one line") << QByteArray(45, '\0') << Block(QByteArray(60, 'A') + "\r\n");
        QTest::newRow("46 start a second")
            << QByteArray(46, '\0') << Block(QByteArray(60, 'A') + "\r\nAA==\r\n");
    }
    void encodedForm()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        CrOps oCrOps;
        QCOMPARE(oCrOps.B64Encode(text, 1), expected);

        const QByteArray own = oCrOps.B64Encode(text, 2);
        QCOMPARE(own.size(), expected.size());
        QCOMPARE(own.count('='), expected.count('='));
        QCOMPARE(own.count("\r\n"), expected.count("\r\n"));
        if (!text.isEmpty())
            QVERIFY(own != expected); // the inner stage really uses another alphabet
    }

    void lenientDecode_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("one long line")
            << Block(QByteArray("TWFu").repeated(20) + "\r\n") << QByteArray("Man").repeated(20);
        QTest::newRow("short lines") << Block("TW\r\nFu\r\n") << QByteArray("Man");
        QTest::newRow("blanks around the body") << Block("   TWFu  \r\n") << QByteArray("Man");
        QTest::newRow("missing padding") << Block("TWE\r\n") << QByteArray("Ma");
        QTest::newRow("text around the block")
            << "junk\r\n" + Block("TWFu\r\n") + "\r\ntrailer" << QByteArray("Man");
        QTest::newRow("LF-only block")
            << QByteArray("----- BEGIN ORVANE PLUGIN -----\nTWFu\n----- END ORVANE PLUGIN -----")
            << QByteArray();
        QTest::newRow("no end line") << kBegin + "TWFu\r\n" << QByteArray();
        QTest::newRow("end before begin") << kEnd + "\r\n" + kBegin + "TWFu\r\n" << QByteArray();
        QTest::newRow("no armour") << QByteArray("TWFu") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void lenientDecode()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, expected);
        CrOps oCrOps;
        QCOMPARE(oCrOps.B64Decode(stored, 1), expected);
    }

    // A file armoured only once: its stage-1 content has no armour left for stage 2.
    void singleStageFileDecodesToNothing()
    {
        CrOps oCrOps;
        const QByteArray once = oCrOps.B64Encode("<orvane/>", 1);
        const QByteArray inner = oCrOps.B64Decode(once, 1);
        QCOMPARE(inner, QByteArray("<orvane/>"));
        QCOMPARE(oCrOps.B64Decode(inner, 2), QByteArray());
    }

    // Stray characters never stop decoding; they only produce wrong bytes.
    void strayCharactersStillDecode()
    {
        CrOps oCrOps;
        QCOMPARE(oCrOps.B64Decode(Block("T*Fu\r\n"), 1).size(), 2);
        QCOMPARE(oCrOps.B64Decode(Block("=AAA\r\n"), 1).size(), 3);
    }
};

QTEST_APPLESS_MAIN(TestCrOps)
#include "tst_CrOps.moc"
