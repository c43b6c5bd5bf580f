#pragma once

// What the alert window tests share: the browser stand-in, a logo drawn for
// the tests, and ways to drive a popup's ticks without waiting for them.

#include "BrowserRecorder.h"
#include "TrayCommands.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class AlertWindowBase;
class frmOrvane;
class QWidget;

// The tray menu's commands going nowhere: for a tray whose menu is not the
// point of the test.
class NoTrayCommands : public TrayCommands {
public:
    QList<PluginEntry> ActivePluginEntries() const override { return {}; }
    void GoHomePage() override {}
    void GoFindMorePlugins() override {}
    void OpenGoURL(qint16) override {}
    void RunPlugins(qint16) override {}
    void OpenMainWindow() override {}
    void ExitProgram() override {}
};

// A small logo like the ones plugins carry, drawn here.
QImage DrawLogo();
// The logo saved as a PNG file in sFolder; the path.
QString WriteLogo(const QString& sFolder);

// A weather alert as a plugin would fill it: title, logo, the time, and
// three items, one of them long enough to wrap.
void FillRealisticAlert(AlertWindowBase& oWindow, const QString& sFolder);

// Stops the popup's own timer so that the test gives the ticks.
void FreezeTicks(frmOrvane* pPopup);
// Ticks until the popup has slid to its place; the ticks it took.
int TickUntilArrived(frmOrvane* pPopup);

// Lets closed windows go away.
void DeleteClosedWindows();

// A window's outer edges in pixels.
int BottomEdge(const QWidget* pWindow);
