#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class PluginTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the mouse does in the plugin tree. A click opens or closes a branch
// and picks the node; a double click runs an active plugin or opens the
// activation dialog of a non-active one, unless the pointer wandered between
// the clicks; the right button opens the menu of the node under it. The node
// a menu was opened for is remembered, since Qt's menus do not block and the
// tree may change before an item is chosen.
class PluginTreeController : public QObject {
    Q_OBJECT

public:
    explicit PluginTreeController(PluginTreeWidget& oTree, QObject* pParent = nullptr);

    // The node the last menu was opened for; "" before any.
    QString MenuNodeKey() const { return sMenuNodeKey; }
    // The active plugin the last menu was opened for, 0 for a non-active one.
    qint16 MenuPluginID() const;

signals:
    void runRequested(qint16 iPluginID);
    void activateRequested(const QString& sKey);
    // A double click with Shift held opens the plugin in the wizard.
    void editRequested(qint16 iPluginID, const QString& sKey);
    void activeMenuRequested(qint16 iPluginID);
    void notActiveMenuRequested();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnClicked(QTreeWidgetItem* pNode);
    void OnDoubleClicked();
    void OnRightReleased();

    PluginTreeWidget& oTree;
    QWidget* pViewport;
    QString sSelectedNodeKey;
    QString sMenuNodeKey;
    bool bMouseMoved = false;
    bool bShiftOnDoubleClick = false;
    QPoint oLastMousePoint; // twips
};
