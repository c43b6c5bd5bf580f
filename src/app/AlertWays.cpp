/*
 * Connects the alert presenter to three extra ways out (desktop notifications, a push to an
 * address, a command line) and decides, per notice and channel, which way a notice may take. Only
 * oNotifications, oPush and oCommand join the presenter; oTestPush and oTestCommand serve SendTest
 * alone and report through testAnswered. The presenter calls back into Allows as its gate and into
 * IsQuiet for quiet hours, while ApplySettings passes the settings on to the channels and the
 * scheduler.
 */
#include "AlertWays.h"

#include "AlertRouting.h"
#include "PluginHealth.h"
#include "PluginLibrary.h"
#include "UpdateScheduler.h"
#include "clsPlugin.h"
#include "modHttp.h"

AlertWays::AlertWays(QNetworkAccessManager& oTransfer, AlertPresenter& oAlerts, PluginLibrary& oLibrary,
                     UpdateScheduler& oScheduler, const QDBusConnection& oBus)
    : oAlerts(oAlerts), oLibrary(oLibrary), oScheduler(oScheduler), oNotifications(oBus), oPush(oTransfer),
      oTestPush(oTransfer)
{
    // Each push and command channel, the test ones included, turns a plugin id into its title
    // through PluginName, which gives an empty string for an unknown id.
    const auto namer = [this](qint16 iPluginID) { return PluginName(iPluginID); };
    for (PushChannel* pPush : {&oPush, &oTestPush})
        pPush->SetPluginNamer(namer);
    for (CommandChannel* pCommand : {&oCommand, &oTestCommand})
        pCommand->SetPluginNamer(namer);
    oNotifications.SetOpener([](const QString& sURL) { LaunchInBrowser(sURL); });
    // The failure is only reported as a program popup while notifications are switched on in the
    // settings.
    connect(&oNotifications, &NotificationChannel::missing, this, [this](const QString& sWhy) {
        if (modConfiguration::Current().NotifyEnabled)
            ProgramNotice(QStringLiteral("Desktop notifications"),
                          u"The desktop's notification service did not answer (" + sWhy +
                              u"); alerts show as Orvane's popups.");
    });

    connect(&oNotifications, &NotificationChannel::finished, this,
            [this](int iTag, const NotificationChannel::Result& oResult) {
                // SendTest hands the way number over as the tag; only tags of zero or more are
                // passed on as test answers.
                if (iTag >= 0)
                    emit testAnswered(iTag, oResult.sReport);
            });
    connect(&oTestPush, &PushChannel::finished, this, [this](int iTag, const PushChannel::Result& oResult) {
        QString sReport = oResult.sReport;
        // The first 200 bytes of the reply are added after a space with their whitespace
        // collapsed, so "HTTP 200" with an answer of "ok\n" reads "HTTP 200 ok".
        if (!oResult.answer.isEmpty())
            sReport += u' ' + QString::fromUtf8(oResult.answer.left(200)).simplified();
        emit testAnswered(iTag, sReport);
    });
    connect(&oTestCommand, &CommandChannel::finished, this,
            [this](int iTag, const CommandChannel::Result& oResult) {
                emit testAnswered(iTag, oResult.sReport);
            });

    for (AlertChannel* pChannel : std::initializer_list<AlertChannel*>{&oNotifications, &oPush, &oCommand})
        oAlerts.AddChannel(*pChannel);
    oAlerts.SetGate([this](const AlertNotice& oNotice, const AlertChannel* pChannel) {
        return Allows(oNotice, pChannel);
    });
    oAlerts.SetQuiet([this] { return IsQuiet(); });
}

AlertWays::~AlertWays()
{
    // The gate and the quiet callbacks capture this, so they are cleared before the channels are
    // removed, and the presenter never calls into a destroyed object.
    oAlerts.SetQuiet({});
    oAlerts.SetGate({});
    for (AlertChannel* pChannel : std::initializer_list<AlertChannel*>{&oNotifications, &oPush, &oCommand})
        oAlerts.RemoveChannel(*pChannel);
}

void AlertWays::ApplySettings(const modConfiguration::Settings& oSettings)
{
    oPush.SetTarget(oSettings.PushAddress, oSettings.PushForm);
    oCommand.SetCommand(oSettings.CommandLine);
    if (oSettings.NotifyEnabled)
        oNotifications.Probe();
    // An alert that goes out only while the user is Away needs the checks to
    // go on then.
    oScheduler.SetChecksWhileAway((oSettings.PushEnabled && oSettings.PushOnlyAway) ||
                                  (oSettings.CommandEnabled && oSettings.CommandOnlyAway));
    // Quiet hours switched off, or moved, let what waits out at once.
    oAlerts.SetQuiet([this] { return IsQuiet(); });
}

bool AlertWays::IsQuiet() const
{
    return AlertRouting::IsQuiet(modConfiguration::Current(), QDateTime::currentDateTime());
}

bool AlertWays::Allows(const AlertNotice& oNotice, const AlertChannel* pChannel) const
{
    const modConfiguration::Settings& oSettings = modConfiguration::Current();
    AlertRouting::State oState;
    oState.bAway = !oScheduler.GetMyStatus();
    oState.bNotificationsAvailable = oNotifications.IsAvailable();
    if (const clsPlugin* pPlugin = oLibrary.GetPluginByID(oNotice.iPluginID))
        oState.bPluginElsewhere = AlertRouting::SendsElsewhere(oSettings, PluginHealth::KeyOf(*pPlugin));
    using AlertRouting::Way;
    // A null channel stands for the on-screen popup.
    if (!pChannel)
        return AlertRouting::Allows(Way::Screen, oNotice, oSettings, oState);
    // The quiet holds the notifications and the pushes; a command of the
    // user's own runs as ever.
    if (pChannel == &oCommand)
        return AlertRouting::Allows(Way::Command, oNotice, oSettings, oState);
    // Commands were dealt with above, so quiet hours hold only the notifications, the pushes and
    // any other channel.
    if (IsQuiet())
        return false;
    if (pChannel == &oNotifications)
        return AlertRouting::Allows(Way::Notification, oNotice, oSettings, oState);
    if (pChannel == &oPush)
        return AlertRouting::Allows(Way::Push, oNotice, oSettings, oState);
    return true;
}

QString AlertWays::PluginName(qint16 iPluginID) const
{
    const clsPlugin* pPlugin = oLibrary.GetPluginByID(iPluginID);
    return pPlugin ? pPlugin->GetTitle() : QString();
}

AlertNotice AlertWays::TestNotice()
{
    AlertNotice oNotice;
    oNotice.sTitle = QStringLiteral("Orvane test alert");
    oNotice.cItems = {{QStringLiteral("Test"), QStringLiteral("This is how Orvane's alerts arrive here.")}};
    oNotice.dLastUpdate = QDateTime::currentDateTime();
    oNotice.bCounted = false;
    return oNotice;
}

void AlertWays::SendTest(int iWay, const modConfiguration::Settings& oShown)
{
    // The test copies are given the settings passed in rather than the ones in effect, so oPush
    // and oCommand keep their own target and command line. A way number that matches none of the
    // three sends nothing.
    switch (AlertRouting::Way(iWay)) {
    case AlertRouting::Way::Notification:
        oNotifications.Send(TestNotice(), iWay);
        break;
    case AlertRouting::Way::Push:
        oTestPush.SetTarget(oShown.PushAddress, oShown.PushForm);
        oTestPush.Send(TestNotice(), iWay);
        break;
    case AlertRouting::Way::Command:
        oTestCommand.SetCommand(oShown.CommandLine);
        oTestCommand.Send(TestNotice(), iWay);
        break;
    default:
        break;
    }
}

void AlertWays::ProgramNotice(const QString& sWhat, const QString& sText)
{
    // The notice is a non-sticky popup that is not counted as a displayed alert, and it goes
    // through the presenter like any other alert.
    std::unique_ptr<AlertWindow> oWindow = oAlerts.Maker().CreateAlertWindow(false);
    oWindow->DoNotCountAsDisplayedAlert = true;
    oWindow->SetTitle(QStringLiteral("Orvane"));
    oWindow->AddItem(sWhat, sText, 0);
    oWindow->SetLastUpdate(QDateTime::currentDateTime());
    oAlerts.PresentAlert(std::move(oWindow));
}
