#include "modXMLUtilities.h"

#include "CrOps.h"
#include "DebugLog.h"
#include "FileText.h"
#include "modFormatText.h"

#include <QFile>
#include <QSaveFile>

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;

QString BoolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsFolderPath(const QString& sPath)
{
    return sPath.endsWith(u'\\') || sPath.endsWith(u'/');
}

// Selects the index-th node of all the path selects; empty for a malformed path.
pugi::xpath_node SelectNode(const pugi::xml_node& oRoot, const QString& sPath, int iIndex)
{
    try {
        if (iIndex == 0)
            return oRoot.select_node(sPath.toUtf8().constData());
        if (iIndex < 0)
            return {};
        pugi::xpath_node_set nodes = oRoot.select_nodes(sPath.toUtf8().constData());
        nodes.sort();
        return size_t(iIndex) < nodes.size() ? nodes[size_t(iIndex)] : pugi::xpath_node();
    } catch (const pugi::xpath_exception& e) {
        DebugLog(u"XPath " + sPath + u": " + QString::fromUtf8(e.what()));
        return {};
    }
}

// The text of a node as the DOM's text property gives it: its own value for
// text, CDATA and attributes; for elements all text and CDATA below them, in
// document order, with references already resolved by the parser.
void AppendText(const pugi::xml_node& oNode, std::string& sOut)
{
    switch (oNode.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
        sOut += oNode.value();
        break;
    case pugi::node_element:
    case pugi::node_document:
        for (const pugi::xml_node& child : oNode.children())
            AppendText(child, sOut);
        break;
    default:
        break;
    }
}

struct StringWriter : pugi::xml_writer {
    std::string sText;
    void write(const void* data, size_t size) override { sText.append(static_cast<const char*>(data), size); }
};

} // namespace

QString ReadFile(const QString& sPath)
{
    if (IsFolderPath(sPath))
        return {};
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly)) {
        DebugLog(QStringLiteral("[ReadFile] %1. %2").arg(int(file.error())).arg(file.errorString()));
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        DebugLog(QStringLiteral("[ReadFile] %1. %2").arg(int(file.error())).arg(file.errorString()));

    QString sText = DecodeUtf8OrWindows1252(bytes);
    if (sText.isEmpty())
        return sText;
    // A line ends at CR or CR LF; each comes back as CR LF, the last line included.
    sText.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    if (!sText.endsWith(u'\r'))
        sText += u'\r';
    sText.replace(u'\r', QStringLiteral("\r\n"));
    return sText;
}

bool WriteTextFile(const QString& sPath, const QString& sText, QString* sError)
{
    QSaveFile file(sPath);
    // Unbuffered: a buffered QSaveFile loses a write error that only shows up
    // when the buffer is flushed at commit, and then replaces the old file
    // with a truncated one.
    bool bOk = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (bOk) {
        const QByteArray bytes = sText.toUtf8() + "\r\n";
        bOk = file.write(bytes) == bytes.size() && file.commit();
    }
    if (!bOk) {
        if (sError)
            *sError = QStringLiteral("%1 - %2").arg(int(file.error())).arg(file.errorString());
        file.cancelWriting();
    }
    return bOk;
}

void MakeUsable(QString& sText)
{
    CrOps oCrOps;
    const QByteArray inner = oCrOps.B64Decode(sText.toLatin1(), CrOps::kStandardStage);
    sText = DecodeUtf8OrWindows1252(oCrOps.B64Decode(inner, CrOps::kOwnStage));
}

void MakeUnusable(QString& sText)
{
    CrOps oCrOps;
    const QByteArray inner = oCrOps.B64Encode(sText.toUtf8(), CrOps::kOwnStage);
    sText = QString::fromLatin1(oCrOps.B64Encode(inner, CrOps::kStandardStage));
}

bool LoadXMLText(XmlDocument& oDoc, const QString& sText)
{
    const QByteArray utf8 = sText.toUtf8();
    if (!oDoc.load_buffer(utf8.constData(), size_t(utf8.size()), kParseOptions, pugi::encoding_utf8)) {
        oDoc.reset();
        return false;
    }
    // The text is already decoded; a declared encoding no longer describes it
    // and would be wrong once the document is saved as UTF-8.
    if (pugi::xml_node decl = oDoc.first_child(); decl.type() == pugi::node_declaration)
        decl.remove_attribute("encoding");
    return true;
}

QString XMLText(const pugi::xml_node& oNode)
{
    StringWriter writer;
    oNode.print(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return QString::fromUtf8(writer.sText);
}

bool LoadXMLFromFile(XmlDocument& oDoc, const QString& sPath)
{
    DebugLog(u"LoadXMLFromFile: File " + sPath);
    QString sText = ReadFile(sPath);
    if constexpr (kDebugBuild)
        DebugLog(u"LoadXMLFromFile: Data " + MaskSecretsForLog(sText));

    MakeUsable(sText);
    bool bOk = LoadXMLText(oDoc, sText);
    DebugLog(u"LoadXMLFromFile: Load1 " + BoolText(bOk));

    if (bOk) {
        DebugLog(QStringLiteral("LoadXMLFromFile: Loaded - CrOp successful"));
    } else {
        DebugLog(QStringLiteral("LoadXMLFromFile: Not loaded - CrOp failed / resaving"));
        // A plain XML plugin: parse the file itself, then store it enveloped.
        QString sPlain;
        if (QFile file(sPath); !IsFolderPath(sPath) && file.open(QIODevice::ReadOnly))
            sPlain = DecodeUtf8OrWindows1252(file.readAll());
        const bool bPlainOk = LoadXMLText(oDoc, sPlain);
        DebugLog(u"LoadXMLFromFile: Reloaded " + sPath);
        if (bPlainOk) {
            if constexpr (kDebugBuild)
                DebugLog(u"LoadXMLFromFile: Data is now: " + MaskSecretsForLog(XMLText(oDoc)));
            SaveXML(oDoc, sPath);
            DebugLog(u"LoadXMLFromFile: Saved " + sPath);

            DebugLog(QStringLiteral("LoadXMLFromFile: Attempt to reload"));
            sText = ReadFile(sPath);
            if constexpr (kDebugBuild)
                DebugLog(u"LoadXMLFromFile: Reloaded data: " + MaskSecretsForLog(sText));
            MakeUsable(sText);
            if constexpr (kDebugBuild)
                DebugLog(u"LoadXMLFromFile: Data after CrOp to make usable: " + MaskSecretsForLog(sText));
            bOk = LoadXMLText(oDoc, sText);
        }
    }
    DebugLog(u"LoadXMLFromFile: Finished loading " + sPath + u" (Success: " + BoolText(bOk) + u")");
    return bOk;
}

void SaveXML(const XmlDocument& oDoc, const QString& sPath)
{
    DebugLog(u"SaveXML: File " + sPath);
    QString sText = XMLText(oDoc);
    if constexpr (kDebugBuild)
        DebugLog(u"SaveXML: Data " + MaskSecretsForLog(sText));
    MakeUnusable(sText);
    if constexpr (kDebugBuild)
        DebugLog(u"SaveXML: After making unusable " + MaskSecretsForLog(sText));
    QString sError;
    if (WriteTextFile(sPath, sText, &sError))
        DebugLog(u"SaveXML: Saved " + sPath);
    else
        DebugLog(u"SaveXML: " + sPath + u": " + sError);
}

int CountNodes(const XmlDocument& oDoc, const QString& sPath)
{
    try {
        return int(oDoc.select_nodes(sPath.toUtf8().constData()).size());
    } catch (const pugi::xpath_exception& e) {
        DebugLog(u"XPath " + sPath + u": " + QString::fromUtf8(e.what()));
        return 0;
    }
}

QString GetXMLValue(const XmlDocument& oDoc, const QString& sPath, const QString& sAttribute, int iIndex)
{
    const pugi::xpath_node selected = SelectNode(oDoc, sPath, iIndex);
    if (!selected)
        return {};
    if (selected.attribute())
        return sAttribute.isEmpty() ? QString::fromUtf8(selected.attribute().value()) : QString();
    if (!sAttribute.isEmpty()) {
        const pugi::xml_attribute attribute = selected.node().attribute(sAttribute.toUtf8().constData());
        return attribute ? QString::fromUtf8(attribute.value()) : QString();
    }
    std::string sText;
    AppendText(selected.node(), sText);
    return QString::fromUtf8(sText);
}

bool GetXMLBoolean(const XmlDocument& oDoc, const QString& sPath, const QString& sAttribute, int iIndex)
{
    return GetXMLValue(oDoc, sPath, sAttribute, iIndex).trimmed().toLower() == u"true";
}

double GetXMLNumber(const XmlDocument& oDoc, const QString& sPath, const QString& sAttribute, int iIndex)
{
    return LeadingNumber(GetXMLValue(oDoc, sPath, sAttribute, iIndex).trimmed());
}

bool SetXMLValue(XmlDocument& oDoc, const QString& sPath, const QString& sNewText, const QString& sAttribute,
                 int iIndex)
{
    const pugi::xpath_node selected = SelectNode(oDoc, sPath, iIndex);
    const QByteArray utf8 = sNewText.toUtf8();
    if (selected.attribute())
        return sAttribute.isEmpty() && selected.attribute().set_value(utf8.constData());
    if (!sAttribute.isEmpty()) {
        pugi::xml_attribute attribute = selected.node().attribute(sAttribute.toUtf8().constData());
        return attribute && attribute.set_value(utf8.constData());
    }

    pugi::xml_node node = selected.node();
    switch (node.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
        return node.set_value(utf8.constData());
    case pugi::node_element:
        while (node.first_child())
            node.remove_child(node.first_child());
        return node.append_child(pugi::node_pcdata).set_value(utf8.constData());
    default:
        return false;
    }
}

bool SetXMLBoolean(XmlDocument& oDoc, const QString& sPath, bool bValue, const QString& sAttribute,
                   int iIndex)
{
    return SetXMLValue(oDoc, sPath, bValue ? QStringLiteral("true") : QStringLiteral("false"), sAttribute,
                       iIndex);
}

std::unique_ptr<XmlDocument> GetXMLItemDocument(const XmlDocument& oDoc, const QString& sPath, int iIndex)
{
    const pugi::xml_node node = SelectNode(oDoc, sPath, iIndex).node();
    if (node.type() != pugi::node_element)
        return nullptr;
    auto oItem = std::make_unique<XmlDocument>();
    oItem->append_copy(node);
    return oItem;
}

QString EscapeXMLText(const QString& sText)
{
    QString sEscaped = sText;
    sEscaped.replace(u'&', QStringLiteral("&amp;"));
    sEscaped.replace(u'<', QStringLiteral("&lt;"));
    sEscaped.replace(u'>', QStringLiteral("&gt;"));
    sEscaped.replace(u'"', QStringLiteral("&quot;"));
    return sEscaped;
}

QString RemoveCDATAMarkers(const QString& sText)
{
    QString sClean = sText;
    sClean.remove(QStringLiteral("<![CDATA["));
    sClean.remove(QStringLiteral("]]>"));
    return sClean;
}
