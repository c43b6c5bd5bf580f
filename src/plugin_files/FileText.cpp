/*
 * Turns the bytes of text files into strings and gives every line a CR LF end.
 * DecodeUtf8OrWindows1252 keeps the UTF-8 reading when the decoder reports no error. Otherwise it
 * falls back to DecodeWindows1252, which maps each byte to exactly one character, using a table
 * for 0x80..0x9F. IsValidUtf8 is a separate strict check on raw buffers. EndLinesWithCrLf counts
 * lone CRs first, so its result is sized exactly and filled in one copy.
 */
#include "FileText.h"

#include <QStringDecoder>
#include <cstring>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five codes it
// leaves undefined map to the C1 control of the same number, as Windows does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString DecodeWindows1252(const QByteArray& bytes)
{
    // One character per byte, so the size is known up front and every slot is written below.
    QString sText(bytes.size(), Qt::Uninitialized);
    QChar* out = sText.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(kHighControls[b - 0x80]) : QChar(char16_t(b));
    }
    return sText;
}

bool IsValidUtf8(const char* pText, qsizetype iLength)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    const unsigned char* const pEnd = p + iLength;
    while (p < pEnd) {
        // Plain ASCII, eight bytes at a time where it can.
        while (pEnd - p >= 8) {
            quint64 lWord;
            std::memcpy(&lWord, p, 8);
            // Any byte with its high bit set stops the fast path, and that word is then checked
            // byte by byte; memcpy reads the eight bytes without alignment rules.
            if (lWord & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == pEnd)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int iMore;
        // Overlong forms, surrogates and values past U+10FFFF are ruled out by narrowing the range
        // of the second byte. For example, E0 80 80 fails because after E0 the second byte must be
        // at least A0. Lead bytes C0, C1 and F5 to FF reach the else and fail.
        unsigned char cLow = 0x80, cHigh = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            iMore = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            iMore = 2;
            if (c == 0xE0)
                cLow = 0xA0; // overlong
            else if (c == 0xED)
                cHigh = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            iMore = 3;
            if (c == 0xF0)
                cLow = 0x90; // overlong
            else if (c == 0xF4)
                cHigh = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        // Fewer than iMore bytes left after the lead byte means a cut sequence.
        if (pEnd - p <= iMore || p[1] < cLow || p[1] > cHigh)
            return false;
        for (int i = 2; i <= iMore; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += iMore + 1;
    }
    return true;
}

QString DecodeUtf8OrWindows1252(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString sText = utf8.decode(bytes);
    if (!utf8.hasError())
        return sText;
    return DecodeWindows1252(bytes);
}

QString EndLinesWithCrLf(const QString& sText)
{
    if (sText.isEmpty())
        return sText;
    const qsizetype iSize = sText.size();
    const QChar* p = sText.constData();
    qsizetype iLoneCRs = 0;
    for (qsizetype i = 0; i < iSize; ++i) {
        if (p[i] == u'\r' && (i + 1 == iSize || p[i + 1] != u'\n'))
            ++iLoneCRs;
    }
    const bool bEndsLine =
        p[iSize - 1] == u'\r' || (p[iSize - 1] == u'\n' && iSize > 1 && p[iSize - 2] == u'\r');

    // Exact size: "a\rb" has one lone CR and no line end at its close, so 3 + 1 + 2 = 6
    // characters, "a\r\nb\r\n". A text ending in a lone LF still gets CR LF appended.
    QString sResult(iSize + iLoneCRs + (bEndsLine ? 0 : 2), Qt::Uninitialized);
    QChar* out = sResult.data();
    for (qsizetype i = 0; i < iSize; ++i) {
        *out++ = p[i];
        if (p[i] == u'\r' && (i + 1 == iSize || p[i + 1] != u'\n'))
            *out++ = u'\n';
    }
    if (!bEndsLine) {
        *out++ = u'\r';
        *out++ = u'\n';
    }
    return sResult;
}
