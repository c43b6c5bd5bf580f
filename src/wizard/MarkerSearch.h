#pragma once

// Searching the downloaded page the way the engine cuts a value out of it.
// The item editor derives markers and occurrence numbers from what the user
// marks, and later selects a stored item's text again; both must agree with
// ExtractValue to the character, or the plugin shows something else than
// the user marked. The engine's rule: every search resumes after the whole
// previous match, so matches that overlap an earlier one are never found.
//
// Pages are outside input of up to several megabytes: every search here is
// linear in the text, whatever the marker, so that no page can make a search
// rescan it once per marker character. The engine's own search
// (MarkerMatcher) does the finding; the place of a value is the engine's
// LocateValue.

#include "MarkerMatcher.h"
#include "modFormatText.h"

#include <QString>
#include <QStringView>

// The 0-based start of the n-th match of the marker, counted the engine's
// way from iFrom on, or -1 when there are fewer (or n is below 1).
qsizetype FindOccurrence(QStringView sText, QStringView sMarker, qint64 n, qsizetype iFrom = 0);

// The occurrence number of the match of sMarker that begins at iAt (0-based)
// in sText, counted the engine's way from the start of sText.
struct OccurrenceNumber {
    qint32 lNumber = 1; // at least 1
    bool bExact = true; // the engine finds this very match with lNumber
};
OccurrenceNumber OccurrenceAt(QStringView sText, QStringView sMarker, qsizetype iAt);

// The 0-based start of the first match of sWhat at or after iFrom, ignoring
// case (simple case folding, characters outside the Basic Multilingual Plane
// included), or -1; an empty sWhat is never found.
qsizetype FindIgnoringCase(QStringView sText, QStringView sWhat, qsizetype iFrom);
