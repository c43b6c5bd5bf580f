#pragma once

// Beside the scheduler: how the active plugins fare, as the user sees it. The
// scheduler tells it the outcome of each plugin's cycle and asks it, at the
// end of a pass, to tell the user of plugins that broke or work again; it
// keeps the record (the library's PluginHealth) under the rules of the
// settings, draws a broken plugin's node with its own picture and tool tip,
// counts the broken plugins, and holds every text the user reads about it.

#include "CycleOutcome.h"
#include "PluginHealth.h"
#include "modConfiguration.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class AlertSink;
class clsPlugin;
class PluginLibrary;
class PluginTreeView;

class HealthMonitor : public QObject {
    Q_OBJECT

public:
    // The notices go to oAlerts, as the plugins' own alerts do.
    HealthMonitor(PluginLibrary& oLibrary, PluginTreeView& oTree, AlertSink& oAlerts);

    // One cycle's outcome. sHealthKey is the plugin's key as its cycle began:
    // a plugin that went, or whose id another plugin has now, is not recorded.
    void Record(qint16 iPluginID, const QString& sHealthKey, CycleOutcome eOutcome);
    // Draws the node of a broken plugin with its picture and tool tip and
    // returns true; false, with nothing drawn, for a plugin that works (its
    // node shows its style).
    bool ShowIfBroken(const QString& sNodeKey, const clsPlugin* pPlugin);
    // While health is on: one popup of the program's own for each plugin
    // that broke or works again since the user was last told, not counted as
    // a displayed alert; none for the plugins in cLeaving (deactivated during
    // the pass). fnGoOn lets events run between every so many notices and
    // says whether to go on (false once the program began to end).
    void Announce(const QList<qint16>& cLeaving, const std::function<bool()>& fnGoOn);
    // Writes the record unless only results changed and the last save is recent.
    void SaveIfDue();
    // The count of broken plugins again (brokenCountChanged).
    void ShowBrokenCount();
    // The settings took effect: the rules apply at once, and the nodes whose
    // plugins break or recover by them are drawn again.
    void ApplySettings(const modConfiguration::Settings& oSettings);

    // What the user reads.
    static QString OutcomeText(CycleOutcome eOutcome);
    static QString CauseText(CycleOutcome eOutcome);
    static QString BrokenMessage(const QString& sTitle, const PluginHealthRecord& oRecord);
    static QString RecoveredMessage(const QString& sTitle);
    // "Last worked: ..." or that it never has.
    static QString LastWorkedText(const PluginHealthRecord& oRecord);
    // The broken plugin's node: its cause and its last good check.
    static QString ToolTip(const PluginHealthRecord& oRecord);
    static QString MomentText(const QDateTime& dMoment);

signals:
    // These nodes are to be drawn again: their plugins broke or recovered.
    void nodesChanged(const QStringList& cNodeKeys);
    void brokenCountChanged(int iCount);

private:
    PluginLibrary& oLibrary;
    PluginTreeView& oTree;
    AlertSink& oAlerts;
    // The nodes drawn as broken.
    QSet<QString> cBrokenNodes;
};
