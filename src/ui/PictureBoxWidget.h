#pragma once

#include "modImage.h"

#include <QImage>
#include <QSize>
#include <QWidget>

// A borderless box that shows one picture at its own size and sizes itself
// to it. While it has never held a picture it keeps the size it was designed
// with; emptied later, it keeps its last size.
class PictureBoxWidget : public QWidget, public PictureBox {
    Q_OBJECT

public:
    PictureBoxWidget(const QSize& oDesignedTwips, QWidget* pParent);

    void SetPicture(const QImage& oPicture) override;
    void ClearPicture() override;
    QImage Picture() const override { return oImage; }

    // The box's size in twips, as the window layouts measure it.
    QSize TwipsSize() const { return oTwips; }
    void MoveToTwips(int lLeft, int lTop);
    int LeftTwips() const { return lLeft; }
    int TopTwips() const { return lTop; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QImage oImage;
    QSize oTwips;
    int lLeft = 0;
    int lTop = 0;
};
