#include "modXMLUtilities.h"

#include "CrOps.h"
#include "DebugLog.h"
#include "FileText.h"
#include "TextScan.h"
#include "modFormatText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Comments, processing instructions and a document type declaration of a
// plain plugin stay through its conversion: only the layout is ours. Line
// ends are taken as they stand: the printer writes a CR in text as it is, so
// a parser that turned CR LF into LF would change every stored value with a
// line break at its next load. (Where a value's line breaks matter, the
// engine normalises them when it reads it.)
constexpr unsigned kParseOptions = pugi::parse_full & ~pugi::parse_eol;
// No layout: indentation would grow with the square of the depth.
constexpr unsigned kPrintOptions = pugi::format_raw;

QString BoolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsFolderPath(const QString& sPath)
{
    return sPath.endsWith(u'\\') || sPath.endsWith(u'/');
}

// Paths are compiled once: the engine asks the same few paths of every
// plugin at every cycle, and compiling one costs far more than following it.
// The program's paths are a small fixed set; past this many, a path is
// compiled for each use and not kept.
constexpr qsizetype kMaxCompiledPaths = 256;

// The compiled path, or null for a malformed one (logged).
std::shared_ptr<const pugi::xpath_query> CompiledPath(const QString& sPath)
{
    static QMutex oMutex;
    static QHash<QString, std::shared_ptr<const pugi::xpath_query>> cCompiled;
    {
        const QMutexLocker oLock(&oMutex);
        if (const auto it = cCompiled.constFind(sPath); it != cCompiled.constEnd())
            return *it;
    }
    std::shared_ptr<const pugi::xpath_query> oQuery;
    try {
        oQuery = std::make_shared<const pugi::xpath_query>(sPath.toUtf8().constData());
    } catch (const pugi::xpath_exception& e) {
        DebugLog(u"XPath " + sPath + u": " + QString::fromUtf8(e.what()));
        return nullptr;
    }
    const QMutexLocker oLock(&oMutex);
    if (cCompiled.size() < kMaxCompiledPaths)
        cCompiled.insert(sPath, oQuery);
    return oQuery;
}

// Selects the index-th node of all the path selects; empty for a malformed path.
pugi::xpath_node SelectNode(const pugi::xml_node& oRoot, const QString& sPath, int iIndex)
{
    if (iIndex < 0)
        return {};
    const std::shared_ptr<const pugi::xpath_query> oQuery = CompiledPath(sPath);
    if (!oQuery)
        return {};
    try {
        if (iIndex == 0)
            return oRoot.select_node(*oQuery);
        pugi::xpath_node_set nodes = oRoot.select_nodes(*oQuery);
        nodes.sort();
        return size_t(iIndex) < nodes.size() ? nodes[size_t(iIndex)] : pugi::xpath_node();
    } catch (const pugi::xpath_exception& e) {
        DebugLog(u"XPath " + sPath + u": " + QString::fromUtf8(e.what()));
        return {};
    }
}

bool IsTextNode(const pugi::xml_node& oNode)
{
    return oNode.type() == pugi::node_pcdata || oNode.type() == pugi::node_cdata;
}

// Visits every node below oRoot in document order, with its depth below
// oRoot (from 1), until fnVisit returns false. pugixml's traversal follows
// the tree's own links and keeps no stack, so the depth of a document costs
// nothing here.
void VisitBelow(pugi::xml_node oRoot, const std::function<bool(pugi::xml_node&, int)>& fnVisit)
{
    class Walker : public pugi::xml_tree_walker {
    public:
        explicit Walker(const std::function<bool(pugi::xml_node&, int)>& fnVisit) : fnVisit(fnVisit) {}
        bool for_each(pugi::xml_node& oNode) override { return fnVisit(oNode, depth() + 1); }

    private:
        const std::function<bool(pugi::xml_node&, int)>& fnVisit;
    } oWalker(fnVisit);
    oRoot.traverse(oWalker);
}

// The text of a node as the DOM's text property gives it: its own value for
// text and CDATA; for elements all text and CDATA below them, in document
// order, with references already resolved by the parser.
void AppendText(const pugi::xml_node& oNode, std::string& sOut)
{
    if (IsTextNode(oNode)) {
        sOut += oNode.value();
        return;
    }
    if (oNode.type() != pugi::node_element && oNode.type() != pugi::node_document)
        return;
    VisitBelow(oNode, [&sOut](pugi::xml_node& oAt, int) {
        if (IsTextNode(oAt))
            sOut += oAt.value();
        return true;
    });
}

// How deep elements are nested below oRoot; the count stops once it passes iLimit.
int ElementDepth(const pugi::xml_node& oRoot, int iLimit)
{
    int iDeepest = 0;
    VisitBelow(oRoot, [&iDeepest, iLimit](pugi::xml_node& oAt, int iDepth) {
        if (oAt.type() == pugi::node_element)
            iDeepest = std::max(iDeepest, iDepth);
        return iDeepest <= iLimit;
    });
    return iDeepest;
}

// Whether UTF-8 text holds a character that XML 1.0 cannot hold in any form
// (a control character other than tab, LF and CR; U+FFFE or U+FFFF; an
// encoded surrogate, which a character reference can produce).
bool HoldsNonXMLCharacters(const char* p)
{
    for (; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return true;
        const auto next = static_cast<unsigned char>(p[1]);
        if (c == 0xEF && next == 0xBF && (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE)
            return true;
        if (c == 0xED && next >= 0xA0)
            return true;
    }
    return false;
}

// A lenient parse takes control characters and references to them; the
// document keeps none, so that what is stored is what a strict reader takes
// and a value read back from the file is the value in memory.
void CleanDocument(XmlDocument& oDoc)
{
    QByteArray clean;
    const auto cleaned = [&clean](const char* p) {
        clean = RemoveNonXMLCharacters(QString::fromUtf8(p)).toUtf8();
        return clean.constData();
    };
    // Text between elements that is only white space once cleaned goes, as
    // the parser leaves out such text: the document is then the one its own
    // print parses back into.
    std::vector<pugi::xml_node> cBlank;
    VisitBelow(oDoc, [&cleaned, &cBlank](pugi::xml_node& oAt, int) {
        if (HoldsNonXMLCharacters(oAt.name()))
            oAt.set_name(cleaned(oAt.name()));
        if (HoldsNonXMLCharacters(oAt.value())) {
            oAt.set_value(cleaned(oAt.value()));
            const std::string_view sValue = oAt.value();
            if (oAt.type() == pugi::node_pcdata &&
                sValue.find_first_not_of(" \t\r\n") == std::string_view::npos)
                cBlank.push_back(oAt);
        }
        for (pugi::xml_attribute oAttribute : oAt.attributes()) {
            if (HoldsNonXMLCharacters(oAttribute.name()))
                oAttribute.set_name(cleaned(oAttribute.name()));
            if (HoldsNonXMLCharacters(oAttribute.value()))
                oAttribute.set_value(cleaned(oAttribute.value()));
        }
        return true;
    });
    for (pugi::xml_node oText : cBlank)
        oText.parent().remove_child(oText);
}

// The line of a byte offset in a parsed text, from 1.
qsizetype LineOfOffset(const QByteArray& utf8, ptrdiff_t iOffset)
{
    const qsizetype iEnd = std::clamp<qsizetype>(iOffset, 0, utf8.size());
    return utf8.left(iEnd).count('\n') + 1;
}

void SetError(QString* sError, const QString& sText)
{
    if (sError)
        *sError = sText;
}

bool SaveXMLReporting(const XmlDocument& oDoc, const QString& sPath, QString* sError)
{
    DebugLog(u"SaveXML: File " + sPath);
    QString sText = RemoveNonXMLCharacters(XMLText(oDoc));
    if constexpr (kDebugBuild)
        DebugLog(u"SaveXML: Data " + MaskSecretsForLog(sText));
    MakeUnusable(sText);
    if constexpr (kDebugBuild)
        DebugLog(u"SaveXML: After making unusable " + MaskSecretsForLog(sText));
    QString sWriteError;
    if (!WriteTextFile(sPath, sText, &sWriteError)) {
        DebugLog(u"SaveXML: " + sPath + u": " + sWriteError);
        SetError(sError, sWriteError);
        return false;
    }
    DebugLog(u"SaveXML: Saved " + sPath);
    return true;
}

// Why a plugin file could not be read at all, or an empty text when it can.
QString UnreadableFileCause(const QString& sPath)
{
    const QFileInfo oInfo(sPath);
    if (!oInfo.exists())
        return QStringLiteral("The file does not exist.");
    if (oInfo.isDir())
        return QStringLiteral("It is a folder, not a file.");
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file cannot be read: %1.").arg(file.errorString());
    return {};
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

    return EndLinesWithCrLf(DecodeUtf8OrWindows1252(bytes));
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

int RemoveStaleWriteTemporaries(const QString& sFolder)
{
    // QSaveFile's name for the new content: the file's name, a dot and six
    // letters or digits.
    static const QRegularExpression oTemporary(QStringLiteral("^.+\\.orv\\.[A-Za-z0-9]{6}$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QByteArray beginLine(CrOps::kBeginLine);
    int iRemoved = 0;
    const QFileInfoList cFiles = QDir(sFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& oFile : cFiles) {
        if (!oFile.isFile() || !oTemporary.match(oFile.fileName()).hasMatch())
            continue;
        // Only what we write: the stored form of a plugin, as much of it as
        // was written before the program died.
        QFile file(oFile.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = file.read(beginLine.size());
        file.close();
        if (!beginLine.startsWith(head))
            continue;
        if (QFile::remove(oFile.filePath())) {
            DebugLog(u"Removed the leftover of an interrupted save: " + oFile.filePath());
            ++iRemoved;
        }
    }
    return iRemoved;
}

bool LoadXMLText(XmlDocument& oDoc, const QString& sText, QString* sError)
{
    const QByteArray utf8 = sText.toUtf8();
    const pugi::xml_parse_result oResult =
        oDoc.load_buffer(utf8.constData(), size_t(utf8.size()), kParseOptions, pugi::encoding_utf8);
    if (!oResult) {
        SetError(sError, QStringLiteral("%1 on line %2")
                             .arg(QString::fromUtf8(oResult.description()))
                             .arg(LineOfOffset(utf8, oResult.offset)));
        oDoc.reset();
        return false;
    }
    if (ElementDepth(oDoc, kMaxElementDepth) > kMaxElementDepth) {
        SetError(sError,
                 QStringLiteral("elements are nested more than %1 levels deep").arg(kMaxElementDepth));
        oDoc.reset();
        return false;
    }
    CleanDocument(oDoc);
    // The text is already decoded; a declared encoding no longer describes it
    // and would be wrong once the document is saved as UTF-8.
    if (pugi::xml_node decl = oDoc.first_child(); decl.type() == pugi::node_declaration)
        decl.remove_attribute("encoding");
    return true;
}

QString XMLText(const pugi::xml_node& oNode)
{
    StringWriter writer;
    oNode.print(writer, "", kPrintOptions, pugi::encoding_utf8);
    return QString::fromUtf8(writer.sText);
}

bool LoadXMLFromFile(XmlDocument& oDoc, const QString& sPath, QString* sError)
{
    DebugLog(u"LoadXMLFromFile: File " + sPath);
    QString sText = ReadFile(sPath);
    if constexpr (kDebugBuild)
        DebugLog(u"LoadXMLFromFile: Data " + MaskSecretsForLog(sText));

    MakeUsable(sText);
    const bool bEnveloped = !sText.isEmpty();
    QString sParseError;
    bool bOk = LoadXMLText(oDoc, sText, &sParseError);
    DebugLog(u"LoadXMLFromFile: Load1 " + BoolText(bOk));

    if (bOk) {
        DebugLog(QStringLiteral("LoadXMLFromFile: Loaded - CrOp successful"));
    } else {
        DebugLog(QStringLiteral("LoadXMLFromFile: Not loaded - CrOp failed / resaving"));
        // A plain XML plugin: parse the file itself, then store it enveloped.
        QString sPlain;
        bool bRead = false;
        if (QFile file(sPath); !IsFolderPath(sPath) && file.open(QIODevice::ReadOnly)) {
            sPlain = DecodeUtf8OrWindows1252(file.readAll());
            bRead = true;
        }
        QString sPlainError;
        const bool bPlainOk = LoadXMLText(oDoc, sPlain, &sPlainError);
        DebugLog(u"LoadXMLFromFile: Reloaded " + sPath);
        if (!bPlainOk) {
            if (const QString sCause = UnreadableFileCause(sPath); !bRead || !sCause.isEmpty())
                SetError(sError, sCause.isEmpty() ? QStringLiteral("The file cannot be read.") : sCause);
            else if (sPlain.trimmed().isEmpty())
                SetError(sError, QStringLiteral("The file is empty."));
            else
                SetError(sError,
                         u"The file is not a plugin: " + (bEnveloped ? sParseError : sPlainError) + u'.');
        } else {
            if constexpr (kDebugBuild)
                DebugLog(u"LoadXMLFromFile: Data is now: " + MaskSecretsForLog(XMLText(oDoc)));
            QString sWriteError;
            const bool bSaved = SaveXMLReporting(oDoc, sPath, &sWriteError);
            DebugLog(u"LoadXMLFromFile: Saved " + sPath);

            DebugLog(QStringLiteral("LoadXMLFromFile: Attempt to reload"));
            sText = ReadFile(sPath);
            if constexpr (kDebugBuild)
                DebugLog(u"LoadXMLFromFile: Reloaded data: " + MaskSecretsForLog(sText));
            MakeUsable(sText);
            if constexpr (kDebugBuild)
                DebugLog(u"LoadXMLFromFile: Data after CrOp to make usable: " + MaskSecretsForLog(sText));
            bOk = LoadXMLText(oDoc, sText, &sParseError);
            if (!bOk && bSaved)
                SetError(sError, u"The stored form of the file does not read back: " + sParseError + u'.');
            else if (!bOk)
                SetError(sError,
                         u"The file could not be converted to the stored form: " + sWriteError + u'.');
        }
    }
    DebugLog(u"LoadXMLFromFile: Finished loading " + sPath + u" (Success: " + BoolText(bOk) + u")");
    return bOk;
}

void SaveXML(const XmlDocument& oDoc, const QString& sPath)
{
    SaveXMLReporting(oDoc, sPath, nullptr);
}

int CountNodes(const XmlDocument& oDoc, const QString& sPath)
{
    return int(SelectNodes(oDoc, sPath).size());
}

pugi::xpath_node_set SelectNodes(const pugi::xml_node& oRoot, const QString& sPath)
{
    const std::shared_ptr<const pugi::xpath_query> oQuery = CompiledPath(sPath);
    if (!oQuery)
        return {};
    try {
        pugi::xpath_node_set nodes = oRoot.select_nodes(*oQuery);
        nodes.sort();
        return nodes;
    } catch (const pugi::xpath_exception& e) {
        DebugLog(u"XPath " + sPath + u": " + QString::fromUtf8(e.what()));
        return {};
    }
}

pugi::xml_node SelectFirstNode(const pugi::xml_node& oRoot, const QString& sPath)
{
    return SelectNode(oRoot, sPath, 0).node();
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
    return NodeText(selected.node());
}

QString NodeText(const pugi::xml_node& oNode)
{
    std::string sText;
    AppendText(oNode, sText);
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
    return SetNodeValue(SelectNode(oDoc, sPath, iIndex), sNewText, sAttribute);
}

bool SetNodeValue(const pugi::xpath_node& oSelected, const QString& sNewText, const QString& sAttribute)
{
    const QByteArray utf8 = RemoveNonXMLCharacters(sNewText).toUtf8();
    if (oSelected.attribute())
        return sAttribute.isEmpty() && oSelected.attribute().set_value(utf8.constData());
    if (!sAttribute.isEmpty()) {
        pugi::xml_attribute attribute = oSelected.node().attribute(sAttribute.toUtf8().constData());
        return attribute && attribute.set_value(utf8.constData());
    }

    pugi::xml_node node = oSelected.node();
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
    return GetXMLItemDocument(SelectNode(oDoc, sPath, iIndex).node());
}

std::unique_ptr<XmlDocument> GetXMLItemDocument(const pugi::xml_node& oElement)
{
    if (oElement.type() != pugi::node_element)
        return nullptr;
    auto oItem = std::make_unique<XmlDocument>();
    oItem->append_copy(oElement);
    return oItem;
}

QString EscapeXMLText(const QString& sText)
{
    const QString sKept = RemoveNonXMLCharacters(sText);
    // One pass: replacing one character after the other would copy the
    // growing text again for every match.
    QString sEscaped;
    sEscaped.reserve(sKept.size());
    for (const QChar c : sKept) {
        switch (c.unicode()) {
        case u'&':
            sEscaped += u"&amp;";
            break;
        case u'<':
            sEscaped += u"&lt;";
            break;
        case u'>':
            sEscaped += u"&gt;";
            break;
        case u'"':
            sEscaped += u"&quot;";
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            sEscaped += u"&#" + QString::number(c.unicode()) + u';';
            break;
        default:
            sEscaped += c;
        }
    }
    return sEscaped;
}

namespace {

// Whether either marker occurs: both hold a bracket, which pages seldom do,
// so one quick pass finds the brackets and looks closer only there.
bool HoldsCDataMarker(QStringView sText)
{
    static constexpr QStringView sStart = u"<![CDATA[";
    static constexpr QStringView sEnd = u"]]>";
    const char16_t* p = sText.utf16();
    const qsizetype iSize = sText.size();
    for (qsizetype i = NextUnitOf(p, 0, iSize, u'[', u']'); i < iSize;
         i = NextUnitOf(p, i + 1, iSize, u'[', u']')) {
        // "<![" has its first bracket two characters in.
        if (p[i] == u'[' && i >= 2 && sText.sliced(i - 2).startsWith(sStart))
            return true;
        if (p[i] == u']' && sText.sliced(i).startsWith(sEnd))
            return true;
    }
    return false;
}

} // namespace

QString RemoveCDATAMarkers(const QString& sText)
{
    // Most pages hold neither marker: handed back without a copy.
    if (!HoldsCDataMarker(sText))
        return sText;
    QString sClean = sText;
    sClean.remove(QStringLiteral("<![CDATA["));
    sClean.remove(QStringLiteral("]]>"));
    return sClean;
}

QString RemoveNonXMLCharacters(const QString& sText)
{
    const auto bAllowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    };
    const qsizetype iSize = sText.size();
    const QChar* p = sText.constData();
    // Most texts hold nothing to remove: hand them back without a copy. The
    // characters of nearly every page are passed over in one quick pass; the
    // rest is looked at closely.
    const char16_t* pUnits = QStringView(sText).utf16();
    qsizetype i = 0;
    for (; i < iSize; ++i) {
        i = NextUnitNotPlainXml(pUnits, i, iSize);
        if (i == iSize)
            break;
        const char16_t c = p[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < iSize && QChar::isLowSurrogate(p[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || !bAllowed(c))
            break;
    }
    if (i == iSize)
        return sText;

    QString sResult;
    sResult.reserve(iSize);
    sResult.append(p, i);
    for (; i < iSize; ++i) {
        const char16_t c = p[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < iSize && QChar::isLowSurrogate(p[i + 1].unicode())) {
            sResult.append(p + i, 2);
            ++i;
        } else if (!QChar::isSurrogate(c) && bAllowed(c)) {
            sResult.append(p[i]);
        }
    }
    return sResult;
}
