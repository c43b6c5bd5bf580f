#include "AlertPresenter.h"

#include "AlertHistory.h"
#include "AlertWindowBase.h"
#include "frmStickyOrvane.h"
#include "modOrvane.h"

#include <QDateTime>
#include <QLocale>

AlertPresenter::AlertPresenter(AlertWindowMaker& oMaker) : oMaker(oMaker)
{}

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
    const AlertNotice oNotice = NoticeOf(*oAlert);
    Record(*oAlert);
    if (Allows(oNotice, nullptr))
        ShowOnScreen(std::move(oAlert));
    else
        oAlert->Close();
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
        pOpen->TransferDataFrom(static_cast<const frmStickyOrvane&>(*oAlert));
        pOpen->animate(pOpen->TimeMultiplier, oAlert->DoNotCountAsDisplayedAlert);
        return;
    }
    StartAlertWindow(std::move(oAlert));
}
