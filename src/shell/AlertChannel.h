#pragma once

// The ways of telling the user of an alert besides the window on the screen
// (a desktop notification, a message to the phone, a command of the user's
// own). Each is an AlertChannel that the alert presenter tells of every alert
// it presents; a channel needs no window, only what the alert says.

#include "AlertWindow.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

struct AlertNotice {
    qint16 iPluginID = 0;
    QString sTitle;
    // In the order shown.
    QList<AlertItem> cItems;
    // Opened by a click on the alert.
    QString sGoURL;
    QDateTime dLastUpdate;
    bool bSticky = false;
    // The plugin's logo, when it has one.
    QImage oLogo;
    // The program's own notices (a plugin's health) are no alerts of a plugin
    // and are not counted as such.
    bool bCounted = true;
};

class AlertChannel {
public:
    virtual ~AlertChannel() = default;
    // Called on the interface thread while the alert is presented; a channel
    // that takes time hands its work on rather than wait here.
    virtual void Deliver(const AlertNotice& oNotice) = 0;
};
