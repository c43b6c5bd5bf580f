#include "PluginTreeWidget.h"

#include "ScreenTwips.h"
#include "TreePictures.h"

#include <QHeaderView>

namespace {

constexpr int kIndentationTwips = 400;
const QColor kRootColour(0, 0, 128);
const QColor kNotActiveColour(128, 128, 128);
const QString kOpen = QStringLiteral("Open");
const QString kClosed = QStringLiteral("Closed");

// Titles are sorted as people read them, whatever their case: "acme" beside
// "Acme", not after "Zeta".
class PluginNodeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& oOther) const override
    {
        const QString sMine = text(0);
        const QString sTheirs = oOther.text(0);
        const int iOrder = QString::compare(sMine, sTheirs, Qt::CaseInsensitive);
        return iOrder != 0 ? iOrder < 0 : sMine < sTheirs;
    }

    // A title wider than the tree is cut: a plugin's tool tip holds it
    // whole, with the node's note below it.
    QVariant data(int iColumn, int iRole) const override
    {
        if (iRole != Qt::ToolTipRole || iColumn != 0 || !parent())
            return QTreeWidgetItem::data(iColumn, iRole);
        const QString sNote = QTreeWidgetItem::data(0, PluginTreeWidget::kNoteRole).toString();
        return sNote.isEmpty() ? text(0) : text(0) + u'\n' + sNote;
    }
};

} // namespace

const QString PluginTreeWidget::kActiveRoot = QStringLiteral("Active plugins");
const QString PluginTreeWidget::kNotActiveRoot = QStringLiteral("Non-active plugins");

PluginTreeWidget::PluginTreeWidget(QWidget* pParent)
    : QTreeWidget(pParent), pActiveRoot(new PluginNodeItem(this)), pNotActiveRoot(new PluginNodeItem(this))
{
    setObjectName(QStringLiteral("tvwPlugins"));
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(true);
    setIndentation(TwipsToPixelsX(kIndentationTwips));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The branches show an open or a closed folder as the user opens and
    // closes them.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* pItem) {
        if (IsRootNode(pItem))
            SetPicture(pItem, kOpen);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* pItem) {
        if (IsRootNode(pItem))
            SetPicture(pItem, kClosed);
    });

    QFont oRootFont = font();
    oRootFont.setBold(true);
    for (QTreeWidgetItem* pRoot : {pActiveRoot, pNotActiveRoot}) {
        const QString& sName = pRoot == pActiveRoot ? kActiveRoot : kNotActiveRoot;
        pRoot->setText(0, sName);
        pRoot->setData(0, kKeyRole, sName);
        pRoot->setForeground(0, kRootColour);
        pRoot->setFont(0, oRootFont);
        SetPicture(pRoot, kClosed);
        pRoot->setExpanded(true);
    }
    // The tree keeps its branches sorted itself, as nodes come and titles
    // change: the view's own sorting would sort the whole tree again after
    // every change of a picture or a font, which a pass makes for each plugin.
    setSortingEnabled(false);
}

PluginTreeWidget::~PluginTreeWidget() = default;

QTreeWidgetItem* PluginTreeWidget::Root(Branch branch) const
{
    return branch == Branch::Active ? pActiveRoot : pNotActiveRoot;
}

void PluginTreeWidget::SetPicture(QTreeWidgetItem* pItem, const QString& sPicture)
{
    pItem->setData(0, kPictureRole, sPicture);
    pItem->setIcon(0, TreePicture(sPicture));
}

void PluginTreeWidget::AddNode(Branch branch, const QString& sKey, const QString& sTitle,
                               const QString& sPicture)
{
    // One node per key: a plugin added again replaces its old node.
    RemoveNodeByKey(sKey);
    QTreeWidgetItem* pRoot = Root(branch);
    auto* pItem = new PluginNodeItem();
    pItem->setText(0, sTitle);
    pItem->setData(0, kKeyRole, sKey);
    SetPicture(pItem, sPicture);
    if (branch == Branch::NotActive)
        pItem->setForeground(0, kNotActiveColour);
    // Put in its place among the sorted titles: sorting the whole branch at
    // every node would make loading a large library quadratic.
    int iLow = 0;
    int iHigh = pRoot->childCount();
    while (iLow < iHigh) {
        const int iMiddle = iLow + (iHigh - iLow) / 2;
        if (*pRoot->child(iMiddle) < *pItem)
            iLow = iMiddle + 1;
        else
            iHigh = iMiddle;
    }
    pRoot->insertChild(iLow, pItem);
    pItem->setExpanded(true);
    cNodes.insert(sKey, pItem);
}

QTreeWidgetItem* PluginTreeWidget::FindNode(const QString& sKey) const
{
    if (sKey == kActiveRoot)
        return pActiveRoot;
    if (sKey == kNotActiveRoot)
        return pNotActiveRoot;
    return cNodes.value(sKey);
}

void PluginTreeWidget::RemoveNodeByKey(const QString& sKey)
{
    QTreeWidgetItem* pItem = FindNode(sKey);
    // The branches themselves are never removed.
    if (pItem && !IsRootNode(pItem)) {
        cNodes.remove(sKey);
        delete pItem;
    }
}

void PluginTreeWidget::SetNodeText(const QString& sKey, const QString& sText)
{
    QTreeWidgetItem* pItem = FindNode(sKey);
    if (!pItem || pItem->text(0) == sText)
        return;
    pItem->setText(0, sText);
    if (QTreeWidgetItem* pRoot = pItem->parent())
        pRoot->sortChildren(0, Qt::AscendingOrder);
}

void PluginTreeWidget::SetNodePicture(const QString& sKey, const QString& sPicture)
{
    if (QTreeWidgetItem* pItem = FindNode(sKey))
        SetPicture(pItem, sPicture);
}

void PluginTreeWidget::SetNodeGrey(const QString& sKey, bool bGrey)
{
    if (QTreeWidgetItem* pItem = FindNode(sKey))
        pItem->setForeground(0, bGrey ? QBrush(kNotActiveColour) : QBrush());
}

void PluginTreeWidget::SetNodeToolTip(const QString& sKey, const QString& sToolTip)
{
    QTreeWidgetItem* pItem = FindNode(sKey);
    if (pItem && pItem->data(0, kNoteRole).toString() != sToolTip)
        pItem->setData(0, kNoteRole, sToolTip);
}

void PluginTreeWidget::SetNodeBold(const QString& sKey, bool bBold)
{
    if (QTreeWidgetItem* pItem = FindNode(sKey)) {
        QFont oFont = pItem->font(0);
        if (oFont.bold() == bBold)
            return;
        oFont.setBold(bBold);
        pItem->setFont(0, oFont);
    }
}

QStringList PluginTreeWidget::NodeKeys(Branch branch) const
{
    const QTreeWidgetItem* pRoot = Root(branch);
    QStringList cKeys;
    for (int i = 0; i < pRoot->childCount(); ++i)
        cKeys << KeyOf(pRoot->child(i));
    return cKeys;
}

QString PluginTreeWidget::KeyOf(const QTreeWidgetItem* pItem)
{
    return pItem ? pItem->data(0, kKeyRole).toString() : QString();
}

bool PluginTreeWidget::IsActiveNode(const QTreeWidgetItem* pItem)
{
    // A plugin of the active branch: its path begins with the branch's name.
    return pItem && pItem->parent() && KeyOf(pItem->parent()) == kActiveRoot;
}

bool PluginTreeWidget::IsRootNode(const QTreeWidgetItem* pItem)
{
    return pItem && !pItem->parent();
}

void PluginTreeWidget::SetNodeExpanded(const QString& sKey, bool bExpanded)
{
    if (QTreeWidgetItem* pItem = FindNode(sKey))
        pItem->setExpanded(bExpanded);
}

bool PluginTreeWidget::IsNodeExpanded(const QString& sKey) const
{
    const QTreeWidgetItem* pItem = FindNode(sKey);
    return pItem && pItem->isExpanded();
}

QString PluginTreeWidget::NodePicture(const QString& sKey) const
{
    const QTreeWidgetItem* pItem = FindNode(sKey);
    return pItem ? pItem->data(0, kPictureRole).toString() : QString();
}
