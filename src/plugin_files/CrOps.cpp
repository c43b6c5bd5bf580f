#include "CrOps.h"

#include <QStringBuilder>

namespace {

constexpr char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The key of the plugin file format: the order of the inner stage's alphabet.
// Every build that is to read another's plugin files must use this exact
// permutation of the standard alphabet; never change it.
constexpr char kOwnAlphabet[] = "q7Lk2ZfXc+TmB9sRw0HgVn5PjE/aYd1UoKt3CiN8bShWe6MxGrJ4lDuIvQFpzAyO";

static_assert(sizeof(kOwnAlphabet) == 65 && sizeof(kStandardAlphabet) == 65);

constexpr int kLineLength = 60;

// Every byte's place in an alphabet, or -1: looked up once per byte of a
// stored plugin instead of searched.
struct AlphabetIndex {
    signed char cIndex[256];
    constexpr explicit AlphabetIndex(const char* sAlphabet) : cIndex{}
    {
        for (signed char& c : cIndex)
            c = -1;
        for (int i = 0; i < 64; ++i)
            cIndex[static_cast<unsigned char>(sAlphabet[i])] = static_cast<signed char>(i);
    }
};
constexpr AlphabetIndex kStandardIndex(kStandardAlphabet);
constexpr AlphabetIndex kOwnIndex(kOwnAlphabet);
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

} // namespace

void CrOps::SelectAlphabet(int iStage)
{
    sAlphabet = iStage == kOwnStage ? kOwnAlphabet : kStandardAlphabet;
}

int CrOps::CharToIndex(char c) const
{
    const AlphabetIndex& oIndex = sAlphabet == kOwnAlphabet ? kOwnIndex : kStandardIndex;
    return oIndex.cIndex[static_cast<unsigned char>(c)];
}

QByteArray CrOps::B64Encode(const QByteArray& sText, int iStage)
{
    SelectAlphabet(iStage);
    QByteArray sEncoded = sText.toBase64();
    if (sAlphabet != kStandardAlphabet) {
        for (char& c : sEncoded) {
            if (c != '=')
                c = sAlphabet[kStandardIndex.cIndex[static_cast<unsigned char>(c)]];
        }
    }
    // The empty text still gets a full group of padding, so every block has a body.
    if (sEncoded.isEmpty())
        sEncoded = QByteArrayLiteral("====");
    return Wrap(sEncoded);
}

QByteArray CrOps::B64Decode(const QByteArray& sText, int iStage)
{
    SelectAlphabet(iStage);
    const QByteArray sBody = Unwrap(sText);
    const qsizetype n = sBody.size();
    auto indexAt = [&](qsizetype i) { return i < n ? CharToIndex(sBody.at(i)) : -1; };
    auto byteOf = [](int v) { return char(((v % 256) + 256) % 256); };

    QByteArray sDecoded(n / 4 * 3 + 3, Qt::Uninitialized);
    char* pOut = sDecoded.data();
    for (qsizetype i = 0; i < n; i += 4) {
        const int w = indexAt(i), x = indexAt(i + 1), y = indexAt(i + 2), z = indexAt(i + 3);
        if (x != -1)
            *pOut++ = byteOf(4 * w + (x >> 4));
        if (y != -1)
            *pOut++ = byteOf(16 * x + (y >> 2));
        if (z != -1)
            *pOut++ = byteOf(64 * y + z);
    }
    sDecoded.truncate(pOut - sDecoded.constData());
    return sDecoded;
}

QByteArray CrOps::Wrap(const QByteArray& sTxt) const
{
    QByteArray sWrapped = QByteArray(kBeginLine) + kCrLf;
    qsizetype pos = 0;
    do {
        sWrapped += sTxt.mid(pos, kLineLength) + kCrLf;
        pos += kLineLength;
    } while (pos < sTxt.size());
    return sWrapped + kEndLine;
}

QByteArray CrOps::Unwrap(const QByteArray& sTxt) const
{
    const QByteArray sBegin = QByteArray(kBeginLine) + kCrLf;
    const qsizetype begin = sTxt.indexOf(sBegin);
    if (begin < 0)
        return {};
    const qsizetype bodyStart = begin + sBegin.size();
    const qsizetype end = sTxt.indexOf(kEndLine, bodyStart);
    if (end < 0)
        return {};
    QByteArray sBody = sTxt.mid(bodyStart, end - bodyStart);
    sBody.replace(kCrLf, QByteArray());
    // Only blanks count here: tabs and line feeds stay part of the body.
    qsizetype first = 0, last = sBody.size();
    while (first < last && sBody.at(first) == ' ')
        ++first;
    while (last > first && sBody.at(last - 1) == ' ')
        --last;
    return sBody.mid(first, last - first);
}
