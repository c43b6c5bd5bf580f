#pragma once

// What becomes of an alert once a plugin, or the program itself, has filled
// its window: it goes into the history while the history is kept, it is
// shown (a popup starts and stacks, a sticky window starts or moves into the
// plugin's sticky window that is open already), and every alert channel
// hears of it. It works the popups' placement and takes the alert windows
// back from the maker that made them, so that each window it is handed is one
// it knows; both are given to it with the maker.
//
// Further ways of telling the user plug in here: each is an AlertChannel,
// and a gate decides, alert by alert, whether the screen and each channel get
// it (quiet hours). The history records every alert either way.

#include "AlertChannel.h"
#include "AlertSink.h"
#include "AlertWindowMaker.h"
#include "PopupPlacement.h"

#include <QList>
#include <QTimer>
#include <functional>

class AlertHistory;
class AlertWindowBase;

class AlertPresenter : public AlertSink {
public:
    // Whether an alert goes to the screen (pChannel null) or to a channel.
    using Gate = std::function<bool(const AlertNotice& oNotice, const AlertChannel* pChannel)>;

    // oMaker is the engine's alert window factory: what it makes comes back
    // here; its placement is where the popups go.
    explicit AlertPresenter(AlertWindowMaker& oMaker);

    AlertWindowMaker& Maker() { return oMaker; }
    PopupPlacement& Placement() { return oMaker.Placement(); }

    // The history the alerts go into (the tray's); none is kept without one.
    void SetHistory(AlertHistory* pNewHistory) { pHistory = pNewHistory; }
    // oChannel hears of every alert presented from now on until it is
    // removed; it is not owned here.
    void AddChannel(AlertChannel& oChannel);
    void RemoveChannel(const AlertChannel& oChannel);
    // Without a gate every alert goes everywhere.
    void SetGate(Gate fnNewGate) { fnGate = std::move(fnNewGate); }
    // Quiet hours: while this says so, no alert reaches the screen (the gate
    // is asked for the channels as ever, and knows of the quiet too). What
    // was held back is told in one summary popup once the quiet ends, which
    // is looked for every iCheckMs.
    void SetQuiet(std::function<bool()> fnNewIsQuiet, int iCheckMs = 30000);
    // Alerts held back so far by the quiet.
    int HeldBack() const { return iHeld; }
    // The most alerts a summary names; the rest it counts.
    static constexpr int kMaxSummaryItems = 20;

    // AlertSink. A window that did not come from Maker() is closed unseen.
    void PresentAlert(std::unique_ptr<AlertWindow> oWindow) override;

    // At exit: every alert window that belongs to itself goes.
    void CloseAll() { Placement().CloseAll(); }

    // What a channel is told of an alert window.
    static AlertNotice NoticeOf(const AlertWindowBase& oWindow);

private:
    bool Allows(const AlertNotice& oNotice, const AlertChannel* pChannel) const;
    void Record(const AlertWindowBase& oAlert);
    void ShowOnScreen(std::unique_ptr<AlertWindowBase> oAlert);
    // To the screen and the channels as the quiet and the gate let it.
    void Present(std::unique_ptr<AlertWindowBase> oAlert);
    void HoldBack(const AlertNotice& oNotice);
    void EndOfQuiet();

    AlertWindowMaker& oMaker;
    AlertHistory* pHistory = nullptr;
    QList<AlertChannel*> cChannels;
    Gate fnGate;
    std::function<bool()> fnIsQuiet;
    QTimer tmrQuiet;
    QList<AlertItem> cHeld;
    int iHeld = 0;
};
