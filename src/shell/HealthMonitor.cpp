/*
 * Turns the scheduler's cycle outcomes into what the user sees about plugin health. Record feeds
 * each outcome into the library's PluginHealth and, when a plugin breaks or recovers, signals that
 * its node should be drawn again. ShowIfBroken draws a broken plugin's node, and ApplySettings
 * re-checks every active node under new rules. Announce turns pending changes into alert windows
 * for the AlertSink. cBrokenNodes remembers which nodes are drawn as broken, so that nodes which
 * recover are drawn again too.
 */
#include "HealthMonitor.h"

#include "AlertSink.h"
#include "AlertWindow.h"
#include "DebugLog.h"
#include "PluginLibrary.h"
#include "PluginTreeView.h"
#include "clsPlugin.h"

#include <QHash>
#include <QLocale>

namespace {

const QString kPictureLeafBroken = QStringLiteral("LeafBroken");

} // namespace

HealthMonitor::HealthMonitor(PluginLibrary& oLibrary, PluginTreeView& oTree, AlertSink& oAlerts)
    : oLibrary(oLibrary), oTree(oTree), oAlerts(oAlerts)
{}

void HealthMonitor::Record(qint16 iPluginID, const QString& sHealthKey, CycleOutcome eOutcome)
{
    // The plugin may have gone with its file while its cycle let events run.
    const clsPlugin* pPlugin = oLibrary.GetPluginByID(iPluginID);
    // The key check rejects a cycle whose plugin id now belongs to another plugin, or whose file
    // was replaced.
    if (eOutcome == CycleOutcome::NotRun || !pPlugin || PluginHealth::KeyOf(*pPlugin) != sHealthKey)
        return;
    const PluginHealth::Change change =
        oLibrary.Health().Record(sHealthKey, eOutcome, oLibrary.Context().Now(), HealthRules::FromSettings());
    // None means the outcome did not flip the broken state, so there is nothing to redraw or
    // recount.
    if (change == PluginHealth::Change::None)
        return;
    DebugLog((change == PluginHealth::Change::Broke ? u"Plugin stopped working: " : u"Plugin works again: ") +
             pPlugin->GetTitle());
    emit nodesChanged({ActiveNodeKey(iPluginID)});
    ShowBrokenCount();
}

bool HealthMonitor::ShowIfBroken(const QString& sNodeKey, const clsPlugin* pPlugin)
{
    const PluginHealthRecord* pHealth =
        pPlugin ? oLibrary.Health().Find(PluginHealth::KeyOf(*pPlugin)) : nullptr;
    // A missing plugin or record counts as working; removing the key keeps cBrokenNodes to the
    // nodes that are drawn broken now.
    if (!pHealth || !pHealth->bBroken) {
        cBrokenNodes.remove(sNodeKey);
        return false;
    }
    oTree.SetNodePicture(sNodeKey, kPictureLeafBroken);
    oTree.SetNodeToolTip(sNodeKey, ToolTip(*pHealth));
    cBrokenNodes.insert(sNodeKey);
    return true;
}

void HealthMonitor::ApplySettings(const modConfiguration::Settings& oSettings)
{
    PluginHealth& oHealth = oLibrary.Health();
    oHealth.ApplyRules(HealthRules::From(oSettings));
    // Only the nodes whose health is shown or is to be shown.
    QStringList cChanged;
    const QStringList cKeys = oTree.NodeKeys(PluginTreeView::Branch::Active);
    for (const QString& sKey : cKeys) {
        const clsPlugin* pPlugin = oLibrary.GetPluginByID(PluginLibrary::GetPluginIDFromKey(sKey));
        // A node drawn broken may recover under the new rules, and a working one may now break, so
        // both are listed; other nodes are left alone.
        if (cBrokenNodes.contains(sKey) || (pPlugin && oHealth.IsBroken(PluginHealth::KeyOf(*pPlugin))))
            cChanged.append(sKey);
    }
    if (!cChanged.isEmpty())
        emit nodesChanged(cChanged);
    ShowBrokenCount();
}

void HealthMonitor::ShowBrokenCount()
{
    emit brokenCountChanged(oLibrary.Health().BrokenCount());
}

void HealthMonitor::SaveIfDue()
{
    oLibrary.Health().SaveIfDue(oLibrary.Context().Now());
}

void HealthMonitor::Announce(const QList<qint16>& cLeaving, const std::function<bool()>& fnGoOn)
{
    if (!HealthRules::FromSettings().bEnabled)
        return;
    PluginHealth& oHealth = oLibrary.Health();
    const QStringList cPending = oHealth.PendingAnnouncements();
    if (cPending.isEmpty())
        return;
    // The plugins by health key, looked up once: when the user's own
    // network goes down, every plugin breaks in the same pass.
    QHash<QString, qint16> cIDs;
    // The map is built once per call rather than once per pending key.
    for (const std::unique_ptr<clsPlugin>& oPlugin : oLibrary.ActivePlugins)
        cIDs.insert(PluginHealth::KeyOf(*oPlugin), oPlugin->iPluginID);

    constexpr int kWindowsBetweenEvents = 8;
    int iShown = 0;
    for (const QString& sKey : cPending) {
        // fnGoOn is asked before the 9th, 17th and every later eighth window; false stops here and
        // leaves the rest pending.
        if (iShown > 0 && iShown % kWindowsBetweenEvents == 0 && !fnGoOn())
            return;
        // Looked up afresh for each: events may have run, and the options
        // may have switched health off meanwhile.
        const PluginHealthRecord* pRecord = oHealth.Find(sKey);
        // 0 stands for a key with no active plugin.
        const qint16 iID = cIDs.value(sKey, 0);
        const clsPlugin* pPlugin = iID ? oLibrary.GetPluginByID(iID) : nullptr;
        // A different key means the id now belongs to another plugin, which must not carry this
        // notice.
        if (pPlugin && PluginHealth::KeyOf(*pPlugin) != sKey)
            pPlugin = nullptr;
        // Nothing to tell when the announced state already matches the current one.
        if (!pRecord || pRecord->bBroken == pRecord->bAnnouncedBroken)
            continue;
        if (!pPlugin) {
            // The record of a plugin that is no longer active is dropped rather than announced.
            oHealth.Forget(sKey);
            continue;
        }
        // A plugin on its way out of the active ones does not alert any more.
        if (cLeaving.contains(iID))
            continue;
        // Always a popup: in a sticky window it would take the place of the
        // plugin's own alert, which may have come in this very pass.
        std::unique_ptr<AlertWindow> oWindow = oLibrary.Context().oAlertWindows.CreateAlertWindow(false);
        oWindow->iPluginID = iID;
        oWindow->DoNotCountAsDisplayedAlert = true;
        oWindow->AddItem(QStringLiteral("Health"),
                         pRecord->bBroken ? BrokenMessage(pPlugin->GetTitle(), *pRecord)
                                          : RecoveredMessage(pPlugin->GetTitle()),
                         0);
        oWindow->SetTitle(pPlugin->GetTitle());
        oWindow->SetLastUpdate(oLibrary.Context().Now());
        oWindow->SetGoURL(pPlugin->CurrentGoURL());
        // Marked before it is shown: showing may let events run.
        oHealth.MarkAnnounced(sKey);
        // Cleared because PresentAlert may run events that invalidate both pointers.
        pRecord = nullptr;
        pPlugin = nullptr;
        oAlerts.PresentAlert(std::move(oWindow));
        ++iShown;
    }
}

QString HealthMonitor::OutcomeText(CycleOutcome eOutcome)
{
    switch (eOutcome) {
    case CycleOutcome::Ok:
        // NotRun has no text; it falls through to the empty string.
        return QStringLiteral("Works");
    case CycleOutcome::Unreachable:
        return QStringLiteral("Site unreachable");
    case CycleOutcome::Failed:
        return QStringLiteral("Download failed");
    case CycleOutcome::NotFound:
        return QStringLiteral("No item found on the page");
    case CycleOutcome::SomeNotFound:
        return QStringLiteral("Some items not found");
    case CycleOutcome::NotRun:
        break;
    }
    return {};
}

QString HealthMonitor::CauseText(CycleOutcome eOutcome)
{
    switch (eOutcome) {
    case CycleOutcome::Unreachable:
        return QStringLiteral("the site cannot be reached");
    case CycleOutcome::Failed:
        return QStringLiteral("the page cannot be downloaded");
    case CycleOutcome::NotFound:
        return QStringLiteral("its items are no longer on the page");
    // SomeNotFound and Ok both read as a general failure here.
    default:
        return QStringLiteral("it does not work");
    }
}

QString HealthMonitor::MomentText(const QDateTime& dMoment)
{
    return QLocale::system().toString(dMoment, QLocale::ShortFormat);
}

QString HealthMonitor::BrokenMessage(const QString& sTitle, const PluginHealthRecord& oRecord)
{
    return sTitle + u" stopped working: " + CauseText(oRecord.eCause) + u" since " +
           MomentText(oRecord.dBadSince);
}

QString HealthMonitor::RecoveredMessage(const QString& sTitle)
{
    return sTitle + u" works again";
}

QString HealthMonitor::LastWorkedText(const PluginHealthRecord& oRecord)
{
    // An invalid dLastGood means no good check is on record.
    return oRecord.dLastGood.isValid() ? u"Last worked: " + MomentText(oRecord.dLastGood)
                                       : QStringLiteral("It has not worked since it was activated.");
}

QString HealthMonitor::ToolTip(const PluginHealthRecord& oRecord)
{
    return u"Not working: " + CauseText(oRecord.eCause) + u" since " + MomentText(oRecord.dBadSince) + u'\n' +
           LastWorkedText(oRecord);
}
