// Feeds arbitrary stored-file bytes through the envelope and the XML parse,
// then reads and changes the result the way the engine does.

#include "FileText.h"
#include "PluginDocument.h"
#include "modXMLUtilities.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString sText = DecodeUtf8OrWindows1252(bytes);

    // Half the runs go through both envelope stages, so the fuzzer can reach
    // the XML parser behind valid armour as easily as directly.
    if (size > 0 && data[0] % 2 == 0)
        MakeUnusable(sText);
    MakeUsable(sText);
    if (sText.isEmpty())
        sText = DecodeUtf8OrWindows1252(bytes);

    XmlDocument oDoc;
    if (!LoadXMLText(oDoc, sText))
        return 0;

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
    SetXMLValue(oDoc, PluginPaths::kVendor, QStringLiteral("]]> & \u20ac"));

    // Storing and reading back must give the same document.
    QString sStored = XMLText(oDoc);
    const QString sBefore = sStored;
    MakeUnusable(sStored);
    MakeUsable(sStored);
    XmlDocument oAgain;
    if (!LoadXMLText(oAgain, sStored) || XMLText(oAgain) != sBefore)
        __builtin_trap();
    return 0;
}
