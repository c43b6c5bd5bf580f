#pragma once

// The run-time changes the engine makes to plugin documents: elements that
// may be missing are created as the last child of their parent, and a
// remembered value is always exactly one CDATA section.

#include "modXMLUtilities.h"

pugi::xml_node PluginNode(XmlDocument& oDoc);
// The p-th data element (from 0), or a null node.
pugi::xml_node DataNode(XmlDocument& oDoc, int iPosition);
pugi::xml_node EnsureChild(pugi::xml_node oParent, const char* sName);
// Replaces the element's content by one text node, creating the element when missing.
void SetOrAppendChild(pugi::xml_node oParent, const char* sName, const QString& sText);
void ReplaceWithCData(pugi::xml_node oElement, const QString& sValue);
// The XPath of a child element of the p-th data element ("//orvane/plugin/data[p+1]/name").
QString DataChildPath(int iPosition, const QString& sChild);

// Numbers as the engine writes them back: the shortest decimal text.
QString ShortestNumberText(double dValue);
// A number read from a plugin as a 32-bit whole number (halves to even), clamped.
qint32 ToInt32(double dValue);
