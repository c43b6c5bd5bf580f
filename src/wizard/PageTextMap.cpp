#include "PageTextMap.h"

#include <algorithm>

namespace {

// A long line is broken after a ">" when one comes in this last stretch
// before the limit, so that tags stay whole where they can.
constexpr qsizetype kTagBreakStretch = 500;

bool IsLineBreak(QChar ch)
{
    switch (ch.unicode()) {
    case u'\r':
    case u'\n':
    case 0x2029: // paragraph separator
    case 0xFDD0: // Qt's frame marks
    case 0xFDD1:
        return true;
    default:
        return false;
    }
}

} // namespace

PageTextMap::PageTextMap(const QString& sPageText) : sPage(sPageText)
{
    qsizetype iLineBreaks = 0;
    for (const QChar ch : sPage)
        iLineBreaks += IsLineBreak(ch) ? 1 : 0;
    // On a page of very many lines, lines shorter than this share a line of
    // the widget.
    const qsizetype iShortLine = iLineBreaks > kMaxShownLines ? sPage.size() / kMaxShownLines + 1 : 0;

    sShown.reserve(sPage.size() + sPage.size() / kMaxShownLine + 1);
    qsizetype iLineLength = 0;
    for (qsizetype i = 0; i < sPage.size(); ++i) {
        const QChar ch = sPage.at(i);
        if (IsLineBreak(ch)) {
            const bool bPair = ch == u'\r' && i + 1 < sPage.size() && sPage.at(i + 1) == u'\n';
            if (iLineLength < iShortLine) {
                sShown += QChar(kFoldedLineBreak);
                ++iLineLength;
            } else {
                sShown += u'\n';
                iLineLength = 0;
            }
            if (bPair) {
                ++i;
                cSyncs.push_back({sShown.size(), i + 1});
            }
            continue;
        }
        sShown += ch;
        ++iLineLength;
        const bool bInsidePair =
            ch.isHighSurrogate() && i + 1 < sPage.size() && sPage.at(i + 1).isLowSurrogate();
        const bool bBreak =
            iLineLength >= kMaxShownLine || (ch == u'>' && iLineLength >= kMaxShownLine - kTagBreakStretch);
        if (bBreak && !bInsidePair && i + 1 < sPage.size() && !IsLineBreak(sPage.at(i + 1))) {
            sShown += u'\n';
            iLineLength = 0;
            cSyncs.push_back({sShown.size(), i + 1});
        }
    }
}

qsizetype PageTextMap::ToPage(qsizetype iShown) const
{
    iShown = std::clamp<qsizetype>(iShown, 0, sShown.size());
    // The last point at or before the position where both run together.
    const auto it =
        std::upper_bound(cSyncs.begin(), cSyncs.end(), iShown,
                         [](qsizetype iValue, const Sync& oSync) { return iValue < oSync.iShown; });
    if (it == cSyncs.begin())
        return iShown;
    const Sync& oSync = *std::prev(it);
    return oSync.iPage + (iShown - oSync.iShown);
}

qsizetype PageTextMap::ToShown(qsizetype iPage) const
{
    iPage = std::clamp<qsizetype>(iPage, 0, sPage.size());
    const auto it =
        std::upper_bound(cSyncs.begin(), cSyncs.end(), iPage,
                         [](qsizetype iValue, const Sync& oSync) { return iValue < oSync.iPage; });
    if (it == cSyncs.begin())
        return iPage;
    const Sync& oSync = *std::prev(it);
    return oSync.iShown + (iPage - oSync.iPage);
}
