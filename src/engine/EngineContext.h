#pragma once

// What a plugin object needs from the program around it. The main window
// provides the real windows; orvane-check and the tests provide window-free
// stand-ins.

#include "SerialWorker.h"

#include <QDateTime>
#include <QString>
#include <functional>

class AlertWindowFactory;
class PagePrefetcher;
class PageRenderer;
class QNetworkAccessManager;
class QuestionsFormFactory;

// The main window's side of an update cycle.
class UpdateObserver {
public:
    virtual ~UpdateObserver() = default;
    virtual void Updating(const QString& sTitle, qint16 iPluginID) = 0;
    virtual void FinishedUpdating(qint16 iPluginID) = 0;
    virtual void UpdateActiveBranchTitles() = 0;
    // Answers came in for a forced check: run it now.
    virtual void RequestForcedUpdate(qint16 iPluginID) = 0;
};

struct EngineContext {
    QNetworkAccessManager& oTransfer;
    AlertWindowFactory& oAlertWindows;
    QuestionsFormFactory& oQuestionsForms;
    UpdateObserver* pObserver = nullptr;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // During an update pass: the pages fetched ahead, which the cycles take
    // theirs from. Without it each cycle fetches its own page.
    PagePrefetcher* pPrefetch = nullptr;
    // Renders the pages of plugins that run their page's scripts; without
    // one, such pages fail.
    PageRenderer* pRenderer = nullptr;
    // Writes the values the cycles remember into the plugin files (and the
    // plugins' health into its file), in the order they were handed over,
    // off the interface thread. Without one each cycle writes its file
    // itself before it ends.
    SerialWorker* pFileWriter = nullptr;
};

// Whatever reads, writes, moves or removes a plugin file on the interface
// thread waits first for the saves queued before it: they are never
// overtaken, and never written over what it wrote.
inline void WaitForPluginFileSaves(const EngineContext& oContext)
{
    if (oContext.pFileWriter)
        oContext.pFileWriter->WaitForIdle();
}
