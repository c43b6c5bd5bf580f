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
class ProgramAssembly;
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
    frmMain* MainWindow() const;
    frmTray* Tray() const { return pTray.get(); }
    // The program's parts; null before the start.
    ProgramAssembly* Parts() const { return pParts.get(); }

    // TrayCommands
    QList<PluginEntry> ActivePluginEntries() const override;
    void GoHomePage() override;
    void GoFindMorePlugins() override;
    void OpenGoURL(qint16 iPluginID) override;
    void RunPlugins(qint16 iPluginID) override;
    void OpenMainWindow() override;

    // The Plugin Wizard: the open one comes to the front, else a new one opens.
    frmWizard* OpenWizard();
    // "Edit…": the wizard with the plugin file loaded, whose Finish writes
    // it back in place; an open wizard only comes to the front.
    frmWizard* EditPlugin(const QString& sPluginFile);
    // "Export…": a readable copy of the plugin where the user chooses.
    void ExportPlugin(const QString& sPluginFile, const QString& sTitle);

private:
    void HandOverReceived(const QString& sText);
    // A save that failed ("Unable to save configuration" and the like),
    // shown once the work that saved is over, without waiting for the user.
    void ShowSaveNotice(const QString& sText);
    void ShowAbout();
    void StartValueHistory();
    void OpenOptions();
    // "Clear the browser data" of the options dialog.
    void ClearBrowserData();

    std::unique_ptr<SingleInstance> oInstance;
    std::unique_ptr<frmTray> pTray;
    std::unique_ptr<ProgramAssembly> pParts;
    // The values the plugins read; it outlives the program's parts, whose
    // last pass hands it what it read, and waits for its writes at the end.
    std::unique_ptr<HistoryService> oHistory;
    // Renders the pages of plugins that run their scripts, for the engine
    // and the wizard; its helper starts with the first such page.
    std::unique_ptr<PageRenderer> oRenderer;
    // New plugins from the wizard join the library.
    std::unique_ptr<WizardHost> oWizardHost;
    // Reads the update timer and the idle monitor; it closes by itself only
    // when the user closes it.
    QPointer<frmDebug> pDebug;
    bool bTrayIconAdded = false;
};
