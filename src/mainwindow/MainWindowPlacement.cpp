#include "MainWindowPlacement.h"

#include <algorithm>

namespace MainWindowPlacement {

QRect StartFrame(const modConfiguration::Settings& oSettings, int lWorkAreaRight, int lWorkAreaBottom)
{
    if (oSettings.WindowW <= 0 || oSettings.WindowH <= 0)
        return QRect(lWorkAreaRight - kStartWidth - 450, 900, kStartWidth, kDesignedHeight);
    // A window wider or taller than the work area shrinks to it; one that
    // hangs over an edge comes back inside.
    const int lWidth = std::min(oSettings.WindowW, lWorkAreaRight);
    const int lLeft = std::min(std::max(oSettings.WindowX, 0), lWorkAreaRight - lWidth);
    const int lHeight = std::min(oSettings.WindowH, lWorkAreaBottom);
    const int lTop = std::min(std::max(oSettings.WindowY, 0), lWorkAreaBottom - lHeight);
    return QRect(lLeft, lTop, lWidth, lHeight);
}

void StoreFrame(modConfiguration::Settings& oSettings, const QRect& oFrame)
{
    oSettings.WindowX = oFrame.x();
    oSettings.WindowY = oFrame.y();
    oSettings.WindowW = oFrame.width();
    oSettings.WindowH = oFrame.height();
}

} // namespace MainWindowPlacement
