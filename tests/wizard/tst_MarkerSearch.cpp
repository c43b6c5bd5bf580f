// The item editor's arithmetic: occurrence numbers and the place of a value
// as the engine's ExtractValue finds them, the case-blind search of Find,
// and the positions of the page text against those of its text widget.

#include "MarkerSearch.h"
#include "PageTextMap.h"
#include "RandomText.h"
#include "modFormatText.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The plain reading of the engine's rule, to hold the fast search against.
QList<qsizetype> GreedyMatches(const QString& sText, const QString& sMarker, qsizetype iFrom = 0)
{
    QList<qsizetype> cMatches;
    if (sMarker.isEmpty())
        return cMatches;
    for (qsizetype i = iFrom; i + sMarker.size() <= sText.size();) {
        if (QStringView(sText).mid(i, sMarker.size()) == sMarker) {
            cMatches.append(i);
            i += sMarker.size();
        } else {
            ++i;
        }
    }
    return cMatches;
}

} // namespace

class tst_MarkerSearch : public QObject {
    Q_OBJECT

private slots:
    void occurrenceNumbersFindTheMarkedText_data();
    void occurrenceNumbersFindTheMarkedText();
    void searchesAgreeWithTheEngine();
    void hostilePagesAreSearchedInOnePass();
    void findIgnoringCase_data();
    void findIgnoringCase();
    void pagePositionsAndWidgetPositions();
    void longLinesAndManyLinesStayExact();
};

// The editor's way: the start block is counted in the text before the
// monitored text, the end block in the monitored text and what follows;
// with those numbers the engine must cut out exactly the monitored text.
void tst_MarkerSearch::occurrenceNumbersFindTheMarkedText_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("monitored");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("startNumber");
    QTest::addColumn<int>("endNumber");
    QTest::addColumn<bool>("found");

    // Each page marks the monitored text with "|" at both ends, the start
    // block with "[" before it and the end block with "]" after it.
    QTest::newRow("new email") << QStringLiteral("<html><body>New email: <b>[|1|]</b></body></html>")
                               << QStringLiteral("1") << QStringLiteral("New email: <b>")
                               << QStringLiteral("</b>") << 1 << 1 << true;
    QTest::newRow("start block also earlier")
        << QStringLiteral("<b>Inbox</b> New email: <b>[|7|]</b>") << QStringLiteral("7")
        << QStringLiteral("<b>") << QStringLiteral("</b>") << 2 << 1 << true;
    QTest::newRow("end block inside the monitored text")
        << QStringLiteral("<td>[|a</i>b|]</td>") << QStringLiteral("a</i>b") << QStringLiteral("<td>")
        << QStringLiteral("</") << 1 << 2 << true;
    QTest::newRow("overlapping blocks, the engine's count")
        << QStringLiteral("xaaaa[|1|]y") << QStringLiteral("1") << QStringLiteral("aa") << QStringLiteral("y")
        << 2 << 1 << true;
    QTest::newRow("a block overlapping an earlier match cannot be found")
        << QStringLiteral("xaaa[|1|]y") << QStringLiteral("1") << QStringLiteral("aa") << QStringLiteral("y")
        << 1 << 1 << false;
    QTest::newRow("end blocks overlapping") << QStringLiteral("[|v|]bbbb") << QStringLiteral("v") << QString()
                                            << QStringLiteral("bb") << 1 << 1 << true;
    QTest::newRow("lines, tabs and characters beyond the BMP")
        << QStringLiteral("<p>\tPreis:\r\n[|12 \u20ac\r\n\U0001F600 ok|]\r\n</p>")
        << QStringLiteral("12 \u20ac\r\n\U0001F600 ok") << QStringLiteral("Preis:\r\n")
        << QStringLiteral("\r\n</p>") << 1 << 1 << true;
}

void tst_MarkerSearch::occurrenceNumbersFindTheMarkedText()
{
    QFETCH(QString, page);
    QFETCH(QString, monitored);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, startNumber);
    QFETCH(int, endNumber);
    QFETCH(bool, found);

    // Where the blocks stand, then the page without the signs.
    const qsizetype iStart = page.indexOf(u"[|");
    QString sPage = page;
    sPage.remove(u'[').remove(u']').remove(u'|');
    QCOMPARE(sPage.mid(iStart, monitored.size()), monitored);
    const qsizetype iAfter = iStart + monitored.size();

    const QString sBeforeText = sPage.left(iStart);
    const OccurrenceNumber oStart = OccurrenceAt(sBeforeText, before, sBeforeText.size() - before.size());
    const QStringView sFromMonitored = QStringView(sPage).mid(iStart);
    const OccurrenceNumber oEnd = OccurrenceAt(sFromMonitored, after, iAfter - iStart);
    QCOMPARE(oStart.lNumber, startNumber);
    QCOMPARE(oEnd.lNumber, endNumber);
    QCOMPARE(oStart.bExact && oEnd.bExact, found);

    const ExtractedValue oValue = ExtractValue(sPage, before, oStart.lNumber, after, oEnd.lNumber);
    QCOMPARE(oValue.outcome == ExtractOutcome::Found && oValue.sValue == monitored, found);
    const ValueRange oRange = LocateValue(sPage, before, oStart.lNumber, after, oEnd.lNumber);
    QCOMPARE(oRange.outcome == ExtractOutcome::Found && oRange.iStart == iStart && oRange.iEnd == iAfter,
             found);
}

// Random pages over a small alphabet make many matches, overlapping ones,
// line breaks and empty markers; every answer must be the engine's.
void tst_MarkerSearch::searchesAgreeWithTheEngine()
{
    QRandomGenerator oRandom(20240613);
    const QString sAlphabet = QStringLiteral("aab\r\n");
    for (int iRound = 0; iRound < 4000; ++iRound) {
        const QString sPage = RandomText(oRandom, sAlphabet, 40);
        const QString sStart = RandomText(oRandom, sAlphabet, 3);
        const QString sEnd = RandomText(oRandom, sAlphabet, 3);
        const qint64 lStart = qint64(oRandom.bounded(-1, 6));
        const qint64 lEnd = qint64(oRandom.bounded(-1, 6));

        const ExtractedValue oValue = ExtractValue(sPage, sStart, lStart, sEnd, lEnd);
        const ValueRange oRange = LocateValue(sPage, sStart, lStart, sEnd, lEnd);
        const auto sCase = [&] {
            return QStringLiteral("page '%1' start '%2' #%3 end '%4' #%5")
                .arg(QString::fromLatin1(sPage.toLatin1().toPercentEncoding()),
                     QString::fromLatin1(sStart.toLatin1().toPercentEncoding()))
                .arg(lStart)
                .arg(QString::fromLatin1(sEnd.toLatin1().toPercentEncoding()))
                .arg(lEnd);
        };
        QVERIFY2(oRange.outcome == oValue.outcome, qPrintable(sCase()));
        if (oValue.outcome == ExtractOutcome::Found)
            QVERIFY2(sPage.mid(oRange.iStart, oRange.iEnd - oRange.iStart) == oValue.sValue,
                     qPrintable(sCase()));

        // The n-th occurrence and the number of the one at a place.
        if (!sStart.isEmpty()) {
            const QList<qsizetype> cMatches = GreedyMatches(sPage, sStart);
            for (qint64 n = 1; n <= cMatches.size() + 1; ++n)
                QCOMPARE(FindOccurrence(sPage, sStart, n), n <= cMatches.size() ? cMatches.at(n - 1) : -1);
            for (qsizetype iAt = sPage.indexOf(sStart); iAt >= 0; iAt = sPage.indexOf(sStart, iAt + 1)) {
                const OccurrenceNumber oNumber = OccurrenceAt(sPage, sStart, iAt);
                QCOMPARE(oNumber.bExact, cMatches.contains(iAt));
                if (oNumber.bExact)
                    QCOMPARE(cMatches.at(oNumber.lNumber - 1), iAt);
            }
        }
    }
}

void tst_MarkerSearch::hostilePagesAreSearchedInOnePass()
{
    // A marker that almost matches everywhere: a search that compares the
    // whole marker at every place would take minutes here.
    const QString sPage(2'000'000, u'a');
    const QString sMarker = QString(2000, u'a') + u'b';
    QCOMPARE(MarkerMatcher(sMarker).IndexIn(sPage, 0), -1);
    QCOMPARE(FindIgnoringCase(sPage, QString(QString(2000, u'A') + u'B'), 0), -1);
    const QString sAtEnd = sPage + u'b';
    QCOMPARE(MarkerMatcher(sMarker).IndexIn(sAtEnd, 0), sAtEnd.size() - sMarker.size());
    // Counting every occurrence of a short block is one pass too.
    const OccurrenceNumber oNumber = OccurrenceAt(sPage, QStringLiteral("aa"), sPage.size() - 2);
    QCOMPARE(oNumber.lNumber, 1'000'000);
    // The engine keeps occurrence numbers in 16 bits.
    QVERIFY(!oNumber.bExact);
}

void tst_MarkerSearch::findIgnoringCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");

    QTest::newRow("letters") << QStringLiteral("Hello NEW Email") << QStringLiteral("new email") << 0 << 6;
    QTest::newRow("from one past a match") << QStringLiteral("abAB") << QStringLiteral("ab") << 1 << 2;
    QTest::newRow("overlapping next match") << QStringLiteral("aaa") << QStringLiteral("AA") << 1 << 1;
    QTest::newRow("accented") << QStringLiteral("Caf\u00c9 cr\u00e8me")
                              << QStringLiteral("caf\u00e9 CR\u00c8ME") << 0 << 0;
    QTest::newRow("beyond the BMP") << QStringLiteral("x\U00010400y") << QStringLiteral("\U00010428Y") << 0
                                    << 1;
    QTest::newRow("no match") << QStringLiteral("abc") << QStringLiteral("abd") << 0 << -1;
    QTest::newRow("empty text to find") << QStringLiteral("abc") << QString() << 0 << -1;
    QTest::newRow("start at the end") << QStringLiteral("abc") << QStringLiteral("c") << 3 << -1;
}

void tst_MarkerSearch::findIgnoringCase()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, from);
    QFETCH(int, found);
    QCOMPARE(FindIgnoringCase(text, what, from), qsizetype(found));
    if (found >= 0 && !what.isEmpty())
        QCOMPARE(text.indexOf(what, from, Qt::CaseInsensitive), qsizetype(found));
}

void tst_MarkerSearch::pagePositionsAndWidgetPositions()
{
    // The arrays end with their terminating NUL, which stays out.
    const QString sPage =
        QStringView::fromArray(u"a\r\nb\rc\nd\te\U0001F600f\r\n\r\n\u2029g\0h").chopped(1).toString();
    const PageTextMap oMap(sPage);
    // One widget position per line break of any kind, one per character.
    QCOMPARE(oMap.Shown(),
             QStringView::fromArray(u"a\nb\nc\nd\te\U0001F600f\n\n\ng\0h").chopped(1).toString());
    QCOMPARE(oMap.Page(), sPage);

    // Every widget position stands for a page position and comes back from it.
    for (qsizetype iShown = 0; iShown <= oMap.Shown().size(); ++iShown)
        QCOMPARE(oMap.ToShown(oMap.ToPage(iShown)), iShown);
    // The page positions on either side of a CR LF, and the one inside it.
    QCOMPARE(oMap.ToPage(1), 1);  // before the first line break
    QCOMPARE(oMap.ToPage(2), 3);  // after it
    QCOMPARE(oMap.ToShown(2), 2); // between its CR and LF: its end
    QCOMPARE(oMap.ToPage(oMap.Shown().size()), sPage.size());
    // A selection over two lines gives the page text with its CR LF.
    const qsizetype iFrom = oMap.ToPage(0);
    const qsizetype iTo = oMap.ToPage(3);
    QCOMPARE(sPage.mid(iFrom, iTo - iFrom), QStringLiteral("a\r\nb"));
}

void tst_MarkerSearch::longLinesAndManyLinesStayExact()
{
    // One line of megabytes is broken for the eye, never inside a character
    // outside the BMP, preferably after a tag; many short lines share lines
    // of the widget. Either way every page position maps to itself.
    QString sLong;
    while (sLong.size() < 3 * PageTextMap::kMaxShownLine)
        sLong += QStringLiteral("<td>\U0001F600</td>");
    QString sMany;
    for (int i = 0; i < PageTextMap::kMaxShownLines + 10; ++i)
        sMany += QStringLiteral("x\r\n");

    for (const QString& sPage : {sLong, sMany}) {
        const PageTextMap oMap(sPage);
        qsizetype iLongest = 0;
        qsizetype iLines = 1;
        qsizetype iLength = 0;
        for (const QChar ch : oMap.Shown()) {
            if (ch == u'\n') {
                ++iLines;
                iLength = 0;
            } else {
                iLongest = std::max(iLongest, ++iLength);
            }
        }
        QVERIFY(iLongest <= PageTextMap::kMaxShownLine);
        QVERIFY(iLines <= PageTextMap::kMaxShownLines + 1);
        for (qsizetype iPage = 0; iPage <= sPage.size(); ++iPage) {
            const bool bInsidePair =
                iPage > 0 && sPage.at(iPage - 1) == u'\r' && iPage < sPage.size() && sPage.at(iPage) == u'\n';
            if (!bInsidePair)
                QCOMPARE(oMap.ToPage(oMap.ToShown(iPage)), iPage);
        }
        // The shown text is the page with its line breaks and breaks for
        // the eye, nothing else.
        QString sBack = oMap.Shown();
        sBack.remove(u'\n').remove(QChar(PageTextMap::kFoldedLineBreak));
        QString sPageWithoutBreaks = sPage;
        sPageWithoutBreaks.remove(u'\r').remove(u'\n');
        QCOMPARE(sBack, sPageWithoutBreaks);
    }
    // A character beyond the BMP is never cut in two.
    const PageTextMap oLong(sLong);
    for (qsizetype i = 1; i < oLong.Shown().size(); ++i)
        QVERIFY(!(oLong.Shown().at(i) == u'\n' && oLong.Shown().at(i - 1).isHighSurrogate()));
    QVERIFY(oLong.Shown().contains(QStringLiteral(">\n<")));
}

QTEST_GUILESS_MAIN(tst_MarkerSearch)
#include "tst_MarkerSearch.moc"
