#pragma once

// The ways an alert reaches the user besides Orvane's own windows, put
// together: the desktop's notifications, a push, a command, each an alert
// channel of the presenter; the gate that sends each alert where the
// settings, the user's status and the plugin's choice say; the quiet hours;
// the test alerts the options dialog asks for; and the program's own word
// when the desktop has no notification service.

#include "AlertPresenter.h"
#include "CommandChannel.h"
#include "NotificationChannel.h"
#include "PushChannel.h"
#include "modConfiguration.h"

#include <QObject>

class PluginLibrary;
class UpdateScheduler;

class AlertWays : public QObject {
    Q_OBJECT

public:
    AlertWays(QNetworkAccessManager& oTransfer, AlertPresenter& oAlerts, PluginLibrary& oLibrary,
              UpdateScheduler& oScheduler, const QDBusConnection& oBus = QDBusConnection::sessionBus());
    ~AlertWays() override;

    // The settings took effect.
    void ApplySettings(const modConfiguration::Settings& oSettings);
    // A test alert iWay (AlertRouting::Way) with the settings oShown;
    // testAnswered tells what came of it.
    void SendTest(int iWay, const modConfiguration::Settings& oShown);

    NotificationChannel& Notifications() { return oNotifications; }
    PushChannel& Push() { return oPush; }
    CommandChannel& Command() { return oCommand; }

    // The alert a test sends.
    static AlertNotice TestNotice();

signals:
    void testAnswered(int iWay, const QString& sReport);

private:
    bool Allows(const AlertNotice& oNotice, const AlertChannel* pChannel) const;
    bool IsQuiet() const;
    // A word of the program's own, shown and sent as alerts are.
    void ProgramNotice(const QString& sWhat, const QString& sText);
    QString PluginName(qint16 iPluginID) const;

    AlertPresenter& oAlerts;
    PluginLibrary& oLibrary;
    UpdateScheduler& oScheduler;
    NotificationChannel oNotifications;
    PushChannel oPush;
    CommandChannel oCommand;
    // The tests' own, so that a test of what the dialog shows leaves the
    // ways in effect as they are.
    PushChannel oTestPush;
    CommandChannel oTestCommand;
};
