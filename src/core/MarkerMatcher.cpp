#include "MarkerMatcher.h"

#include "TextScan.h"

namespace {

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
    if (sMarker.isEmpty())
        return iFrom;
    return eCase == Case::Sensitive ? IndexByFirstCharacter(sText, iFrom) : IndexLinear(sText, iFrom);
}

qsizetype MarkerMatcher::IndexByFirstCharacter(QStringView sText, qsizetype iFrom) const
{
    const QStringView sWhat(sMarker);
    const qsizetype iLength = sWhat.size();
    const qsizetype iLastStart = sText.size() - iLength;
    // The comparing done so far may cost twice the characters jumped over,
    // plus one marker's length; a page that asks more is searched linearly.
    const char16_t* p = sText.utf16();
    const char16_t cFirst = sWhat.front().unicode();
    qsizetype lCredit = iLength;
    for (qsizetype i = iFrom; i <= iLastStart;) {
        const qsizetype iAt = NextUnitOf(p, i, iLastStart + 1, cFirst, cFirst);
        if (iAt > iLastStart)
            return -1;
        qsizetype k = 1;
        while (k < iLength && sText[iAt + k] == sWhat[k])
            ++k;
        if (k == iLength)
            return iAt;
        lCredit += 2 * (iAt + 1 - i) - k;
        i = iAt + 1;
        if (lCredit < 0)
            return IndexLinear(sText, i);
    }
    return -1;
}

qsizetype MarkerMatcher::IndexLinear(QStringView sText, qsizetype iFrom) const
{
    const qsizetype iLength = sMarker.size();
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
