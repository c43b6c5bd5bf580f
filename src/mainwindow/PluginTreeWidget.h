#pragma once

// The main window's tree of plugins: the branches "Active plugins" and
// "Non-active plugins", each holding its plugins sorted by title.

#include "PluginTreeView.h"

#include <QHash>
#include <QTreeWidget>

class PluginTreeWidget : public QTreeWidget, public PluginTreeView {
    Q_OBJECT

public:
    static const QString kActiveRoot;
    static const QString kNotActiveRoot;
    // Where each node keeps its key and the name of its picture.
    static constexpr int kKeyRole = Qt::UserRole;
    static constexpr int kPictureRole = Qt::UserRole + 1;
    // What a plugin's node says of it below its title in the tool tip (its health).
    static constexpr int kNoteRole = Qt::UserRole + 2;

    explicit PluginTreeWidget(QWidget* pParent = nullptr);
    ~PluginTreeWidget() override;

    // PluginTreeView.
    void AddNode(Branch branch, const QString& sKey, const QString& sTitle, const QString& sPicture) override;
    void RemoveNodeByKey(const QString& sKey) override;
    void SetNodeText(const QString& sKey, const QString& sText) override;
    void SetNodePicture(const QString& sKey, const QString& sPicture) override;
    void SetNodeGrey(const QString& sKey, bool bGrey) override;
    void SetNodeBold(const QString& sKey, bool bBold) override;
    void SetNodeToolTip(const QString& sKey, const QString& sToolTip) override;
    QStringList NodeKeys(Branch branch) const override;

    // What the main window asks of its tree. A null item has the empty key
    // and is neither active nor a root.
    static QString KeyOf(const QTreeWidgetItem* pItem);
    QTreeWidgetItem* FindNode(const QString& sKey) const;
    static bool IsActiveNode(const QTreeWidgetItem* pItem);
    static bool IsRootNode(const QTreeWidgetItem* pItem);
    void SetNodeExpanded(const QString& sKey, bool bExpanded);
    bool IsNodeExpanded(const QString& sKey) const;
    // The name of the node's picture ("Leaf", "Open", ...), "" when there is no such node.
    QString NodePicture(const QString& sKey) const;

private:
    QTreeWidgetItem* Root(Branch branch) const;
    void SetPicture(QTreeWidgetItem* pItem, const QString& sPicture);

    QTreeWidgetItem* pActiveRoot;
    QTreeWidgetItem* pNotActiveRoot;
    // The plugins' nodes by key: a pass looks one up for every plugin.
    QHash<QString, QTreeWidgetItem*> cNodes;
};
