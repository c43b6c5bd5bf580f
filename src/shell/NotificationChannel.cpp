/*
 * Sends alerts to the desktop's notification service on the session bus (the freedesktop
 * Notifications interface). Send makes an asynchronous Notify call and reports through finished
 * with the caller's tag; Probe asks GetServerInformation only to learn whether the service
 * answers. SetAvailable is the one place availability changes: it emits availabilityChanged on
 * every change and missing once per outage. For a notification with a link, the id the service
 * returns is remembered, so ActionInvoked can open the link and NotificationClosed can forget it.
 * cURLs and cOrder hold these ids, bounded by kMaxRemembered.
 */
#include "NotificationChannel.h"

#include "AlertForms.h"
#include "DebugLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("open");
const QString kDefaultAction = QStringLiteral("default");

// The raw picture of the "image-data" hint: (iiibiiay).
struct NotificationImage {
    QImage oImage;
};

// The order follows the hint's signature: width, height, row stride, has alpha, bits per sample,
// channels, then the pixel bytes; Send converts to RGBA8888 so that 8 and 4 hold.
QDBusArgument& operator<<(QDBusArgument& oArgument, const NotificationImage& oPicture)
{
    const QImage& oImage = oPicture.oImage;
    oArgument.beginStructure();
    oArgument << oImage.width() << oImage.height() << int(oImage.bytesPerLine()) << true << 8 << 4
              << QByteArray(reinterpret_cast<const char*>(oImage.constBits()), oImage.sizeInBytes());
    oArgument.endStructure();
    return oArgument;
}

const QDBusArgument& operator>>(const QDBusArgument& oArgument, NotificationImage&)
{
    // Never read back; the bus's type system wants both directions.
    return oArgument;
}

} // namespace

Q_DECLARE_METATYPE(NotificationImage)

NotificationChannel::NotificationChannel(const QDBusConnection& oBus, QObject* pParent)
    : QObject(pParent), oBus(oBus)
{
    // Registration must come before a NotificationImage can travel in a hint. The two signals
    // arrive for every notification the service shows; the slots pick out the ids they remember.
    qDBusRegisterMetaType<NotificationImage>();
    this->oBus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                       SLOT(OnActionInvoked(uint, QString)));
    this->oBus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                       SLOT(OnClosed(uint, uint)));
}

NotificationChannel::~NotificationChannel() = default;

void NotificationChannel::SetAvailable(bool bNow, const QString& sWhy)
{
    const bool bChanged = bNow != bAvailable;
    bAvailable = bNow;
    if (bNow) {
        bToldMissing = false;
    } else if (!std::exchange(bToldMissing, true)) {
        DebugLog(u"Desktop notifications: " + sWhy);
        emit missing(sWhy);
    }
    if (bChanged)
        emit availabilityChanged(bNow);
}

void NotificationChannel::Probe()
{
    if (!oBus.isConnected()) {
        SetAvailable(false, QStringLiteral("There is no session bus."));
        return;
    }
    const QDBusMessage oCall =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
    // The watcher is parented to this and deleted when its answer comes.
    auto* pWatcher = new QDBusPendingCallWatcher(oBus.asyncCall(oCall), this);
    connect(pWatcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* pDone) {
        pDone->deleteLater();
        if (pDone->isError())
            SetAvailable(false, pDone->error().message());
        else
            SetAvailable(true, {});
    });
}

void NotificationChannel::Deliver(const AlertNotice& oNotice)
{
    Send(oNotice, -1);
}

void NotificationChannel::Send(const AlertNotice& oNotice, int iTag)
{
    if (!oBus.isConnected()) {
        SetAvailable(false, QStringLiteral("There is no session bus."));
        emit finished(iTag, {false, QStringLiteral("There is no session bus.")});
        return;
    }
    QString sBody = AlertForms::ItemsText(oNotice);
    sBody.replace(QChar(u'\0'), u' ');
    // A body longer than kMaxBodyCharacters keeps kMaxBodyCharacters - 1 characters plus an
    // ellipsis, so it ends at exactly the limit.
    if (sBody.size() > kMaxBodyCharacters)
        sBody = sBody.left(kMaxBodyCharacters - 1) + QChar(0x2026);
    QString sSummary = oNotice.sTitle.left(500);
    sSummary.replace(QChar(u'\0'), u' ');

    QVariantMap cHints;
    if (!oNotice.oLogo.isNull()) {
        QImage oLogo = oNotice.oLogo;
        // A logo is only ever scaled down, keeping its aspect ratio, to at most kMaxImageSide on
        // its longer side.
        if (oLogo.width() > kMaxImageSide || oLogo.height() > kMaxImageSide)
            oLogo = oLogo.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        cHints.insert(QStringLiteral("image-data"),
                      QVariant::fromValue(NotificationImage{oLogo.convertToFormat(QImage::Format_RGBA8888)}));
    }
    cHints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orvane"));
    const QString sURL = oNotice.sGoURL;
    QStringList cActions;
    if (!sURL.isEmpty())
        cActions = {kDefaultAction, QStringLiteral("Open"), kOpenAction, QStringLiteral("Open")};

    QDBusMessage oCall =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify takes the app name, the id to replace (0 asks for a new one), the icon, summary,
    // body, actions, hints and expiry (-1 lets the server decide); the body is escaped since
    // servers may read markup in it.
    oCall << QStringLiteral("Orvane") << uint(0) << QStringLiteral("orvane") << sSummary
          << sBody.toHtmlEscaped() << cActions << cHints << int(-1);
    auto* pWatcher = new QDBusPendingCallWatcher(oBus.asyncCall(oCall), this);
    connect(pWatcher, &QDBusPendingCallWatcher::finished, this,
            [this, sURL, iTag](QDBusPendingCallWatcher* pDone) {
                pDone->deleteLater();
                const QDBusPendingReply<uint> oReply = *pDone;
                if (oReply.isError()) {
                    const QString sWhy = oReply.error().message();
                    // Only a service that is not there is missing; one that
                    // turned this notification down is there all the same.
                    const QDBusError::ErrorType eType = oReply.error().type();
                    // These types mean nothing answered; any other error is the service turning
                    // this notification down, so availability stays as it was.
                    if (eType == QDBusError::ServiceUnknown || eType == QDBusError::NoReply ||
                        eType == QDBusError::Disconnected || eType == QDBusError::NoServer)
                        SetAvailable(false, sWhy);
                    emit finished(iTag, {false, u"The notification service answered: " + sWhy});
                    return;
                }
                // Any success also ends an outage that Probe or an earlier failure reported.
                SetAvailable(true, {});
                if (!sURL.isEmpty())
                    Remember(oReply.value(), sURL);
                emit finished(iTag, {true, QStringLiteral("Shown as notification %1.").arg(oReply.value())});
            });
}

void NotificationChannel::Remember(uint iID, const QString& sURL)
{
    // An id seen again is not queued twice; once the queue is over kMaxRemembered, the oldest
    // links are forgotten.
    if (!cURLs.contains(iID))
        cOrder.enqueue(iID);
    cURLs.insert(iID, sURL);
    while (cOrder.size() > kMaxRemembered)
        cURLs.remove(cOrder.dequeue());
}

void NotificationChannel::OnActionInvoked(uint iID, const QString& sAction)
{
    // Other action ids are ignored.
    if (sAction != kOpenAction && sAction != kDefaultAction)
        return;
    const auto it = cURLs.constFind(iID);
    if (it == cURLs.cend())
        return;
    const QString sURL = *it;
    if (fnOpener)
        fnOpener(sURL);
}

void NotificationChannel::OnClosed(uint iID, uint)
{
    // The queue is touched only when the map held the id, which keeps the two in step.
    if (cURLs.remove(iID))
        cOrder.removeOne(iID);
}
