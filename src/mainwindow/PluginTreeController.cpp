#include "PluginTreeController.h"

#include "PluginLibrary.h"
#include "PluginTreeWidget.h"
#include "ScreenTwips.h"

#include <QMouseEvent>

namespace {

// A pointer that moved this far between the click and the double click
// makes the double click count for nothing.
constexpr int kSteadyTwips = 10;

QPoint TwipsAt(const QMouseEvent& oMouse)
{
    const QPoint oAt = oMouse.position().toPoint();
    return QPoint(PixelsToTwipsX(oAt.x()), PixelsToTwipsY(oAt.y()));
}

} // namespace

PluginTreeController::PluginTreeController(PluginTreeWidget& oTreeWidget, QObject* pParent)
    : QObject(pParent), oTree(oTreeWidget), pViewport(oTreeWidget.viewport())
{
    oTree.setExpandsOnDoubleClick(false);
    pViewport->setMouseTracking(true);
    pViewport->installEventFilter(this);
    connect(&oTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* pNode) { OnClicked(pNode); });
    connect(&oTree, &QTreeWidget::itemDoubleClicked, this, [this] { OnDoubleClicked(); });
}

qint16 PluginTreeController::MenuPluginID() const
{
    return sMenuNodeKey.startsWith(u'_') ? PluginLibrary::GetPluginIDFromKey(sMenuNodeKey) : 0;
}

void PluginTreeController::OnClicked(QTreeWidgetItem* pNode)
{
    if (!pNode)
        return;
    pNode->setExpanded(!pNode->isExpanded());
    sSelectedNodeKey = oTree.KeyOf(pNode);
    bMouseMoved = false;
}

void PluginTreeController::OnDoubleClicked()
{
    QTreeWidgetItem* pNode = sSelectedNodeKey.isEmpty() ? nullptr : oTree.FindNode(sSelectedNodeKey);
    if (bMouseMoved || !pNode || oTree.IsRootNode(pNode))
        return;
    const QString sKey = sSelectedNodeKey;
    sSelectedNodeKey.clear();
    const bool bActive = oTree.IsActiveNode(pNode);
    if (bShiftOnDoubleClick)
        emit editRequested(bActive ? PluginLibrary::GetPluginIDFromKey(sKey) : 0, bActive ? QString() : sKey);
    else if (bActive)
        emit runRequested(PluginLibrary::GetPluginIDFromKey(sKey));
    else
        emit activateRequested(sKey);
}

void PluginTreeController::OnRightReleased()
{
    QTreeWidgetItem* pNode = sSelectedNodeKey.isEmpty() ? nullptr : oTree.FindNode(sSelectedNodeKey);
    if (bMouseMoved || !pNode || oTree.IsRootNode(pNode))
        return;
    sMenuNodeKey = sSelectedNodeKey;
    sSelectedNodeKey.clear();
    if (oTree.IsActiveNode(pNode))
        emit activeMenuRequested(MenuPluginID());
    else
        emit notActiveMenuRequested();
}

bool PluginTreeController::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The viewport is compared by its remembered address: while the tree is
    // being destroyed, asking the tree for it would call into a half-gone object.
    if (pWatched != pViewport)
        return false;
    const auto* pMouse = dynamic_cast<QMouseEvent*>(pEvent);
    if (!pMouse)
        return false;
    switch (pEvent->type()) {
    case QEvent::MouseMove: {
        const QPoint oAt = TwipsAt(*pMouse);
        if (qAbs(oAt.x() - oLastMousePoint.x()) > kSteadyTwips ||
            qAbs(oAt.y() - oLastMousePoint.y()) > kSteadyTwips) {
            bMouseMoved = true;
            oLastMousePoint = oAt;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // The right button picks the node it opens the menu for (Qt's click
        // signals are for the left button only).
        if (pMouse->button() == Qt::RightButton) {
            QTreeWidgetItem* pNode = oTree.itemAt(pMouse->position().toPoint());
            sSelectedNodeKey = pNode ? oTree.KeyOf(pNode) : QString();
            bMouseMoved = false;
            oLastMousePoint = TwipsAt(*pMouse);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (pMouse->button() == Qt::RightButton)
            OnRightReleased();
        break;
    case QEvent::MouseButtonDblClick:
        // The tree's double-click signal comes after this, without the keys.
        bShiftOnDoubleClick = pMouse->modifiers().testFlag(Qt::ShiftModifier);
        break;
    default:
        break;
    }
    return false;
}
