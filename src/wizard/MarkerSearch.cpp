#include "MarkerSearch.h"

#include <limits>

namespace {

// Occurrence numbers are 16-bit quantities in a plugin; the engine refuses
// anything outside.
constexpr qint64 kMinOccurrence = std::numeric_limits<qint16>::min();
constexpr qint64 kMaxOccurrence = std::numeric_limits<qint16>::max();

// The character at i with its case folded. A character outside the Basic
// Multilingual Plane folds as a whole and gives back the half that stands
// at i, so that texts keep their length and positions.
char16_t FoldedUnit(QStringView sText, qsizetype i)
{
    const QChar ch = sText.at(i);
    if (ch.isHighSurrogate() && i + 1 < sText.size() && sText.at(i + 1).isLowSurrogate()) {
        const char32_t lFolded = QChar::toCaseFolded(QChar::surrogateToUcs4(ch, sText.at(i + 1)));
        return QChar::requiresSurrogates(lFolded) ? QChar::highSurrogate(lFolded) : ch.unicode();
    }
    if (ch.isLowSurrogate() && i > 0 && sText.at(i - 1).isHighSurrogate()) {
        const char32_t lFolded = QChar::toCaseFolded(QChar::surrogateToUcs4(sText.at(i - 1), ch));
        return QChar::requiresSurrogates(lFolded) ? QChar::lowSurrogate(lFolded) : ch.unicode();
    }
    const char32_t lFolded = QChar::toCaseFolded(char32_t(ch.unicode()));
    return QChar::requiresSurrogates(lFolded) ? ch.unicode() : char16_t(lFolded);
}

} // namespace

MarkerMatcher::MarkerMatcher(QStringView sMarkerText, Case eCase) : eCase(eCase)
{
    sMarker.resize(sMarkerText.size());
    for (qsizetype i = 0; i < sMarkerText.size(); ++i)
        sMarker[i] = eCase == Case::Insensitive ? QChar(FoldedUnit(sMarkerText, i)) : sMarkerText.at(i);

    // cFallback[i]: the length of the longest proper prefix of the marker's
    // first i + 1 characters that is also their suffix.
    cFallback.assign(size_t(sMarker.size()), 0);
    qsizetype iMatched = 0;
    for (qsizetype i = 1; i < sMarker.size(); ++i) {
        while (iMatched > 0 && sMarker.at(i) != sMarker.at(iMatched))
            iMatched = cFallback[size_t(iMatched - 1)];
        if (sMarker.at(i) == sMarker.at(iMatched))
            ++iMatched;
        cFallback[size_t(i)] = iMatched;
    }
}

char16_t MarkerMatcher::Unit(QStringView sText, qsizetype i) const
{
    return eCase == Case::Insensitive ? FoldedUnit(sText, i) : sText.at(i).unicode();
}

qsizetype MarkerMatcher::IndexIn(QStringView sText, qsizetype iFrom) const
{
    if (iFrom < 0)
        iFrom = 0;
    if (iFrom > sText.size())
        return -1;
    const qsizetype iLength = sMarker.size();
    if (iLength == 0)
        return iFrom;
    qsizetype iMatched = 0;
    for (qsizetype i = iFrom; i < sText.size(); ++i) {
        const char16_t ch = Unit(sText, i);
        while (iMatched > 0 && ch != sMarker.at(iMatched).unicode())
            iMatched = cFallback[size_t(iMatched - 1)];
        if (ch == sMarker.at(iMatched).unicode())
            ++iMatched;
        if (iMatched == iLength)
            return i - iLength + 1;
    }
    return -1;
}

qsizetype FindOccurrence(QStringView sText, QStringView sMarker, qint64 n, qsizetype iFrom)
{
    if (n < 1)
        return -1;
    const MarkerMatcher oMatcher(sMarker);
    qsizetype iFound = -1;
    for (qint64 i = 0; i < n; ++i) {
        iFound = oMatcher.IndexIn(sText, iFrom);
        if (iFound < 0)
            return -1;
        // An empty marker stands still: it matches where the search starts.
        iFrom = iFound + std::max<qsizetype>(sMarker.size(), 1);
    }
    return iFound;
}

OccurrenceNumber OccurrenceAt(QStringView sText, QStringView sMarker, qsizetype iAt)
{
    OccurrenceNumber oResult;
    // The engine does not search an empty marker: its number does not count.
    if (sMarker.isEmpty())
        return oResult;
    const MarkerMatcher oMatcher(sMarker);
    qint64 lCount = 0;
    qsizetype iLast = -1;
    for (qsizetype iFrom = 0;;) {
        const qsizetype iFound = oMatcher.IndexIn(sText, iFrom);
        if (iFound < 0 || iFound > iAt)
            break;
        ++lCount;
        iLast = iFound;
        iFrom = iFound + sMarker.size();
    }
    // A match that overlaps an earlier one is never found by the engine; the
    // number then names that earlier match, the nearest it does find.
    oResult.bExact = iLast == iAt && lCount <= kMaxOccurrence;
    oResult.lNumber = qint32(std::clamp<qint64>(lCount, 1, std::numeric_limits<qint32>::max()));
    return oResult;
}

ValueRange LocateValue(QStringView sPage, QStringView sStartMarker, qint64 lStartOccurrence,
                       QStringView sEndMarker, qint64 lEndOccurrence)
{
    ValueRange oRange;
    const auto Outcome = [&oRange](ExtractOutcome outcome) {
        oRange.outcome = outcome;
        return oRange;
    };
    const auto InRange = [](qint64 lOccurrence) {
        return lOccurrence >= kMinOccurrence && lOccurrence <= kMaxOccurrence;
    };
    if (!InRange(lStartOccurrence) || !InRange(lEndOccurrence))
        return Outcome(ExtractOutcome::Error);

    const bool bPageEmpty = sPage.isEmpty();
    qsizetype iWorkStart = 0;
    if (!sStartMarker.isEmpty() && !bPageEmpty) {
        const MarkerMatcher oStart(sStartMarker);
        for (qint64 i = 0; i < lStartOccurrence; ++i) {
            const qsizetype iFound = oStart.IndexIn(sPage, iWorkStart);
            if (iFound < 0)
                return Outcome(ExtractOutcome::NotFound);
            iWorkStart = iFound + sStartMarker.size();
        }
    }
    oRange.iStart = iWorkStart;
    oRange.iEnd = sPage.size();
    if (sEndMarker.isEmpty())
        return oRange;
    if (lEndOccurrence < 1 || bPageEmpty)
        return Outcome(ExtractOutcome::Error);

    const MarkerMatcher oEnd(sEndMarker);
    qsizetype iSearchFrom = iWorkStart;
    for (qint64 i = 0; i < lEndOccurrence; ++i) {
        const qsizetype iFound = oEnd.IndexIn(sPage, iSearchFrom);
        if (iFound < 0)
            return Outcome(ExtractOutcome::NotFound);
        oRange.iEnd = iFound;
        iSearchFrom = iFound + sEndMarker.size();
    }
    return oRange;
}

qsizetype FindIgnoringCase(QStringView sText, QStringView sWhat, qsizetype iFrom)
{
    if (sWhat.isEmpty())
        return -1;
    return MarkerMatcher(sWhat, MarkerMatcher::Case::Insensitive).IndexIn(sText, iFrom);
}
