// Feeds arbitrary pages, markers and occurrence numbers through the value
// extraction and every clean-up routine, checking the invariants they promise.

#include "modFormatText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Input layout: two bytes of start occurrence, two of end occurrence, one
// flag byte, then page, start marker and end marker separated by 0x01 bytes
// (missing parts are empty). Text bytes are read as Latin-1 so that every
// byte value, including the no-break space, reaches the routines.
struct FuzzInput {
    qint64 lStartOccurrence = 0;
    qint64 lEndOccurrence = 0;
    quint8 iFlags = 0;
    QString sPage;
    QString sStartMarker;
    QString sEndMarker;
};

qint64 ReadOccurrence(const uint8_t* pData)
{
    // Mostly small numbers, with the 16-bit limits and beyond reachable too.
    const qint64 lRaw = static_cast<qint16>(static_cast<quint16>(pData[0] | (pData[1] << 8)));
    if (lRaw >= -8 && lRaw <= 8)
        return lRaw;
    return lRaw % 2 == 0 ? lRaw * 2 : lRaw % 16;
}

FuzzInput Split(const uint8_t* pData, size_t iSize)
{
    FuzzInput input;
    if (iSize >= 5) {
        input.lStartOccurrence = ReadOccurrence(pData);
        input.lEndOccurrence = ReadOccurrence(pData + 2);
        input.iFlags = pData[4];
        pData += 5;
        iSize -= 5;
    }
    QString* parts[] = {&input.sPage, &input.sStartMarker, &input.sEndMarker};
    size_t iPart = 0;
    size_t iBegin = 0;
    for (size_t i = 0; i <= iSize; ++i) {
        if (i == iSize || (pData[i] == 0x01 && iPart < 2)) {
            *parts[iPart++] = QString::fromLatin1(reinterpret_cast<const char*>(pData + iBegin),
                                                  static_cast<qsizetype>(i - iBegin));
            iBegin = i + 1;
            if (i == iSize)
                break;
        }
    }
    return input;
}

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

bool IsEndWhitespace(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || u == 8 || u == 9 || u == 10 || u == 13 || u == 32 || u == 0xA0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    const FuzzInput input = Split(pData, iSize);

    const ExtractedValue extracted = ExtractValue(input.sPage, input.sStartMarker, input.lStartOccurrence,
                                                  input.sEndMarker, input.lEndOccurrence);
    Check(extracted.outcome != ExtractOutcome::NotFound || !input.sPage.isEmpty());
    Check((extracted.outcome == ExtractOutcome::Error) != extracted.sError.isEmpty());
    if (extracted.outcome == ExtractOutcome::Found) {
        Check(input.sPage.contains(extracted.sValue));
    }

    // The value when found; otherwise the page, so the clean-up still gets
    // interesting text on inputs whose markers miss.
    const QString sValue = extracted.outcome == ExtractOutcome::Found ? extracted.sValue : input.sPage;

    for (const bool bStrip : {false, true}) {
        for (const bool bTrim : {false, true}) {
            const QString sFormatted = FormatText(sValue, bStrip, bTrim);
            if (bTrim && !sFormatted.isEmpty()) {
                Check(!IsEndWhitespace(sFormatted.front()) && !IsEndWhitespace(sFormatted.back()));
                Check(!sFormatted.contains(QStringLiteral("  ")));
            }
            if (!bStrip && !bTrim)
                Check(sFormatted.size() <= sValue.size());

            const double dNumber = LeadingNumber(sFormatted);
            Check(std::isfinite(dNumber));
            static_cast<void>(RoundHalfEven(dNumber));

            const bool bTrimWords = (input.iFlags & 1) != 0;
            const QStringList words =
                SplitEscaped(sFormatted, QStringLiteral(" "), QStringLiteral("\\"), bTrimWords);
            Check(!words.isEmpty());
            for (const QString& sWord : words) {
                Check(!sWord.contains(u' ') || sFormatted.contains(QStringLiteral("\\ ")));
                if (bTrimWords)
                    Check(sWord.isEmpty() || (sWord.front() != u' ' && sWord.back() != u' '));
            }
        }
    }

    // The markers double as delimiter and escape texts, so odd sets (empty,
    // letters of either case, the escape among the delimiters) are reached.
    static_cast<void>(SplitEscaped(sValue, input.sStartMarker, input.sEndMarker, (input.iFlags & 2) != 0));
    static_cast<void>(LeadingNumber(input.sStartMarker));
    return 0;
}
