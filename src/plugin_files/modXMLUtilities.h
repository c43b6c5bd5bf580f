#pragma once

// The only road between plugin files and plugin documents, and the small set
// of XML routines through which the rest of the program reads and changes
// plugin documents. No routine here throws: readers return the empty text,
// 0 or false; the others report failure in their result.

#include <QString>
#include <memory>
#include <pugixml.hpp>

using XmlDocument = pugi::xml_document;

// The whole file as text, every line (ended by CR or CR LF; a lone LF is an
// ordinary character) followed by CR LF. The bytes are read as UTF-8 when
// valid, otherwise as Windows-1252. A path ending in a folder separator is
// never read. Failures are logged; what was read is returned.
QString ReadFile(const QString& sPath);

// Replaces the file atomically by the text (UTF-8) followed by CR LF: a failed
// write leaves the old file as it was. On failure sError, when given, says why.
bool WriteTextFile(const QString& sPath, const QString& sText, QString* sError = nullptr);

// Stored plugin text to document text and back (both stages of the envelope).
// A text that is not enveloped decodes to the empty text.
void MakeUsable(QString& sText);
void MakeUnusable(QString& sText);

// Parses XML text into the document, replacing its content; on failure the
// document is left empty.
bool LoadXMLText(XmlDocument& oDoc, const QString& sText);
// The XML text of a document (with its declaration) or of one node.
QString XMLText(const pugi::xml_node& oNode);

// Loads an enveloped or plain plugin file; a plain file is rewritten enveloped.
bool LoadXMLFromFile(XmlDocument& oDoc, const QString& sPath);
// Stores the document enveloped; failures are only logged.
void SaveXML(const XmlDocument& oDoc, const QString& sPath);

// Number of nodes the path selects (0 for a malformed path).
int CountNodes(const XmlDocument& oDoc, const QString& sPath);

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

// The index-th selected element as a document of its own; changes to it do
// not reach oDoc. Null when the path selects no such element.
std::unique_ptr<XmlDocument> GetXMLItemDocument(const XmlDocument& oDoc, const QString& sPath, int iIndex);

QString EscapeXMLText(const QString& sText);
QString RemoveCDATAMarkers(const QString& sText);
