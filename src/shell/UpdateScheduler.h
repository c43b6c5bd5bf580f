#pragma once

// Drives every active plugin: the 15-second tick, the update pass with its
// dropped re-entry and deferred deactivations, the user's status (Here or
// Away) with the idle monitor, and the update style. Window-free: the status,
// its text and the style go out as signals that the main window and the tray
// subscribe to; its alerts go to an AlertSink (the program's alert presenter),
// its questions dialogs through SchedulerView.

#include "CycleOutcome.h"
#include "EngineContext.h"
#include "modConfiguration.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class AlertSink;
class AlertWindow;
class HistoryRecorder;
class clsPlugin;
class HealthMonitor;
class PluginLibrary;
class PluginTreeView;
class QuestionsForm;
class modIdle;

// What the scheduler needs of the program around it.
class SchedulerView {
public:
    virtual ~SchedulerView() = default;
    // Lets pending events run between plugins.
    virtual void ProcessEvents() = 0;
    // Refreshes the work area's right edge for the popups and lays the main
    // window out again (the first steps of a tick).
    virtual void TickLayout() = 0;
    // Initialises and shows a questions dialog and brings it to the front.
    virtual void PresentQuestions(QuestionsForm* pForm) = 0;
};

class UpdateScheduler : public QObject, public UpdateObserver {
    Q_OBJECT

public:
    static constexpr int kTickMilliseconds = 15000;

    // The alerts of a pass go to oAlerts; how each plugin fared goes to oHealth.
    UpdateScheduler(PluginLibrary& oLibrary, PluginTreeView& oTree, SchedulerView& oView, AlertSink& oAlerts,
                    HealthMonitor& oHealth, modIdle& oIdle);
    ~UpdateScheduler() override;

    bool bSetAsAwayByIdleMonitor = false;
    bool bExiting = false;

    // Where the values of each pass go when it ends; none by default.
    void SetHistoryRecorder(HistoryRecorder* pRecorder) { pHistory = pRecorder; }

    // One tick of tmrUpdate.
    void Tick();
    // One update pass; iPluginID 0 updates every active plugin. Dropped
    // while a pass runs.
    void Update(bool bForcedUpdate, qint16 iPluginID);
    bool IsUpdatePassRunning() const { return bUpdatePassRunning; }
    // During a pass: grey the node and deactivate the plugin when the pass
    // ends; true when it was put off. Outside a pass: false, nothing done.
    bool DeferDeactivation(qint16 iPluginID);

    // Whether passes go on while the user is Away (an alert that goes to the
    // phone only while Away needs them); off by default.
    void SetChecksWhileAway(bool bOn) { bChecksWhileAway = bOn; }
    void SetMyStatus(bool bHere);
    bool GetMyStatus() const { return bHere; }
    void SetMyUpdateStyle(int iStyle);
    int GetMyUpdateStyle() const { return iUpdateStyle; }
    // The settings took effect: the update style.
    void ApplySettings(const modConfiguration::Settings& oSettings);
    // Gives the active nodes the pictures of the current style, or of a
    // broken plugin, and their health tool tips (the health monitor's).
    void ApplyStyleToNodes();

    // UpdateObserver: the plugins report their cycles.
    void Updating(const QString& sTitle, qint16 iPluginID) override;
    void FinishedUpdating(qint16 iPluginID) override;
    void UpdateActiveBranchTitles() override;
    void RequestForcedUpdate(qint16 iPluginID) override;

signals:
    // The status text ("Ready", "Disabled", "Searching for updates: ...")
    // for the status bar and the tray's tool tip. A status's text comes
    // before the status itself.
    void statusTextChanged(const QString& sText);
    // Here or Away: the status menu's check, the labels, the tray's picture.
    void statusChanged(bool bHere);
    // One of the known styles: the style label and menu, and the setting
    // the program saves.
    void updateStyleChanged(int iStyle);

private:
    // What a plugin's cycle produced, kept until the pass shows it. A
    // questions dialog belongs to its plugin and may be answered, replaced or
    // gone with its plugin before the pass ends: only the plugin's id is
    // kept, and the dialog is looked up when it is time to show it.
    struct ProducedWindow {
        std::unique_ptr<AlertWindow> oAlertWindow;
        bool bQuestions = false;
        qint16 iPluginID = 0;
    };

    void SetNodeBold(qint16 iPluginID, bool bBold);
    // During a pass the status text, the status and the bold node change
    // with every plugin: they reach the screen at most once a frame, and as
    // they stand when the pass ends. Outside a pass at once.
    void ShowSoon();
    void ShowNow();
    // A node's picture and tool tip from its plugin's style and health.
    void ShowNode(const QString& sNodeKey, const clsPlugin* pPlugin);
    bool FillsStickyWindow(bool bPluginSticky) const;
    // False when the program began to end meanwhile; what was not shown is
    // closed then.
    bool PresentProduced(std::vector<ProducedWindow>& cProduced);
    static void DiscardProduced(std::vector<ProducedWindow>& cProduced);

    PluginLibrary& oLibrary;
    PluginTreeView& oTree;
    SchedulerView& oView;
    AlertSink& oAlerts;
    HealthMonitor& oHealth;
    modIdle& oIdle;
    HistoryRecorder* pHistory = nullptr;
    bool bHere = true;
    bool bChecksWhileAway = false;
    int iUpdateStyle = 2;
    bool bUpdatePassRunning = false;
    QList<qint16> cDeferredDeactivations;
    // The node to show in bold while its plugin updates (at most one is),
    // and the one the tree shows in bold.
    QString sBoldNodeKey;
    QString sShownBoldNodeKey;
    // The status text and whether the status follows it, not shown yet.
    std::optional<QString> sPendingStatusText;
    bool bStatusPending = false;
    QTimer tmrFrame;
};
