#pragma once

#include "modConfiguration.h"

#include <QRect>

// Where the main window sits, in twips with its frame, as the settings keep
// it: the designed size near the top right at the first start, the stored
// place held inside the work area afterwards, and the place written back at
// exit.
namespace MainWindowPlacement {

// The window as designed, frame included, and what the frame takes of it.
constexpr int kDesignedWidth = 4455;
// The width at the first start: the designed width cut the titles of most
// plugins ("Orvane Demo Exchange - ..."); this one shows a title of some 45
// characters whole. The user's own width is kept from then on.
constexpr int kStartWidth = 6300;
constexpr int kDesignedHeight = 5580;
constexpr int kFrameWidth = 90;
constexpr int kFrameHeight = 90 + 270;
// The smallest the user may make the window, frame included, in pixels.
constexpr int kMinimumWidth = 305;
constexpr int kMinimumHeight = 125;

// The frame at start, from the stored values and the work area's right and
// bottom edges.
QRect StartFrame(const modConfiguration::Settings& oSettings, int lWorkAreaRight, int lWorkAreaBottom);

// Writes the frame into the stored values.
void StoreFrame(modConfiguration::Settings& oSettings, const QRect& oFrame);

} // namespace MainWindowPlacement
