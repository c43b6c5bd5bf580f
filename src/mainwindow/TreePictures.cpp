/*
 * Paints the plugin tree's small square icons in code from a picture name. TreePicture maps the
 * name to a private kind, paints on a transparent square with antialiasing, and wraps the result
 * in an icon. Each helper draws one shape on the painter it is given and leaves its pen and brush
 * set. Some kinds stack helpers, such as the pin over a plain leaf. A name that matches no kind
 * returns before anything is drawn.
 */
#include "TreePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Side of every tree icon in pixels; every shape's coordinates are laid out for this square.
constexpr int kSize = 16;

// A folder with its tab; an open one shows its front flap tilted forward.
void DrawFolder(QPainter& oPainter, bool bOpen)
{
    const QColor oEdge(150, 110, 20);
    const QColor oBack(236, 190, 70);
    const QColor oFront(252, 216, 110);
    oPainter.setPen(QPen(oEdge, 1));

    // The back panel carries the tab: it runs flat to x 6.5, steps down to y 5 by x 8, then runs
    // along the panel's top edge at y 5.
    QPainterPath oBackShape;
    oBackShape.moveTo(1.5, 3.5);
    oBackShape.lineTo(6.5, 3.5);
    oBackShape.lineTo(8.0, 5.0);
    oBackShape.lineTo(14.5, 5.0);
    oBackShape.lineTo(14.5, 13.5);
    oBackShape.lineTo(1.5, 13.5);
    oBackShape.closeSubpath();
    oPainter.setBrush(oBack);
    oPainter.drawPath(oBackShape);

    QPainterPath oFrontShape;
    // Open: the front flap starts lower at y 7.5 and leans right past the back panel to x 15.5,
    // which draws it tilted forward; closed, it is a plain rectangle over the back panel.
    if (bOpen) {
        oFrontShape.moveTo(3.5, 7.5);
        oFrontShape.lineTo(15.5, 7.5);
        oFrontShape.lineTo(13.0, 13.5);
        oFrontShape.lineTo(1.5, 13.5);
    } else {
        oFrontShape.moveTo(1.5, 6.5);
        oFrontShape.lineTo(14.5, 6.5);
        oFrontShape.lineTo(14.5, 13.5);
        oFrontShape.lineTo(1.5, 13.5);
    }
    oFrontShape.closeSubpath();
    oPainter.setBrush(oFront);
    oPainter.drawPath(oFrontShape);
}

// A leaf pointing up and to the right, with its middle vein and stalk.
void DrawLeaf(QPainter& oPainter, const QColor& oFill, const QColor& oEdge)
{
    QPainterPath oShape;
    oShape.moveTo(2.5, 13.5);
    // Two cubic curves meet at the tip (14, 2) and at the base (2.5, 13.5), which makes the
    // pointed leaf outline.
    oShape.cubicTo(1.5, 6.0, 6.0, 2.0, 14.0, 2.0);
    oShape.cubicTo(14.0, 10.0, 10.0, 14.5, 2.5, 13.5);
    oShape.closeSubpath();
    oPainter.setPen(QPen(oEdge, 1));
    oPainter.setBrush(oFill);
    oPainter.drawPath(oShape);

    oPainter.setPen(QPen(oEdge, 1));
    // One line from the bottom left corner past the base to (11, 5) draws the stalk outside the
    // leaf and the vein inside it.
    oPainter.drawLine(QPointF(1.0, 15.0), QPointF(11.0, 5.0));
}

// A red drawing pin stuck into the top left of the leaf.
void DrawPin(QPainter& oPainter)
{
    // The needle is drawn before the head, so the head covers the needle's upper end.
    oPainter.setPen(QPen(QColor(90, 90, 90), 1.2));
    oPainter.drawLine(QPointF(5.0, 6.0), QPointF(7.5, 8.5));
    oPainter.setPen(QPen(QColor(130, 0, 0), 1));
    oPainter.setBrush(QColor(220, 30, 30));
    oPainter.drawEllipse(QRectF(0.5, 0.5, 6.0, 6.0));
    oPainter.setPen(Qt::NoPen);
    oPainter.setBrush(QColor(255, 170, 170));
    oPainter.drawEllipse(QRectF(2.0, 2.0, 2.0, 2.0));
}

// A leaf that has stopped working: faded, with a crack across it and a red
// badge with a white bar in the bottom right corner.
void DrawBrokenLeaf(QPainter& oPainter)
{
    // The plain leaf in faded colours is the base; the crack and badge are drawn over it in the
    // painter's current state.
    DrawLeaf(oPainter, QColor(196, 186, 120), QColor(120, 105, 50));
    oPainter.setPen(QPen(QColor(120, 105, 50), 1.2));
    oPainter.drawPolyline(
        QPolygonF({QPointF(7.0, 3.0), QPointF(8.5, 6.0), QPointF(6.5, 7.5), QPointF(8.0, 10.0)}));
    oPainter.setPen(QPen(QColor(140, 0, 0), 1));
    oPainter.setBrush(QColor(215, 35, 35));
    oPainter.drawEllipse(QRectF(8.5, 8.5, 7.0, 7.0));
    oPainter.setPen(QPen(Qt::white, 1.6));
    // The white bar lies across the badge's centre at y 12, which is the middle of the circle from
    // 8.5 to 15.5.
    oPainter.drawLine(QPointF(10.3, 12.0), QPointF(13.7, 12.0));
}

} // namespace

// Names are compared exactly and with case, so "leaf" gives an empty icon. The pixmap is made only
// after a name has matched.
QIcon TreePicture(const QString& sName)
{
    enum class Kind { Open, Closed, Leaf, LeafPin, LeafExpired, LeafBroken };
    Kind kind;
    if (sName == u"Open")
        kind = Kind::Open;
    else if (sName == u"Closed")
        kind = Kind::Closed;
    else if (sName == u"Leaf")
        kind = Kind::Leaf;
    else if (sName == u"LeafPin")
        kind = Kind::LeafPin;
    else if (sName == u"LeafExpired")
        kind = Kind::LeafExpired;
    else if (sName == u"LeafBroken")
        kind = Kind::LeafBroken;
    else
        return {};

    QPixmap oPixmap(kSize, kSize);
    oPixmap.fill(Qt::transparent);
    {
        QPainter oPainter(&oPixmap);
        oPainter.setRenderHint(QPainter::Antialiasing);
        switch (kind) {
        case Kind::Open:
        case Kind::Closed:
            // Both folder kinds share one drawing; the flag picks the tilted front flap.
            DrawFolder(oPainter, kind == Kind::Open);
            break;
        case Kind::Leaf:
            DrawLeaf(oPainter, QColor(80, 170, 60), QColor(30, 100, 30));
            break;
        case Kind::LeafPin:
            DrawLeaf(oPainter, QColor(80, 170, 60), QColor(30, 100, 30));
            DrawPin(oPainter);
            break;
        case Kind::LeafExpired:
            // Expired is the plain leaf shape in duller colours, with no pin or badge.
            DrawLeaf(oPainter, QColor(165, 140, 100), QColor(110, 90, 60));
            break;
        case Kind::LeafBroken:
            DrawBrokenLeaf(oPainter);
            break;
        }
    }
    return QIcon(oPixmap);
}
