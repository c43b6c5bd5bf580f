#pragma once

// Finds a marker in a text the way the engine cuts values out of pages: the
// first match that begins at or after a place. Pages are outside input of up
// to several megabytes, so every search is linear in the text, whatever the
// marker and the page (a library search that compares the whole marker at
// every place of "aaaa…" takes minutes on a marker "aaa…ab").
//
// The case-sensitive search jumps from one place of the marker's first
// character to the next with the library's vectorised character search and
// compares there; as long as comparing costs no more than the jumping, this
// is as fast as a search gets on real pages. Past that, the rest of the text
// is searched the Knuth-Morris-Pratt way, which looks at each character once.

#include <QString>
#include <QStringView>
#include <vector>

class MarkerMatcher {
public:
    enum class Case { Sensitive, Insensitive };

    explicit MarkerMatcher(QStringView sMarker, Case eCase = Case::Sensitive);

    // The 0-based start of the first match that begins at or after iFrom,
    // or -1. An empty marker matches at iFrom (when iFrom is inside the text
    // or at its end).
    qsizetype IndexIn(QStringView sText, qsizetype iFrom) const;
    qsizetype Length() const { return sMarker.size(); }

private:
    qsizetype IndexByFirstCharacter(QStringView sText, qsizetype iFrom) const;
    qsizetype IndexLinear(QStringView sText, qsizetype iFrom) const;
    char16_t Unit(QStringView sText, qsizetype i) const;

    QString sMarker; // folded when the case does not count
    Case eCase;
    std::vector<qsizetype> cFallback;
};
