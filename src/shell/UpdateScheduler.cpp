#include "UpdateScheduler.h"

#include "AlertSink.h"
#include "AlertWindow.h"
#include "DebugLog.h"
#include "HealthMonitor.h"
#include "HistoryRecorder.h"
#include "PagePrefetcher.h"
#include "PluginHealth.h"
#include "PluginLibrary.h"
#include "PluginTreeView.h"
#include "QuestionsForm.h"
#include "clsPlugin.h"
#include "modConfiguration.h"
#include "modIdle.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <optional>
#include <utility>

namespace {

const QString kPictureLeaf = QStringLiteral("Leaf");
const QString kPictureLeafPin = QStringLiteral("LeafPin");

bool IsKnownStyle(int iStyle)
{
    return iStyle == modConfiguration::kStyleAnimated || iStyle == modConfiguration::kStyleSticky ||
           iStyle == modConfiguration::kStyleMixed;
}

} // namespace

UpdateScheduler::UpdateScheduler(PluginLibrary& oLibrary, PluginTreeView& oTree, SchedulerView& oView,
                                 AlertSink& oAlerts, HealthMonitor& oHealth, modIdle& oIdle)
    : oLibrary(oLibrary), oTree(oTree), oView(oView), oAlerts(oAlerts), oHealth(oHealth), oIdle(oIdle)
{
    // One frame of a 60 Hz screen.
    constexpr int kFrameMilliseconds = 16;
    tmrFrame.setSingleShot(true);
    tmrFrame.setTimerType(Qt::PreciseTimer);
    tmrFrame.setInterval(kFrameMilliseconds);
    connect(&tmrFrame, &QTimer::timeout, this, &UpdateScheduler::ShowNow);
    // A plugin that broke or recovered shows its style or its health anew.
    connect(&oHealth, &HealthMonitor::nodesChanged, this, [this](const QStringList& cNodeKeys) {
        for (const QString& sKey : cNodeKeys)
            ShowNode(sKey, this->oLibrary.GetPluginByID(PluginLibrary::GetPluginIDFromKey(sKey)));
    });
}

UpdateScheduler::~UpdateScheduler() = default;

void UpdateScheduler::Tick()
{
    oView.TickLayout();

    if (oIdle.GetIdleSeconds() > 0) {
        if (oIdle.IsIdle()) {
            // Only a Here becomes Away: an Away the user chose stays the
            // user's, so the monitor will not turn it into Here later.
            // Marked before the status changes, so that whoever hears of the
            // Away knows it is the monitor's.
            if (bHere) {
                const bool bWasMarked = std::exchange(bSetAsAwayByIdleMonitor, true);
                SetMyStatus(false);
                if (!bWasMarked)
                    DebugLog(QStringLiteral("Entering idle mode"));
            }
        } else if (bSetAsAwayByIdleMonitor) {
            bSetAsAwayByIdleMonitor = false;
            SetMyStatus(true);
            DebugLog(QStringLiteral("Coming out of idle mode"));
        }
    }

    if (!bHere && !bChecksWhileAway)
        return;
    Update(false, 0);
}

bool UpdateScheduler::FillsStickyWindow(bool bPluginSticky) const
{
    return modConfiguration::UsesStickyWindow(iUpdateStyle, bPluginSticky);
}

void UpdateScheduler::Update(bool bForcedUpdate, qint16 iPluginID)
{
    // Timer ticks, menu commands and answered questions arrive while a pass
    // lets events run; they are dropped rather than nested.
    if (bUpdatePassRunning)
        return;
    bUpdatePassRunning = true;
    cDeferredDeactivations.clear();
    std::vector<ProducedWindow> cProduced;
    // No node stays bold from before; the pass marks its plugins one by one.
    for (const QString& sKey : oTree.NodeKeys(PluginTreeView::Branch::Active))
        oTree.SetNodeBold(sKey, false);
    sBoldNodeKey.clear();
    sShownBoldNodeKey.clear();
    // However the pass ends, the screen shows where it stands then.
    const auto showAtEnd = qScopeGuard([this] { ShowNow(); });

    // The plugins of this pass are the ones active when it starts. They are
    // remembered by id, not by pointer: events run between plugins and during
    // each download, and a plugin object found before them may be gone after.
    QList<qint16> cPassPlugins;
    cPassPlugins.reserve(qsizetype(oLibrary.ActivePlugins.size()));
    for (const std::unique_ptr<clsPlugin>& oPlugin : oLibrary.ActivePlugins)
        cPassPlugins.append(oPlugin->iPluginID);

    // The pages of the plugins that will fetch are asked for now, all at
    // once within the limits; each cycle below still runs in its turn and
    // takes its own page then.
    EngineContext& oContext = oLibrary.Context();
    PagePrefetcher oPrefetch(oContext.oTransfer, oContext.pRenderer);
    for (const std::unique_ptr<clsPlugin>& oPlugin : oLibrary.ActivePlugins) {
        if (iPluginID != 0 && iPluginID != oPlugin->iPluginID)
            continue;
        if (!oPlugin->IsVersionCompatible() || oPlugin->IsExpired())
            continue;
        if (const std::optional<PageRequest> oRequest = oPlugin->RequestOfNextCycle(bForcedUpdate))
            oPrefetch.Add(oPlugin.get(), *oRequest);
    }
    oPrefetch.Start();
    oContext.pPrefetch = &oPrefetch;
    const auto restoreContext = qScopeGuard([&oContext] { oContext.pPrefetch = nullptr; });
    // What the plugins read goes to the history in one piece when the pass
    // ends, however it ends.
    QList<HistoryRow> cHistoryRows;
    const auto handOverHistory = qScopeGuard([this, &cHistoryRows] {
        if (pHistory)
            pHistory->RecordPass(std::move(cHistoryRows));
    });

    for (const qint16 iID : std::as_const(cPassPlugins)) {
        oView.ProcessEvents();
        if (bExiting) {
            // The program is ending: nothing of this pass is shown, and the
            // pass stays marked as running so that nothing starts another.
            DiscardProduced(cProduced);
            cDeferredDeactivations.clear();
            return;
        }
        clsPlugin* pPlugin = oLibrary.GetPluginByID(iID);
        if (!pPlugin)
            continue;
        // What was fetched ahead for this plugin and not taken in its turn
        // below (deactivated, not due, asking, failed) is thrown away then.
        const auto dropAhead =
            qScopeGuard([&oPrefetch, pKey = static_cast<const void*>(pPlugin)] { oPrefetch.Drop(pKey); });
        // A plugin the user deactivated while the pass ran is on its way out;
        // it does not alert any more.
        if (cDeferredDeactivations.contains(iID))
            continue;
        if (!pPlugin->IsVersionCompatible() || pPlugin->IsExpired()) {
            DeferDeactivation(iID);
            continue;
        }
        if (iPluginID != 0 && iPluginID != iID)
            continue;
        const QString sHealthKey = PluginHealth::KeyOf(*pPlugin);
        UpdateResult oResult = pPlugin->Update(bForcedUpdate, FillsStickyWindow(pPlugin->bSticky));
        // The cycle let events run: pPlugin is not to be trusted from here on.
        pPlugin = nullptr;
        for (const ItemReading& oReading : std::as_const(oResult.cReadings))
            cHistoryRows.append({sHealthKey, oReading.iPosition, oReading.sDescription, oContext.Now(),
                                 oReading.sValue, oReading.bAlerted});
        oHealth.Record(iID, sHealthKey, oResult.eOutcome);
        if (oResult.oAlertWindow)
            cProduced.push_back({std::move(oResult.oAlertWindow), false, iID});
        else if (oResult.bQuestionsOpened)
            cProduced.push_back({nullptr, true, iID});
    }

    // The program began to end while the windows were shown: the rest of
    // the pass is dropped, as above.
    if (!PresentProduced(cProduced)) {
        cDeferredDeactivations.clear();
        return;
    }

    // The program's own notices wait while the user is Away.
    if (bHere) {
        oHealth.Announce(cDeferredDeactivations, [this] {
            oView.ProcessEvents();
            return !bExiting;
        });
    }
    // Its notices let events run too.
    if (bExiting) {
        cDeferredDeactivations.clear();
        return;
    }
    oHealth.SaveIfDue();

    bUpdatePassRunning = false;
    // Taken out first: a deactivation may show a message, whose events can
    // start the next pass with a list of its own.
    const QList<qint16> cDeactivations = std::exchange(cDeferredDeactivations, {});
    for (const qint16 iID : cDeactivations)
        oLibrary.DeactivatePlugin(iID);
}

bool UpdateScheduler::PresentProduced(std::vector<ProducedWindow>& cProduced)
{
    // Hundreds of windows at the end of a large pass would hold the user
    // interface for a while: events run between every so many of them, and
    // sooner when the ones shown took a while (the first windows a program
    // shows wait for its fonts).
    constexpr size_t kWindowsBetweenEvents = 4;
    constexpr qint64 kMillisecondsBetweenEvents = 4;
    QElapsedTimer oSinceEvents;
    oSinceEvents.start();
    size_t iSinceEvents = 0;
    for (size_t i = 0; i < cProduced.size(); ++i) {
        if (iSinceEvents == kWindowsBetweenEvents ||
            (iSinceEvents > 0 && oSinceEvents.elapsed() >= kMillisecondsBetweenEvents)) {
            oView.ProcessEvents();
            if (bExiting) {
                DiscardProduced(cProduced);
                return false;
            }
            iSinceEvents = 0;
            oSinceEvents.restart();
        }
        ++iSinceEvents;
        ProducedWindow& oProduced = cProduced[i];
        if (oProduced.oAlertWindow) {
            oAlerts.PresentAlert(std::move(oProduced.oAlertWindow));
        } else if (oProduced.bQuestions) {
            // Showing an alert may have let events run: the plugin and its
            // dialog are looked up afresh for each window.
            const clsPlugin* pPlugin = oLibrary.GetPluginByID(oProduced.iPluginID);
            if (QuestionsForm* pForm = pPlugin ? pPlugin->PendingInputForm() : nullptr)
                oView.PresentQuestions(pForm);
        }
    }
    cProduced.clear();
    return true;
}

void UpdateScheduler::DiscardProduced(std::vector<ProducedWindow>& cProduced)
{
    for (ProducedWindow& oProduced : cProduced) {
        if (oProduced.oAlertWindow)
            oProduced.oAlertWindow->Close();
    }
    cProduced.clear();
}

bool UpdateScheduler::DeferDeactivation(qint16 iPluginID)
{
    if (!bUpdatePassRunning)
        return false;
    oTree.SetNodeGrey(ActiveNodeKey(iPluginID), true);
    if (!cDeferredDeactivations.contains(iPluginID))
        cDeferredDeactivations.append(iPluginID);
    return true;
}

void UpdateScheduler::SetMyStatus(bool bNewHere)
{
    bHere = bNewHere;
    sPendingStatusText = bHere ? QStringLiteral("Ready") : QStringLiteral("Disabled");
    bStatusPending = true;
    ShowSoon();
}

void UpdateScheduler::ShowSoon()
{
    if (!bUpdatePassRunning)
        ShowNow();
    else if (!tmrFrame.isActive())
        tmrFrame.start();
}

void UpdateScheduler::ShowNow()
{
    tmrFrame.stop();
    // The status text first: it goes to the tray's tool tip as well, which
    // puts the Here picture in; the status's own picture comes after it.
    if (std::optional<QString> sText = std::exchange(sPendingStatusText, std::nullopt))
        emit statusTextChanged(*sText);
    if (std::exchange(bStatusPending, false))
        emit statusChanged(bHere);
    if (sShownBoldNodeKey != sBoldNodeKey) {
        if (!sShownBoldNodeKey.isEmpty())
            oTree.SetNodeBold(sShownBoldNodeKey, false);
        if (!sBoldNodeKey.isEmpty())
            oTree.SetNodeBold(sBoldNodeKey, true);
        sShownBoldNodeKey = sBoldNodeKey;
    }
}

void UpdateScheduler::SetMyUpdateStyle(int iStyle)
{
    // A style the program does not know (a damaged setting) changes
    // nothing: what the menu shows, the pictures and what the pass uses stay
    // the same.
    if (!IsKnownStyle(iStyle))
        return;
    iUpdateStyle = iStyle;
    emit updateStyleChanged(iStyle);
    ApplyStyleToNodes();
}

void UpdateScheduler::ApplySettings(const modConfiguration::Settings& oSettings)
{
    SetMyUpdateStyle(oSettings.OrvaneStyle);
}

void UpdateScheduler::ApplyStyleToNodes()
{
    const QStringList cKeys = oTree.NodeKeys(PluginTreeView::Branch::Active);
    for (const QString& sKey : cKeys)
        ShowNode(sKey, oLibrary.GetPluginByID(PluginLibrary::GetPluginIDFromKey(sKey)));
    // A broken plugin may have left the active ones.
    oHealth.ShowBrokenCount();
}

void UpdateScheduler::ShowNode(const QString& sNodeKey, const clsPlugin* pPlugin)
{
    if (oHealth.ShowIfBroken(sNodeKey, pPlugin))
        return;
    // A node without a plugin object counts as not sticky.
    const bool bPin = iUpdateStyle == modConfiguration::kStyleSticky ||
                      (iUpdateStyle == modConfiguration::kStyleMixed && pPlugin && pPlugin->bSticky);
    oTree.SetNodePicture(sNodeKey, bPin ? kPictureLeafPin : kPictureLeaf);
    oTree.SetNodeToolTip(sNodeKey, {});
}

void UpdateScheduler::Updating(const QString& sTitle, qint16 iPluginID)
{
    sPendingStatusText = QStringLiteral("Searching for updates: ") + sTitle;
    if (iPluginID > 0)
        SetNodeBold(iPluginID, true);
    ShowSoon();
}

void UpdateScheduler::FinishedUpdating(qint16 iPluginID)
{
    SetMyStatus(GetMyStatus());
    SetNodeBold(iPluginID, false);
}

void UpdateScheduler::SetNodeBold(qint16 iPluginID, bool bBold)
{
    // One node at most is bold: the one before goes back to normal when
    // it shows. Only the nodes concerned are touched, so that a pass stays
    // linear in the library.
    const QString sKey = ActiveNodeKey(iPluginID);
    if (bBold)
        sBoldNodeKey = sKey;
    else if (sBoldNodeKey == sKey)
        sBoldNodeKey.clear();
    ShowSoon();
}

void UpdateScheduler::UpdateActiveBranchTitles()
{
    oLibrary.UpdateActiveBranchTitles();
}

void UpdateScheduler::RequestForcedUpdate(qint16 iPluginID)
{
    Update(true, iPluginID);
}
