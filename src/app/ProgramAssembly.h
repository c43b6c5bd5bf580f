#pragma once

// The program put together: the one place that makes the engine's parts and
// wires them to the windows. It owns the transfer object, the makers of the
// alert windows and of the questions dialogs, the popups' placement and the
// alert presenter that works it, the engine context, the idle monitor, the
// plugin library, the update scheduler with its 15-second timer, the health
// monitor beside it, the ways alerts go besides the windows, the main window
// and its commands. Below app/ every class
// gets these from here, by reference or through the interfaces and signals
// connected here; the settings' changes reach the parts the same way, and
// the program's own state goes back into the settings from here.

#include "AlertPresenter.h"
#include "AlertWays.h"
#include "EngineContext.h"
#include "HealthMonitor.h"
#include "PluginLibrary.h"
#include "QuestionsFormMaker.h"
#include "UpdateScheduler.h"
#include "modConfiguration.h"
#include "modIdle.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <memory>

class frmMain;
class frmTray;
class MainWindowCommands;

class ProgramAssembly : public QObject, public LibraryHost, public SchedulerView {
    Q_OBJECT

public:
    // The idle source is the desktop's unless one is given (tests).
    explicit ProgramAssembly(std::unique_ptr<IdleSource> oIdleSource = CreateDesktopIdleSource());
    ~ProgramAssembly() override;

    // The tray of the running program: it follows the status, the status
    // text and the active plugins from now on. Before Load.
    void AttachTray(frmTray& oTray);
    // The start-up: folders, plugins, settings (with the status and the
    // branches they hold), placement, the timer.
    void Load();
    // The program is ending: no more update passes, and the main window may
    // close.
    void StopUpdates();
    // The end: the main window's placement and the settings are saved, every
    // plugin hears that the program is ending, the main window closes.
    void SaveAndClose();

    frmMain& MainWindow() { return *oMain; }
    MainWindowCommands& Commands() { return *oCommands; }
    PluginLibrary& Library() { return *oLibrary; }
    UpdateScheduler& Scheduler() { return *oScheduler; }
    HealthMonitor& Health() { return *oHealth; }
    EngineContext& Context() { return oContext; }
    AlertPresenter& Alerts() { return oAlerts; }
    AlertWays& Ways() { return *oWays; }
    modIdle& Idle() { return oIdle; }
    QTimer& UpdateTimer() { return tmrUpdate; }

    // LibraryHost
    void ShowMessage(const QString& sText) override;
    bool RecycleFile(const QString& sPath) override;
    void ResetMenu() override;
    void ReapplyUpdateStyle() override;
    bool DeferDeactivation(qint16 iPluginID) override;

    // SchedulerView
    void ProcessEvents() override;
    void TickLayout() override;
    void PresentQuestions(QuestionsForm* pForm) override;

signals:
    // The active plugins changed: the tray's menu lists them.
    void activePluginsChanged();

private:
    QWidget* MessageOwner() const;
    // The program's own state goes into the settings as it changes, so that
    // any save stores it: the status, the style, the branches.
    void RecordState();
    // What the settings hold of the program's state, put into effect (at start).
    void ApplyStoredState();

    QNetworkAccessManager oTransfer;
    PopupPlacement oPopups;
    AlertWindowMaker oAlertWindows{oTransfer, oPopups};
    AlertPresenter oAlerts{oAlertWindows};
    QuestionsFormMaker oQuestionsForms{oTransfer};
    // The plugin files' saves, in order, off the interface thread; the
    // parts end before it, and it writes what they queued before it ends.
    SerialWorker oFileWriter{QStringLiteral("orvane-files")};
    EngineContext oContext{oTransfer, oAlertWindows, oQuestionsForms, nullptr};
    modIdle oIdle;
    QTimer tmrUpdate;
    std::unique_ptr<frmMain> oMain;
    std::unique_ptr<PluginLibrary> oLibrary;
    std::unique_ptr<HealthMonitor> oHealth;
    std::unique_ptr<UpdateScheduler> oScheduler;
    std::unique_ptr<AlertWays> oWays;
    std::unique_ptr<MainWindowCommands> oCommands;
};
