#pragma once

// The run-time changes the engine makes to plugin documents: elements that
// may be missing are created as the last child of their parent, and a
// remembered value is always exactly one CDATA section.

#include "modXMLUtilities.h"

pugi::xml_node PluginNode(XmlDocument& oDoc);
// The data elements in document order. Selected once for all items: each item
// that selected them again would make the work grow with the square of their number.
pugi::xpath_node_set DataElements(const XmlDocument& oDoc);
// The p-th of them (from 0), or a null node.
pugi::xml_node DataElementAt(const pugi::xpath_node_set& cItems, int iPosition);
// A data item's settings as a document of its own, as GetXMLItemDocument
// gives it but without the remembered value, which may be a whole page and
// is read from the item itself. Null for a null node.
std::unique_ptr<XmlDocument> ItemSettingsDocument(const pugi::xml_node& oData);
pugi::xml_node EnsureChild(pugi::xml_node oParent, const char* sName);
// Replaces the element's content by one text node, creating the element when
// missing. Texts are stored less what XML cannot hold (RemoveNonXMLCharacters).
void SetOrAppendChild(pugi::xml_node oParent, const char* sName, const QString& sText);
void ReplaceWithCData(pugi::xml_node oElement, const QString& sValue);
// Makes oTarget's content a copy of oSource's, as ReplaceWithCData would with
// the same value, without the value passing through a text of its own.
void CopyContent(const pugi::xml_node& oSource, pugi::xml_node oTarget);

// Numbers as the engine writes them back: the shortest decimal text.
QString ShortestNumberText(double dValue);
// A number read from a plugin as a 32-bit whole number (halves to even), clamped.
qint32 ToInt32(double dValue);
