#pragma once

// The only road between plugin files and plugin documents, and the small set
// of XML routines through which the rest of the program reads and changes
// plugin documents. No routine here throws: readers return the empty text,
// 0 or false; the others report failure in their result.

#include <QString>
#include <memory>
#include <pugixml.hpp>

using XmlDocument = pugi::xml_document;

// Plugins are a few levels deep. A document nested deeper than this is not a
// plugin but an attack on every routine that walks the tree, the XML
// library's own removal of a subtree included, so it is refused when parsed.
inline constexpr int kMaxElementDepth = 1000;

// The most a plugin file may hold. The program never writes a larger one (a
// save that would is refused), and a larger file is not read: far beyond
// any plugin a person writes, room for many items that each remember a
// whole page.
inline constexpr qint64 kMaxPluginFileBytes = qint64(1) << 30;

// How a plugin file was stored.
enum class PluginFileForm { Enveloped, Plain };

// The whole file as text, every line (ended by CR or CR LF; a lone LF is an
// ordinary character) followed by CR LF. The bytes are read as UTF-8 when
// valid, otherwise as Windows-1252. A path ending in a folder separator, and
// anything but a regular file of at most kMaxPluginFileBytes, is never read.
// Failures are logged and give the empty text.
QString ReadFile(const QString& sPath);

// Replaces the file atomically by the text (UTF-8) followed by CR LF: a failed
// write leaves the old file as it was. On failure sError, when given, says why.
bool WriteTextFile(const QString& sPath, const QString& sText, QString* sError = nullptr);

// WriteTextFile writes "NAME.XXXXXX" beside the file and renames it over the
// file; a program killed in between leaves it behind. Removes such leftovers
// of plugin files from the folder: "NAME.orv.XXXXXX" holding the stored form
// of a plugin, or as much of its start as was written, and nothing else. For
// the start of the program, before anything saves. Returns how many went.
int RemoveStaleWriteTemporaries(const QString& sFolder);

// Stored plugin text to document text and back (both stages of the envelope).
// A text that is not enveloped decodes to the empty text.
void MakeUsable(QString& sText);
void MakeUnusable(QString& sText);

// Parses XML text into the document, replacing its content; on failure the
// document is left empty and sError, when given, says why (with the line).
// Comments and processing instructions are kept.
bool LoadXMLText(XmlDocument& oDoc, const QString& sText, QString* sError = nullptr);
// The XML text of a document (with its declaration) or of one node, without
// any layout: indentation would grow with the square of the depth.
QString XMLText(const pugi::xml_node& oNode);

// Loads an enveloped or plain plugin file, and tells which it was in pForm.
// The file is only read, never written: whoever accepts a plain file as a
// plugin may store it enveloped. Only a regular file of at most
// kMaxPluginFileBytes is read. On failure the document is empty and sError,
// when given, says why in a sentence for the user; running out of memory is
// such a failure too.
bool LoadXMLFromFile(XmlDocument& oDoc, const QString& sPath, QString* sError = nullptr,
                     PluginFileForm* pForm = nullptr);
// Stores the document enveloped (or, when asked, as plain XML), written
// beside the file and put in its place in one step: a failure (a full disk,
// no permission, a plugin that would be larger than kMaxPluginFileBytes)
// leaves the file as it was. On failure sError, when given, says why; the
// failure is logged either way.
bool SaveXML(const XmlDocument& oDoc, const QString& sPath, QString* sError = nullptr,
             PluginFileForm eForm = PluginFileForm::Enveloped);

// The text of a node as the DOM gives it: all text and CDATA at and below it,
// in document order.
QString NodeText(const pugi::xml_node& oNode);

// Number of nodes the path selects (0 for a malformed path).
int CountNodes(const XmlDocument& oDoc, const QString& sPath);
// All the nodes the path selects from oRoot, in document order; none for a
// malformed path.
pugi::xpath_node_set SelectNodes(const pugi::xml_node& oRoot, const QString& sPath);
// The first node in document order the path selects from oRoot, or a null node.
pugi::xml_node SelectFirstNode(const pugi::xml_node& oRoot, const QString& sPath);

// Text of the index-th node the path selects, or of its attribute; "" on any failure.
QString GetXMLValue(const XmlDocument& oDoc, const QString& sPath, const QString& sAttribute = {},
                    int iIndex = 0);
bool GetXMLBoolean(const XmlDocument& oDoc, const QString& sPath, const QString& sAttribute = {},
                   int iIndex = 0);
double GetXMLNumber(const XmlDocument& oDoc, const QString& sPath, const QString& sAttribute = {},
                    int iIndex = 0);

// Replaces the text of an existing node or attribute; creates nothing and
// returns false when the node or attribute is missing.
bool SetXMLValue(XmlDocument& oDoc, const QString& sPath, const QString& sNewText,
                 const QString& sAttribute = {}, int iIndex = 0);
bool SetXMLBoolean(XmlDocument& oDoc, const QString& sPath, bool bValue, const QString& sAttribute = {},
                   int iIndex = 0);
// SetXMLValue for a node already at hand.
bool SetNodeValue(const pugi::xpath_node& oSelected, const QString& sNewText, const QString& sAttribute = {});

// The index-th selected element as a document of its own; changes to it do
// not reach oDoc. Null when the path selects no such element.
std::unique_ptr<XmlDocument> GetXMLItemDocument(const XmlDocument& oDoc, const QString& sPath, int iIndex);
// The same for an element already at hand.
std::unique_ptr<XmlDocument> GetXMLItemDocument(const pugi::xml_node& oElement);

// A value as element text or attribute value: "&", "<", ">" and '"' become
// entity references. Tabs and line breaks become character references, so
// that they come back as they were (a parser turns them into blanks in
// attributes and CR LF into LF in text). What XML 1.0 cannot hold in any form
// is left out (RemoveNonXMLCharacters). Not idempotent: a value is escaped
// once, when it is written.
QString EscapeXMLText(const QString& sText);
QString RemoveCDATAMarkers(const QString& sText);

// Leaves out what an XML 1.0 document cannot hold in any form: the control
// characters other than tab, LF and CR, U+FFFE, U+FFFF and unpaired
// surrogates. Everything a document stores passes through this, so a value
// read back is the value that was stored.
QString RemoveNonXMLCharacters(const QString& sText);
