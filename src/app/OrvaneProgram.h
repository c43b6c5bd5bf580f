#pragma once

// The program's life: one instance per user, the tray and the main window,
// command lines from the shell and from later starts, and the orderly end
// (the tray's "E&xit", a termination signal, the end of the desktop session).

#include "TrayCommands.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class HistoryService;
class PageRenderer;
class frmDebug;
class frmMain;
class frmTray;
class frmWizard;
class SingleInstance;
class WizardHost;

class OrvaneProgram : public QObject, public TrayCommands {
    Q_OBJECT

public:
    enum class StartResult { Running, HandedOver, Failed };

    OrvaneProgram();
    ~OrvaneProgram() override;

    // The start: hands the arguments to a running instance, or becomes the
    // running instance with its tray icon and main window.
    StartResult Start(const QStringList& cArguments);
    // Every token goes to the activation dialog.
    void ProcessCommandLine(const QString& sCommand);
    void ExitProgram() override;

    bool bProgramEnding = false;
    frmMain* MainWindow() const { return pMain.get(); }
    frmTray* Tray() const { return pTray.get(); }

    // TrayCommands
    QList<PluginEntry> ActivePluginEntries() const override;
    void GoHomePage() override;
    void GoFindMorePlugins() override;
    void OpenGoURL(qint16 iPluginID) override;
    void RunPlugins(qint16 iPluginID) override;
    void OpenMainWindow() override;

    // The Plugin Wizard: the open one comes to the front, else a new one opens.
    frmWizard* OpenWizard();

private:
    void HandOverReceived(const QString& sText);
    // "Unable to save configuration", shown once the save that failed is over.
    void ConfigurationNotSaved(const QString& sText);
    void ShowAbout();
    void StartValueHistory();
    void OpenOptions();
    // "Clear the browser data" of the options dialog.
    void ClearBrowserData();

    std::unique_ptr<SingleInstance> oInstance;
    std::unique_ptr<frmTray> pTray;
    std::unique_ptr<frmMain> pMain;
    // The values the plugins read; it outlives the main window, whose last
    // pass hands it what it read, and waits for its writes at the end.
    std::unique_ptr<HistoryService> oHistory;
    // Renders the pages of plugins that run their scripts, for the engine
    // and the wizard; its helper starts with the first such page.
    std::unique_ptr<PageRenderer> oRenderer;
    // New plugins from the wizard join the main window's library.
    std::unique_ptr<WizardHost> oWizardHost;
    // Reads the main window's timer and idle monitor; it closes by itself
    // only when the user closes it.
    QPointer<frmDebug> pDebug;
    bool bTrayIconAdded = false;
    bool bConfigurationMessageWaiting = false;
};
