#include "CrOps.h"

#include <QStringBuilder>
#include <array>
#include <cstring>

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

// The begin line with its line end, and the end line, as the decoder looks
// for them, with how far each part of them matches their own start (so that
// a search never looks back at what it has passed).
constexpr char kBeginWithLineEnd[] = "----- BEGIN ORVANE PLUGIN -----\r\n";
constexpr int kBeginLength = int(sizeof(kBeginWithLineEnd)) - 1;
constexpr int kEndLength = int(sizeof(CrOps::kEndLine)) - 1;

template <int N> constexpr std::array<int, N> PrefixTable(const char* sPattern)
{
    std::array<int, N> cFallback{};
    int k = 0;
    for (int i = 1; i < N; ++i) {
        while (k > 0 && sPattern[i] != sPattern[k])
            k = cFallback[size_t(k - 1)];
        if (sPattern[i] == sPattern[k])
            ++k;
        cFallback[size_t(i)] = k;
    }
    return cFallback;
}
constexpr auto kBeginFallback = PrefixTable<kBeginLength>(kBeginWithLineEnd);
constexpr auto kEndFallback = PrefixTable<kEndLength>(CrOps::kEndLine);

// How much of the pattern matches once c follows the iMatched bytes that did.
template <size_t N>
int Advance(const char* sPattern, const std::array<int, N>& cFallback, int iMatched, char c)
{
    while (iMatched > 0 && sPattern[iMatched] != c)
        iMatched = cFallback[size_t(iMatched - 1)];
    return sPattern[iMatched] == c ? iMatched + 1 : 0;
}

// One group of four places, -1 for a place past the end or a character
// outside the alphabet. Signed arithmetic on purpose: a stray -1 still
// yields a byte, as it always has.
void DecodeGroup(const int* g, char*& pOut)
{
    if (g[1] != -1)
        *pOut++ = char((4 * g[0] + (g[1] >> 4)) & 0xFF);
    if (g[2] != -1)
        *pOut++ = char((16 * g[1] + (g[2] >> 2)) & 0xFF);
    if (g[3] != -1)
        *pOut++ = char((64 * g[2] + g[3]) & 0xFF);
}

} // namespace

// ---- CrOps ------------------------------------------------------------------

QByteArray CrOps::B64Encode(const QByteArray& sText, int iStage)
{
    EnvelopeEncoder oEncoder(iStage);
    QByteArray sEncoded(EnvelopeEncoder::MaxOutput(sText.size()) + EnvelopeEncoder::MaxOutput(0),
                        Qt::Uninitialized);
    qsizetype iLength = oEncoder.Feed(sText.constData(), sText.size(), sEncoded.data());
    iLength += oEncoder.Finish(sEncoded.data() + iLength);
    sEncoded.truncate(iLength);
    return sEncoded;
}

QByteArray CrOps::B64Decode(const QByteArray& sText, int iStage)
{
    EnvelopeDecoder oDecoder(iStage);
    QByteArray sDecoded(EnvelopeDecoder::MaxOutput(sText.size()), Qt::Uninitialized);
    const qsizetype iLength = oDecoder.Feed(sText.constData(), sText.size(), sDecoded.data());
    if (!oDecoder.IsComplete())
        return {};
    sDecoded.truncate(iLength);
    return sDecoded;
}

QByteArray CrOps::Wrap(const QByteArray& sTxt) const
{
    const QByteArray kCrLf = QByteArrayLiteral("\r\n");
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
    const QByteArray sBegin = QByteArray(kBeginLine) + "\r\n";
    const qsizetype begin = sTxt.indexOf(sBegin);
    if (begin < 0)
        return {};
    const qsizetype bodyStart = begin + sBegin.size();
    const qsizetype end = sTxt.indexOf(kEndLine, bodyStart);
    if (end < 0)
        return {};
    QByteArray sBody = sTxt.mid(bodyStart, end - bodyStart);
    sBody.replace("\r\n", QByteArray());
    // Only blanks count here: tabs and line feeds stay part of the body.
    qsizetype first = 0, last = sBody.size();
    while (first < last && sBody.at(first) == ' ')
        ++first;
    while (last > first && sBody.at(last - 1) == ' ')
        --last;
    return sBody.mid(first, last - first);
}

// ---- EnvelopeEncoder --------------------------------------------------------

EnvelopeEncoder::EnvelopeEncoder(int iStage)
    : sAlphabet(iStage == CrOps::kOwnStage ? kOwnAlphabet : kStandardAlphabet)
{}

qsizetype EnvelopeEncoder::PutChar(char c, char* pOut)
{
    pOut[0] = c;
    ++lWritten;
    if (++iColumn < kLineLength)
        return 1;
    iColumn = 0;
    pOut[1] = '\r';
    pOut[2] = '\n';
    return 3;
}

qsizetype EnvelopeEncoder::Feed(const char* pIn, qsizetype iLength, char* pOut)
{
    char* const pStart = pOut;
    if (!bBegun) {
        bBegun = true;
        std::memcpy(pOut, kBeginWithLineEnd, kBeginLength);
        pOut += kBeginLength;
    }
    const auto putGroup = [this, &pOut](const unsigned char* b) {
        pOut += PutChar(sAlphabet[b[0] >> 2], pOut);
        pOut += PutChar(sAlphabet[((b[0] & 3) << 4) | (b[1] >> 4)], pOut);
        pOut += PutChar(sAlphabet[((b[1] & 15) << 2) | (b[2] >> 6)], pOut);
        pOut += PutChar(sAlphabet[b[2] & 63], pOut);
    };
    const auto* p = reinterpret_cast<const unsigned char*>(pIn);
    const unsigned char* const pEnd = p + iLength;
    constexpr int kBytesPerLine = kLineLength / 4 * 3;
    while (p < pEnd) {
        // Whole lines at once, as long as they last.
        if (iCarried == 0 && iColumn == 0) {
            while (pEnd - p >= kBytesPerLine) {
                for (int i = 0; i < kBytesPerLine; i += 3, p += 3) {
                    *pOut++ = sAlphabet[p[0] >> 2];
                    *pOut++ = sAlphabet[((p[0] & 3) << 4) | (p[1] >> 4)];
                    *pOut++ = sAlphabet[((p[1] & 15) << 2) | (p[2] >> 6)];
                    *pOut++ = sAlphabet[p[2] & 63];
                }
                *pOut++ = '\r';
                *pOut++ = '\n';
                lWritten += kLineLength;
            }
            if (p == pEnd)
                break;
        }
        // A group begun in an earlier piece, or the last bytes of this one.
        if (iCarried > 0 || pEnd - p < 3) {
            while (iCarried < 3 && p < pEnd)
                cCarry[iCarried++] = *p++;
            if (iCarried < 3)
                break;
            putGroup(cCarry);
            iCarried = 0;
            continue;
        }
        putGroup(p);
        p += 3;
    }
    return pOut - pStart;
}

qsizetype EnvelopeEncoder::Finish(char* pOut)
{
    char* const pStart = pOut;
    pOut += Feed(nullptr, 0, pOut);
    if (iCarried > 0) {
        const unsigned char b0 = cCarry[0];
        const unsigned char b1 = iCarried > 1 ? cCarry[1] : 0;
        pOut += PutChar(sAlphabet[b0 >> 2], pOut);
        pOut += PutChar(sAlphabet[((b0 & 3) << 4) | (b1 >> 4)], pOut);
        pOut += PutChar(iCarried > 1 ? sAlphabet[(b1 & 15) << 2] : '=', pOut);
        pOut += PutChar('=', pOut);
        iCarried = 0;
    }
    // The empty text still gets a full group of padding, so every block has a body.
    if (lWritten == 0) {
        for (int i = 0; i < 4; ++i)
            pOut += PutChar('=', pOut);
    }
    if (iColumn > 0) {
        *pOut++ = '\r';
        *pOut++ = '\n';
        iColumn = 0;
    }
    std::memcpy(pOut, CrOps::kEndLine, kEndLength);
    pOut += kEndLength;
    return pOut - pStart;
}

// ---- EnvelopeDecoder --------------------------------------------------------

EnvelopeDecoder::EnvelopeDecoder(int iStage, bool bLoneCrEndsLine)
    : cIndex(iStage == CrOps::kOwnStage ? kOwnIndex.cIndex : kStandardIndex.cIndex),
      bLoneCrEndsLine(bLoneCrEndsLine)
{}

void EnvelopeDecoder::GroupByte(int iIndex, char*& pOut)
{
    cGroup[iInGroup++] = iIndex;
    if (iInGroup == 4) {
        DecodeGroup(cGroup, pOut);
        iInGroup = 0;
    }
}

void EnvelopeDecoder::FlushGroup(char*& pOut)
{
    if (iInGroup == 0)
        return;
    while (iInGroup < 4)
        cGroup[iInGroup++] = -1;
    DecodeGroup(cGroup, pOut);
    iInGroup = 0;
}

void EnvelopeDecoder::TrimmedByte(unsigned char c, char*& pOut)
{
    // Blanks at either edge of the body are not part of it; those inside are.
    if (c == ' ') {
        if (bBodyStarted)
            ++lPendingBlanks;
        return;
    }
    for (; lPendingBlanks > 0; --lPendingBlanks)
        GroupByte(cIndex[' '], pOut);
    bBodyStarted = true;
    GroupByte(cIndex[c], pOut);
}

void EnvelopeDecoder::BodyByte(unsigned char c, char*& pOut)
{
    // Every CR LF pair goes, taken from the left; other line ends stay.
    if (bPendingCr) {
        bPendingCr = false;
        if (c == '\n')
            return;
        TrimmedByte('\r', pOut);
    }
    if (c == '\r') {
        bPendingCr = true;
        return;
    }
    TrimmedByte(c, pOut);
}

void EnvelopeDecoder::EndBody(char*& pOut)
{
    if (bPendingCr) {
        bPendingCr = false;
        TrimmedByte('\r', pOut);
    }
    lPendingBlanks = 0;
    FlushGroup(pOut);
}

void EnvelopeDecoder::Step(unsigned char c, char*& pOut)
{
    switch (eState) {
    case State::SeekBegin:
        iMatched = Advance(kBeginWithLineEnd, kBeginFallback, iMatched, char(c));
        if (iMatched == kBeginLength) {
            eState = State::Body;
            iMatched = 0;
        }
        return;
    case State::Body: {
        // Bytes that turn out not to start the end line belong to the body.
        const int iBefore = iMatched;
        iMatched = Advance(CrOps::kEndLine, kEndFallback, iMatched, char(c));
        const int iReleased = iBefore + 1 - iMatched;
        for (int k = 0; k < iReleased; ++k)
            BodyByte(k < iBefore ? static_cast<unsigned char>(CrOps::kEndLine[k]) : c, pOut);
        if (iMatched == kEndLength) {
            EndBody(pOut);
            eState = State::Done;
        }
        return;
    }
    case State::Done:
        return;
    }
}

qsizetype EnvelopeDecoder::Feed(const char* pIn, qsizetype iLength, char* pOut)
{
    char* const pStart = pOut;
    const auto* p = reinterpret_cast<const unsigned char*>(pIn);
    const unsigned char* const pEnd = p + iLength;
    while (p < pEnd) {
        if (eState == State::Done)
            break;
        // The usual run of the body: characters of the alphabet, which can
        // be neither a line end, nor a blank, nor the start of the end line.
        if (eState == State::Body && iMatched == 0 && !bPendingCr && lPendingBlanks == 0 && !bAfterCr) {
            // Whole groups at once, as long as they last.
            if (iInGroup == 0) {
                while (pEnd - p >= 4) {
                    const int w = cIndex[p[0]], x = cIndex[p[1]], y = cIndex[p[2]], z = cIndex[p[3]];
                    if ((w | x | y | z) < 0)
                        break;
                    *pOut++ = char((w << 2) | (x >> 4));
                    *pOut++ = char(((x & 15) << 4) | (y >> 2));
                    *pOut++ = char(((y & 3) << 6) | z);
                    p += 4;
                    bBodyStarted = true;
                }
            }
            int iIndex;
            while (p < pEnd && (iIndex = cIndex[*p]) >= 0) {
                bBodyStarted = true;
                cGroup[iInGroup++] = iIndex;
                if (iInGroup == 4) {
                    DecodeGroup(cGroup, pOut);
                    iInGroup = 0;
                }
                ++p;
            }
            if (p == pEnd)
                break;
        }
        const unsigned char c = *p++;
        // A lone CR ends a line as a CR LF would.
        if (bLoneCrEndsLine && bAfterCr && c != '\n')
            Step('\n', pOut);
        bAfterCr = bLoneCrEndsLine && c == '\r';
        Step(c, pOut);
    }
    return pOut - pStart;
}

bool EnvelopeDecoder::IsComplete() const
{
    return eState == State::Done;
}
