/*
 * Draws the main window's pictures in code at run time. Each function paints a fresh pixmap or
 * image and returns it by value, and nothing is shared between calls. The two gradients share one
 * private routine that takes the size, the end colours and the direction. The arrow, link icons
 * and logo paint fixed shapes onto transparent canvases with antialiasing on.
 */
#include "ShellPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Fills the whole picture with a two-stop linear gradient: a vertical one runs from top to bottom,
// a horizontal one from left to right.
QPixmap Gradient(const QSize& oSize, const QColor& oFrom, const QColor& oTo, bool bVertical)
{
    // A zero or negative size would give a null pixmap that cannot be painted; expanding keeps at
    // least one pixel each way, so 0x20 becomes 1x20.
    QPixmap oPicture(oSize.expandedTo(QSize(1, 1)));
    QPainter painter(&oPicture);
    QLinearGradient oGradient(0, 0, bVertical ? 0 : oPicture.width(), bVertical ? oPicture.height() : 0);
    oGradient.setColorAt(0, oFrom);
    oGradient.setColorAt(1, oTo);
    painter.fillRect(oPicture.rect(), oGradient);
    return oPicture;
}

} // namespace

QPixmap TitleGradient(const QSize& oSize)
{
    return Gradient(oSize, QColor(232, 238, 247), QColor(255, 255, 255), false);
}

QPixmap ControlsGradient(const QSize& oSize)
{
    return Gradient(oSize, QColor(58, 96, 156), QColor(24, 46, 92), true);
}

QPixmap MenuArrow()
{
    QPixmap oArrow(9, 6);
    oArrow.fill(Qt::transparent);
    QPainter painter(&oArrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(64, 64, 64));
    // The triangle is 9 pixels wide along the top edge and points down to (4.5, 5.5), inside the
    // 6-pixel height.
    painter.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(9, 0), QPointF(4.5, 5.5)}));
    return oArrow;
}

QPixmap LinkPicture(LinkIcon icon)
{
    // The icons are outlines in a white 1.6-pixel pen, except the play triangle, which is filled.
    QPixmap oIcon(14, 14);
    oIcon.fill(Qt::transparent);
    QPainter painter(&oIcon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.6));
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case LinkIcon::FindMore: // a magnifying glass
        painter.drawEllipse(QPointF(5.5, 5.5), 4, 4);
        painter.drawLine(QPointF(8.5, 8.5), QPointF(12.5, 12.5));
        break;
    case LinkIcon::RunAll: { // a play triangle
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(12, 7), QPointF(3, 12)}));
        break;
    }
    case LinkIcon::CreateNew: // a plus
        painter.drawLine(QPointF(7, 2), QPointF(7, 12));
        painter.drawLine(QPointF(2, 7), QPointF(12, 7));
        break;
    }
    return oIcon;
}

QImage ProgramLogo()
{
    // ARGB keeps the space around the mark and the text transparent; the mark spans x 2 to 28 and
    // the name fills the box from x 32 to the right edge.
    QImage oLogo(96, 32, QImage::Format_ARGB32);
    oLogo.fill(Qt::transparent);
    QPainter painter(&oLogo);
    painter.setRenderHint(QPainter::Antialiasing);
    // An eye-shaped mark: the program watches pages.
    QPainterPath oEye;
    oEye.moveTo(2, 16);
    oEye.quadTo(15, 2, 28, 16);
    oEye.quadTo(15, 30, 2, 16);
    painter.fillPath(oEye, QColor(24, 46, 92));
    painter.setBrush(QColor(255, 196, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(15, 16), 5, 5);
    QFont oFont;
    oFont.setBold(true);
    oFont.setPixelSize(16);
    painter.setFont(oFont);
    painter.setPen(QColor(24, 46, 92));
    painter.drawText(QRectF(32, 0, 64, 32), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Orvane"));
    return oLogo;
}
