#include "ScreenTwips.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kAlertPointSize = 8.25;

QScreen* TrayScreen()
{
    return QGuiApplication::primaryScreen();
}

double TwipsPerPixel(bool bHorizontal)
{
    const QScreen* pScreen = TrayScreen();
    const double dDpi =
        pScreen ? (bHorizontal ? pScreen->logicalDotsPerInchX() : pScreen->logicalDotsPerInchY()) : 96.0;
    return kTwipsPerInch / (dDpi > 0 ? dDpi : 96.0);
}

QRect ToTwips(const QRect& oPixels)
{
    return {PixelsToTwipsX(oPixels.x()), PixelsToTwipsY(oPixels.y()), PixelsToTwipsX(oPixels.width()),
            PixelsToTwipsY(oPixels.height())};
}

QString FamilyOr(const QString& sFamily)
{
    // Asking the font database goes through fontconfig's substitutions, and
    // every alert window asks: the answer is kept for the program's life.
    static QHash<QString, QString> cChosen;
    if (const auto it = cChosen.constFind(sFamily); it != cChosen.constEnd())
        return *it;
    const QString sChosen = QFontDatabase::hasFamily(sFamily)
                                ? sFamily
                                : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    cChosen.insert(sFamily, sChosen);
    return sChosen;
}

} // namespace

double TwipsPerPixelX()
{
    return TwipsPerPixel(true);
}

double TwipsPerPixelY()
{
    return TwipsPerPixel(false);
}

int TwipsToPixelsX(int lTwips)
{
    return int(std::lround(lTwips / TwipsPerPixelX()));
}

int TwipsToPixelsY(int lTwips)
{
    return int(std::lround(lTwips / TwipsPerPixelY()));
}

int PixelsToTwipsX(int lPixels)
{
    return int(std::lround(lPixels * TwipsPerPixelX()));
}

int PixelsToTwipsY(int lPixels)
{
    return int(std::lround(lPixels * TwipsPerPixelY()));
}

void SetGeometryTwips(QWidget* pWidget, int lLeft, int lTop, int lWidth, int lHeight)
{
    pWidget->setGeometry(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop), TwipsToPixelsX(lWidth),
                         TwipsToPixelsY(lHeight));
}

QRect ScreenTwips()
{
    const QScreen* pScreen = TrayScreen();
    return pScreen ? ToTwips(pScreen->geometry()) : QRect();
}

QRect WorkAreaTwips()
{
    const QScreen* pScreen = TrayScreen();
    return pScreen ? ToTwips(pScreen->availableGeometry()) : QRect();
}

int TextWidthTwips(const QFont& oFont, const QString& sText)
{
    return PixelsToTwipsX(QFontMetrics(oFont).horizontalAdvance(sText));
}

int TextHeightTwips(const QFont& oFont, const QString& sText)
{
    const QFontMetrics metrics(oFont);
    const int iLines = int(sText.count(u'\n')) + 1;
    return PixelsToTwipsY(metrics.height() * iLines);
}

int TitleBarWidthTwips(const QString& sTitle)
{
    // Window managers draw the caption in a font of their own, mostly the
    // desktop's sans-serif in bold at about the program's size (a little
    // room is kept for one a bit wider), and most draw the window's icon and
    // three boxes whatever the window asks for, each about a caption high,
    // with a frame of a few pixels each side.
    QFont oFont = QGuiApplication::font();
    oFont.setBold(true);
    const QFontMetrics oMetrics(oFont);
    const int iText = oMetrics.horizontalAdvance(sTitle) * 23 / 20;
    return PixelsToTwipsX(iText + 4 * (oMetrics.height() + 8) + 40);
}

QString ShortenText(const QString& sText, const std::function<bool(const QString&)>& fits)
{
    QString sShown = sText;
    while (sShown.size() > 3 && !fits(sShown))
        sShown = sShown.left(sShown.size() - 4) + QStringLiteral("...");
    return sShown;
}

QFont AlertFont(bool bBold)
{
    QFont oFont(FamilyOr(QStringLiteral("Verdana")));
    oFont.setPointSizeF(kAlertPointSize);
    oFont.setBold(bBold);
    return oFont;
}

QFont ExtraTextFont()
{
    QFont oFont(FamilyOr(QStringLiteral("Tahoma")));
    oFont.setPointSizeF(kAlertPointSize);
    oFont.setUnderline(true);
    return oFont;
}
