/*
 * Splits both texts into runs of blanks and non-blanks, drops the runs they share at the start and
 * end, and compares only the middle. A small middle is compared word by word with dtl on integer
 * ids; a large one becomes one deleted and one inserted part. Append merges neighbouring parts of
 * one kind, and OldTextOf and NewTextOf rebuild each text by leaving out the other side's parts.
 */
#include "TextDiff.h"

#include <QHash>
#include <QStringView>
#include <dtl/dtl.hpp>
#include <vector>

namespace {

// Runs of blanks and runs of everything else, in order.
std::vector<QStringView> Words(QStringView sText)
{
    // Each run is a view into sText, which Joined depends on. For example, "ab  cd" gives "ab", "
    // " and "cd", and an empty text gives no runs because the loop never starts.
    std::vector<QStringView> cWords;
    qsizetype iStart = 0;
    for (qsizetype i = 1; i <= sText.size(); ++i) {
        if (i == sText.size() || sText.at(i).isSpace() != sText.at(iStart).isSpace()) {
            cWords.push_back(sText.mid(iStart, i - iStart));
            iStart = i;
        }
    }
    return cWords;
}

// Empty text is dropped, and a part of the same kind as the last one is merged into it, so parts
// built here never have two neighbours of one kind.
void Append(QList<DiffPart>& cParts, DiffPart::Kind eKind, QStringView sText)
{
    if (sText.isEmpty())
        return;
    if (!cParts.isEmpty() && cParts.last().eKind == eKind)
        cParts.last().sText += sText;
    else
        cParts.append({eKind, sText.toString()});
}

QStringView Joined(const std::vector<QStringView>& cWords, size_t iFrom, size_t iTo, QStringView sText)
{
    if (iFrom >= iTo)
        return {};
    // The words are views into sText, so their offsets come from pointer differences, and the span
    // covers everything from the first word to the end of the last.
    const qsizetype iStart = cWords[iFrom].data() - sText.data();
    const qsizetype iEnd = cWords[iTo - 1].data() + cWords[iTo - 1].size() - sText.data();
    return sText.mid(iStart, iEnd - iStart);
}

} // namespace

QList<DiffPart> DiffWords(const QString& sOld, const QString& sNew)
{
    const std::vector<QStringView> cOld = Words(sOld);
    const std::vector<QStringView> cNew = Words(sNew);
    // What both begin and end with is the same without comparing further.
    size_t iHead = 0;
    while (iHead < cOld.size() && iHead < cNew.size() && cOld[iHead] == cNew[iHead])
        ++iHead;
    size_t iTail = 0;
    // The tail bound leaves out the iHead words already matched, so head and tail never overlap.
    // For "a" against "a a" the head takes the one word and the tail takes none.
    while (iTail < cOld.size() - iHead && iTail < cNew.size() - iHead &&
           cOld[cOld.size() - 1 - iTail] == cNew[cNew.size() - 1 - iTail])
        ++iTail;

    QList<DiffPart> cParts;
    Append(cParts, DiffPart::Kind::Same, Joined(cOld, 0, iHead, sOld));
    const size_t iOldEnd = cOld.size() - iTail;
    const size_t iNewEnd = cNew.size() - iTail;
    // The count adds the differing words of both sides: 4000 old and 3000 new make 7000, which is
    // above the limit, so the middle becomes one deleted and one inserted part.
    if (iOldEnd - iHead + iNewEnd - iHead > size_t(kMaxDiffWords)) {
        Append(cParts, DiffPart::Kind::Deleted, Joined(cOld, iHead, iOldEnd, sOld));
        Append(cParts, DiffPart::Kind::Inserted, Joined(cNew, iHead, iNewEnd, sNew));
    } else {
        // Each distinct word is a number, so that the diff compares numbers.
        QHash<QStringView, int> cIds;
        std::vector<QStringView> cTexts;
        // One map serves both sides, so equal words get equal ids, and cTexts holds each id's text
        // for turning the edit script back into words.
        const auto idsOf = [&](const std::vector<QStringView>& cWords, size_t iFrom, size_t iTo) {
            std::vector<int> cIdList;
            cIdList.reserve(iTo - iFrom);
            for (size_t i = iFrom; i < iTo; ++i) {
                const auto it = cIds.constFind(cWords[i]);
                if (it != cIds.cend()) {
                    cIdList.push_back(*it);
                } else {
                    cIdList.push_back(int(cTexts.size()));
                    cIds.insert(cWords[i], int(cTexts.size()));
                    cTexts.push_back(cWords[i]);
                }
            }
            return cIdList;
        };
        const std::vector<int> cA = idsOf(cOld, iHead, iOldEnd);
        const std::vector<int> cB = idsOf(cNew, iHead, iNewEnd);
        dtl::Diff<int> oDiff(cA, cB, true);
        oDiff.compose();
        for (const auto& [iId, oInfo] : oDiff.getSes().getSequence()) {
            const DiffPart::Kind eKind = oInfo.type == dtl::SES_DELETE ? DiffPart::Kind::Deleted
                                         : oInfo.type == dtl::SES_ADD  ? DiffPart::Kind::Inserted
                                                                       : DiffPart::Kind::Same;
            Append(cParts, eKind, cTexts[size_t(iId)]);
        }
    }
    Append(cParts, DiffPart::Kind::Same, Joined(cOld, iOldEnd, cOld.size(), sOld));
    return cParts;
}

QString OldTextOf(const QList<DiffPart>& cParts)
{
    QString sText;
    for (const DiffPart& oPart : cParts) {
        if (oPart.eKind != DiffPart::Kind::Inserted)
            sText += oPart.sText;
    }
    return sText;
}

QString NewTextOf(const QList<DiffPart>& cParts)
{
    QString sText;
    for (const DiffPart& oPart : cParts) {
        if (oPart.eKind != DiffPart::Kind::Deleted)
            sText += oPart.sText;
    }
    return sText;
}
