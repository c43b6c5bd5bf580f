#include "CrOps.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const QByteArray kBegin = QByteArrayLiteral("----- BEGIN ORVANE PLUGIN -----\r\n");
const QByteArray kEnd = QByteArrayLiteral("----- END ORVANE PLUGIN -----");

QByteArray Block(const QByteArray& body)
{
    return kBegin + body + kEnd;
}

// The decoding as the rules say it, all at once: the body between the lines,
// without its CR LF pairs and the blanks at its edges, in groups of four.
QByteArray ReferenceDecode(const QByteArray& text, int iStage)
{
    static const QByteArray sStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const QByteArray sOwn = "q7Lk2ZfXc+TmB9sRw0HgVn5PjE/aYd1UoKt3CiN8bShWe6MxGrJ4lDuIvQFpzAyO";
    const QByteArray& sAlphabet = iStage == 2 ? sOwn : sStandard;
    const QByteArray body = CrOps().Unwrap(text);
    const auto at = [&](qsizetype i) { return i < body.size() ? int(sAlphabet.indexOf(body.at(i))) : -1; };
    QByteArray out;
    for (qsizetype i = 0; i < body.size(); i += 4) {
        const int w = at(i), x = at(i + 1), y = at(i + 2), z = at(i + 3);
        if (x != -1)
            out += char(((4 * w + (x >> 4)) % 256 + 256) % 256);
        if (y != -1)
            out += char(((16 * x + (y >> 2)) % 256 + 256) % 256);
        if (z != -1)
            out += char(((64 * y + z) % 256 + 256) % 256);
    }
    return out;
}

// The encoding as the rules say it: standard base64 (its letters swapped for
// the inner stage's), "====" for nothing, cut into lines.
QByteArray ReferenceEncode(const QByteArray& text, int iStage)
{
    static const QByteArray sStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const QByteArray sOwn = "q7Lk2ZfXc+TmB9sRw0HgVn5PjE/aYd1UoKt3CiN8bShWe6MxGrJ4lDuIvQFpzAyO";
    QByteArray b64 = text.isEmpty() ? QByteArray("====") : text.toBase64();
    if (iStage == 2) {
        for (char& c : b64) {
            if (c != '=')
                c = sOwn.at(sStandard.indexOf(c));
        }
    }
    return CrOps().Wrap(b64);
}

// The text cut into pieces of random sizes, as a file is read.
QList<QByteArray> Pieces(const QByteArray& text, QRandomGenerator& oRandom)
{
    QList<QByteArray> cPieces;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = std::min<qsizetype>(text.size() - i, oRandom.bounded(1, 70));
        cPieces << text.mid(i, n);
        i += n;
    }
    return cPieces;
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

    // Stored plugins are decoded and encoded piece by piece as they are read
    // and written: whatever the pieces, the result is the one the rules give
    // for the whole text, for texts made of the armour's own parts in any
    // order, stray characters and line ends included.
    void piecewiseAgreesWithTheWholeText()
    {
        const QList<QByteArray> cParts = {kBegin, kEnd,   "\r\n", "\r", "\n",    " ",        "  ", "=",
                                          "TWFu", "q7Lk", "*",    "-",  "-----", "\xc3\xa9", "AB", "\0"};
        QRandomGenerator oRandom(20250917);
        for (int iRound = 0; iRound < 3000; ++iRound) {
            QByteArray text;
            const int iParts = int(oRandom.bounded(12));
            for (int i = 0; i < iParts; ++i)
                text += cParts.at(int(oRandom.bounded(cParts.size())));
            // Now and then whole lines of any bytes, which go through at once.
            if (oRandom.bounded(4) == 0) {
                for (int i = int(oRandom.bounded(400)); i > 0; --i)
                    text += char(oRandom.bounded(256));
            }
            if (oRandom.bounded(2))
                text = Block(text);
            const int iStage = int(oRandom.bounded(1, 3));
            const QByteArray sCase = text.toPercentEncoding();

            EnvelopeDecoder oDecoder(iStage);
            QByteArray decoded;
            for (const QByteArray& piece : Pieces(text, oRandom)) {
                QByteArray out(EnvelopeDecoder::MaxOutput(piece.size()), Qt::Uninitialized);
                out.truncate(oDecoder.Feed(piece.constData(), piece.size(), out.data()));
                decoded += out;
            }
            const QByteArray expected = ReferenceDecode(text, iStage);
            QVERIFY2((oDecoder.IsComplete() ? decoded : QByteArray()) == expected, sCase.constData());
            QVERIFY2(CrOps().B64Decode(text, iStage) == expected, sCase.constData());

            EnvelopeEncoder oEncoder(iStage);
            QByteArray encoded;
            for (const QByteArray& piece : Pieces(text, oRandom)) {
                QByteArray out(EnvelopeEncoder::MaxOutput(piece.size()), Qt::Uninitialized);
                out.truncate(oEncoder.Feed(piece.constData(), piece.size(), out.data()));
                encoded += out;
            }
            QByteArray last(EnvelopeEncoder::MaxOutput(0), Qt::Uninitialized);
            last.truncate(oEncoder.Finish(last.data()));
            encoded += last;
            QVERIFY2(encoded == ReferenceEncode(text, iStage), sCase.constData());
            QVERIFY2(CrOps().B64Encode(text, iStage) == encoded, sCase.constData());
            QVERIFY2(CrOps().B64Decode(encoded, iStage) == text, sCase.constData());
        }
    }

    // A file's lines may end in a lone CR: read from disk, it ends a line as
    // CR LF does.
    void loneCrEndsALineOfAFile()
    {
        const QByteArray stored = "----- BEGIN ORVANE PLUGIN -----\rTW\rFu\r----- END ORVANE PLUGIN -----\r";
        EnvelopeDecoder oDecoder(1, true);
        QByteArray out(EnvelopeDecoder::MaxOutput(stored.size()), Qt::Uninitialized);
        out.truncate(oDecoder.Feed(stored.constData(), stored.size(), out.data()));
        QVERIFY(oDecoder.IsComplete());
        QCOMPARE(out, QByteArray("Man"));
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
