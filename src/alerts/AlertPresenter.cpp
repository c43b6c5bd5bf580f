/*
 * Takes filled alert windows and decides where each goes. PresentAlert accepts only windows the
 * maker takes back and drops any others. It records an accepted window in the history before
 * anything else, so held or gated alerts are recorded too, then hands it to Present. Present
 * either shows the window or, during quiet hours, keeps a summary line and closes it. Each
 * channel, if the gate lets it, is told a notice copied from the window. A timer started by
 * holding back polls for the end of the quiet. EndOfQuiet then builds one summary window and sends
 * it through Present, so the summary itself is never recorded.
 */
#include "AlertPresenter.h"

#include "AlertHistory.h"
#include "AlertWindowBase.h"
#include "frmStickyOrvane.h"
#include "modOrvane.h"

#include <QDateTime>
#include <QLocale>

AlertPresenter::AlertPresenter(AlertWindowMaker& oMaker) : oMaker(oMaker)
{
    QObject::connect(&tmrQuiet, &QTimer::timeout, &tmrQuiet, [this] { EndOfQuiet(); });
}

void AlertPresenter::SetQuiet(std::function<bool()> fnNewIsQuiet, int iCheckMs)
{
    fnIsQuiet = std::move(fnNewIsQuiet);
    tmrQuiet.setInterval(iCheckMs);
    // Quiet hours switched off while alerts wait: they are told now.
    EndOfQuiet();
}

void AlertPresenter::AddChannel(AlertChannel& oChannel)
{
    if (!cChannels.contains(&oChannel))
        cChannels.append(&oChannel);
}

void AlertPresenter::RemoveChannel(const AlertChannel& oChannel)
{
    cChannels.removeAll(&oChannel);
}

AlertNotice AlertPresenter::NoticeOf(const AlertWindowBase& oWindow)
{
    AlertNotice oNotice;
    oNotice.iPluginID = oWindow.iPluginID;
    oNotice.sTitle = oWindow.GetTitle();
    oNotice.cItems = oWindow.Items();
    oNotice.sGoURL = oWindow.GetGoURL();
    oNotice.dLastUpdate = oWindow.GetLastUpdate();
    oNotice.bSticky = oWindow.IsSticky();
    // A summary window sets this flag, so its notice reports itself as not counted.
    oNotice.bCounted = !oWindow.DoNotCountAsDisplayedAlert;
    oNotice.oLogo = oWindow.LogoPicture();
    return oNotice;
}

bool AlertPresenter::Allows(const AlertNotice& oNotice, const AlertChannel* pChannel) const
{
    return !fnGate || fnGate(oNotice, pChannel);
}

void AlertPresenter::PresentAlert(std::unique_ptr<AlertWindow> oWindow)
{
    std::unique_ptr<AlertWindowBase> oAlert = oMaker.TakeBack(std::move(oWindow));
    if (!oAlert)
        return;
    Record(*oAlert);
    Present(std::move(oAlert));
}

void AlertPresenter::Present(std::unique_ptr<AlertWindowBase> oAlert)
{
    const AlertNotice oNotice = NoticeOf(*oAlert);
    if (fnIsQuiet && fnIsQuiet()) {
        HoldBack(oNotice);
        // The held-back alert survives only as its line in cHeld; the window is hidden.
        oAlert->Close();
    } else if (Allows(oNotice, nullptr)) {
        ShowOnScreen(std::move(oAlert));
    } else {
        oAlert->Close();
    }
    // A channel may add or remove channels as it is told.
    const QList<AlertChannel*> cNow = cChannels;
    for (AlertChannel* pChannel : cNow) {
        if (cChannels.contains(pChannel) && Allows(oNotice, pChannel))
            pChannel->Deliver(oNotice);
    }
}

void AlertPresenter::Record(const AlertWindowBase& oAlert)
{
    if (!pHistory || !pHistory->IsTracking())
        return;
    pHistory->AddToHistory(oAlert.GetTitle() + QStringLiteral(" - ") +
                               QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
                           oAlert.GetGoURL());
    pHistory->AddNotificationToHistory(oAlert);
}

void AlertPresenter::ShowOnScreen(std::unique_ptr<AlertWindowBase> oAlert)
{
    if (!oAlert->IsSticky()) {
        StartAlertWindow(std::move(oAlert));
        return;
    }
    // A plugin never has two sticky windows: the open one takes the news.
    if (frmStickyOrvane* pOpen = modOrvane::FindVisibleStickyWindow(oAlert->iPluginID)) {
        // After the data moves into the open window, oAlert and its new window are destroyed on
        // return.
        pOpen->TransferDataFrom(static_cast<const frmStickyOrvane&>(*oAlert));
        pOpen->animate(pOpen->TimeMultiplier, oAlert->DoNotCountAsDisplayedAlert);
        return;
    }
    StartAlertWindow(std::move(oAlert));
}

void AlertPresenter::HoldBack(const AlertNotice& oNotice)
{
    ++iHeld;
    // Every held alert is counted, but only the first 20 keep a line. The rest appear only in the
    // "And more" count.
    if (cHeld.size() < kMaxSummaryItems) {
        AlertItem oItem;
        oItem.sDescription = oNotice.sTitle;
        if (!oNotice.cItems.isEmpty()) {
            const AlertItem& oFirst = oNotice.cItems.first();
            oItem.sText =
                oFirst.sDescription.isEmpty() ? oFirst.sText : oFirst.sDescription + u": " + oFirst.sText;
        }
        cHeld.append(oItem);
    }
    // Starting only when idle keeps repeated holds from pushing the next check further out.
    if (!tmrQuiet.isActive())
        tmrQuiet.start();
}

void AlertPresenter::EndOfQuiet()
{
    if (iHeld == 0) {
        tmrQuiet.stop();
        return;
    }
    if (fnIsQuiet && fnIsQuiet())
        return;
    tmrQuiet.stop();
    // Clears the held state before presenting, so holds that come during the summary start a new
    // count.
    const QList<AlertItem> cItems = std::exchange(cHeld, {});
    const int iCount = std::exchange(iHeld, 0);
    std::unique_ptr<AlertWindow> oWindow = oMaker.CreateAlertWindow(false);
    oWindow->DoNotCountAsDisplayedAlert = true;
    oWindow->SetTitle(iCount == 1 ? QStringLiteral("1 alert while it was quiet")
                                  : QStringLiteral("%1 alerts while it was quiet").arg(iCount));
    int iPosition = 0;
    for (const AlertItem& oItem : cItems)
        oWindow->AddItem(oItem.sDescription, oItem.sText, iPosition++);
    // For example, 23 held alerts give 20 lines plus "3 more, in the history".
    if (iCount > cItems.size())
        oWindow->AddItem(QStringLiteral("And more"),
                         QStringLiteral("%1 more, in the history").arg(iCount - cItems.size()), iPosition);
    oWindow->SetLastUpdate(QDateTime::currentDateTime());
    // The alerts it names are in the history already.
    if (std::unique_ptr<AlertWindowBase> oSummary = oMaker.TakeBack(std::move(oWindow)))
        Present(std::move(oSummary));
}
