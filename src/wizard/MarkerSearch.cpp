#include "MarkerSearch.h"

#include <limits>

namespace {

// Occurrence numbers are 16-bit quantities in a plugin; the engine refuses
// anything above.
constexpr qint64 kMaxOccurrence = std::numeric_limits<qint16>::max();

} // namespace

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

qsizetype FindIgnoringCase(QStringView sText, QStringView sWhat, qsizetype iFrom)
{
    if (sWhat.isEmpty())
        return -1;
    return MarkerMatcher(sWhat, MarkerMatcher::Case::Insensitive).IndexIn(sText, iFrom);
}
