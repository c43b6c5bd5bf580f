#include "AlertForms.h"
#include "DebugLog.h"
#include "PushChannel.h"
#include "TestHttpServer.h"
#include "modConfiguration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Text that breaks careless encoders: quotes, line breaks that would start
// a header of their own, a NUL, and a character beyond the basic plane.
const QString kHostile = QStringLiteral("say \"hi\"\r\nX-Injected: yes\n\\ ") + QChar(u'\0') +
                         QStringLiteral(" tail ") + QString::fromUcs4(U"\U0001F680");

AlertNotice HostileNotice()
{
    AlertNotice oNotice;
    oNotice.iPluginID = 7;
    oNotice.sTitle = u"Title " + kHostile;
    oNotice.cItems = {{QStringLiteral("Price"), QStringLiteral("12.50")}, {u"Note " + kHostile, kHostile}};
    oNotice.sGoURL = QStringLiteral("https://example.org/page?a=1&b=2");
    oNotice.dLastUpdate = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    return oNotice;
}

PushChannel::Result WaitFor(QSignalSpy& oSpy, int iMs = 20000)
{
    if (oSpy.isEmpty() && !oSpy.wait(iMs))
        return {};
    return oSpy.takeFirst().at(1).value<PushChannel::Result>();
}

} // namespace

Q_DECLARE_METATYPE(PushChannel::Result)

class tst_PushChannel : public QObject {
    Q_OBJECT

    QNetworkAccessManager oNetwork;

private slots:
    void initTestCase() { qRegisterMetaType<PushChannel::Result>(); }

    // Each form as the receiver gets it; hostile text arrives whole, as
    // valid JSON, and no header is smuggled in through a title.
    void forms_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("ntfy") << modConfiguration::kPushNtfy;
        QTest::newRow("gotify") << modConfiguration::kPushGotify;
        QTest::newRow("orvane json") << modConfiguration::kPushJson;
    }
    void forms()
    {
        QFETCH(int, form);
        TestHttpServer oServer;
        QVERIFY(oServer.Listen());
        oServer.SetPage("/push", "ok", "text/plain");
        PushChannel oChannel(oNetwork);
        oChannel.SetTarget(oServer.Url(QStringLiteral("/push?token=s3cret")), form);
        oChannel.SetPluginNamer(
            [](qint16 iID) -> QString { return u"plugin " + QString::number(iID) + kHostile; });
        QSignalSpy oDone(&oChannel, &PushChannel::finished);
        const AlertNotice oNotice = HostileNotice();
        oChannel.Deliver(oNotice);
        const PushChannel::Result oResult = WaitFor(oDone);
        QVERIFY(oResult.bDelivered);
        QCOMPARE(oResult.iStatus, 200);
        QCOMPARE(oResult.answer, QByteArray("ok"));

        QCOMPARE(oServer.Requests().size(), 1);
        const TestHttpServer::Request& oGot = oServer.Requests().first();
        QCOMPARE(oGot.method, QByteArray("POST"));
        QVERIFY(!oGot.headers.contains("x-injected"));
        for (const QByteArray& value : oGot.headers)
            QVERIFY(!value.contains('\n') && !value.contains('\r') && !value.contains('\0'));

        if (form == modConfiguration::kPushNtfy) {
            const QByteArray title = oGot.headers.value("title");
            QVERIFY(title.startsWith("=?UTF-8?B?"));
            QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(title.mid(10).chopped(2))),
                     QString(u"Title " + kHostile)
                         .replace(u'\r', u' ')
                         .replace(u'\n', u' ')
                         .replace(QChar(u'\0'), u' '));
            QCOMPARE(oGot.headers.value("click"), QByteArray("https://example.org/page?a=1&b=2"));
            QVERIFY(oGot.headers.contains("tags"));
            QCOMPARE(QString::fromUtf8(oGot.body), AlertForms::ItemsText(oNotice));
            QVERIFY(oGot.body.contains("Price: 12.50"));
            return;
        }
        QJsonParseError oError;
        const QJsonObject oJson = QJsonDocument::fromJson(oGot.body, &oError).object();
        QCOMPARE(oError.error, QJsonParseError::NoError);
        if (form == modConfiguration::kPushGotify) {
            // The token travels in its header, not in the address.
            QCOMPARE(oGot.headers.value("x-gotify-key"), QByteArray("s3cret"));
            QVERIFY(!oGot.target.contains("s3cret"));
            QCOMPARE(oJson.value(u"title").toString(), oNotice.sTitle);
            QCOMPARE(oJson.value(u"message").toString(), AlertForms::ItemsText(oNotice));
            QCOMPARE(oJson.value(u"priority").toInt(), 5);
            return;
        }
        QCOMPARE(oJson.value(u"plugin").toString(), u"plugin 7" + kHostile);
        QCOMPARE(oJson.value(u"title").toString(), oNotice.sTitle);
        QCOMPARE(oJson.value(u"url").toString(), oNotice.sGoURL);
        const QJsonArray cItems = oJson.value(u"items").toArray();
        QCOMPARE(cItems.size(), 2);
        QCOMPARE(cItems[1].toObject().value(u"description").toString(), u"Note " + kHostile);
        QCOMPARE(cItems[1].toObject().value(u"value").toString(), kHostile);
        QCOMPARE(QDateTime::fromString(oJson.value(u"time").toString(), Qt::ISODate), oNotice.dLastUpdate);
    }

    // A failing service is asked again after a pause, and only as often as
    // it takes; one that refuses what it got is not.
    void retries_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("500 then 200") << QList<int>{500, 200} << 2 << true;
        QTest::newRow("always 503") << QList<int>{503, 503, 503, 503} << 3 << false;
        QTest::newRow("400 is final") << QList<int>{400, 200} << 1 << false;
    }
    void retries()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, requests);
        QFETCH(bool, delivered);
        TestHttpServer oServer;
        QVERIFY(oServer.Listen());
        int iAsked = 0;
        oServer.Route("/push", [&](const TestHttpServer::Request&) {
            TestHttpServer::Response oResponse;
            oResponse.status = answers.value(iAsked++, 200);
            oResponse.body = "answer " + QByteArray::number(oResponse.status);
            return oResponse;
        });
        PushChannel oChannel(oNetwork, PushChannel::Timing{10000, 200, 400});
        oChannel.SetTarget(oServer.Url(QStringLiteral("/push")), modConfiguration::kPushJson);
        QSignalSpy oDone(&oChannel, &PushChannel::finished);
        QElapsedTimer oClock;
        oClock.start();
        oChannel.Send(HostileNotice(), 42);
        QVERIFY(oDone.wait(20000));
        QCOMPARE(oDone.first().at(0).toInt(), 42);
        const PushChannel::Result oResult = oDone.first().at(1).value<PushChannel::Result>();
        QCOMPARE(oResult.bDelivered, delivered);
        QCOMPARE(oResult.iTries, requests);
        QCOMPARE(oServer.Requests().size(), requests);
        QCOMPARE(oResult.iStatus, answers.value(requests - 1));
        QCOMPARE(oResult.answer, "answer " + QByteArray::number(oResult.iStatus));
        // The pauses grow: 200 ms, then 400 ms.
        QVERIFY(oClock.elapsed() >= (requests >= 2 ? 200 : 0) + (requests >= 3 ? 400 : 0));
        QCOMPARE(oChannel.Pending(), 0);
        QTest::qWait(700);
        QCOMPARE(oServer.Requests().size(), requests);
    }

    // A receiver that never answers costs one deadline, is not asked again,
    // and the event loop runs on meanwhile.
    void silentReceiverCostsOneDeadline()
    {
        TestHttpServer oServer;
        QVERIFY(oServer.Listen());
        oServer.Route("/push", [](const TestHttpServer::Request&) {
            TestHttpServer::Response oResponse;
            oResponse.bNoResponse = true;
            return oResponse;
        });
        PushChannel oChannel(oNetwork, PushChannel::Timing{1000, 100, 100});
        oChannel.SetTarget(oServer.Url(QStringLiteral("/push")), modConfiguration::kPushNtfy);
        QSignalSpy oDone(&oChannel, &PushChannel::finished);
        int iTicks = 0;
        QTimer oTick;
        connect(&oTick, &QTimer::timeout, [&iTicks] { ++iTicks; });
        oTick.start(50);
        QElapsedTimer oClock;
        oClock.start();
        oChannel.Deliver(HostileNotice());
        QVERIFY(oChannel.Pending() == 1);
        QVERIFY(oDone.wait(5000));
        const qint64 lElapsed = oClock.elapsed();
        QVERIFY2(lElapsed >= 900 && lElapsed < 2500, QByteArray::number(lElapsed));
        QVERIFY(iTicks >= 10);
        const PushChannel::Result oResult = oDone.first().at(1).value<PushChannel::Result>();
        QVERIFY(!oResult.bDelivered);
        QCOMPARE(oResult.iTries, 1);
        QVERIFY(oResult.sReport.contains(u"did not answer"));
        QTest::qWait(300);
        QCOMPARE(oServer.Requests().size(), 1);
    }

    // Only http and https; what is shown or logged of an address keeps its
    // secrets to itself, even when the push fails.
    void addressesAndSecrets()
    {
        QStringList cLog;
        SetDebugLogSink([&cLog](const QString& sLine) { cLog.append(sLine); });
        PushChannel oChannel(oNetwork, PushChannel::Timing{1000, 50, 50});
        QSignalSpy oDone(&oChannel, &PushChannel::finished);
        for (const QString& sAddress :
             {QStringLiteral("ftp://u:pw1@127.0.0.1/x"), QStringLiteral("file:///etc/passwd"),
              QStringLiteral("not an address")}) {
            oChannel.SetTarget(sAddress, modConfiguration::kPushNtfy);
            oChannel.Deliver(HostileNotice());
            const PushChannel::Result oResult = WaitFor(oDone, 100);
            QVERIFY2(!oResult.sReport.isEmpty(), qPrintable(sAddress));
            QCOMPARE(oResult.iTries, 0);
        }
        // Nothing listens there: three tries, each failing at once.
        TestHttpServer oGone;
        QVERIFY(oGone.Listen());
        const quint16 iPort = oGone.Port();
        oGone.Close();
        oChannel.SetTarget(QStringLiteral("http://me:pw2@127.0.0.1:%1/t?auth=tok3&x=").arg(iPort),
                           modConfiguration::kPushNtfy);
        oChannel.Deliver(HostileNotice());
        const PushChannel::Result oResult = WaitFor(oDone, 10000);
        QCOMPARE(oResult.iTries, 3);
        QVERIFY(!oResult.bDelivered);
        SetDebugLogSink({});
        const QString sAll = cLog.join(u'\n') + oResult.sReport;
        for (const char* pSecret : {"pw1", "pw2", "tok3"})
            QVERIFY2(!sAll.contains(QLatin1String(pSecret)), pSecret);
        QVERIFY(sAll.contains(u"127.0.0.1"));

        QCOMPARE(AlertForms::Masked(QStringLiteral("https://u:pw@push.example/topic?token=abc&p=")),
                 QStringLiteral("https://u:****@push.example/topic?token=****&p="));
    }
};

QTEST_GUILESS_MAIN(tst_PushChannel)
#include "tst_PushChannel.moc"
