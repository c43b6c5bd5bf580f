// Feeds arbitrary stored-file bytes through the envelope and the XML parse,
// then reads and changes the result the way the engine does. Some inputs are
// grown into what a hostile file would hold: elements nested far deeper than
// any plugin, or long runs of line breaks for the file reader.

#include "FileText.h"
#include "PluginDocument.h"
#include "modXMLUtilities.h"

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool bCondition)
{
    if (!bCondition)
        __builtin_trap();
}

// The text wrapped in iDepth elements inside the vendor of a plugin, so that
// reading the vendor walks all of them.
QString Nested(const QString& sInner, int iDepth)
{
    QString sText = QStringLiteral("<orvane><plugin><vendor>");
    sText.reserve(sText.size() + 7 * iDepth + sInner.size() + 80);
    for (int i = 0; i < iDepth; ++i)
        sText += u"<a>";
    sText += sInner;
    for (int i = 0; i < iDepth; ++i)
        sText += u"</a>";
    return sText + u"</vendor><description>d</description><interval>1</interval></plugin></orvane>";
}

// One of the four line breaks, repeated.
QString BreakRun(uint8_t iKind, qsizetype iCount)
{
    static const QString cBreaks[] = {QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                                      QStringLiteral("\n\r")};
    return cBreaks[iKind % 4].repeated(iCount);
}

// The file reader's rule as plain replacements: slow on long texts, obviously right.
QString ReferenceLines(QString sText)
{
    if (sText.isEmpty())
        return sText;
    sText.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    if (!sText.endsWith(u'\r'))
        sText += u'\r';
    return sText.replace(u'\r', QStringLiteral("\r\n"));
}

void CheckLines(const QString& sText)
{
    const QString sLines = EndLinesWithCrLf(sText);
    if (sText.size() <= 4096) {
        Check(sLines == ReferenceLines(sText));
        return;
    }
    Check(sLines.endsWith(QStringLiteral("\r\n")));
    for (qsizetype i = 0; i < sLines.size(); ++i)
        Check(sLines.at(i) != u'\r' || (i + 1 < sLines.size() && sLines.at(i + 1) == u'\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString sText = DecodeUtf8OrWindows1252(bytes);

    // Byte 0 chooses how the input is grown (one input in eight each way, so
    // that the rest runs quickly); bytes 1 and 2 say how much.
    const uint8_t iMode = size > 0 ? data[0] : 0;
    const int iAmount = size > 2 ? (data[1] | (data[2] << 8)) : 0;
    // Sizes spread over powers of two, so that most inputs stay small and
    // quick while some reach hundreds of thousands.
    if ((iMode & 0x0E) == 0x02) {
        // Up to 256 Ki levels, or just around the limit.
        const int iDepth = (iAmount & 0x8000) != 0 ? kMaxElementDepth - 8 + iAmount % 16
                                                   : (1 << (iAmount % 19)) + (iAmount >> 5) % 64;
        sText = Nested(sText.mid(3), iDepth);
    } else if ((iMode & 0x0E) == 0x04) {
        // Up to 2 Mi line breaks.
        const qsizetype iMiddle = sText.size() / 2;
        sText.insert(iMiddle, BreakRun(iMode >> 4, qsizetype(1) << (iAmount % 22)));
    }
    CheckLines(sText);

    // Half the runs go through both envelope stages, so the fuzzer can reach
    // the XML parser behind valid armour as easily as directly.
    const QString sPlain = sText;
    if (iMode % 2 == 0)
        MakeUnusable(sText);
    MakeUsable(sText);
    if (sText.isEmpty())
        sText = sPlain;

    XmlDocument oDoc;
    QString sError;
    if (!LoadXMLText(oDoc, sText, &sError)) {
        Check(!sError.isEmpty() && !oDoc.first_child());
        return 0;
    }

    GetXMLValue(oDoc, PluginPaths::kVendor);
    GetXMLNumber(oDoc, PluginPaths::kInterval);
    GetXMLBoolean(oDoc, PluginPaths::kSticky);
    GetXMLValue(oDoc, PluginPaths::kUrl, QStringLiteral("address"));
    const int iItems = CountNodes(oDoc, PluginPaths::kData);
    for (int i = 0; i < iItems && i < 16; ++i) {
        if (std::unique_ptr<XmlDocument> oItem = GetXMLItemDocument(oDoc, PluginPaths::kData, i)) {
            GetXMLValue(*oItem, PluginPaths::kItemDataStart);
            GetXMLNumber(*oItem, PluginPaths::kItemDataStart, QStringLiteral("occurrence"));
            SetXMLValue(*oItem, PluginPaths::kItemDescription, QStringLiteral("x & <y>"));
        }
    }
    // Replacing the vendor removes whatever is nested in it.
    SetXMLValue(oDoc, PluginPaths::kVendor, QStringLiteral("]]> & \u20ac") + QChar(0) + QChar(1));

    // Storing and reading back must give the same document, and what is
    // stored is XML that any reader takes: the document holds nothing that
    // XML 1.0 cannot hold.
    QString sStored = XMLText(oDoc);
    const QString sBefore = sStored;
    Check(RemoveNonXMLCharacters(sBefore) == sBefore);
    MakeUnusable(sStored);
    MakeUsable(sStored);
    XmlDocument oAgain;
    Check(LoadXMLText(oAgain, sStored));
    Check(XMLText(oAgain) == sBefore);
    return 0;
}
