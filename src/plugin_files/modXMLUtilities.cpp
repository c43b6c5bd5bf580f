#include "modXMLUtilities.h"

#include "CappedFile.h"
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
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Comments, processing instructions and a document type declaration of a
// plain plugin stay through its conversion: only the layout is ours. Line
// ends are taken as they stand: the printer writes a CR in text as it is, so
// a parser that turned CR LF into LF would change every stored value with a
// line break at its next load. (Where a value's line breaks matter, the
// engine normalises them when it reads it.) References are decoded by us
// after the parse (DecodeReferences): the library would write a reference
// to NUL as a NUL, which cuts the value short.
constexpr unsigned kParseOptions = pugi::parse_full & ~pugi::parse_eol & ~pugi::parse_escapes;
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
    // The bytes that may start something XML cannot hold: control
    // characters, and the first bytes of U+FFFE, U+FFFF and of surrogates.
    static constexpr auto kSuspect = [] {
        std::array<bool, 256> cSuspect{};
        for (int c = 0; c < 0x20; ++c)
            cSuspect[size_t(c)] = true;
        cSuspect[0xED] = cSuspect[0xEF] = true;
        return cSuspect;
    }();
    for (;; ++p) {
        while (!kSuspect[static_cast<unsigned char>(*p)])
            ++p;
        if (!*p)
            return false;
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

bool IsXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUtf8(std::string& sOut, char32_t c)
{
    if (c < 0x80) {
        sOut += char(c);
    } else if (c < 0x800) {
        sOut += char(0xC0 | (c >> 6));
        sOut += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        sOut += char(0xE0 | (c >> 12));
        sOut += char(0x80 | ((c >> 6) & 0x3F));
        sOut += char(0x80 | (c & 0x3F));
    } else {
        sOut += char(0xF0 | (c >> 18));
        sOut += char(0x80 | ((c >> 12) & 0x3F));
        sOut += char(0x80 | ((c >> 6) & 0x3F));
        sOut += char(0x80 | (c & 0x3F));
    }
}

// The reference at the start of s ("&..."): its length and what it stands
// for; 0 when it is none, and then it stays as it is written. The five
// predefined entities and character references in decimal and hexadecimal,
// as the XML library knows them.
size_t ReadReference(std::string_view s, char32_t& c)
{
    static constexpr std::pair<std::string_view, char> cNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [sName, cNamedChar] : cNamed) {
        if (s.substr(0, sName.size()) == sName) {
            c = char32_t(cNamedChar);
            return sName.size();
        }
    }
    if (s.size() < 4 || s[1] != '#')
        return 0;
    const bool bHex = s[2] == 'x';
    size_t i = bHex ? 3 : 2;
    const size_t iDigits = i;
    char32_t lValue = 0;
    for (; i < s.size() && s[i] != ';'; ++i) {
        const char d = s[i];
        int iDigit;
        if (d >= '0' && d <= '9')
            iDigit = d - '0';
        else if (bHex && (d | ' ') >= 'a' && (d | ' ') <= 'f')
            iDigit = (d | ' ') - 'a' + 10;
        else
            return 0;
        // Past the last character there is, the exact number no longer matters.
        lValue = std::min<char32_t>(lValue * (bHex ? 16 : 10) + char32_t(iDigit), 0x110000);
    }
    if (i == s.size() || i == iDigits)
        return 0;
    c = lValue;
    return i + 1;
}

// The text with its references decoded; a reference to what XML cannot hold
// (NUL, the other control characters, a surrogate, U+FFFE) is left out like
// the character itself would be. False when there was nothing to decode.
bool DecodeReferences(std::string_view sText, std::string& sOut)
{
    size_t iAmp = sText.find('&');
    if (iAmp == std::string_view::npos)
        return false;
    sOut.clear();
    sOut.reserve(sText.size());
    size_t iFrom = 0;
    for (; iAmp != std::string_view::npos; iAmp = sText.find('&', iFrom)) {
        sOut.append(sText.substr(iFrom, iAmp - iFrom));
        char32_t c = 0;
        const size_t iLength = ReadReference(sText.substr(iAmp), c);
        if (iLength == 0) {
            sOut += '&';
            iFrom = iAmp + 1;
            continue;
        }
        if (IsXmlCharacter(c))
            AppendUtf8(sOut, c);
        iFrom = iAmp + iLength;
    }
    sOut.append(sText.substr(iFrom));
    return true;
}

// A lenient parse takes control characters and references to them; the
// document keeps none, so that what is stored is what a strict reader takes
// and a value read back from the file is the value in memory. References in
// text and attribute values are decoded here.
void CleanDocument(XmlDocument& oDoc)
{
    QByteArray clean;
    const auto cleaned = [&clean](const char* p) {
        clean = RemoveNonXMLCharacters(QString::fromUtf8(p)).toUtf8();
        return clean.constData();
    };
    std::string sDecoded;
    // Text between elements that is only white space once decoded and
    // cleaned goes, as the parser leaves out such text: the document is then
    // the one its own print parses back into.
    std::vector<pugi::xml_node> cBlank;
    VisitBelow(oDoc, [&cleaned, &cBlank, &sDecoded](pugi::xml_node& oAt, int) {
        if (HoldsNonXMLCharacters(oAt.name()))
            oAt.set_name(cleaned(oAt.name()));
        bool bChanged = false;
        if (oAt.type() == pugi::node_pcdata && DecodeReferences(oAt.value(), sDecoded)) {
            oAt.set_value(sDecoded.c_str());
            bChanged = true;
        }
        if (HoldsNonXMLCharacters(oAt.value())) {
            oAt.set_value(cleaned(oAt.value()));
            bChanged = true;
        }
        if (bChanged && oAt.type() == pugi::node_pcdata &&
            std::string_view(oAt.value()).find_first_not_of(" \t\r\n") == std::string_view::npos)
            cBlank.push_back(oAt);
        for (pugi::xml_attribute oAttribute : oAt.attributes()) {
            if (HoldsNonXMLCharacters(oAttribute.name()))
                oAttribute.set_name(cleaned(oAttribute.name()));
            if (DecodeReferences(oAttribute.value(), sDecoded))
                oAttribute.set_value(sDecoded.c_str());
            if (HoldsNonXMLCharacters(oAttribute.value()))
                oAttribute.set_value(cleaned(oAttribute.value()));
        }
        return true;
    });
    for (pugi::xml_node oText : cBlank)
        oText.parent().remove_child(oText);
}

// The line of a byte offset in a parsed text, from 1.
qsizetype LineOfOffset(const char* pText, size_t iSize, ptrdiff_t iOffset)
{
    const size_t iEnd = size_t(std::clamp<ptrdiff_t>(iOffset, 0, ptrdiff_t(iSize)));
    return qsizetype(std::count(pText, pText + iEnd, '\n')) + 1;
}

void SetError(QString* sError, const QString& sText)
{
    if (sError)
        *sError = sText;
}

// Memory the XML library takes over: a document parsed from it keeps its
// texts where they are, so a large plugin is held once and not copied.
class LibraryBuffer {
public:
    LibraryBuffer() = default;
    ~LibraryBuffer() { Free(); }
    LibraryBuffer(const LibraryBuffer&) = delete;
    LibraryBuffer& operator=(const LibraryBuffer&) = delete;
    LibraryBuffer(LibraryBuffer&& o) noexcept { *this = std::move(o); }
    LibraryBuffer& operator=(LibraryBuffer&& o) noexcept
    {
        Free();
        p = std::exchange(o.p, nullptr);
        iCapacity = std::exchange(o.iCapacity, 0);
        iSize = std::exchange(o.iSize, 0);
        return *this;
    }

    // False when there is no memory for it.
    bool Allocate(size_t iBytes)
    {
        Free();
        p = static_cast<char*>(pugi::get_memory_allocation_function()(std::max<size_t>(iBytes, 1)));
        iCapacity = p ? iBytes : 0;
        iSize = 0;
        return p != nullptr;
    }
    // Keeps what it holds; false when there is no memory for more.
    bool Reserve(size_t iBytes)
    {
        if (iBytes <= iCapacity)
            return true;
        LibraryBuffer oLarger;
        if (!oLarger.Allocate(std::max(iBytes, iCapacity + iCapacity / 2)))
            return false;
        if (iSize > 0)
            std::memcpy(oLarger.p, p, iSize);
        oLarger.iSize = iSize;
        *this = std::move(oLarger);
        return true;
    }
    char* Data() const { return p; }
    size_t Size() const { return iSize; }
    void SetSize(size_t iNewSize) { iSize = iNewSize; }
    char* Release()
    {
        iCapacity = iSize = 0;
        return std::exchange(p, nullptr);
    }

private:
    void Free()
    {
        if (p)
            pugi::get_memory_deallocation_function()(std::exchange(p, nullptr));
        iCapacity = iSize = 0;
    }

    char* p = nullptr;
    size_t iCapacity = 0;
    size_t iSize = 0;
};

bool CopyToBuffer(const char* pText, size_t iSize, LibraryBuffer& oBuffer)
{
    if (!oBuffer.Allocate(iSize))
        return false;
    if (iSize > 0)
        std::memcpy(oBuffer.Data(), pText, iSize);
    oBuffer.SetSize(iSize);
    return true;
}

// The text the parser reads: without a byte order mark, and in UTF-8 (a
// file that is not UTF-8 is read as Windows-1252, which every byte decodes in).
bool MakeParserText(LibraryBuffer& oText)
{
    if (oText.Size() >= 3 && std::memcmp(oText.Data(), "\xEF\xBB\xBF", 3) == 0) {
        std::memmove(oText.Data(), oText.Data() + 3, oText.Size() - 3);
        oText.SetSize(oText.Size() - 3);
    }
    if (IsValidUtf8(oText.Data(), qsizetype(oText.Size())))
        return true;
    const QByteArray utf8 =
        DecodeWindows1252(QByteArray::fromRawData(oText.Data(), qsizetype(oText.Size()))).toUtf8();
    return CopyToBuffer(utf8.constData(), size_t(utf8.size()), oText);
}

const QString kNoMemory = QStringLiteral("There is not enough memory to read the file.");

// Parses the text, which the document takes over; on failure the document
// is left empty, iErrorOffset says where the parser stopped (-1: not a parse
// error) and sError, when given, why.
bool ParseOwnedText(XmlDocument& oDoc, LibraryBuffer&& oText, QString* sError, ptrdiff_t& iErrorOffset)
{
    iErrorOffset = -1;
    if (!MakeParserText(oText)) {
        SetError(sError, kNoMemory);
        oDoc.reset();
        return false;
    }
    const size_t iSize = oText.Size();
    const pugi::xml_parse_result oResult =
        oDoc.load_buffer_inplace_own(oText.Release(), iSize, kParseOptions, pugi::encoding_utf8);
    if (!oResult) {
        iErrorOffset = oResult.status == pugi::status_out_of_memory ? -1 : oResult.offset;
        SetError(sError, oResult.status == pugi::status_out_of_memory
                             ? kNoMemory
                             : QString::fromUtf8(oResult.description()));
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

// As ParseOwnedText, with the line of a parse error in sError. The parser
// works on the text in place, so the line is counted in a fresh copy made by
// fnText, and only when there is an error.
bool ParseReporting(XmlDocument& oDoc, LibraryBuffer&& oText, QString* sError,
                    const std::function<LibraryBuffer()>& fnText)
{
    QString sWhy;
    ptrdiff_t iOffset = -1;
    if (ParseOwnedText(oDoc, std::move(oText), &sWhy, iOffset)) {
        SetError(sError, {});
        return true;
    }
    if (iOffset >= 0 && sError) {
        LibraryBuffer oAgain = fnText();
        if (oAgain.Data() && MakeParserText(oAgain))
            sWhy += QStringLiteral(" on line %1").arg(LineOfOffset(oAgain.Data(), oAgain.Size(), iOffset));
    }
    SetError(sError, sWhy);
    return false;
}

// Reads the two stages of the envelope from a text handed over piece by
// piece (fnRead fills a buffer and gives how much it put there: 0 at the
// end, -1 on a failure). The document text lands in oOut, empty when the
// text was not enveloped.
bool DecodeEnvelope(const std::function<qsizetype(char*, qsizetype)>& fnRead, qint64 lSizeHint,
                    LibraryBuffer& oOut)
{
    constexpr qsizetype kPiece = 1024 * 1024;
    EnvelopeDecoder oOuter(CrOps::kStandardStage, true);
    EnvelopeDecoder oInner(CrOps::kOwnStage);
    std::vector<char> cPiece(static_cast<size_t>(kPiece));
    std::vector<char> cMiddle(size_t(EnvelopeDecoder::MaxOutput(kPiece)));
    // Each stage gives three bytes for four, less its line ends.
    if (!oOut.Allocate(size_t(std::max<qint64>(lSizeHint, 0) / 16 * 9 + 64)))
        throw std::bad_alloc();
    while (!oOuter.IsComplete()) {
        const qsizetype iRead = fnRead(cPiece.data(), kPiece);
        if (iRead < 0)
            return false;
        if (iRead == 0)
            break;
        const qsizetype iMiddle = oOuter.Feed(cPiece.data(), iRead, cMiddle.data());
        if (!oOut.Reserve(oOut.Size() + size_t(EnvelopeDecoder::MaxOutput(iMiddle))))
            throw std::bad_alloc();
        oOut.SetSize(oOut.Size() + size_t(oInner.Feed(cMiddle.data(), iMiddle, oOut.Data() + oOut.Size())));
    }
    if (!oOuter.IsComplete() || !oInner.IsComplete())
        oOut.SetSize(0);
    return true;
}

// A reader of an in-memory text for DecodeEnvelope.
std::function<qsizetype(char*, qsizetype)> ReaderOf(const QByteArray& sText)
{
    return [&sText, iAt = qsizetype(0)](char* pBuffer, qsizetype iMax) mutable {
        const qsizetype iCount = std::min(iMax, sText.size() - iAt);
        std::memcpy(pBuffer, sText.constData() + iAt, size_t(iCount));
        iAt += iCount;
        return iCount;
    };
}

// Whether a file's start is markup (a plain file) rather than the armour.
bool StartsWithMarkup(const char* p, qsizetype iSize)
{
    qsizetype i = iSize >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (i < iSize && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n'))
        ++i;
    return i < iSize && p[i] == '<';
}

bool IsBlank(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The loading itself; see LoadXMLFromFile. Allocation failures are thrown.
bool LoadPluginFile(XmlDocument& oDoc, const QString& sPath, QString* sError, PluginFileForm* pForm)
{
    if (IsFolderPath(sPath)) {
        SetError(sError, QStringLiteral("It is a folder, not a file."));
        return false;
    }
    CappedFileReader oReader(sPath, kMaxPluginFileBytes);
    if (!oReader.Status().IsRead()) {
        SetError(sError, oReader.Status().sError);
        return false;
    }
    // The start tells the two forms apart: a plain file begins with markup.
    QByteArray head(64 * 1024, Qt::Uninitialized);
    const qsizetype iHead = oReader.ReadPiece(head.data(), head.size());
    if (iHead < 0) {
        SetError(sError, oReader.Status().sError);
        return false;
    }
    head.truncate(iHead);
    const bool bLooksPlain = StartsWithMarkup(head.constData(), head.size());

    QString sEnvelopeError;
    bool bEnveloped = false;
    LibraryBuffer oDocumentText;
    const auto tryEnvelope = [&](const std::function<qsizetype(char*, qsizetype)>& fnRead,
                                 const std::function<LibraryBuffer()>& fnAgain) {
        if (!DecodeEnvelope(fnRead, oReader.Size(), oDocumentText))
            return false;
        bEnveloped = oDocumentText.Size() > 0;
        DebugLog(u"LoadXMLFromFile: Load1 " + BoolText(bEnveloped));
        return bEnveloped && ParseReporting(oDoc, std::move(oDocumentText), &sEnvelopeError, fnAgain);
    };
    const auto setForm = [pForm](PluginFileForm eForm) {
        if (pForm)
            *pForm = eForm;
    };

    QByteArray plain;
    if (!bLooksPlain) {
        // Stored files are large, so they are decoded as they are read.
        bool bHeadGiven = false;
        const auto fromFile = [&](char* pBuffer, qsizetype iMax) -> qsizetype {
            if (!std::exchange(bHeadGiven, true)) {
                std::memcpy(pBuffer, head.constData(), size_t(head.size()));
                return head.size();
            }
            return oReader.ReadPiece(pBuffer, iMax);
        };
        const auto again = [&sPath] {
            LibraryBuffer oText;
            CappedFileReader oAgain(sPath, kMaxPluginFileBytes);
            DecodeEnvelope([&oAgain](char* p, qsizetype n) { return oAgain.ReadPiece(p, n); }, oAgain.Size(),
                           oText);
            return oText;
        };
        if (tryEnvelope(fromFile, again)) {
            DebugLog(QStringLiteral("LoadXMLFromFile: Loaded - CrOp successful"));
            setForm(PluginFileForm::Enveloped);
            return true;
        }
        if (!oReader.Status().IsRead()) {
            SetError(sError, oReader.Status().sError);
            return false;
        }
        DebugLog(QStringLiteral("LoadXMLFromFile: Not loaded - CrOp failed / reading it as plain XML"));
        // Plain after all, or a damaged envelope: the file once more, whole.
        CappedRead oWhole = ReadRegularFile(sPath, kMaxPluginFileBytes);
        if (!oWhole.IsRead()) {
            SetError(sError, oWhole.sError);
            return false;
        }
        plain = std::move(oWhole.bytes);
    } else {
        plain = std::move(head);
        for (;;) {
            constexpr qsizetype kPiece = 1024 * 1024;
            const qsizetype iAt = plain.size();
            plain.resize(iAt + kPiece);
            const qsizetype iRead = oReader.ReadPiece(plain.data() + iAt, kPiece);
            plain.truncate(iAt + std::max<qsizetype>(iRead, 0));
            if (iRead < 0) {
                SetError(sError, oReader.Status().sError);
                return false;
            }
            if (iRead == 0)
                break;
        }
    }

    QString sPlainError;
    const auto plainText = [&plain] {
        LibraryBuffer oText;
        CopyToBuffer(plain.constData(), size_t(plain.size()), oText);
        return oText;
    };
    if (ParseReporting(oDoc, plainText(), &sPlainError, plainText)) {
        DebugLog(u"LoadXMLFromFile: Reloaded " + sPath);
        setForm(PluginFileForm::Plain);
        return true;
    }
    // Markup at the start, and still the armour further on.
    if (bLooksPlain && tryEnvelope(ReaderOf(plain), [&plain] {
            LibraryBuffer oText;
            DecodeEnvelope(ReaderOf(plain), plain.size(), oText);
            return oText;
        })) {
        setForm(PluginFileForm::Enveloped);
        return true;
    }
    if (IsBlank(plain))
        SetError(sError, QStringLiteral("The file is empty."));
    else
        SetError(sError, u"The file is not a plugin: " + (bEnveloped ? sEnvelopeError : sPlainError) + u'.');
    return false;
}

// The document's text on its way to a plugin file, piece by piece: both
// stages of the envelope are applied as it comes (none for a plain file),
// and the result goes to the file a megabyte at a time. A plugin of hundreds
// of megabytes is so never held as text, let alone once for every stage.
class PluginFileWriter : public pugi::xml_writer {
public:
    PluginFileWriter(QSaveFile& oFile, PluginFileForm eForm)
        : oFile(oFile), bPlain(eForm == PluginFileForm::Plain)
    {}

    void write(const void* pData, size_t iSize) override
    {
        const auto* p = static_cast<const char*>(pData);
        // In pieces, so that every buffer along the way stays small.
        while (iSize > 0 && sError.isEmpty()) {
            const size_t iPiece = std::min<size_t>(iSize, kPiece);
            WithoutControls(p, iPiece);
            p += iPiece;
            iSize -= iPiece;
        }
    }

    // The end lines and the last line end; false when anything failed.
    bool Finish(QString* pError)
    {
        if (sError.isEmpty()) {
            if (!bPlain) {
                cMiddle.resize(size_t(EnvelopeEncoder::MaxOutput(0)));
                ToOuter(cMiddle.data(), oInner.Finish(cMiddle.data()));
                const size_t iAt = cOut.size();
                cOut.resize(iAt + size_t(EnvelopeEncoder::MaxOutput(0)));
                cOut.resize(iAt + size_t(oOuter.Finish(cOut.data() + iAt)));
            }
            cOut.push_back('\r');
            cOut.push_back('\n');
            Flush();
        }
        SetError(pError, sError);
        return sError.isEmpty();
    }

private:
    static constexpr size_t kPiece = 1024 * 1024;

    // Every way into a document leaves out what XML cannot hold; the control
    // characters among them, which a reader would choke on first, are left
    // out here once more, so that no file of ours ever holds one.
    void WithoutControls(const char* p, size_t iSize)
    {
        const char* pRun = p;
        const char* const pEnd = p + iSize;
        for (const char* pAt = p; pAt < pEnd; ++pAt) {
            const auto c = static_cast<unsigned char>(*pAt);
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                ToInner(pRun, pAt - pRun);
                pRun = pAt + 1;
            }
        }
        ToInner(pRun, pEnd - pRun);
    }

    void ToInner(const char* p, qsizetype iSize)
    {
        if (iSize == 0)
            return;
        if (bPlain) {
            cOut.insert(cOut.end(), p, p + iSize);
            if (cOut.size() >= kPiece)
                Flush();
            return;
        }
        cMiddle.resize(size_t(EnvelopeEncoder::MaxOutput(iSize)));
        ToOuter(cMiddle.data(), oInner.Feed(p, iSize, cMiddle.data()));
    }

    void ToOuter(const char* p, qsizetype iSize)
    {
        const size_t iAt = cOut.size();
        cOut.resize(iAt + size_t(EnvelopeEncoder::MaxOutput(iSize)));
        cOut.resize(iAt + size_t(oOuter.Feed(p, iSize, cOut.data() + iAt)));
        if (cOut.size() >= kPiece)
            Flush();
    }

    void Flush()
    {
        if (!sError.isEmpty() || cOut.empty())
            return;
        lWritten += qint64(cOut.size());
        // The program never writes a plugin it would refuse to read.
        if (lWritten > kMaxPluginFileBytes) {
            sError =
                QStringLiteral("The plugin would be larger than %1.").arg(ByteSizeText(kMaxPluginFileBytes));
            return;
        }
        if (oFile.write(cOut.data(), qint64(cOut.size())) != qint64(cOut.size()))
            sError = oFile.errorString();
        cOut.clear();
    }

    QSaveFile& oFile;
    const bool bPlain;
    EnvelopeEncoder oInner{CrOps::kOwnStage};
    EnvelopeEncoder oOuter{CrOps::kStandardStage};
    std::vector<char> cMiddle;
    std::vector<char> cOut;
    qint64 lWritten = 0;
    QString sError;
};

struct StringWriter : pugi::xml_writer {
    std::string sText;
    void write(const void* data, size_t size) override { sText.append(static_cast<const char*>(data), size); }
};

} // namespace

QString ReadFile(const QString& sPath)
{
    if (IsFolderPath(sPath))
        return {};
    const CappedRead oFile = ReadRegularFile(sPath, kMaxPluginFileBytes);
    if (!oFile.IsRead()) {
        DebugLog(u"[ReadFile] " + oFile.sError);
        return {};
    }
    return EndLinesWithCrLf(DecodeUtf8OrWindows1252(oFile.bytes));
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
        SetError(sError, file.errorString());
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
        CappedFileReader oReader(oFile.filePath(), kMaxPluginFileBytes);
        QByteArray head(beginLine.size(), Qt::Uninitialized);
        const qsizetype iRead = oReader.ReadPiece(head.data(), head.size());
        if (iRead < 0 || !beginLine.startsWith(head.left(iRead)))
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
    const auto text = [&utf8] {
        LibraryBuffer oText;
        CopyToBuffer(utf8.constData(), size_t(utf8.size()), oText);
        return oText;
    };
    try {
        return ParseReporting(oDoc, text(), sError, text);
    } catch (const std::bad_alloc&) {
        oDoc.reset();
        SetError(sError, kNoMemory);
        return false;
    }
}

QString XMLText(const pugi::xml_node& oNode)
{
    StringWriter writer;
    oNode.print(writer, "", kPrintOptions, pugi::encoding_utf8);
    return QString::fromUtf8(writer.sText);
}

bool LoadXMLFromFile(XmlDocument& oDoc, const QString& sPath, QString* sError, PluginFileForm* pForm)
{
    DebugLog(u"LoadXMLFromFile: File " + sPath);
    bool bOk = false;
    try {
        bOk = LoadPluginFile(oDoc, sPath, sError, pForm);
    } catch (const std::bad_alloc&) {
        SetError(sError, kNoMemory);
    }
    if (!bOk)
        oDoc.reset();
    else if constexpr (kDebugBuild)
        DebugLog(u"LoadXMLFromFile: Data " + MaskSecretsForLog(XMLText(oDoc)));
    DebugLog(u"LoadXMLFromFile: Finished loading " + sPath + u" (Success: " + BoolText(bOk) + u")");
    return bOk;
}

bool SaveXML(const XmlDocument& oDoc, const QString& sPath, QString* sError, PluginFileForm eForm)
{
    DebugLog(u"SaveXML: File " + sPath);
    if constexpr (kDebugBuild)
        DebugLog(u"SaveXML: Data " + MaskSecretsForLog(XMLText(oDoc)));
    QSaveFile oFile(sPath);
    // Unbuffered: a buffered QSaveFile loses a write error that only shows up
    // when the buffer is flushed at commit, and then replaces the old file
    // with a truncated one.
    QString sWhy;
    bool bOk = oFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (!bOk) {
        sWhy = oFile.errorString();
    } else {
        try {
            PluginFileWriter oWriter(oFile, eForm);
            oDoc.print(oWriter, "", kPrintOptions, pugi::encoding_utf8);
            bOk = oWriter.Finish(&sWhy) && oFile.commit();
            if (!bOk && sWhy.isEmpty())
                sWhy = oFile.errorString();
        } catch (const std::bad_alloc&) {
            bOk = false;
            sWhy = QStringLiteral("There is not enough memory to write it.");
        }
    }
    if (!bOk) {
        oFile.cancelWriting();
        DebugLog(u"SaveXML: " + sPath + u": " + sWhy);
        SetError(sError, sWhy);
        return false;
    }
    DebugLog(u"SaveXML: Saved " + sPath);
    SetError(sError, {});
    return true;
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
