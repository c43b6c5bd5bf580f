/*
 * Finds a plugin's nodes and edits them in place with pugixml. It locates the plugin and data
 * elements, copies an item's settings without its remembered value, and writes text or CDATA so
 * that a remembered value stays one CDATA section. It also writes numbers back as text and
 * converts them to clamped 32-bit integers.
 */
#include "PluginEdits.h"

#include "PluginDocument.h"
#include "modFormatText.h"

#include <QLocale>
#include <limits>
#include <string_view>

pugi::xml_node PluginNode(XmlDocument& oDoc)
{
    return SelectFirstNode(oDoc, PluginPaths::kPlugin);
}

pugi::xpath_node_set DataElements(const XmlDocument& oDoc)
{
    return SelectNodes(oDoc, PluginPaths::kData);
}

pugi::xml_node DataElementAt(const pugi::xpath_node_set& cItems, int iPosition)
{
    // A negative or past-the-end position gives a null node instead of indexing out of range:
    // position 3 of a set of 3 is null.
    return iPosition >= 0 && size_t(iPosition) < cItems.size() ? cItems[size_t(iPosition)].node()
                                                               : pugi::xml_node();
}

std::unique_ptr<XmlDocument> ItemSettingsDocument(const pugi::xml_node& oData)
{
    // A null node is not an element, so it gives null here; so does a text or other non-element
    // node.
    if (oData.type() != pugi::node_element)
        return nullptr;
    auto oItem = std::make_unique<XmlDocument>();
    pugi::xml_node oCopy = oItem->append_child(oData.name());
    for (const pugi::xml_attribute& oAttribute : oData.attributes())
        oCopy.append_copy(oAttribute);
    for (const pugi::xml_node& oChild : oData.children()) {
        // Every child named previousValue is left out; all attributes and other children are
        // copied in order.
        if (std::string_view(oChild.name()) != "previousValue")
            oCopy.append_copy(oChild);
    }
    return oItem;
}

pugi::xml_node EnsureChild(pugi::xml_node oParent, const char* sName)
{
    pugi::xml_node oChild = oParent.child(sName);
    return oChild ? oChild : oParent.append_child(sName);
}

void SetOrAppendChild(pugi::xml_node oParent, const char* sName, const QString& sText)
{
    pugi::xml_node oChild = EnsureChild(oParent, sName);
    // Every child is removed, not only text, so mixed or CDATA content becomes a single pcdata
    // node.
    while (oChild.first_child())
        oChild.remove_child(oChild.first_child());
    oChild.append_child(pugi::node_pcdata).set_value(RemoveNonXMLCharacters(sText).toUtf8().constData());
}

namespace {

// The element's one CDATA section, when that is all it holds; null otherwise.
pugi::xml_node OnlyCData(const pugi::xml_node& oElement)
{
    const pugi::xml_node oChild = oElement.first_child();
    // An attribute on the element disqualifies it, so EmptyCData then clears the element fully
    // instead of reusing its section.
    return oChild.type() == pugi::node_cdata && !oChild.next_sibling() && !oElement.first_attribute()
               ? oChild
               : pugi::xml_node();
}

// The element emptied, with one CDATA section to fill.
pugi::xml_node EmptyCData(pugi::xml_node oElement)
{
    // A remembered value replaced by one no longer than itself takes its
    // place in memory: a plugin that remembers whole pages does not hold
    // each of them twice after a check.
    if (pugi::xml_node oCData = OnlyCData(oElement))
        return oCData;
    while (oElement.first_child())
        oElement.remove_child(oElement.first_child());
    while (oElement.first_attribute())
        oElement.remove_attribute(oElement.first_attribute());
    return oElement.append_child(pugi::node_cdata);
}

} // namespace

void ReplaceWithCData(pugi::xml_node oElement, const QString& sValue)
{
    EmptyCData(oElement).set_value(RemoveNonXMLCharacters(sValue).toUtf8().constData());
}

void CopyContent(const pugi::xml_node& oSource, pugi::xml_node oTarget)
{
    if (const pugi::xml_node oValue = OnlyCData(oSource)) {
        // The value goes across as it is, without RemoveNonXMLCharacters, since it was already
        // held by an XML node.
        EmptyCData(oTarget).set_value(oValue.value());
        return;
    }
    while (oTarget.first_child())
        oTarget.remove_child(oTarget.first_child());
    while (oTarget.first_attribute())
        oTarget.remove_attribute(oTarget.first_attribute());
    // Otherwise every child is copied; the source's attributes are not, while the target's were
    // removed above.
    for (const pugi::xml_node& oChild : oSource.children())
        oTarget.append_copy(oChild);
}

QString ShortestNumberText(double dValue)
{
    return QString::number(dValue, 'g', QLocale::FloatingPointShortest);
}

qint32 ToInt32(double dValue)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also maps to the
    // minimum; minus infinity lands here too.
    if (!(dValue >= std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (dValue > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    // In range, the value is rounded by RoundHalfEven before the conversion.
    return qint32(RoundHalfEven(dValue));
}
