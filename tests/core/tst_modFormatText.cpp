/*
 * Tests the text helpers from modFormatText.h with QtTest: value cutting between markers,
 * half-even rounding, reading a leading number, HTML stripping, entity decoding, line-break
 * joining, trimming, escaped splitting and lower-casing. Most checks are data-driven: each
 * name_data slot declares columns and adds rows, and QtTest then runs the slot of the same name
 * once per row, which reads the columns back with QFETCH. Two checks use a fixed random seed so
 * that every failure repeats. One compares ExtractValue with the local PlainCut reference, and the
 * other compares LowerCased with QString::toLower. A further check times ExtractValue on a page of
 * several million characters.
 */
#include "RandomText.h"
#include "modFormatText.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

// Wraps one UTF-16 code unit in a QString, so that expected decodings can be built straight from
// code points in the 0xA0 to 0xFF range.
QString Latin1Char(char16_t code)
{
    return QString(QChar(code));
}

// The cut as the plain reading of the rule does it, with the library's own
// search: the searches of ExtractValue must agree with it everywhere.
QString PlainCut(const QString& sPage, const QString& sStart, qint64 lStart, const QString& sEnd, qint64 lEnd,
                 bool& bFound)
{
    // Cleared first so that every early return reports a miss with an empty string.
    bFound = false;
    // Start of the value: just past the lStart-th start marker, or 0 when the marker is empty or
    // lStart is zero or negative.
    qsizetype iWork = 0;
    if (!sStart.isEmpty()) {
        // Each search resumes behind the whole previous match, so start markers are counted
        // without overlap; for "a1a2a3" with "a" and 3 the cut lands at index 5, leaving "3".
        for (qint64 i = 0; i < lStart; ++i) {
            const qsizetype iAt = sPage.indexOf(sStart, iWork);
            if (iAt < 0)
                return {};
            iWork = iAt + sStart.size();
        }
    }
    // With no end marker the value runs to the end of the page, and lEnd plays no part.
    if (sEnd.isEmpty()) {
        bFound = true;
        return sPage.mid(iWork);
    }
    qsizetype iFrom = iWork;
    qsizetype iValueEnd = iWork;
    // Each found end marker becomes the new end of the value. For "S a|b|c" with start "S", iWork
    // is 1; the first "|" is at 3, the second at 5, so the result is mid(1, 4) = " a|b".
    for (qint64 i = 0; i < lEnd; ++i) {
        const qsizetype iAt = sPage.indexOf(sEnd, iFrom);
        if (iAt < 0)
            return {};
        iValueEnd = iAt;
        // Resuming behind the whole end marker counts end markers without overlap, the same rule
        // as for the start.
        iFrom = iAt + sEnd.size();
    }
    bFound = true;
    return sPage.mid(iWork, iValueEnd - iWork);
}

} // namespace

// QtTest runs these private slots in declaration order, and each name_data slot feeds the slot of
// the same name; none of them needs a QApplication.
class TestModFormatText : public QObject {
    Q_OBJECT

private slots:
    void lowerCasedAsQtDoesIt();
    void extractValue_data();
    void extractValue();
    void extractValueAgreesWithThePlainSearch();
    void extractValueOnHostilePages();
    void roundHalfEven_data();
    void roundHalfEven();
    void leadingNumber_data();
    void leadingNumber();
    void startsWithNumber_data();
    void startsWithNumber();
    void formatText_data();
    void formatText();
    void stripHTML_data();
    void stripHTML();
    void decodeEntities_data();
    void decodeEntities();
    void latin1AccentedLetters();
    void lineBreaksToSpaces_data();
    void lineBreaksToSpaces();
    void trimWhitespace_data();
    void trimWhitespace();
    void splitEscaped_data();
    void splitEscaped();
};

// Each row gives a page, a start marker with its occurrence count, an end marker with its count,
// and the expected outcome and value.
void TestModFormatText::extractValue_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("start");
    QTest::addColumn<qint64>("startOccurrence");
    QTest::addColumn<QString>("end");
    QTest::addColumn<qint64>("endOccurrence");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("value");

    // The outcome is stored and compared as an int, so rows carry plain numbers for Found,
    // NotFound and Error.
    const int found = static_cast<int>(ExtractOutcome::Found);
    const int notFound = static_cast<int>(ExtractOutcome::NotFound);
    const int error = static_cast<int>(ExtractOutcome::Error);
    // Shared page for most rows: "</b> " occurs once, followed by "12.50", then " EUR".
    const QString page = QStringLiteral("<b>Price:</b> 12.50 EUR<br>");

    // The text between the first "</b> " and the first " EUR" after it is "12.50".
    QTest::newRow("price example") << page << QStringLiteral("</b> ") << qint64(1) << QStringLiteral(" EUR")
                                   << qint64(1) << found << QStringLiteral("12.50");
    // A start count of 0 cuts nothing, and an empty end marker keeps the rest, so the whole page
    // comes back; an end count of 0 is accepted here because there is no end marker.
    QTest::newRow("start 0, empty end gives whole page")
        << page << QStringLiteral("</b> ") << qint64(0) << QString() << qint64(0) << found << page;
    // A negative start count acts like 0: no search is made and nothing is cut.
    QTest::newRow("negative start occurrence searches nothing")
        << page << QStringLiteral("</b> ") << qint64(-3) << QString() << qint64(1) << found << page;
    // An empty start marker cuts nothing whatever its count. The first ":" is at index 8, giving
    // "<b>Price".
    QTest::newRow("empty start marker removes nothing")
        << page << QString() << qint64(5) << QStringLiteral(":") << qint64(1) << found
        << QStringLiteral("<b>Price");
    QTest::newRow("third start occurrence") << QStringLiteral("a1a2a3") << QStringLiteral("a") << qint64(3)
                                            << QString() << qint64(0) << found << QStringLiteral("3");
    // A start marker that ends the page still counts as found, with an empty value rather than
    // NotFound.
    QTest::newRow("start marker at the very end")
        << QStringLiteral("abcS") << QStringLiteral("S") << qint64(1) << QString() << qint64(1) << found
        << QString();
    // The "E" before "S" is not counted, because the end search only begins behind the start cut.
    QTest::newRow("end marker counted after the start cut")
        << QStringLiteral("E S v E w E") << QStringLiteral("S") << qint64(1) << QStringLiteral("E")
        << qint64(1) << found << QStringLiteral(" v ");
    QTest::newRow("end occurrence 2") << QStringLiteral("S a|b|c") << QStringLiteral("S") << qint64(1)
                                      << QStringLiteral("|") << qint64(2) << found << QStringLiteral(" a|b");
    // After a match the search resumes behind the whole marker: "aaaa" holds
    // two non-overlapping "aa", "aaa" only one.
    QTest::newRow("overlapping end markers, two whole ones")
        << QStringLiteral("xaaaay") << QString() << qint64(0) << QStringLiteral("aa") << qint64(2) << found
        << QStringLiteral("xaa");
    // In "xaaay" the first "aa" is at 1. The search then resumes at 3, where only "ay" is left, so
    // no second one exists.
    QTest::newRow("overlapping end markers, not counted")
        << QStringLiteral("xaaay") << QString() << qint64(0) << QStringLiteral("aa") << qint64(2) << notFound
        << QString();
    // CR LF pairs inside the cut are kept as they are; ExtractValue does not join lines.
    QTest::newRow("line breaks are part of the value")
        << QStringLiteral("<td>\r\n42\r\n</td>") << QStringLiteral("<td>") << qint64(1)
        << QStringLiteral("</td>") << qint64(1) << found << QStringLiteral("\r\n42\r\n");

    // "</b>" occurs only once on the page, so asking for the second one fails.
    QTest::newRow("start occurrence beyond the page")
        << page << QStringLiteral("</b>") << qint64(2) << QString() << qint64(0) << notFound << QString();
    QTest::newRow("end marker missing") << page << QStringLiteral("</b> ") << qint64(1)
                                        << QStringLiteral(" USD") << qint64(1) << notFound << QString();
    // "</B>" does not match "</b>": markers are compared by exact case.
    QTest::newRow("start marker is case-sensitive")
        << page << QStringLiteral("</B>") << qint64(1) << QString() << qint64(0) << notFound << QString();

    // A page that could not be fetched is empty; it must not produce "Not found".
    QTest::newRow("empty page, start marker missing")
        << QString() << QStringLiteral("x") << qint64(2) << QString() << qint64(0) << found << QString();
    // ... but with an end marker there is nothing to cut before.
    QTest::newRow("empty page, end marker missing") << QString() << QStringLiteral("x") << qint64(1)
                                                    << QStringLiteral("y") << qint64(1) << error << QString();

    // An end count of 0 together with an end marker is an Error, unlike a start count of 0, which
    // is accepted.
    QTest::newRow("end occurrence 0 with an end marker")
        << page << QStringLiteral("</b> ") << qint64(1) << QStringLiteral(" EUR") << qint64(0) << error
        << QString();
    // The count check wins over the empty-page rule, so this row is an Error and not Found.
    QTest::newRow("end occurrence 0, empty page")
        << QString() << QString() << qint64(0) << QStringLiteral("y") << qint64(0) << error << QString();
    // Without an end marker the end count is not checked for sign, so -1 passes here.
    QTest::newRow("negative end occurrence without end marker is fine")
        << page << QStringLiteral("</b> ") << qint64(1) << QString() << qint64(-1) << found
        << QStringLiteral("12.50 EUR<br>");
    // 32767 is accepted for both counts; with empty markers the whole page comes back.
    QTest::newRow("occurrence 32767 is in range")
        << page << QString() << qint64(32767) << QString() << qint64(32767) << found << page;
    // One above 32767 is rejected as an Error, even though the start marker is empty.
    QTest::newRow("start occurrence 32768")
        << page << QString() << qint64(32768) << QString() << qint64(0) << error << QString();
    // The low end: -32769 is an Error, unlike the -3 row above.
    QTest::newRow("start occurrence -32769")
        << page << QString() << qint64(-32769) << QString() << qint64(0) << error << QString();
    // The end count is range-checked even without an end marker, unlike its sign.
    QTest::newRow("end occurrence 40000, empty end marker")
        << page << QString() << qint64(0) << QString() << qint64(40000) << error << QString();
}

// Runs one ExtractValue call per row and checks its outcome, its value and its error text.
void TestModFormatText::extractValue()
{
    QFETCH(QString, page);
    QFETCH(QString, start);
    QFETCH(qint64, startOccurrence);
    QFETCH(QString, end);
    QFETCH(qint64, endOccurrence);
    QFETCH(int, outcome);
    QFETCH(QString, value);

    const ExtractedValue result = ExtractValue(page, start, startOccurrence, end, endOccurrence);
    QCOMPARE(static_cast<int>(result.outcome), outcome);
    // The value is only compared on Found; for the other outcomes its content is not checked.
    if (result.outcome == ExtractOutcome::Found)
        QCOMPARE(result.sValue, value);
    // sError must be non-empty exactly when the outcome is Error, and empty for both Found and
    // NotFound.
    QCOMPARE(result.sError.isEmpty(), result.outcome != ExtractOutcome::Error);
}

// Random pages over small alphabets make many near matches, so that the
// search jumps by the first character as well as going the linear way.
void TestModFormatText::extractValueAgreesWithThePlainSearch()
{
    // A fixed seed makes every failing case repeat on the next run.
    QRandomGenerator oRandom(20250601);
    // The alphabets are small, and with "a" alone every page and marker is a run of one letter,
    // which gives many partial matches.
    for (const QString& sAlphabet :
         {QStringLiteral("aab"), QStringLiteral("ab<>/\r\n"), QStringLiteral("a")}) {
        for (int iRound = 0; iRound < 3000; ++iRound) {
            const QString sPage = RandomText(oRandom, sAlphabet, 200);
            const QString sStart = RandomText(oRandom, sAlphabet, 6);
            const QString sEnd = RandomText(oRandom, sAlphabet, 6);
            // bounded excludes its upper bound, so lStart is drawn from 0 to 5 and lEnd from 1 to
            // 5. An end count of 0 would make ExtractValue return Error, an outcome PlainCut has
            // no way to express.
            const qint64 lStart = qint64(oRandom.bounded(0, 6));
            const qint64 lEnd = qint64(oRandom.bounded(1, 6));
            // Empty pages are skipped because ExtractValue gives them their own outcomes (Found or
            // Error, as in the rows above), which PlainCut does not model.
            if (sPage.isEmpty())
                continue;
            bool bFound = false;
            const QString sExpected = PlainCut(sPage, sStart, lStart, sEnd, lEnd, bFound);
            const ExtractedValue oValue = ExtractValue(sPage, sStart, lStart, sEnd, lEnd);
            const QString sCase = QStringLiteral("page '%1' start '%2' #%3 end '%4' #%5")
                                      .arg(sPage, sStart)
                                      .arg(lStart)
                                      .arg(sEnd)
                                      .arg(lEnd);
            // Only found versus not found is compared, so any outcome other than Found must match
            // a miss in PlainCut.
            QVERIFY2((oValue.outcome == ExtractOutcome::Found) == bFound, qPrintable(sCase));
            if (bFound)
                QVERIFY2(oValue.sValue == sExpected, qPrintable(sCase));
        }
    }
}

// Markers that almost match at every place of a large page: a search that
// compares the whole marker at every place would take minutes here, short
// markers and long ones alike.
void TestModFormatText::extractValueOnHostilePages()
{
    // Four million 'a' characters followed by a single "b<v>1</v>".
    const QString sPage = QString(4'000'000, u'a') + QStringLiteral("b<v>1</v>");
    // Marker lengths from 3 up to 5000 characters.
    for (const int iMarker : {3, 40, 600, 5000}) {
        // This marker can only match where its 'b' meets the single 'b' on the page, so the cut
        // lands right before "<v>1</v>".
        const QString sStart = QString(iMarker, u'a') + u'b';
        const ExtractedValue oValue = ExtractValue(sPage, sStart, 1, QStringLiteral("</v>"), 1);
        QCOMPARE(oValue.outcome, ExtractOutcome::Found);
        // The text before the first "</v>" behind the cut is "<v>1".
        QCOMPARE(oValue.sValue, QStringLiteral("<v>1"));
        // 'c' appears nowhere on the page, so this marker must fail as a start marker and again as
        // an end marker.
        const QString sMissing = QString(iMarker, u'a') + u'c';
        QCOMPARE(ExtractValue(sPage, sMissing, 1, {}, 1).outcome, ExtractOutcome::NotFound);
        // Start marker empty with count 0, so the whole page is searched for the end marker.
        QCOMPARE(ExtractValue(sPage, {}, 0, sMissing, 1).outcome, ExtractOutcome::NotFound);
    }
}

// Each row gives an input and the integer that RoundHalfEven must return for it.
void TestModFormatText::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rounded");

    // Ties go to the even neighbour: 0.5 becomes 0, 1.5 becomes 2 and 2.5 becomes 2, with the same
    // pattern for negative values.
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("1.5") << 1.5 << qint64(2);
    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("-0.5") << -0.5 << qint64(0);
    QTest::newRow("-1.5") << -1.5 << qint64(-2);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    // Values not exactly at .5 round to the nearest integer as usual.
    QTest::newRow("2.4999") << 2.4999 << qint64(2);
    QTest::newRow("2.5001") << 2.5001 << qint64(3);
    // 32767.5 goes up to the even 32768, one past the largest accepted occurrence count.
    QTest::newRow("32767.5") << 32767.5 << qint64(32768);
    // Values no 64-bit integer can hold saturate instead of being undefined;
    // the occurrence check then rejects them.
    QTest::newRow("huge") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("huge negative") << -1e300 << std::numeric_limits<qint64>::min();
    // NaN gives 0 and is not reported as an error.
    QTest::newRow("NaN") << std::nan("") << qint64(0);
}

void TestModFormatText::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(qint64, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

// Each row gives a text and the number LeadingNumber must read from its start, with 0 when no
// number is found.
void TestModFormatText::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
    QTest::newRow("surrounding spaces") << QStringLiteral(" 42 ") << 42.0;
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << 12.0;
    // Spaces inside the number are skipped, so "1 234" reads as 1234.
    QTest::newRow("space inside") << QStringLiteral("1 234") << 1234.0;
    // Tab, LF and space are skipped anywhere, even between the sign, the digits and the point.
    QTest::newRow("blanks everywhere") << QStringLiteral("\t- \n3 .\t5") << -3.5;
    // CR is not skipped, so reading stops after the "1".
    QTest::newRow("CR is not a blank") << QStringLiteral("1\r\n2") << 1.0;
    // A comma ends the number; only "." serves as a decimal point.
    QTest::newRow("comma is no decimal point") << QStringLiteral("1,234") << 1.0;
    // Only blanks may come before the number; any other leading character gives 0.
    QTest::newRow("currency sign first") << QStringLiteral("$5") << 0.0;
    QTest::newRow("negative decimal") << QStringLiteral("-3.5") << -3.5;
    QTest::newRow("plus sign") << QStringLiteral("+7") << 7.0;
    // A second sign ends reading before any digit, so the result is 0.
    QTest::newRow("two signs") << QStringLiteral("--7") << 0.0;
    QTest::newRow("second decimal point stops") << QStringLiteral("1.2.3") << 1.2;
    QTest::newRow("no integer digits") << QStringLiteral(".5") << 0.5;
    QTest::newRow("no fraction digits") << QStringLiteral("5.x") << 5.0;
    QTest::newRow("lone point") << QStringLiteral(".") << 0.0;
    // E, e and d all start an exponent.
    QTest::newRow("exponent E") << QStringLiteral("2E2") << 200.0;
    QTest::newRow("exponent d, negative") << QStringLiteral("25d-1") << 2.5;
    QTest::newRow("exponent after fraction") << QStringLiteral("1.5e+3kg") << 1500.0;
    // An exponent with no digits is dropped, and the mantissa read so far is kept.
    QTest::newRow("exponent without digits") << QStringLiteral("2E+") << 2.0;
    QTest::newRow("exponent alone") << QStringLiteral("E5") << 0.0;
    // A value too large for a double gives 0, not infinity; leadingNumber checks below that every
    // result is finite.
    QTest::newRow("overflow") << QStringLiteral("1e400") << 0.0;
    QTest::newRow("negative overflow") << QStringLiteral("-1e400") << 0.0;
    // A point followed by 400 nines is nearer to 1.0 than to any smaller double, so it reads as
    // exactly 1.0.
    QTest::newRow("many digits") << QString(400, u'9').prepend(u'.') << 1.0;
    // Full-width digits are not digits here; only ASCII 0 to 9 count.
    QTest::newRow("non-ASCII digits") << QStringLiteral("\uFF11\uFF12") << 0.0;
    // "&H" starts a hexadecimal number and "&O" an octal one.
    QTest::newRow("hex") << QStringLiteral("&HFF") << 255.0;
    // The prefix letter may be lower case and blanks may split it. Reading stops at 'g', giving
    // 0x1f = 31.
    QTest::newRow("hex lower case, spaced") << QStringLiteral(" & h 1f g") << 31.0;
    // &HFFFF is read as 65535; the hex value is never taken as negative.
    QTest::newRow("hex stays non-negative") << QStringLiteral("&HFFFF") << 65535.0;
    QTest::newRow("octal") << QStringLiteral("&O17") << 15.0;
    // 8 is not an octal digit, so only the "1" is read.
    QTest::newRow("octal stops at 8") << QStringLiteral("&o18") << 1.0;
    QTest::newRow("prefix without digits") << QStringLiteral("&H") << 0.0;
    QTest::newRow("unknown prefix") << QStringLiteral("&B101") << 0.0;
    // A sign before the prefix makes the text no number at all.
    QTest::newRow("sign before prefix") << QStringLiteral("-&H10") << 0.0;
    // A hex value too large for a double gives 0, the same as decimal overflow.
    QTest::newRow("hex overflow") << QString(300, u'F').prepend(QStringLiteral("&H")) << 0.0;
}

void TestModFormatText::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    const double dResult = LeadingNumber(text);
    // No input may give infinity or NaN.
    QVERIFY(std::isfinite(dResult));
    QCOMPARE(dResult, number);
    // Every number read is a text that starts with one.
    if (number != 0.0)
        QVERIFY(StartsWithNumber(text));
}

// Each row gives a text and whether StartsWithNumber must accept it.
void TestModFormatText::startsWithNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    // Zero counts as a number, so StartsWithNumber is not the same as LeadingNumber returning
    // non-zero.
    QTest::newRow("zero") << QStringLiteral("0 items") << true;
    QTest::newRow("negative zero") << QStringLiteral(" -0.0") << true;
    // Accepted even though LeadingNumber stops at the comma, because "1" already starts a number.
    QTest::newRow("comma decimal, euro") << QStringLiteral("1,35 \u20AC") << true;
    QTest::newRow("percent") << QStringLiteral("-7.5%") << true;
    QTest::newRow("point first") << QStringLiteral("-.5") << true;
    QTest::newRow("hex zero") << QStringLiteral("&H0") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("word") << QStringLiteral("Not found") << false;
    QTest::newRow("currency first") << QStringLiteral("$5") << false;
    // A sign followed by no digit or point is not a number.
    QTest::newRow("sign alone") << QStringLiteral("- x") << false;
    QTest::newRow("prefix alone") << QStringLiteral("&H") << false;
    QTest::newRow("exponent alone") << QStringLiteral("E5") << false;
}

void TestModFormatText::startsWithNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QCOMPARE(StartsWithNumber(text), number);
}

// Each row gives a text, the strip and trim flags, and the expected output of FormatText.
void TestModFormatText::formatText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("formatted");

    // With both flags off, tags and outer spaces stay, but entities are still decoded and CR LF
    // becomes a space.
    QTest::newRow("both off still decodes and joins lines")
        << QStringLiteral(" <i>a</i>&amp;b\r\nc ") << false << false << QStringLiteral(" <i>a</i>&b c ");
    // Decoding follows stripping, so an encoded tag survives as text.
    QTest::newRow("encoded tag is shown")
        << QStringLiteral("<p>&lt;b&gt;x</p>") << true << false << QStringLiteral("<b>x");
    // Stripping leaves " &nbsp;Hello&nbsp;  world \r\n". Decoding turns &nbsp; into U+00A0, and
    // the line break becomes a space. Trimming then removes the spaces and the no-break space at
    // both ends and shrinks the inner run of two spaces to one.
    QTest::newRow("strip and trim") << QStringLiteral("<p> &nbsp;Hello&nbsp;  world </p>\r\n") << true << true
                                    << QStringLiteral("Hello\u00A0 world");
    // "\r\n\r\nA\r\n\r\nB\r\n" first becomes "  A  B ", and only then is it trimmed to "A B"; the
    // lines are joined before trimming.
    QTest::newRow("trim catches joined line breaks")
        << QStringLiteral("\r\n\r\nA\r\n\r\nB\r\n") << false << true << QStringLiteral("A B");
}

void TestModFormatText::formatText()
{
    QFETCH(QString, text);
    QFETCH(bool, strip);
    QFETCH(bool, trim);
    QFETCH(QString, formatted);
    QCOMPARE(FormatText(text, strip, trim), formatted);
}

// Each row gives a text and the expected output of StripHTML.
void TestModFormatText::stripHTML_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");

    // A ">" inside a quoted attribute value does not end the tag.
    QTest::newRow("quoted > in attribute")
        << QStringLiteral("a<b title='x>y'>b</b>c") << QStringLiteral("abc");
    QTest::newRow("double quote holding single")
        << QStringLiteral("<a title=\"it's > 1\">x</a>") << QStringLiteral("x");
    // A "<" with no ">" after it removes everything to the end.
    QTest::newRow("unclosed tag drops the rest") << QStringLiteral("x<y") << QStringLiteral("x");
    QTest::newRow("unclosed quote drops the rest")
        << QStringLiteral("a<i title=\"x>y") << QStringLiteral("a");
    // "< 2 and 3 >" is read as a tag and removed, leaving both spaces around it.
    QTest::newRow("comparison operators") << QStringLiteral("1 < 2 and 3 > 2") << QStringLiteral("1  2");
    QTest::newRow("quotes outside tags stay")
        << QStringLiteral("say \"hi\" it's > 0") << QStringLiteral("say \"hi\" it's > 0");
    // Comments get no special handling; the tag ends at the first ">".
    QTest::newRow("comment ends at first >")
        << QStringLiteral("a<!-- x > y -->b") << QStringLiteral("a y -->b");
    QTest::newRow("script contents stay")
        << QStringLiteral("<script>var a=1;</script>") << QStringLiteral("var a=1;");
    // A removed tag leaves nothing in its place, so the words around it join.
    QTest::newRow("no space for removed tags") << QStringLiteral("one<br>two") << QStringLiteral("onetwo");
    QTest::newRow("entities untouched") << QStringLiteral("&lt;b&gt;") << QStringLiteral("&lt;b&gt;");
}

void TestModFormatText::stripHTML()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QCOMPARE(StripHTML(text), stripped);
}

// Each row gives a text and the expected output of DecodeEntities.
void TestModFormatText::decodeEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("basic six") << QStringLiteral("&quot;&amp;&lt;&gt;&#176;&#39;")
                               << QStringLiteral("\"&<>\u00B0'");
    // Names are matched by exact case only.
    QTest::newRow("case-sensitive") << QStringLiteral("&AMP;&Nbsp;") << QStringLiteral("&AMP;&Nbsp;");
    // Only the listed numeric codes are decoded; other codes, &apos;, &euro; and a name with no
    // ";" stay as they are.
    QTest::newRow("other references stay")
        << QStringLiteral("&#160;&#38;&apos;&euro;&nbsp") << QStringLiteral("&#160;&#38;&apos;&euro;&nbsp");
    // The decoding order shows through double-encoded text.
    QTest::newRow("amp then lt") << QStringLiteral("&amp;lt;") << QStringLiteral("<");
    // &quot; is decoded before &amp;, so the &quot; produced by decoding &amp; is not decoded
    // again.
    QTest::newRow("quot before amp") << QStringLiteral("&amp;quot;") << QStringLiteral("&quot;");
    // Each name is replaced in a single pass, so &amp;amp; becomes &amp; and not &.
    QTest::newRow("amp decoded once") << QStringLiteral("&amp;amp;") << QStringLiteral("&amp;");
    // The Latin-1 names are decoded after &amp;, so the "&eacute;" that &amp; produces is decoded
    // as well.
    QTest::newRow("amp then Latin-1") << QStringLiteral("&amp;eacute;") << QStringLiteral("\u00E9");
    QTest::newRow("amp then numeric") << QStringLiteral("&amp;#39;") << QStringLiteral("'");
    QTest::newRow("repeated") << QStringLiteral("a&lt;b&lt;c") << QStringLiteral("a<b<c");
    QTest::newRow("stray ampersands") << QStringLiteral("& &&amp; x") << QStringLiteral("& && x");
    // The named references that cannot be derived from the character itself
    // (see latin1AccentedLetters for the rest); one row each keeps a misplaced
    // name from shifting the codes unnoticed.
    QString symbols;
    // Collects the 32 characters from U+00A0 to U+00BF in order, matching the 32 names in the next
    // row.
    for (char16_t code = 0xA0; code <= 0xBF; ++code)
        symbols += Latin1Char(code);
    QTest::newRow("Latin-1 symbols")
        << QStringLiteral("&nbsp;&iexcl;&cent;&pound;&curren;&yen;&brvbar;&sect;&uml;&copy;&ordf;&laquo;&not;"
                          "&shy;&reg;&macr;&deg;&plusmn;&sup2;&sup3;&acute;&micro;&para;&middot;&cedil;&sup1;"
                          "&ordm;&raquo;&frac14;&frac12;&frac34;&iquest;")
        << symbols;
    // Letters and signs from U+00C0 to U+00FF that have no base-letter-plus-accent decomposition,
    // so latin1AccentedLetters cannot build their names.
    QTest::newRow("Latin-1 letters without accents")
        << QStringLiteral("&AElig;&ETH;&times;&Oslash;&THORN;&szlig;&aelig;&eth;&divide;&oslash;&thorn;")
        << QStringLiteral("\u00C6\u00D0\u00D7\u00D8\u00DE\u00DF\u00E6\u00F0\u00F7\u00F8\u00FE");
}

void TestModFormatText::decodeEntities()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(DecodeEntities(text), decoded);
}

void TestModFormatText::latin1AccentedLetters()
{
    // The accented letters' names are the base letter and the accent's name,
    // so the Unicode decomposition serves as an independent reference.
    const QList<QPair<char16_t, QString>> accents = {
        {0x0300, QStringLiteral("grave")}, {0x0301, QStringLiteral("acute")},
        {0x0302, QStringLiteral("circ")},  {0x0303, QStringLiteral("tilde")},
        {0x0308, QStringLiteral("uml")},   {0x030A, QStringLiteral("ring")},
        {0x0327, QStringLiteral("cedil")},
    };
    // Counts every reference built and checked, so a missing accent or letter would change the
    // total.
    int iChecked = 0;
    // Covers every code point from 0xC0 to 0xFF.
    for (char16_t code = 0xC0; code <= 0xFF; ++code) {
        // For example, U+00E9 decomposes into 'e' followed by U+0301, which gives "&eacute;".
        const QString decomposition = QChar(code).decomposition();
        // Characters without a two-part decomposition, such as U+00D7, are covered by the rows in
        // decodeEntities_data.
        if (decomposition.size() != 2)
            continue;
        // Each combining mark is looked up to find the accent name that follows the base letter.
        for (const auto& [mark, name] : accents) {
            if (decomposition.at(1) != QChar(mark))
                continue;
            const QString reference = u'&' + decomposition.at(0) + name + u';';
            QCOMPARE(DecodeEntities(reference), Latin1Char(code));
            ++iChecked;
        }
    }
    QCOMPARE(iChecked, 53); // with the 43 other names, all 96 of the table
}

// Each row gives a text and the expected output of LineBreaksToSpaces.
void TestModFormatText::lineBreaksToSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("joined");

    // Each CR LF pair becomes one space, so "\r\n\r\n" gives two spaces.
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n\r\n") << QStringLiteral("a b  ");
    QTest::newRow("lone CR and LF stay") << QStringLiteral("a\rb\nc") << QStringLiteral("a\rb\nc");
    // Only the CR LF pair in the middle is replaced; the lone CR before it and the lone LF after
    // it stay.
    QTest::newRow("pair inside strays") << QStringLiteral("\r\r\n\n") << QStringLiteral("\r \n");
}

void TestModFormatText::lineBreaksToSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, joined);
    QCOMPARE(LineBreaksToSpaces(text), joined);
}

// Each row gives a text and the expected output of TrimWhitespace.
void TestModFormatText::trimWhitespace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("empty") << QString() << QString();
    // A text made only of whitespace trims to empty.
    QTest::newRow("only whitespace") << QStringLiteral("   \t") << QString();
    // Inner runs of plain spaces shrink to a single space.
    QTest::newRow("inner run of spaces") << QStringLiteral("a   b") << QStringLiteral("a b");
    // At the ends, NUL, backspace, tab, LF, CR, space and U+00A0 are all removed.
    QTest::newRow("whole set at both ends")
        << QString(QChar(0) + QStringLiteral("\b\t\n\r \u00A0a b\u00A0 \r\n\t\b") + QChar(0))
        << QStringLiteral("a b");
    // Inside the text only runs of plain spaces shrink; tabs, no-break spaces and single spaces
    // between them stay.
    QTest::newRow("inner tabs and no-break spaces stay")
        << QStringLiteral("a\t\tb\u00A0\u00A0c \u00A0 d") << QStringLiteral("a\t\tb\u00A0\u00A0c \u00A0 d");
    // The em space and vertical tab are not in the trimmed set.
    QTest::newRow("other Unicode space stays") << QStringLiteral("\u2003a\v") << QStringLiteral("\u2003a\v");
}

void TestModFormatText::trimWhitespace()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimWhitespace(text), trimmed);
}

// Each row gives a text, the delimiter characters, the escape text, the trim flag and the expected
// list from SplitEscaped.
void TestModFormatText::splitEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiters");
    QTest::addColumn<QString>("escape");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("words");

    const QString space = QStringLiteral(" ");
    const QString backslash = QStringLiteral("\\");

    // The escaped space stays in the word and the backslash is removed. The empty word between the
    // two spaces is dropped.
    QTest::newRow("example") << QStringLiteral("a\\ b  c") << space << backslash << true
                             << QStringList{QStringLiteral("a b"), QStringLiteral("c")};
    // Empty text gives a list holding one empty string, not an empty list.
    QTest::newRow("empty text") << QString() << space << backslash << true << QStringList{QString()};
    QTest::newRow("only delimiters") << QStringLiteral("   ") << space << backslash << false
                                     << QStringList{QString()};
    // Delimiters at either end produce no empty words.
    QTest::newRow("delimiters at both ends") << QStringLiteral("  a b  ") << space << backslash << false
                                             << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("several escapes in one word")
        << QStringLiteral("a\\ \\ b c") << space << backslash << false
        << QStringList{QStringLiteral("a  b"), QStringLiteral("c")};
    // After the escaped space, the next space splits as usual.
    QTest::newRow("escaped then plain delimiter") << QStringLiteral("a\\  b") << space << backslash << false
                                                  << QStringList{QStringLiteral("a "), QStringLiteral("b")};
    QTest::newRow("escaped delimiter at the start")
        << QStringLiteral("\\ a") << space << backslash << false << QStringList{QStringLiteral(" a")};
    // The escaped space at the end stays in "a " until trimming removes it.
    QTest::newRow("escaped delimiter at the end, trimmed")
        << QStringLiteral("x a\\ ") << space << backslash << true
        << QStringList{QStringLiteral("x"), QStringLiteral("a")};
    // An escape not followed by a delimiter stays, even at the end of the text.
    QTest::newRow("escape elsewhere stays") << QStringLiteral("a\\b c\\") << space << backslash << false
                                            << QStringList{QStringLiteral("a\\b"), QStringLiteral("c\\")};
    // The delimiter "x" also splits at "X", and an empty escape text means nothing is escaped.
    QTest::newRow("delimiters ignore case")
        << QStringLiteral("fooXbarxbaz") << QStringLiteral("x") << QString() << false
        << QStringList{QStringLiteral("foo"), QStringLiteral("bar"), QStringLiteral("baz")};
    // The escape "e" does not match "E", so the "E" stays and the comma splits.
    QTest::newRow("escape itself is case-sensitive")
        << QStringLiteral("aE,b") << QStringLiteral(",") << QStringLiteral("e") << false
        << QStringList{QStringLiteral("aE"), QStringLiteral("b")};
    // Only "!" escapes; the "?" is plain text, so "a?,b" still splits at its comma.
    QTest::newRow("only the first escape character counts")
        << QStringLiteral("a?,b!,c") << QStringLiteral(",") << QStringLiteral("!?") << false
        << QStringList{QStringLiteral("a?"), QStringLiteral("b,c")};
    // Without an escape character the backslash is plain text.
    QTest::newRow("no escape character") << QStringLiteral("a\\ b") << space << QString() << false
                                         << QStringList{QStringLiteral("a\\"), QStringLiteral("b")};
    // Trimming removes only spaces, so the tabs around "b" stay.
    QTest::newRow("several delimiters, trim only spaces")
        << QStringLiteral(" a ,\tb\t; c") << QStringLiteral(",;") << backslash << true
        << QStringList{QStringLiteral("a"), QStringLiteral("\tb\t"), QStringLiteral("c")};
    QTest::newRow("no trim keeps spaces") << QStringLiteral(" a ,b") << QStringLiteral(",") << backslash
                                          << false << QStringList{QStringLiteral(" a "), QStringLiteral("b")};
}

void TestModFormatText::splitEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiters);
    QFETCH(QString, escape);
    QFETCH(bool, trim);
    QFETCH(QStringList, words);
    QCOMPARE(SplitEscaped(text, delimiters, escape, trim), words);
}

// The quick lower case gives exactly what QString::toLower gives, whatever
// mix of plain ASCII and other scripts, capitals and characters beyond the
// BMP, at every boundary between them.
void TestModFormatText::lowerCasedAsQtDoesIt()
{
    // ASCII letters, digits and signs mixed with accented Latin, sharp s, dotted and dotless I,
    // the three sigma forms, Cyrillic, a capital sharp s, the ohm sign and two characters stored
    // as surrogate pairs.
    const QString sChars = QStringLiteral("aZ09 <>\u00c9\u00e9\u00df\u0130\u0131\u03a3\u03c3\u03c2\u0410"
                                          "\U00010400\U00010428\u1e9e\u2126");
    // A fixed seed keeps every failing text repeatable.
    QRandomGenerator oRandom(20251201);
    for (int iRound = 0; iRound < 2000; ++iRound) {
        QString sText;
        // Lengths from 0 to 39 units, so the empty text is tried as well.
        const int iLength = int(oRandom.bounded(40));
        for (int i = 0; i < iLength; ++i) {
            // The index may land on either half of a surrogate pair; the code below always takes
            // the whole pair.
            const int iAt = int(oRandom.bounded(sChars.size()));
            // A surrogate pair goes in whole.
            if (sChars.at(iAt).isLowSurrogate())
                sText += sChars.mid(iAt - 1, 2);
            else
                sText += sChars.mid(iAt, sChars.at(iAt).isHighSurrogate() ? 2 : 1);
        }
        // The text is printed on failure so the case can be reproduced.
        QVERIFY2(LowerCased(sText) == sText.toLower(), qPrintable(sText));
    }
}

// Builds main without creating an application object. The moc include supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_APPLESS_MAIN(TestModFormatText)
#include "tst_modFormatText.moc"
