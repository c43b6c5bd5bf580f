#pragma once

// Text routines of the engine: cutting a value out of a page and cleaning it
// for display. Pure functions; texts are QStrings (16-bit characters).

#include <QString>
#include <QStringList>

enum class ExtractOutcome {
    Found,    // sValue holds the value (possibly empty)
    NotFound, // a marker was missing from a non-empty page
    Error,    // the occurrence numbers ask for something impossible; sError says what
};

struct ExtractedValue {
    ExtractOutcome outcome = ExtractOutcome::Found;
    QString sValue;
    QString sError;
};

// Where ExtractValue finds the value in the page: the same outcome, and for
// a value found its place [iStart, iEnd).
struct ValueRange {
    ExtractOutcome outcome = ExtractOutcome::Found;
    qsizetype iStart = 0;
    qsizetype iEnd = 0;
    QString sError;
};

// Cuts the value that follows the lStartOccurrence-th start marker and ends
// before the lEndOccurrence-th end marker after it (an occurrence of 0 or less
// searches nothing; an empty end marker takes the rest of the page).
// Occurrence numbers are 16-bit quantities; anything outside -32768..32767 is an
// Error outcome, as is an end occurrence below 1 with a non-empty end marker.
// An empty page (a failed download) is never NotFound: it gives the empty value,
// or an Error when the end marker is not empty (there is nothing to cut before).
// Every search is linear in the page, whatever page and markers (MarkerMatcher).
ExtractedValue ExtractValue(const QString& sPage, const QString& sStartMarker, qint64 lStartOccurrence,
                            const QString& sEndMarker, qint64 lEndOccurrence);
ValueRange LocateValue(QStringView sPage, QStringView sStartMarker, qint64 lStartOccurrence,
                       QStringView sEndMarker, qint64 lEndOccurrence);

// Rounds a number read from a plugin to a whole number, halves to the even neighbour.
qint64 RoundHalfEven(double dValue);

// The number at the start of the text ("12abc" -> 12, "&HFF" -> 255); 0 when there is none.
double LeadingNumber(const QString& sText);
// Whether the text begins with a number by the rule of LeadingNumber, so
// that its 0 is a number and not the lack of one ("0 items" yes, "none" no).
bool StartsWithNumber(const QString& sText);

QString FormatText(const QString& sText, bool bStripHTML, bool bTrimWhitespace);
QString StripHTML(const QString& sText);
QString DecodeEntities(const QString& sText);
QString LineBreaksToSpaces(const QString& sText);
QString TrimWhitespace(const QString& sText);
// The text lower-cased exactly as QString::toLower does it, with plain ASCII
// done in one quick pass: Qt looks up every character of a page of megabytes
// in its tables one call at a time.
QString LowerCased(const QString& sText);

// Splits on any of sDelimiters (case-insensitive); the first character of
// sEscape before a delimiter keeps that delimiter inside the word.
QStringList SplitEscaped(const QString& sText, const QString& sDelimiters, const QString& sEscape,
                         bool bTrim);
// Removes the spaces, and only the spaces, at both ends.
QString TrimSpaces(const QString& sText);
