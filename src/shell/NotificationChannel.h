#pragma once

// Alerts in the desktop's notification centre, through the freedesktop
// Notifications service on the session bus: the alert's title as the
// summary, its items as the body (escaped, for services that read markup),
// the plugin's logo as the image when there is one, and an "Open" action
// that opens the alert's address as a click on the popup does.
//
// Nothing here waits for the bus: every call is answered later. Whether the
// service is there is found out when the settings take effect and with every
// alert; a missing service is told once (missing), until it works again.

#include "AlertChannel.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <functional>

class NotificationChannel : public QObject, public AlertChannel {
    Q_OBJECT

public:
    static constexpr int kMaxBodyCharacters = 4000;
    // Notifications whose action we still answer.
    static constexpr int kMaxRemembered = 256;
    // The largest logo sent, in pixels each way.
    static constexpr int kMaxImageSide = 128;

    struct Result {
        bool bDelivered = false;
        QString sReport;
    };

    explicit NotificationChannel(const QDBusConnection& oBus = QDBusConnection::sessionBus(),
                                 QObject* pParent = nullptr);
    ~NotificationChannel() override;

    // What opens an alert's address when its notification is clicked.
    void SetOpener(std::function<void(const QString& sURL)> fnOpen) { fnOpener = std::move(fnOpen); }
    // Asks whether the service is there (answered by availabilityChanged).
    void Probe();
    // Whether the last word of the service was that it is there.
    bool IsAvailable() const { return bAvailable; }

    // AlertChannel
    void Deliver(const AlertNotice& oNotice) override;
    void Send(const AlertNotice& oNotice, int iTag);

signals:
    void finished(int iTag, const NotificationChannel::Result& oResult);
    // The service is missing; said once until it works again.
    void missing(const QString& sWhy);
    void availabilityChanged(bool bAvailable);

private slots:
    void OnActionInvoked(uint iID, const QString& sAction);
    void OnClosed(uint iID, uint iReason);

private:
    void SetAvailable(bool bNow, const QString& sWhy);
    void Remember(uint iID, const QString& sURL);

    QDBusConnection oBus;
    std::function<void(const QString&)> fnOpener;
    bool bAvailable = false;
    bool bToldMissing = false;
    QHash<uint, QString> cURLs;
    QQueue<uint> cOrder;
};
