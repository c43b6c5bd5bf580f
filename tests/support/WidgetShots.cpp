/*
 * Grabs a widget or the primary screen as PNG into a folder fixed at build time, creating the
 * folder when needed. An empty path reports any failure.
 */
#include "WidgetShots.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

QString ShotPath(const QString& sName)
{
    const QString sFolder = QStringLiteral(ORVANE_SCREENSHOT_DIR);
    // mkpath also succeeds when the folder already exists; on failure the empty path makes both
    // callers give up.
    if (!QDir().mkpath(sFolder))
        return {};
    return sFolder + u'/' + sName + QStringLiteral(".png");
}

} // namespace

QString SaveScreenshot(QWidget* pWindow, const QString& sName)
{
    const QString sPath = pWindow ? ShotPath(sName) : QString();
    if (sPath.isEmpty())
        return {};
    return pWindow->grab().save(sPath, "PNG") ? sPath : QString();
}

QString SaveScreenScreenshot(const QString& sName)
{
    QScreen* pScreen = QGuiApplication::primaryScreen();
    const QString sPath = pScreen ? ShotPath(sName) : QString();
    if (sPath.isEmpty())
        return {};
    return pScreen->grabWindow(0).save(sPath, "PNG") ? sPath : QString();
}
