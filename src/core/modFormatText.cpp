#include "modFormatText.h"

#include "MarkerMatcher.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Occurrence numbers are stored in plugins as 16-bit quantities.
constexpr qint64 kMinOccurrence = -32768;
constexpr qint64 kMaxOccurrence = 32767;

bool IsOccurrenceInRange(qint64 lOccurrence)
{
    return lOccurrence >= kMinOccurrence && lOccurrence <= kMaxOccurrence;
}

ExtractedValue Failure(ExtractOutcome outcome, const QString& sError = QString())
{
    ExtractedValue result;
    result.outcome = outcome;
    result.sError = sError;
    return result;
}

// Characters Val-style number reading skips wherever they stand. A CR is not
// among them, so "1\r\n2" reads as 1.
bool IsNumberBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Value of c as a digit of the given base (8 or 16), or -1.
int DigitValue(char16_t c, int iBase)
{
    int iValue = -1;
    if (c >= u'0' && c <= u'9')
        iValue = c - u'0';
    else if (c >= u'a' && c <= u'f')
        iValue = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        iValue = c - u'A' + 10;
    return iValue < iBase ? iValue : -1;
}

// Walks a text while skipping the blanks of IsNumberBlank, so the number
// readers below can look at one significant character at a time.
class NumberCursor {
public:
    explicit NumberCursor(const QString& sText) : m_sText(sText) { SkipBlanks(); }

    bool AtEnd() const { return m_iPos >= m_sText.size(); }
    char16_t Peek() const { return AtEnd() ? u'\0' : m_sText.at(m_iPos).unicode(); }
    void Advance()
    {
        ++m_iPos;
        SkipBlanks();
    }

private:
    void SkipBlanks()
    {
        while (m_iPos < m_sText.size() && IsNumberBlank(m_sText.at(m_iPos).unicode()))
            ++m_iPos;
    }

    const QString& m_sText;
    qsizetype m_iPos = 0;
};

double FiniteOrZero(double dValue)
{
    // An overflow gives 0 rather than infinity, and "-0" reads as plain 0.
    return std::isfinite(dValue) ? dValue + 0.0 : 0.0;
}

double ReadRadixDigits(NumberCursor& cursor, int iBase)
{
    double dValue = 0.0;
    for (int iDigit = DigitValue(cursor.Peek(), iBase); iDigit >= 0;
         iDigit = DigitValue(cursor.Peek(), iBase)) {
        dValue = dValue * iBase + iDigit;
        cursor.Advance();
    }
    return FiniteOrZero(dValue);
}

void ReadDigits(NumberCursor& cursor, std::string& sOut)
{
    while (IsDigit(cursor.Peek())) {
        sOut.push_back(static_cast<char>(cursor.Peek()));
        cursor.Advance();
    }
}

// The HTML 4.01 Latin-1 names, for the codes 160 to 255 in this order.
constexpr std::array<const char*, 96> kLatin1EntityNames = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
constexpr char16_t kFirstLatin1EntityCode = 160;

struct EntityReplacement {
    QString sReference;
    QString sCharacter;
};

// The references in the order they are decoded. The order matters: "&amp;"
// comes second, so "&amp;lt;" ends up as "<" while "&amp;quot;" stays "&quot;".
const std::vector<EntityReplacement>& EntityReplacements()
{
    static const std::vector<EntityReplacement> replacements = [] {
        std::vector<EntityReplacement> list = {
            {QStringLiteral("&quot;"), QStringLiteral("\"")}, {QStringLiteral("&amp;"), QStringLiteral("&")},
            {QStringLiteral("&lt;"), QStringLiteral("<")},    {QStringLiteral("&gt;"), QStringLiteral(">")},
            {QStringLiteral("&#176;"), QString(QChar(0xB0))}, {QStringLiteral("&#39;"), QStringLiteral("'")},
        };
        char16_t code = kFirstLatin1EntityCode;
        for (const char* pName : kLatin1EntityNames)
            list.push_back(
                {QLatin1Char('&') + QLatin1String(pName) + QLatin1Char(';'), QString(QChar(code++))});
        return list;
    }();
    return replacements;
}

// Every occurrence of sBefore, left to right and not overlapping, replaced by
// sAfter, in one pass. Qt 6.4's replace moves the whole rest of the text for
// every batch of 1024 matches, which grows with the square of the text.
QString ReplaceAll(const QString& sText, const QString& sBefore, const QString& sAfter)
{
    qsizetype iFound = sText.indexOf(sBefore, 0, Qt::CaseSensitive);
    if (iFound < 0)
        return sText;
    QString sResult;
    sResult.reserve(sText.size());
    qsizetype iFrom = 0;
    while (iFound >= 0) {
        sResult.append(QStringView(sText).sliced(iFrom, iFound - iFrom));
        sResult.append(sAfter);
        iFrom = iFound + sBefore.size();
        iFound = sText.indexOf(sBefore, iFrom, Qt::CaseSensitive);
    }
    sResult.append(QStringView(sText).sliced(iFrom));
    return sResult;
}

bool IsTrimmedWhitespace(QChar c)
{
    switch (c.unicode()) {
    case 0x0000:
    case 0x0008:
    case 0x0009:
    case 0x000A:
    case 0x000D:
    case 0x0020:
    case 0x00A0:
        return true;
    default:
        return false;
    }
}

} // namespace

ValueRange LocateValue(QStringView sPage, QStringView sStartMarker, qint64 lStartOccurrence,
                       QStringView sEndMarker, qint64 lEndOccurrence)
{
    ValueRange oRange;
    const auto Failure = [&oRange](ExtractOutcome outcome, const QString& sError = QString()) {
        oRange.outcome = outcome;
        oRange.sError = sError;
        return oRange;
    };
    if (!IsOccurrenceInRange(lStartOccurrence) || !IsOccurrenceInRange(lEndOccurrence))
        return Failure(ExtractOutcome::Error, QStringLiteral("Occurrence out of range (start %1, end %2)")
                                                  .arg(lStartOccurrence)
                                                  .arg(lEndOccurrence));

    // On an empty page every search fails, yet that is not reported as a
    // missing marker: a page that could not be fetched must not turn into a
    // "Not found" alert. The working text then simply stays empty.
    const bool bPageEmpty = sPage.isEmpty();

    // The working text is sPage from iWorkStart on; tracking an offset instead
    // of copying keeps high occurrence numbers cheap on large pages. An empty
    // start marker is found at the very start and removes nothing, so only a
    // non-empty one moves the offset.
    qsizetype iWorkStart = 0;
    if (!sStartMarker.isEmpty() && !bPageEmpty) {
        const MarkerMatcher oStart(sStartMarker);
        for (qint64 i = 0; i < lStartOccurrence; ++i) {
            const qsizetype iFound = oStart.IndexIn(sPage, iWorkStart);
            if (iFound < 0)
                return Failure(ExtractOutcome::NotFound);
            iWorkStart = iFound + sStartMarker.size();
        }
    }
    oRange.iStart = iWorkStart;
    oRange.iEnd = sPage.size();
    if (sEndMarker.isEmpty())
        return oRange;

    // The value ends before the last end marker found; with no end marker
    // searched at all that would be a negative length.
    if (lEndOccurrence < 1)
        return Failure(ExtractOutcome::Error,
                       QStringLiteral("End occurrence %1 is below 1 while the end marker is not empty")
                           .arg(lEndOccurrence));
    // An empty page has no end marker to cut before: that asks for a negative
    // length too. Treating it as an error keeps a failed download from
    // replacing every remembered value with an empty one.
    if (bPageEmpty)
        return Failure(ExtractOutcome::Error,
                       QStringLiteral("The page is empty; the end marker cannot be found"));

    // Each search resumes after the whole previous match, so overlapping
    // occurrences of the end marker are not counted.
    const MarkerMatcher oEnd(sEndMarker);
    qsizetype iSearchFrom = iWorkStart;
    for (qint64 i = 0; i < lEndOccurrence; ++i) {
        const qsizetype iFound = oEnd.IndexIn(sPage, iSearchFrom);
        if (iFound < 0)
            return Failure(ExtractOutcome::NotFound);
        oRange.iEnd = iFound;
        iSearchFrom = iFound + sEndMarker.size();
    }
    return oRange;
}

ExtractedValue ExtractValue(const QString& sPage, const QString& sStartMarker, qint64 lStartOccurrence,
                            const QString& sEndMarker, qint64 lEndOccurrence)
{
    const ValueRange oRange = LocateValue(sPage, sStartMarker, lStartOccurrence, sEndMarker, lEndOccurrence);
    if (oRange.outcome != ExtractOutcome::Found)
        return Failure(oRange.outcome, oRange.sError);
    ExtractedValue result;
    result.sValue = sPage.mid(oRange.iStart, oRange.iEnd - oRange.iStart);
    return result;
}

qint64 RoundHalfEven(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    // Out-of-range values saturate; callers then reject them as out of range.
    // 2^63 is exactly representable, so the comparisons are exact.
    constexpr double dLimit = 9223372036854775808.0;
    if (dValue >= dLimit)
        return std::numeric_limits<qint64>::max();
    if (dValue < -dLimit)
        return std::numeric_limits<qint64>::min();
    // Under the default rounding mode nearbyint rounds halves to the even neighbour.
    return static_cast<qint64>(std::nearbyint(dValue));
}

bool StartsWithNumber(const QString& sText)
{
    NumberCursor cursor(sText);
    if (cursor.Peek() == u'&') {
        cursor.Advance();
        const char16_t cPrefix = cursor.Peek();
        const int iBase = cPrefix == u'H' || cPrefix == u'h'   ? 16
                          : cPrefix == u'O' || cPrefix == u'o' ? 8
                                                               : 0;
        if (iBase == 0)
            return false;
        cursor.Advance();
        return DigitValue(cursor.Peek(), iBase) >= 0;
    }
    if (cursor.Peek() == u'+' || cursor.Peek() == u'-')
        cursor.Advance();
    if (cursor.Peek() == u'.')
        cursor.Advance();
    return IsDigit(cursor.Peek());
}

double LeadingNumber(const QString& sText)
{
    NumberCursor cursor(sText);

    if (cursor.Peek() == u'&') {
        cursor.Advance();
        const char16_t cPrefix = cursor.Peek();
        if (cPrefix == u'H' || cPrefix == u'h') {
            cursor.Advance();
            return ReadRadixDigits(cursor, 16);
        }
        if (cPrefix == u'O' || cPrefix == u'o') {
            cursor.Advance();
            return ReadRadixDigits(cursor, 8);
        }
        return 0.0;
    }

    // Collect a canonical form ("-12.5e+3") and leave the conversion to
    // from_chars, which ignores the system locale and rounds correctly.
    std::string sNumber;
    if (cursor.Peek() == u'+' || cursor.Peek() == u'-') {
        if (cursor.Peek() == u'-')
            sNumber.push_back('-');
        cursor.Advance();
    }
    const std::size_t iMantissaStart = sNumber.size();
    ReadDigits(cursor, sNumber);
    const bool bIntegerDigits = sNumber.size() > iMantissaStart;
    bool bFractionDigits = false;
    if (cursor.Peek() == u'.') {
        cursor.Advance();
        std::string sFraction;
        ReadDigits(cursor, sFraction);
        if (!sFraction.empty()) {
            bFractionDigits = true;
            sNumber += '.';
            sNumber += sFraction;
        }
    }
    if (!bIntegerDigits && !bFractionDigits)
        return 0.0;
    if (!bIntegerDigits)
        sNumber.insert(iMantissaStart, 1, '0'); // ".5" as "0.5"

    const char16_t cExponent = cursor.Peek();
    if (cExponent == u'E' || cExponent == u'e' || cExponent == u'D' || cExponent == u'd') {
        cursor.Advance();
        std::string sExponent = "e";
        if (cursor.Peek() == u'+' || cursor.Peek() == u'-') {
            if (cursor.Peek() == u'-')
                sExponent.push_back('-');
            cursor.Advance();
        }
        const std::size_t iExponentDigitsStart = sExponent.size();
        ReadDigits(cursor, sExponent);
        // "2E" and "2E+" read as 2: an exponent without digits is no exponent.
        if (sExponent.size() > iExponentDigitsStart)
            sNumber += sExponent;
    }

    double dValue = 0.0;
    const char* pFirst = sNumber.data();
    const char* pLast = pFirst + sNumber.size();
    const auto [pEnd, ec] = std::from_chars(pFirst, pLast, dValue);
    // Out of range covers both overflow and underflow; each reads as 0.
    if (ec != std::errc() || pEnd != pLast)
        return 0.0;
    return FiniteOrZero(dValue);
}

QString FormatText(const QString& sText, bool bStripHTML, bool bTrimWhitespace)
{
    // Decoding after stripping means an encoded tag ("&lt;b&gt;") is shown as
    // text rather than removed.
    QString sResult = bStripHTML ? StripHTML(sText) : sText;
    sResult = DecodeEntities(sResult);
    sResult = LineBreaksToSpaces(sResult);
    if (bTrimWhitespace)
        sResult = TrimWhitespace(sResult);
    return sResult;
}

QString StripHTML(const QString& sText)
{
    QString sResult;
    sResult.reserve(sText.size());
    bool bInTag = false;
    bool bInDoubleQuote = false;
    bool bInSingleQuote = false;
    for (const QChar c : sText) {
        if (bInDoubleQuote) {
            if (c == u'"')
                bInDoubleQuote = false;
        } else if (bInSingleQuote) {
            if (c == u'\'')
                bInSingleQuote = false;
        } else if (bInTag) {
            // Quotes are tracked so that a ">" inside an attribute value does
            // not end the tag.
            if (c == u'>')
                bInTag = false;
            else if (c == u'"')
                bInDoubleQuote = true;
            else if (c == u'\'')
                bInSingleQuote = true;
        } else if (c == u'<') {
            bInTag = true;
        } else {
            sResult.append(c);
        }
    }
    return sResult;
}

QString DecodeEntities(const QString& sText)
{
    QString sResult = sText;
    // Every reference starts with "&"; once none is left no step can change
    // anything. Only the "&amp;" step puts an "&" back, so the check is
    // repeated only after a step that changed the text.
    bool bHasAmpersand = sResult.contains(u'&');
    for (const EntityReplacement& entity : EntityReplacements()) {
        if (!bHasAmpersand)
            break;
        const qsizetype iSizeBefore = sResult.size();
        sResult = ReplaceAll(sResult, entity.sReference, entity.sCharacter);
        if (sResult.size() != iSizeBefore)
            bHasAmpersand = sResult.contains(u'&');
    }
    return sResult;
}

QString LineBreaksToSpaces(const QString& sText)
{
    return ReplaceAll(sText, QStringLiteral("\r\n"), QStringLiteral(" "));
}

QString TrimWhitespace(const QString& sText)
{
    qsizetype iBegin = 0;
    qsizetype iEnd = sText.size();
    while (iBegin < iEnd && IsTrimmedWhitespace(sText.at(iBegin)))
        ++iBegin;
    while (iEnd > iBegin && IsTrimmedWhitespace(sText.at(iEnd - 1)))
        --iEnd;

    // Only runs of plain spaces collapse; tabs and no-break spaces inside the
    // text are kept as they are.
    QString sResult;
    sResult.reserve(iEnd - iBegin);
    for (qsizetype i = iBegin; i < iEnd; ++i) {
        const QChar c = sText.at(i);
        if (c == u' ' && !sResult.isEmpty() && sResult.back() == u' ')
            continue;
        sResult.append(c);
    }
    return sResult;
}

QStringList SplitEscaped(const QString& sText, const QString& sDelimiters, const QString& sEscape, bool bTrim)
{
    const bool bHasEscape = !sEscape.isEmpty();
    const QChar cEscape = bHasEscape ? sEscape.at(0) : QChar();

    QStringList words;
    QString sWord;          // the current word as far as it has been copied
    qsizetype iPending = 0; // start of the part of the current word not yet copied
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const QChar c = sText.at(i);
        if (!sDelimiters.contains(c, Qt::CaseInsensitive))
            continue;
        if (i == iPending && sWord.isEmpty()) {
            // A delimiter where a word would begin: runs of delimiters give no
            // empty words.
            iPending = i + 1;
            continue;
        }
        if (bHasEscape && i > iPending && sText.at(i - 1) == cEscape) {
            // Escaped: drop the escape character, keep the delimiter in the word.
            sWord += QStringView(sText).mid(iPending, i - 1 - iPending);
            sWord += c;
            iPending = i + 1;
            continue;
        }
        sWord += QStringView(sText).mid(iPending, i - iPending);
        words.append(sWord);
        sWord.clear();
        iPending = i + 1;
    }
    sWord += QStringView(sText).mid(iPending);
    // A trailing delimiter adds no empty word, but the result always holds at
    // least one word.
    if (!sWord.isEmpty() || words.isEmpty())
        words.append(sWord);

    if (bTrim) {
        for (QString& sEach : words)
            sEach = TrimSpaces(sEach);
    }
    return words;
}

QString TrimSpaces(const QString& sText)
{
    qsizetype iBegin = 0;
    qsizetype iEnd = sText.size();
    while (iBegin < iEnd && sText.at(iBegin) == u' ')
        ++iBegin;
    while (iEnd > iBegin && sText.at(iEnd - 1) == u' ')
        --iEnd;
    return sText.mid(iBegin, iEnd - iBegin);
}

QString LowerCased(const QString& sText)
{
    const char16_t* p = QStringView(sText).utf16();
    const qsizetype iSize = sText.size();
    const auto isPlain = [](char16_t c) { return c < 0x80 && !(c >= u'A' && c <= u'Z'); };
    qsizetype i = 0;
    while (i < iSize && isPlain(p[i]))
        ++i;
    // Most values are already lower case, or nearly.
    if (i == iSize)
        return sText;
    QString sLower;
    sLower.reserve(iSize);
    sLower.append(QStringView(p, i));
    while (i < iSize) {
        if (p[i] < 0x80) {
            const qsizetype iStart = sLower.size();
            qsizetype j = i;
            while (j < iSize && p[j] < 0x80)
                ++j;
            sLower.append(QStringView(p + i, j - i));
            char16_t* pOut = reinterpret_cast<char16_t*>(sLower.data()) + iStart;
            for (qsizetype k = 0; k < j - i; ++k) {
                if (pOut[k] >= u'A' && pOut[k] <= u'Z')
                    pOut[k] = char16_t(pOut[k] + (u'a' - u'A'));
            }
            i = j;
        } else {
            // Qt lower-cases each character on its own (no context such as
            // a final sigma), so a stretch of others can go to it alone.
            qsizetype j = i;
            while (j < iSize && p[j] >= 0x80)
                ++j;
            sLower.append(QString::fromRawData(reinterpret_cast<const QChar*>(p + i), j - i).toLower());
            i = j;
        }
    }
    return sLower;
}
