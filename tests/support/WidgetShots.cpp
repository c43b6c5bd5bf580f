#include "WidgetShots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

QString SaveScreenshot(QWidget* pWindow, const QString& sName)
{
    const QString sFolder = QStringLiteral(ORVANE_SCREENSHOT_DIR);
    if (!pWindow || !QDir().mkpath(sFolder))
        return {};
    const QString sPath = sFolder + u'/' + sName + QStringLiteral(".png");
    return pWindow->grab().save(sPath, "PNG") ? sPath : QString();
}
