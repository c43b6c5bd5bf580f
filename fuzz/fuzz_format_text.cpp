// Feeds arbitrary pages, markers and occurrence numbers through the value
// extraction, every clean-up routine and the line-break normalisation of
// downloaded pages, checking the invariants they promise. Some pages get a
// long run of line breaks, as a hostile page would send.

#include "modFormatText.h"
#include "modUtilities.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Input layout: two bytes of start occurrence, two of end occurrence, one
// flag byte, then page, start marker and end marker separated by 0x01 bytes
// (missing parts are empty). Flag bits 2-4 equal to 1 (one input in eight)
// put a run of line breaks in the middle of the page: bits 5-6 choose the
// break, the start occurrence bytes the length (a power of two). Text bytes are read as Latin-1 so that every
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

// The normalisation as plain replacements: slow on long texts, obviously right.
QString ReferenceNormalize(QString sText)
{
    sText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    sText.replace(u'\r', u'\n');
    return sText.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

void CheckNormalize(const QString& sText)
{
    const QString sNormal = NormalizeLineBreaks(sText);
    if (sText.size() <= 4096) {
        Check(sNormal == ReferenceNormalize(sText));
        return;
    }
    // Every break is one CR LF, and as many breaks come out as went in.
    qsizetype iBreaksIn = 0;
    for (qsizetype i = 0; i < sText.size(); ++i) {
        if (sText.at(i) == u'\r' && i + 1 < sText.size() && sText.at(i + 1) == u'\n')
            ++i;
        if (sText.at(i) == u'\r' || sText.at(i) == u'\n')
            ++iBreaksIn;
    }
    qsizetype iBreaksOut = 0;
    for (qsizetype i = 0; i < sNormal.size(); ++i) {
        if (sNormal.at(i) == u'\r') {
            Check(i + 1 < sNormal.size() && sNormal.at(i + 1) == u'\n');
            ++iBreaksOut;
        } else if (sNormal.at(i) == u'\n') {
            Check(i > 0 && sNormal.at(i - 1) == u'\r');
        }
    }
    Check(iBreaksIn == iBreaksOut);
}

bool IsEndWhitespace(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || u == 8 || u == 9 || u == 10 || u == 13 || u == 32 || u == 0xA0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    FuzzInput input = Split(pData, iSize);
    if ((input.iFlags & 0x1C) == 0x04 && iSize >= 2) {
        static const QString cBreaks[] = {QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                                          QStringLiteral("\n\r")};
        // Up to 2 Mi breaks, most runs far shorter.
        const qsizetype iCount = qsizetype(1) << ((pData[0] | (pData[1] << 8)) % 22);
        input.sPage.insert(input.sPage.size() / 2, cBreaks[(input.iFlags >> 5) & 3].repeated(iCount));
    }
    // A downloaded page is normalised before anything else sees it.
    CheckNormalize(input.sPage);
    input.sPage = NormalizeLineBreaks(input.sPage);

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
