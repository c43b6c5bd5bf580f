/*
 * A picture box keeps its size and position in twips beside its pixel geometry. The designed twips
 * size sets the first pixel size, each picture sets both sizes from its pixels, and positions are
 * kept in twips and converted when the box moves.
 */
#include "PictureBoxWidget.h"

#include "ScreenTwips.h"

#include <QPainter>

PictureBoxWidget::PictureBoxWidget(const QSize& oDesignedTwips, QWidget* pParent)
    : QWidget(pParent), oTwips(oDesignedTwips)
{
    setFixedSize(TwipsToPixelsX(oTwips.width()), TwipsToPixelsY(oTwips.height()));
}

void PictureBoxWidget::SetPicture(const QImage& oPicture)
{
    // A null image only clears the box, so its previous size stays.
    if (oPicture.isNull()) {
        ClearPicture();
        return;
    }
    oImage = oPicture;
    setFixedSize(oImage.size());
    // Twips come from the pixel size at the current screen DPI. For example, at 96 dpi there are
    // 15 twips per pixel, so 32 pixels give 480 twips.
    oTwips = QSize(PixelsToTwipsX(oImage.width()), PixelsToTwipsY(oImage.height()));
    update();
}

void PictureBoxWidget::ClearPicture()
{
    oImage = QImage();
    update();
}

void PictureBoxWidget::MoveToTwips(int lNewLeft, int lNewTop)
{
    // The position is stored in twips, so LeftTwips and TopTwips return what was given rather than
    // a value rounded through pixels.
    lLeft = lNewLeft;
    lTop = lNewTop;
    move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
}

void PictureBoxWidget::paintEvent(QPaintEvent*)
{
    if (oImage.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), oImage);
}
