/*
 * MnemonicLabel replaces QLabel's painting with the style's drawItemText using TextShowMnemonic,
 * and sizeHint measures with the same flags, so the size fits what is drawn. LinkLabel only
 * restyles that label and emits clicked on a left release inside it.
 */
#include "WizardLabels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

MnemonicLabel::MnemonicLabel(const QString& sText, QWidget* pParent) : QLabel(sText, pParent)
{
    // Plain text, so markup in the caption is shown as written and "&" is handled only by the
    // drawing flags.
    setTextFormat(Qt::PlainText);
}

int MnemonicLabel::DrawFlags() const
{
    // visualAlignment swaps left and right for right-to-left layouts, matching how the style
    // places text.
    return int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextShowMnemonic |
           (wordWrap() ? Qt::TextWordWrap : 0);
}

QSize MnemonicLabel::sizeHint() const
{
    // Measured as drawn: "&" takes no room of its own.
    const QRect oBounds =
        fontMetrics().boundingRect(QRect(0, 0, wordWrap() ? width() : 10000, 10000), DrawFlags(), text());
    const QMargins oMargins = contentsMargins();
    // Adds the contents margins and then margin() on each side, the same area paintEvent draws in.
    return oBounds.size().grownBy(oMargins) + QSize(2 * margin(), 2 * margin());
}

void MnemonicLabel::paintEvent(QPaintEvent*)
{
    QPainter oPainter(this);
    const QRect oArea = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&oPainter, oArea, DrawFlags(), palette(), isEnabled(), text(), foregroundRole());
}

LinkLabel::LinkLabel(const QString& sText, QWidget* pParent) : MnemonicLabel(sText, pParent)
{
    QFont oFont = font();
    oFont.setUnderline(true);
    setFont(oFont);
    QPalette oPalette = palette();
    oPalette.setColor(QPalette::WindowText, QColor(0, 0, 0xcc));
    setPalette(oPalette);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* pEvent)
{
    MnemonicLabel::mouseReleaseEvent(pEvent);
    // Only a release still inside the label counts, so dragging off it before letting go clicks
    // nothing.
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
        emit clicked();
}
