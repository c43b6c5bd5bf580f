/*
 * Drives the desktop notification way against a private D-Bus session bus with a fake notification
 * service on it. PrivateBus starts a dbus-daemon and hands out named connections to it.
 * FakeNotifications registers on one of those connections, records each Notify and can send
 * ActionInvoked back, and ReadImage unpacks the image hint it received. The channel, on a
 * connection of its own, probes for the service, sends a notice and opens the address when its own
 * action comes back. Without the service it reports missing once.
 */
#include "NotificationChannel.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A session bus of the test's own, ended with it.
class PrivateBus {
public:
    PrivateBus()
    {
        oDaemon.setProgram(QStringLiteral("dbus-daemon"));
        // --print-address=1 has the daemon write its bus address on standard output, read below as
        // the first line.
        oDaemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        oDaemon.start();
        // If the daemon does not start or prints nothing, the address stays empty, which the tests
        // check before going on.
        if (!oDaemon.waitForStarted(10000))
            return;
        while (!oDaemon.canReadLine() && oDaemon.waitForReadyRead(10000)) {
        }
        sAddress = QString::fromUtf8(oDaemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        oDaemon.kill();
        oDaemon.waitForFinished(5000);
    }
    QString Address() const { return sAddress; }
    // Qt returns the existing connection for a name already in use, so the service and the channel
    // are given different names to get separate connections.
    QDBusConnection Connect(const QString& sName) const
    {
        return QDBusConnection::connectToBus(sAddress, sName);
    }

private:
    QProcess oDaemon;
    QString sAddress;
};

// The desktop's notification service as far as the test needs it: it
// records every Notify and can say that an action was invoked.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify as received: the program name, the summary, the body, the action list of key and
    // label pairs, and the hints.
    struct Call {
        QString sApp;
        QString sSummary;
        QString sBody;
        QStringList cActions;
        QVariantMap cHints;
    };
    QList<Call> cCalls;
    // Not connected until the test assigns the service's connection; Invoke sends its signal on
    // it.
    QDBusConnection oBus{QString()};

public slots:
    // The arguments follow the Notify method of the notification spec; the replaced id, the icon
    // and the timeout are ignored.
    uint Notify(const QString& sApp, uint, const QString&, const QString& sSummary, const QString& sBody,
                const QStringList& cActions, const QVariantMap& cHints, int)
    {
        cCalls.append({sApp, sSummary, sBody, cActions, cHints});
        // The first call gets id 101, the id the test later invokes actions on.
        return uint(100 + cCalls.size());
    }
    // Because this service claims body markup, the channel has to escape the body text.
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body-markup")}; }
    QString GetServerInformation(QString& sVendor, QString& sVersion, QString& sSpec)
    {
        sVendor = QStringLiteral("test");
        sVersion = QStringLiteral("1");
        sSpec = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    void CloseNotification(uint) {}

public:
    void Invoke(uint iID, const QString& sAction)
    {
        QDBusMessage oSignal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        oSignal << iID << sAction;
        oBus.send(oSignal);
    }
};

// Mirrors the image-data hint structure in its order: width, height, row stride, alpha, bits per
// sample, channels and the bytes.
struct ImageData {
    int iWidth = 0, iHeight = 0, iStride = 0;
    bool bAlpha = false;
    int iBits = 0, iChannels = 0;
    QByteArray data;
};

ImageData ReadImage(const QVariant& oValue)
{
    ImageData oImage;
    const QDBusArgument oArgument = oValue.value<QDBusArgument>();
    oArgument.beginStructure();
    oArgument >> oImage.iWidth >> oImage.iHeight >> oImage.iStride >> oImage.bAlpha >> oImage.iBits >>
        oImage.iChannels >> oImage.data;
    oArgument.endStructure();
    return oImage;
}

} // namespace

Q_DECLARE_METATYPE(NotificationChannel::Result)

class tst_NotificationChannel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<NotificationChannel::Result>(); }

    // What the service is told, and the click that comes back opens the
    // alert's address.
    void notifyAndOpen()
    {
        PrivateBus oBus;
        QVERIFY2(!oBus.Address().isEmpty(), "dbus-daemon did not start");
        FakeNotifications oService;
        oService.oBus = oBus.Connect(QStringLiteral("service"));
        QVERIFY(oService.oBus.isConnected());
        QVERIFY(oService.oBus.registerObject(kPath, &oService, QDBusConnection::ExportAllSlots));
        QVERIFY(oService.oBus.registerService(kService));

        NotificationChannel oChannel(oBus.Connect(QStringLiteral("program")));
        QStringList cOpened;
        oChannel.SetOpener([&cOpened](const QString& sURL) { cOpened.append(sURL); });
        QSignalSpy oAvailable(&oChannel, &NotificationChannel::availabilityChanged);
        // Probe finds the service asynchronously and reports through availabilityChanged.
        oChannel.Probe();
        QVERIFY(oAvailable.wait(10000));
        QVERIFY(oChannel.IsAvailable());

        AlertNotice oNotice;
        oNotice.sTitle = QStringLiteral("Prices <b>&</b> more");
        // Markup characters, quotes, a NUL and an emoji in the item value.
        oNotice.cItems = {{QStringLiteral("Price"), QStringLiteral("<i>12</i> & \"up\"") + QChar(u'\0') +
                                                        QString::fromUcs4(U"\U0001F680")}};
        oNotice.sGoURL = QStringLiteral("https://example.org/prices");
        oNotice.oLogo = QImage(300, 150, QImage::Format_ARGB32);
        oNotice.oLogo.fill(QColor(10, 20, 30, 200));
        QSignalSpy oDone(&oChannel, &NotificationChannel::finished);
        oChannel.Send(oNotice, 9);
        QVERIFY(oDone.wait(10000));
        QCOMPARE(oDone.first().at(0).toInt(), 9);
        QVERIFY(oDone.first().at(1).value<NotificationChannel::Result>().bDelivered);

        QCOMPARE(oService.cCalls.size(), 1);
        const FakeNotifications::Call& oCall = oService.cCalls.first();
        QCOMPARE(oCall.sApp, QStringLiteral("Orvane"));
        // The summary goes as it is. The body escapes markup, joins the name and value with a
        // colon, turns the NUL into a space and keeps the emoji.
        QCOMPARE(oCall.sSummary, oNotice.sTitle);
        QCOMPARE(oCall.sBody, QStringLiteral("Price: &lt;i&gt;12&lt;/i&gt; &amp; &quot;up&quot; ") +
                                  QString::fromUcs4(U"\U0001F680"));
        QVERIFY(oCall.cActions.contains(QStringLiteral("open")));
        QCOMPARE(oCall.cActions.value(oCall.cActions.indexOf(QStringLiteral("open")) + 1),
                 QStringLiteral("Open"));
        // The logo, scaled to fit, as raw RGBA.
        const ImageData oImage = ReadImage(oCall.cHints.value(QStringLiteral("image-data")));
        // 300 by 150 scaled to fit kMaxImageSide keeps its 2:1 shape.
        QCOMPARE(oImage.iWidth, NotificationChannel::kMaxImageSide);
        QCOMPARE(oImage.iHeight, NotificationChannel::kMaxImageSide / 2);
        QCOMPARE(oImage.iChannels, 4);
        // The byte count is exactly stride times height. The first byte is the fill's red of 10,
        // so pixels go as R, G, B, A without being premultiplied by the alpha of 200, which would
        // have lowered it.
        QCOMPARE(oImage.data.size(), qsizetype(oImage.iStride) * oImage.iHeight);
        QCOMPARE(quint8(oImage.data.at(0)), quint8(10));

        // A notification of another program's, an action we did not offer,
        // and then ours.
        oService.Invoke(999, QStringLiteral("open"));
        // The id 999 was never issued and snooze was never offered, so neither may open anything;
        // only the open on 101 adds the address.
        oService.Invoke(101, QStringLiteral("snooze"));
        oService.Invoke(101, QStringLiteral("open"));
        QTRY_COMPARE_WITH_TIMEOUT(cOpened, QStringList{oNotice.sGoURL}, 10000);
        // The default action, a click on the notification itself, opens the address too.
        oService.Invoke(101, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(cOpened.size(), 2, 10000);
    }

    // Without the service the alerts are not lost from sight: the channel
    // says so once, however many alerts come, and counts as missing.
    void missingServiceToldOnce()
    {
        PrivateBus oBus;
        QVERIFY(!oBus.Address().isEmpty());
        NotificationChannel oChannel(oBus.Connect(QStringLiteral("alone")));
        QSignalSpy oMissing(&oChannel, &NotificationChannel::missing);
        QSignalSpy oDone(&oChannel, &NotificationChannel::finished);
        // No service is registered on this bus, so each of the three deliveries finishes
        // undelivered while missing is emitted for the first only.
        for (int i = 0; i < 3; ++i)
            oChannel.Deliver({});
        QTRY_COMPARE_WITH_TIMEOUT(oDone.size(), 3, 10000);
        QCOMPARE(oMissing.size(), 1);
        QVERIFY(!oChannel.IsAvailable());
        QVERIFY(!oDone.first().at(1).value<NotificationChannel::Result>().bDelivered);
    }
};

QTEST_GUILESS_MAIN(tst_NotificationChannel)
#include "tst_NotificationChannel.moc"
