/*
 * Builds the engine's parts in dependency order in the constructor, wires their signals to the
 * main window, the tray and the settings notifier, and tears them down in reverse. The assembly
 * itself is the LibraryHost and SchedulerView that the library and the scheduler are given, so
 * they reach message boxes, the tray menu and the event loop only through it. The calls run in
 * this order: AttachTray, then Load at start, then StopUpdates and SaveAndClose at the end. The
 * update timer runs only from Load until StopUpdates, and the destructor flushes the file writer
 * last.
 */
#include "ProgramAssembly.h"

#include "MainWindowCommands.h"
#include "MainWindowPlacement.h"
#include "PluginTreeWidget.h"
#include "QuestionsForm.h"
#include "frmMain.h"
#include "frmTray.h"
#include "modUtilitiesUi.h"

#include <QCoreApplication>

ProgramAssembly::ProgramAssembly(std::unique_ptr<IdleSource> oIdleSource)
    : oIdle(std::move(oIdleSource)), oMain(std::make_unique<frmMain>())
{
    // Set before the library is made, because the library is handed oContext and may write plugin
    // files through it.
    oContext.pFileWriter = &oFileWriter;
    PluginTreeWidget& oTree = *oMain->Tree();
    // The main window is built in the initializer list, because the library, the health monitor
    // and the scheduler all need its tree.
    oLibrary = std::make_unique<PluginLibrary>(oContext, oTree, *this);
    oHealth = std::make_unique<HealthMonitor>(*oLibrary, oTree, oAlerts);
    // Made after the health monitor and the library, which it takes by reference. The assembly is
    // passed as its SchedulerView.
    oScheduler = std::make_unique<UpdateScheduler>(*oLibrary, oTree, *this, oAlerts, *oHealth, oIdle);
    // Set only once the scheduler exists; the destructor clears it before the scheduler goes.
    oContext.pObserver = oScheduler.get();
    oWays = std::make_unique<AlertWays>(oTransfer, oAlerts, *oLibrary, *oScheduler);
    oCommands = std::make_unique<MainWindowCommands>(*oLibrary, *oScheduler, oAlertWindows, *oMain);
    oMain->Attach(*oCommands);

    frmMain* pMain = oMain.get();
    connect(oScheduler.get(), &UpdateScheduler::statusTextChanged, pMain, &frmMain::SetStatusText);
    connect(oScheduler.get(), &UpdateScheduler::statusChanged, pMain, &frmMain::ShowStatus);
    connect(oScheduler.get(), &UpdateScheduler::updateStyleChanged, pMain, &frmMain::ShowUpdateStyle);
    connect(oHealth.get(), &HealthMonitor::brokenCountChanged, pMain, &frmMain::ShowBrokenPlugins);
    // Connected after the main window's slots, so for the same signal the window updates first and
    // the settings are written after.
    RecordState();

    // Each part takes from the settings what concerns it.
    modConfiguration::SettingsNotifier* pSettings = &modConfiguration::Notifier();
    connect(pSettings, &modConfiguration::SettingsNotifier::changed, oHealth.get(),
            &HealthMonitor::ApplySettings);
    connect(pSettings, &modConfiguration::SettingsNotifier::changed, oScheduler.get(),
            &UpdateScheduler::ApplySettings);
    // oIdle is a plain member, so the assembly relays to it. The connection then ends with the
    // assembly.
    connect(pSettings, &modConfiguration::SettingsNotifier::changed, this,
            [this](const modConfiguration::Settings& oSettings) { oIdle.ApplySettings(oSettings); });
    connect(pSettings, &modConfiguration::SettingsNotifier::changed, oWays.get(), &AlertWays::ApplySettings);

    tmrUpdate.setObjectName(QStringLiteral("tmrUpdate"));
    // Not started here; Load starts it last, so no Tick runs before the plugins and settings are
    // loaded.
    tmrUpdate.setInterval(UpdateScheduler::kTickMilliseconds);
    connect(&tmrUpdate, &QTimer::timeout, this, [this] { oScheduler->Tick(); });
}

ProgramAssembly::~ProgramAssembly()
{
    // Stopped first, so no Tick reaches a part that is being reset below.
    tmrUpdate.stop();
    // The plugins may still hold questions dialogs; they go before the
    // windows' makers they were made with, and before the tree they are
    // shown in.
    oContext.pObserver = nullptr;
    // Ways and commands hold references to the scheduler and the library, so they go first. The
    // rest goes in reverse order of construction.
    oWays.reset();
    oCommands.reset();
    oScheduler.reset();
    oHealth.reset();
    oLibrary.reset();
    oMain.reset();
    // What the last cycles remembered is on disk before the program ends.
    oFileWriter.Finish();
}

void ProgramAssembly::AttachTray(frmTray& oTray)
{
    // Cleared again when the tray is destroyed, so the presenter never keeps a pointer to a
    // deleted tray.
    oAlerts.SetHistory(&oTray);
    oTray.GuidePopups(oAlerts.Placement());
    connect(oScheduler.get(), &UpdateScheduler::statusTextChanged, &oTray, &frmTray::ShowStatusText);
    connect(oScheduler.get(), &UpdateScheduler::statusChanged, &oTray, &frmTray::SetIcon);
    connect(this, &ProgramAssembly::activePluginsChanged, &oTray, &frmTray::ResetMenu);
    connect(&modConfiguration::Notifier(), &modConfiguration::SettingsNotifier::changed, &oTray,
            &frmTray::ApplySettings);
    // Only the in-memory settings change; the value reaches disk with the next SaveConfiguration.
    connect(&oTray, &frmTray::historyTrackChanged, this,
            [](bool bTrack) { modConfiguration::Current().HistoryEnabled = bTrack; });
    connect(&oTray, &QObject::destroyed, this, [this] { oAlerts.SetHistory(nullptr); });
}

void ProgramAssembly::RecordState()
{
    connect(oScheduler.get(), &UpdateScheduler::statusChanged, this, [this](bool bHere) {
        modConfiguration::Settings& oSettings = modConfiguration::Current();
        oSettings.Status = bHere;
        // Kept beside the status, so a later start can tell an away status the user chose from one
        // the idle monitor set.
        oSettings.StatusSetByIdleMonitor = oScheduler->bSetAsAwayByIdleMonitor;
    });
    connect(oScheduler.get(), &UpdateScheduler::updateStyleChanged, this,
            [](int iStyle) { modConfiguration::Current().OrvaneStyle = iStyle; });
    const auto recordBranches = [this] {
        modConfiguration::Settings& oSettings = modConfiguration::Current();
        oSettings.ExpandedActive = oMain->IsNodeExpanded(PluginTreeWidget::kActiveRoot);
        oSettings.ExpandedNotActive = oMain->IsNodeExpanded(PluginTreeWidget::kNotActiveRoot);
    };
    connect(oMain->Tree(), &QTreeWidget::itemExpanded, this, recordBranches);
    connect(oMain->Tree(), &QTreeWidget::itemCollapsed, this, recordBranches);
}

void ProgramAssembly::ApplyStoredState()
{
    // Taken out first: setting one branch records both.
    const modConfiguration::Settings& oSettings = modConfiguration::Current();
    // Example: stored true and true, tree both collapsed. Expanding the active branch records
    // ExpandedNotActive as false, so reading it afterwards would lose the true.
    const bool bActiveExpanded = oSettings.ExpandedActive;
    const bool bNotActiveExpanded = oSettings.ExpandedNotActive;
    oScheduler->SetMyStatus(oSettings.Status);
    oMain->SetNodeExpanded(PluginTreeWidget::kActiveRoot, bActiveExpanded);
    oMain->SetNodeExpanded(PluginTreeWidget::kNotActiveRoot, bNotActiveExpanded);
}

void ProgramAssembly::Load()
{
    oAlerts.Placement().UpdateWorkAreaRight();
    oAlerts.Placement().ResetStackBottom();
    oScheduler->SetMyStatus(oScheduler->GetMyStatus());
    // Here is the starting status. ApplyStoredState at the end of Load replaces it with the stored
    // one.
    oScheduler->SetMyStatus(true);
    oMain->Position();
    modConfiguration::CreateDirectoryStructure();
    oLibrary->LoadAllPlugins();
    // The tray attached before Load hears this and lists the plugins just loaded.
    ResetMenu();
    modConfiguration::LoadConfiguration();
    // After LoadConfiguration, so the status and branches come from the file rather than from
    // defaults.
    ApplyStoredState();
    oMain->PlaceAtStart(modConfiguration::Current());
    tmrUpdate.start();
}

void ProgramAssembly::StopUpdates()
{
    // bExiting is set before the timer stops, so a pass still running can see that the program is
    // ending.
    oScheduler->bExiting = true;
    tmrUpdate.stop();
    oMain->LetClose();
}

void ProgramAssembly::SaveAndClose()
{
    // A hidden window is parked left of the screen; that edge is stored and
    // the next start clamps it back inside.
    MainWindowPlacement::StoreFrame(modConfiguration::Current(), oMain->FrameToStore());
    // The frame is stored into the settings first, so this save includes it. The plugins are
    // flagged only after the save.
    modConfiguration::SaveConfiguration();
    for (const auto& oPlugin : oLibrary->ActivePlugins)
        oPlugin->bExiting = true;
    oMain->close();
}

QWidget* ProgramAssembly::MessageOwner() const
{
    // Null rather than a hidden window, so no box is owned by a window the user cannot see.
    return oMain->isVisible() ? oMain.get() : nullptr;
}

// ---- LibraryHost ----

void ProgramAssembly::ShowMessage(const QString& sText)
{
    ::ShowMessage(sText, MessageOwner());
}

bool ProgramAssembly::RecycleFile(const QString& sPath)
{
    return ::RecycleFile(sPath, MessageOwner());
}

void ProgramAssembly::ResetMenu()
{
    // Reaches the tray's ResetMenu through the connection made in AttachTray.
    emit activePluginsChanged();
}

void ProgramAssembly::ReapplyUpdateStyle()
{
    // Setting the current style again puts it back into effect.
    oScheduler->SetMyUpdateStyle(oScheduler->GetMyUpdateStyle());
}

bool ProgramAssembly::DeferDeactivation(qint16 iPluginID)
{
    return oScheduler->DeferDeactivation(iPluginID);
}

// ---- SchedulerView ----

void ProgramAssembly::ProcessEvents()
{
    // Pending events, timers and handlers can run inside this call, so a caller must expect the
    // program's state to have changed when it returns.
    QCoreApplication::processEvents();
}

void ProgramAssembly::TickLayout()
{
    oAlerts.Placement().UpdateWorkAreaRight();
    oMain->Resize();
}

void ProgramAssembly::PresentQuestions(QuestionsForm* pForm)
{
    // A null form is ignored. Initialize has to come before Show.
    if (!pForm)
        return;
    pForm->Initialize();
    pForm->Show();
}
