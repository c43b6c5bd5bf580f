#pragma once

// Window geometry is kept in twips (1440 per inch), as the plugin files and
// settings store it, and turned into pixels with the screen's DPI.

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

double TwipsPerPixelX();
double TwipsPerPixelY();

int TwipsToPixelsX(int lTwips);
int TwipsToPixelsY(int lTwips);
int PixelsToTwipsX(int lPixels);
int PixelsToTwipsY(int lPixels);

class QWidget;

// Places a child widget, in twips.
void SetGeometryTwips(QWidget* pWidget, int lLeft, int lTop, int lWidth, int lHeight);

// The screen that holds the tray: the whole screen and the part of it the
// panels leave free, in twips.
QRect ScreenTwips();
QRect WorkAreaTwips();

// Text measured in a font, in twips.
int TextWidthTwips(const QFont& oFont, const QString& sText);
int TextHeightTwips(const QFont& oFont, const QString& sText);

// The width a window needs for the window manager to draw sTitle whole in
// its title bar, beside the window's icon and boxes, frame included.
int TitleBarWidthTwips(const QString& sTitle);

// The text cut down step by step (its last four characters give way to
// "...") while fits() says no, stopping at three characters or less: a
// text down to "..." and still too wide would otherwise loop for ever.
QString ShortenText(const QString& sText, const std::function<bool(const QString&)>& fits);

// Verdana 8.25 where it is installed, else the desktop's sans-serif at the
// same size: the windows were laid out for a wide, legible face.
QFont AlertFont(bool bBold);
// Tahoma 8.25 underlined, or the sans-serif stand-in.
QFont ExtraTextFont();
