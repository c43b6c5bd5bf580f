/*
 * Checks DiffWords, which splits an old and a new text into parts of three kinds. Fixed cases are
 * rendered with Marked and compared with the expected markup. Seeded random texts check that
 * OldTextOf and NewTextOf rebuild both inputs and that no two neighbouring parts share a kind. A
 * very long pair that differs throughout checks that the result still comes back as a few exact
 * parts.
 */
#include "TextDiff.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// "a [-b-]{+c+}": deletions in [- -], insertions in {+ +}.
QString Marked(const QList<DiffPart>& cParts)
{
    // Each part's text is added in list order, wrapped only when it is a deletion or an insertion,
    // so the markup shows the parts exactly as DiffWords ordered them.
    QString sText;
    for (const DiffPart& oPart : cParts) {
        switch (oPart.eKind) {
        case DiffPart::Kind::Same:
            sText += oPart.sText;
            break;
        case DiffPart::Kind::Deleted:
            sText += u"[-" + oPart.sText + u"-]";
            break;
        case DiffPart::Kind::Inserted:
            sText += u"{+" + oPart.sText + u"+}";
            break;
        }
    }
    return sText;
}

} // namespace

class tst_TextDiff : public QObject {
    Q_OBJECT

private slots:
    void words_data()
    {
        // QFETCH in words() looks these columns up by name, so a renamed column must be renamed
        // there as well.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("marked");
        QTest::newRow("same") << "no change"
                              << "no change"
                              << "no change";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
        QTest::newRow("from nothing") << ""
                                      << "new text"
                                      << "{+new text+}";
        QTest::newRow("to nothing") << "old text"
                                    << ""
                                    << "[-old text-]";
        QTest::newRow("one word") << "Bus at 10:15 today"
                                  << "Bus at 10:20 today"
                                  << "Bus at [-10:15-]{+10:20+} today";
        QTest::newRow("inserted word") << "Gate closed"
                                       << "Gate 4 closed"
                                       << "Gate {+4 +}closed";
        QTest::newRow("deleted word") << "Gate 4 closed"
                                      << "Gate closed"
                                      << "Gate [-4 -]closed";
        // Blanks are compared as parts of their own: one blank becoming two shows as the single
        // blank deleted and the pair inserted, not as one blank added.
        QTest::newRow("blanks count") << "a b"
                                      << "a  b"
                                      << "a[- -]{+  +}b";
        QTest::newRow("line breaks") << "one\ntwo\nthree"
                                     << "one\n2\nthree"
                                     << "one\n[-two-]{+2+}\nthree";
        // A moved word shows as an insertion at its new place and a deletion at its old one, while
        // the longer common run "red green" is kept.
        QTest::newRow("words moved") << "red green blue"
                                     << "blue red green"
                                     << "{+blue +}red green[- blue-]";
        // Characters outside the BMP take two UTF-16 units each, and the expected markup keeps
        // each such character whole inside one part.
        QTest::newRow("non-BMP") << QString::fromUtf8("price \xF0\x9F\x93\x88 up")
                                 << QString::fromUtf8("price \xF0\x9F\x93\x89 down")
                                 << QString::fromUtf8(
                                        "price [-\xF0\x9F\x93\x88-]{+\xF0\x9F\x93\x89+} [-up-]{+down+}");
    }
    void words()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, marked);
        const QList<DiffPart> cParts = DiffWords(before, after);
        QCOMPARE(Marked(cParts), marked);
        QCOMPARE(OldTextOf(cParts), before);
        QCOMPARE(NewTextOf(cParts), after);
    }

    // Whatever the texts, the parts give both back, and the same parts are
    // never split into neighbours of one kind.
    void partsGiveBothTextsBack()
    {
        // The fixed seed gives the same 200 rounds on every run, so a failing round can be
        // repeated.
        QRandomGenerator oRandom(23);
        const QStringList cWords = {QStringLiteral("a"), QStringLiteral("b"),  QStringLiteral("cc"),
                                    QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("  ")};
        for (int iRound = 0; iRound < 200; ++iRound) {
            QString sOld, sNew;
            // Each text gets 0 to 39 tokens, so an empty text on either side is covered as well.
            for (int i = int(oRandom.bounded(40)); i > 0; --i)
                sOld += cWords.at(oRandom.bounded(int(cWords.size())));
            for (int i = int(oRandom.bounded(40)); i > 0; --i)
                sNew += cWords.at(oRandom.bounded(int(cWords.size())));
            const QList<DiffPart> cParts = DiffWords(sOld, sNew);
            QCOMPARE(OldTextOf(cParts), sOld);
            QCOMPARE(NewTextOf(cParts), sNew);
            // The loop starts at 1, so an empty or single-part result passes, and any two
            // neighbours of one kind fail.
            for (qsizetype i = 1; i < cParts.size(); ++i)
                QVERIFY(cParts.at(i).eKind != cParts.at(i - 1).eKind);
        }
    }

    // Two long texts that differ all through are not compared word by word:
    // the answer comes at once and is still exact.
    void longTextsDifferingThroughout()
    {
        QString sOld, sNew;
        // Each side gets 200000 words that the other side never has, such as "o0 o1" against "n0
        // n1"; only the blanks between them match.
        for (int i = 0; i < 200000; ++i) {
            sOld += QStringLiteral("o%1 ").arg(i);
            sNew += QStringLiteral("n%1 ").arg(i);
        }
        const QString sCommon = QStringLiteral("same start ");
        const QList<DiffPart> cParts = DiffWords(sCommon + sOld, sCommon + sNew);
        // The bound allows the common start, one deleted block, one inserted block and one more
        // part, and the next checks still demand an exact rebuild.
        QVERIFY(cParts.size() <= 4);
        QCOMPARE(cParts.at(0).sText, sCommon);
        QCOMPARE(OldTextOf(cParts), sCommon + sOld);
        QCOMPARE(NewTextOf(cParts), sCommon + sNew);
    }
};

QTEST_GUILESS_MAIN(tst_TextDiff)
#include "tst_TextDiff.moc"
