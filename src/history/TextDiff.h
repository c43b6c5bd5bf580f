#pragma once

// What changed between two versions of a text value, word by word: the
// words and the blanks between them are compared as units (a well-kept
// O(NP) diff does the comparing), so that the parts, put together, give back
// each text exactly.

#include <QList>
#include <QString>

struct DiffPart {
    enum class Kind { Same, Deleted, Inserted };
    Kind eKind = Kind::Same;
    QString sText;
    bool operator==(const DiffPart&) const = default;
};

// Compared word by word up to this many words that differ between the two
// texts (after what they begin and end with alike); beyond it the part that
// differs is shown as deleted and inserted as a whole, so that two long
// texts cost no more than two short ones.
inline constexpr int kMaxDiffWords = 6000;

QList<DiffPart> DiffWords(const QString& sOld, const QString& sNew);
// The old text (Same and Deleted parts) and the new one (Same and Inserted).
QString OldTextOf(const QList<DiffPart>& cParts);
QString NewTextOf(const QList<DiffPart>& cParts);
