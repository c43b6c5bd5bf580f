/*
 * Helpers the alert window tests share: a logo drawn into an image and saved as PNG, a weather
 * alert filled in with that file as its logo, and ways to stop a popup's own timer and drive its
 * slide one tick at a time until it stops moving. Flushing deferred deletions and reading a
 * window's bottom edge serve the checks after windows close and after placement.
 */
#include "AlertFixture.h"

#include "AlertWindowBase.h"
#include "frmOrvane.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

QImage DrawLogo()
{
    QFont oFont;
    oFont.setBold(true);
    oFont.setPixelSize(12);
    const QString sName = QStringLiteral("Weather");
    const int iTextWidth = QFontMetrics(oFont).horizontalAdvance(sName);
    // 28 pixels for the sun badge, the measured text width, then 8 pixels of margin; 31 high so
    // the 30-pixel badge fits.
    QImage oLogo(28 + iTextWidth + 8, 31, QImage::Format_ARGB32);
    oLogo.fill(Qt::transparent);
    QPainter painter(&oLogo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient oSky(0, 0, 0, 31);
    oSky.setColorAt(0, QColor(66, 133, 244));
    oSky.setColorAt(1, QColor(25, 82, 170));
    QPainterPath oBadge;
    // The half-pixel inset keeps the antialiased outline inside the image.
    oBadge.addRoundedRect(QRectF(0.5, 0.5, oLogo.width() - 1, 30), 5, 5);
    painter.fillPath(oBadge, oSky);
    painter.setBrush(QColor(255, 204, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(15, 15.5), 8, 8);
    painter.setFont(oFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(28, 0, iTextWidth + 4, 31), Qt::AlignVCenter | Qt::AlignLeft, sName);
    return oLogo;
}

QString WriteLogo(const QString& sFolder)
{
    const QString sPath = QDir(sFolder).filePath(QStringLiteral("logo.png"));
    // An empty string when the PNG cannot be saved.
    return DrawLogo().save(sPath, "PNG") ? sPath : QString();
}

void FillRealisticAlert(AlertWindowBase& oWindow, const QString& sFolder)
{
    oWindow.SetTitle(QStringLiteral("Weather Watch - Springfield"));
    oWindow.SetLastUpdate(QDateTime::currentDateTime());
    oWindow.AddItem(QStringLiteral("Temperature"), QStringLiteral("21 °C"), 0);
    oWindow.AddItem(QStringLiteral("Conditions"), QStringLiteral("Partly cloudy, light south-west wind"), 1);
    oWindow.AddItem(
        QStringLiteral("Forecast"),
        QStringLiteral("Showers spreading from the west during the afternoon, heavy at times, "
                       "clearing by late evening to leave a cool night with patchy fog in the valleys "
                       "and a light frost in sheltered places."),
        2);
    oWindow.SetLogo(WriteLogo(sFolder));
}

void FreezeTicks(frmOrvane* pPopup)
{
    // Only a child timer named tmrAnimate is stopped; a popup without one keeps ticking on its
    // own.
    if (auto* pTimer = pPopup->findChild<QTimer*>(QStringLiteral("tmrAnimate")))
        pTimer->stop();
}

int TickUntilArrived(frmOrvane* pPopup)
{
    // Arrived: a tick no longer moves it.
    int iTicks = 0;
    for (;;) {
        const int iBefore = pPopup->y();
        pPopup->AnimateStep();
        ++iTicks;
        // The first tick never counts as arrival, even if it did not move the popup, so at least
        // two ticks are returned; a popup still moving after 10000 ticks gives -1.
        if (pPopup->y() == iBefore && iTicks > 1)
            return iTicks;
        if (iTicks > 10000)
            return -1;
    }
}

void DeleteClosedWindows()
{
    // Pending DeferredDelete events, as deleteLater posts them, are delivered now instead of
    // waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int BottomEdge(const QWidget* pWindow)
{
    // One past the last row: a window at y 100 and 50 high gives 150.
    return pWindow->y() + pWindow->height();
}
