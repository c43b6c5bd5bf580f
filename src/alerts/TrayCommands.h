#pragma once

// What the tray menu asks of the rest of the program.

#include <QList>
#include <QString>

class TrayCommands {
public:
    struct PluginEntry {
        qint16 iPluginID = 0;
        QString sTitle;
    };

    virtual ~TrayCommands() = default;
    // The active plugins in the order they run.
    virtual QList<PluginEntry> ActivePluginEntries() const = 0;
    virtual void GoHomePage() = 0;
    virtual void GoFindMorePlugins() = 0;
    // Opens the plugin's page in the browser (its questions first, when it has any).
    virtual void OpenGoURL(qint16 iPluginID) = 0;
    // A forced update pass: 0 runs every active plugin.
    virtual void RunPlugins(qint16 iPluginID) = 0;
    // Shows the main window and brings it to the front.
    virtual void OpenMainWindow() = 0;
    virtual void ExitProgram() = 0;
};
