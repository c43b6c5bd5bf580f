#pragma once

// The tree of plugins as the library and the scheduler see it: two branches,
// one node per plugin, found by key. Active plugins have the key "_" and
// their id, non-active ones the full path of their file.

#include <QString>
#include <QStringList>

class PluginTreeView {
public:
    enum class Branch { Active, NotActive };

    virtual ~PluginTreeView() = default;

    // A child of the branch, kept sorted by text and created expanded; a
    // non-active node is drawn grey. Pictures: "Leaf", "LeafPin", "LeafExpired",
    // "LeafBroken".
    virtual void AddNode(Branch branch, const QString& sKey, const QString& sTitle,
                         const QString& sPicture) = 0;
    // The first node with exactly this key.
    virtual void RemoveNodeByKey(const QString& sKey) = 0;
    virtual void SetNodeText(const QString& sKey, const QString& sText) = 0;
    virtual void SetNodePicture(const QString& sKey, const QString& sPicture) = 0;
    virtual void SetNodeGrey(const QString& sKey, bool bGrey) = 0;
    virtual void SetNodeBold(const QString& sKey, bool bBold) = 0;
    // A note in the node's tool tip, below the plugin's title; "" takes it away.
    virtual void SetNodeToolTip(const QString& sKey, const QString& sToolTip) = 0;
    // The keys of a branch's nodes, in the order shown.
    virtual QStringList NodeKeys(Branch branch) const = 0;
};

// The key of an active plugin's node.
inline QString ActiveNodeKey(qint16 iPluginID)
{
    return QStringLiteral("_") + QString::number(iPluginID);
}
