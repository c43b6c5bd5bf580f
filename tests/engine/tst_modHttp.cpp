#include "BrowserRecorder.h"
#include "DebugLog.h"
#include "PagePrefetcher.h"
#include "TestHttpServer.h"
#include "modHttp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Stands in for the desktop's browser: QDesktopServices hands it the URLs.
class tst_modHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void getRequest();
    void postRequest();
    void statusPages_data();
    void statusPages();
    void credentials_data();
    void credentials();
    void redirects_data();
    void redirects();
    void pageText_data();
    void pageText();
    void transferFailures_data();
    void transferFailures();
    void slowAnswerArrives();
    void noAnswerHitsDeadline();
    void bodyIsCapped_data();
    void bodyIsCapped();
    void pagesFetchedAheadHoldBoundedBytes();
    void unreachableErrors_data();
    void unreachableErrors();

    void composeURL_data();
    void composeURL();
    void addAppVersion_data();
    void addAppVersion();
    void addCacheBuster_data();
    void addCacheBuster();
    void launchInBrowser();
    void launchInBrowserOpensOnlyWebAddresses_data();
    void launchInBrowserOpensOnlyWebAddresses();
    void desktopLauncherTellsWhenNoBrowserOpens_data();
    void desktopLauncherTellsWhenNoBrowserOpens();

private:
    TestHttpServer oServer;
    // Another origin, for redirects that leave the site.
    TestHttpServer oOtherServer;
    // Accepts connections and hangs up at once, before any answer.
    QTcpServer oHangUpServer;
    QNetworkAccessManager oTransfer;
};

void tst_modHttp::initTestCase()
{
    QVERIFY(oServer.Listen());
    oServer.SetPage("/page", "<html>Hello</html>");
    oServer.Route("/broken", [](const TestHttpServer::Request&) {
        TestHttpServer::Response response = TestHttpServer::Ok("Server trouble");
        response.status = 500;
        return response;
    });
    QVERIFY(oOtherServer.Listen());
    oOtherServer.SetPage("/page", "other site");
    const auto redirect = [](int iStatus, const QString& sLocation) {
        return [iStatus, location = sLocation.toUtf8()](const TestHttpServer::Request&) {
            TestHttpServer::Response response;
            response.status = iStatus;
            response.headers.append({QByteArrayLiteral("Location"), location});
            response.body = "moved";
            return response;
        };
    };
    oServer.Route("/moved", redirect(302, QStringLiteral("/page")));
    oServer.Route("/to-private", redirect(301, QStringLiteral("private")));
    oServer.Route("/away", redirect(302, oOtherServer.Url(QStringLiteral("/page"))));
    oServer.Route("/see-other", redirect(303, QStringLiteral("/echo")));
    oServer.Route("/temporary", redirect(307, QStringLiteral("/echo")));
    oServer.Route("/loop", redirect(302, QStringLiteral("/loop")));
    oServer.Route("/echo", [](const TestHttpServer::Request& request) {
        return TestHttpServer::Ok(request.method + ' ' + request.body, "text/plain");
    });
    oServer.RequireBasicAuth("/private", "ann", "p@ss:w/rd?#", "secret page");
    // Says it is compressed, and is not: no page comes of it.
    for (const QByteArray& encoding : {QByteArrayLiteral("gzip"), QByteArrayLiteral("deflate")}) {
        oServer.Route("/broken-" + encoding, [encoding](const TestHttpServer::Request&) {
            TestHttpServer::Response response = TestHttpServer::Ok("<html>not compressed at all</html>");
            response.headers.append({QByteArrayLiteral("Content-Encoding"), encoding});
            return response;
        });
    }

    QVERIFY(oHangUpServer.listen(QHostAddress::LocalHost, 0));
    connect(&oHangUpServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* pSocket = oHangUpServer.nextPendingConnection()) {
            pSocket->abort();
            pSocket->deleteLater();
        }
    });
}

void tst_modHttp::init()
{
    oServer.ClearRequests();
}

void tst_modHttp::getRequest()
{
    const HttpResult oResult =
        FetchPage(oTransfer, oServer.Url(QStringLiteral("/page?a=x+y&b=%2B")), QString());

    QCOMPARE(oResult.sPageText, QStringLiteral("<html>Hello</html>"));
    QVERIFY(!oResult.bUnreachable);
    QVERIFY(!oResult.bFailed);
    QCOMPARE(oServer.Requests().size(), 1);
    const TestHttpServer::Request& request = oServer.Requests().first();
    QCOMPARE(request.method, "GET");
    QCOMPARE(request.query, "a=x+y&b=%2B");
    QCOMPARE(request.headers.value("user-agent"), "Orvane/1.0.171 (from https://orvane.example/)");
    QVERIFY(!request.headers.contains("authorization"));
}

void tst_modHttp::postRequest()
{
    const HttpResult oResult =
        FetchPage(oTransfer, oServer.Url(QStringLiteral("/echo")), QStringLiteral("b=1&c=x+y"));

    QCOMPARE(oResult.sPageText, QStringLiteral("POST b=1&c=x+y"));
    QVERIFY(!oResult.bFailed);
    const TestHttpServer::Request& request = oServer.Requests().first();
    QCOMPARE(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    QCOMPARE(request.headers.value("user-agent"), "Orvane/1.0.171 (from https://orvane.example/)");
}

// Whatever the server says, its body is the page.
void tst_modHttp::statusPages_data()
{
    QTest::addColumn<QString>("sPath");
    QTest::addColumn<QString>("sExpected");

    QTest::newRow("404 page") << "/nowhere"
                              << "<html><body>Not here</body></html>";
    QTest::newRow("500 page") << "/broken"
                              << "Server trouble";
    QTest::newRow("redirect followed") << "/moved"
                                       << "<html>Hello</html>";
}

void tst_modHttp::statusPages()
{
    QFETCH(QString, sPath);
    QFETCH(QString, sExpected);

    const HttpResult oResult = FetchPage(oTransfer, oServer.Url(sPath), QString());

    QCOMPARE(oResult.sPageText, sExpected);
    QVERIFY(!oResult.bUnreachable);
    QVERIFY(!oResult.bFailed);
}

void tst_modHttp::credentials_data()
{
    QTest::addColumn<QString>("sUserName");
    QTest::addColumn<QString>("sPassword");
    QTest::addColumn<QString>("sExpected");

    // The password holds every character that could end the user information early.
    QTest::newRow("right") << "ann"
                           << "p@ss:w/rd?#"
                           << "secret page";
    QTest::newRow("wrong") << "ann"
                           << "guess"
                           << "denied";
}

// The server must get the credentials with the very first request, and a
// refusal is a page like any other, not a reason to try again.
void tst_modHttp::credentials()
{
    QFETCH(QString, sUserName);
    QFETCH(QString, sPassword);
    QFETCH(QString, sExpected);

    const QString sURL = ComposeURL(oServer.Url(QStringLiteral("/private")), sUserName, sPassword, QString());
    const HttpResult oResult = FetchPage(oTransfer, sURL, QString());

    QCOMPARE(oResult.sPageText, sExpected);
    QVERIFY(!oResult.bUnreachable);
    QVERIFY(!oResult.bFailed);
    QCOMPARE(oServer.Requests().size(), 1);
    const TestHttpServer::Request& request = oServer.Requests().first();
    QCOMPARE(request.headers.value("authorization"),
             "Basic " + QString(sUserName + u':' + sPassword).toUtf8().toBase64());
    QCOMPARE(request.target, "/private"); // the credentials do not travel in the request line
}

void tst_modHttp::redirects_data()
{
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<QString>("sPostData");
    QTest::addColumn<QString>("sExpected");

    QTest::newRow("same site keeps credentials")
        << ComposeURL(oServer.Url(QStringLiteral("/to-private")), QStringLiteral("ann"),
                      QStringLiteral("p@ss:w/rd?#"), QString())
        << QString() << "secret page";
    QTest::newRow("other site gets none")
        << ComposeURL(oServer.Url(QStringLiteral("/away")), QStringLiteral("ann"), QStringLiteral("pw"),
                      QString())
        << QString() << "other site";
    QTest::newRow("303 turns POST into GET") << oServer.Url(QStringLiteral("/see-other")) << "b=1"
                                             << "GET ";
    QTest::newRow("307 repeats the POST") << oServer.Url(QStringLiteral("/temporary")) << "b=1"
                                          << "POST b=1";
}

void tst_modHttp::redirects()
{
    QFETCH(QString, sURL);
    QFETCH(QString, sPostData);
    QFETCH(QString, sExpected);
    oOtherServer.ClearRequests();

    const HttpResult oResult = FetchPage(oTransfer, sURL, sPostData);

    QCOMPARE(oResult.sPageText, sExpected);
    QVERIFY(!oResult.bUnreachable);
    QVERIFY(!oResult.bFailed);
    for (const TestHttpServer::Request& request : oOtherServer.Requests())
        QVERIFY(!request.headers.contains("authorization"));
}

void tst_modHttp::pageText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("sExpected");

    // "café “x”" in Windows-1252: the quotes sit in 0x80-0x9F, which true
    // ISO-8859-1 would turn into control characters.
    const QByteArray cp1252 = "caf\xe9 \x93x\x94";
    const QString sCafe = QStringLiteral(u"café “x”");

    QTest::newRow("header iso-8859-1") << cp1252 << QByteArray("text/html; charset=ISO-8859-1") << sCafe;
    QTest::newRow("header quoted utf-8")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html;charset=\"utf-8\"") << QStringLiteral(u"café");
    QTest::newRow("meta charset") << QByteArray("<meta charset='windows-1252'>" + cp1252)
                                  << QByteArray("text/html")
                                  << QStringLiteral(u"<meta charset='windows-1252'>") + sCafe;
    QTest::newRow("meta http-equiv")
        << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-2\">\xb1")
        << QByteArray("text/html")
        << QStringLiteral(u"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-2\">ą");
    QTest::newRow("header wins over meta")
        << QByteArray("<meta charset=\"utf-8\">" + cp1252) << QByteArray("text/html; charset=windows-1252")
        << QStringLiteral(u"<meta charset=\"utf-8\">") + sCafe;
    QTest::newRow("undeclared valid utf-8")
        << QByteArray("caf\xc3\xa9 \xe2\x80\x9cx\xe2\x80\x9d") << QByteArray("text/html") << sCafe;
    QTest::newRow("undeclared invalid utf-8") << cp1252 << QByteArray("text/html") << sCafe;
    QTest::newRow("unknown charset guessed")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html; charset=no-such-set")
        << QStringLiteral(u"café");
    QTest::newRow("byte order mark wins") << QByteArray("\xff\xfe"
                                                        "a\0\xe9\0",
                                                        6)
                                          << QByteArray("text/html; charset=utf-8") << QStringLiteral(u"aé");
    QTest::newRow("line breaks to CR LF") << QByteArray("a\r\nb\nc\rd\n\re") << QByteArray("text/plain")
                                          << QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\ne");
}

void tst_modHttp::pageText()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, sExpected);

    oServer.SetPage("/text", body, contentType);
    const HttpResult oResult = FetchPage(oTransfer, oServer.Url(QStringLiteral("/text")), QString());

    QCOMPARE(oResult.sPageText, sExpected);
    QVERIFY(!oResult.bFailed);
}

void tst_modHttp::transferFailures_data()
{
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<bool>("bUnreachable");
    QTest::addColumn<bool>("bFailed");

    quint16 iClosedPort = 0;
    {
        QTcpServer oProbe;
        QVERIFY(oProbe.listen(QHostAddress::LocalHost, 0));
        iClosedPort = oProbe.serverPort();
    }

    QTest::newRow("connection refused")
        << QStringLiteral("http://127.0.0.1:%1/").arg(iClosedPort) << true << false;
    // The reserved .invalid domain never resolves, without asking the network.
    QTest::newRow("name not resolved") << QStringLiteral("http://orvane-test.invalid/") << true << false;
    QTest::newRow("hang-up before the answer")
        << QStringLiteral("http://127.0.0.1:%1/").arg(oHangUpServer.serverPort()) << false << true;
    QTest::newRow("endless redirects") << oServer.Url(QStringLiteral("/loop")) << false << true;
    QTest::newRow("gzip that is not") << oServer.Url(QStringLiteral("/broken-gzip")) << false << true;
    QTest::newRow("deflate that is not") << oServer.Url(QStringLiteral("/broken-deflate")) << false << true;
    QTest::newRow("empty") << QString() << false << true;
    QTest::newRow("no scheme") << QStringLiteral("not an address") << false << true;
    QTest::newRow("broken host") << QStringLiteral("http://[::1/") << false << true;
    QTest::newRow("not http") << QStringLiteral("ftp://127.0.0.1/page") << false << true;
}

void tst_modHttp::transferFailures()
{
    QFETCH(QString, sURL);
    QFETCH(bool, bUnreachable);
    QFETCH(bool, bFailed);

    const HttpResult oResult = FetchPage(oTransfer, sURL, QString());

    QCOMPARE(oResult.bUnreachable, bUnreachable);
    QCOMPARE(oResult.bFailed, bFailed);
    QVERIFY(oResult.sPageText.isEmpty());
}

void tst_modHttp::slowAnswerArrives()
{
    oServer.Route("/slow", [](const TestHttpServer::Request&) {
        TestHttpServer::Response response = TestHttpServer::Ok("late but here");
        response.delayMs = 1000;
        return response;
    });

    const HttpResult oResult = FetchPage(oTransfer, oServer.Url(QStringLiteral("/slow")), QString());

    QCOMPARE(oResult.sPageText, QStringLiteral("late but here"));
    QVERIFY(!oResult.bUnreachable);
    QVERIFY(!oResult.bFailed);
}

// Takes the full deadline by nature. A server that drips a byte now and then
// never lets Qt's own inactivity time-out fire; the deadline still ends the
// wait, what came is thrown away without being read as a page, timers keep
// firing during the wait, and the transfer object still serves the next
// request afterwards.
void tst_modHttp::noAnswerHitsDeadline()
{
    oServer.Route("/drip", [](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html")});
        response.stream = [](qint64 iOffset) {
            return iOffset == 0 ? QByteArray("<html>partial") : QByteArray(".");
        };
        response.streamIntervalMs = 1000;
        return response;
    });
    int iTicks = 0;
    QTimer oTicker;
    connect(&oTicker, &QTimer::timeout, this, [&iTicks] { ++iTicks; });
    oTicker.start(100);

    const HttpResult oResult = FetchPage(oTransfer, oServer.Url(QStringLiteral("/drip")), QString());
    oTicker.stop();

    QVERIFY(oResult.bUnreachable);
    QVERIFY(!oResult.bFailed);
    QCOMPARE(oResult.sPageText, QString());
    QCOMPARE(oServer.RequestCount("/drip"), 1);
    QVERIFY(iTicks > 0);

    const HttpResult oNext = FetchPage(oTransfer, oServer.Url(QStringLiteral("/page")), QString());
    QCOMPARE(oNext.sPageText, QStringLiteral("<html>Hello</html>"));
    QVERIFY(!oNext.bUnreachable);
    QVERIFY(!oNext.bFailed);
}

// A download keeps at most kMaxBodyBytes of body, counted after
// decompression; the rest is not read, the connection is closed and the
// debug log says so. Each row is at most a few MiB beyond the real limit,
// made as the client reads it.
void tst_modHttp::bodyIsCapped_data()
{
    QTest::addColumn<QString>("sKind");
    QTest::newRow("just over the limit, streamed") << QStringLiteral("streamed");
    QTest::newRow("just over the limit, with a length") << QStringLiteral("length");
    QTest::newRow("just over the limit once inflated") << QStringLiteral("deflate");
    QTest::newRow("endless") << QStringLiteral("endless");
    // 64 MiB of zeros in 64 KiB: whichever stops it first, Qt's own check of
    // the compression ratio or the limit, nothing beyond the limit is kept.
    QTest::newRow("archive bomb") << QStringLiteral("bomb");
}

void tst_modHttp::bodyIsCapped()
{
    QFETCH(QString, sKind);
    const qint64 lOver = kMaxBodyBytes + 1024 * 1024;
    // Four letters in no order: deflate shrinks it about four times, far from
    // the ratio at which Qt suspects an archive bomb.
    const auto text = [](qint64 iOffset, qint64 iSize) {
        QByteArray piece(iSize, Qt::Uninitialized);
        char* p = piece.data();
        for (qint64 i = 0; i < iSize; ++i) {
            quint64 x = quint64(iOffset + i) * 0x9E3779B97F4A7C15ULL;
            x = (x ^ (x >> 31)) * 0xBF58476D1CE4E5B9ULL;
            p[i] = "acgt"[(x ^ (x >> 29)) >> 62];
        }
        return piece;
    };
    oServer.Route("/big", [&](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")});
        if (sKind == u"length") {
            response.body = text(0, lOver);
        } else if (sKind == u"deflate") {
            // HTTP's "deflate" is a zlib stream: qCompress without its length prefix.
            response.body = qCompress(text(0, lOver), 1).mid(4);
            response.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("deflate")});
        } else if (sKind == u"bomb") {
            response.body = qCompress(QByteArray(64 * 1024 * 1024, '\0'), 9).mid(4);
            response.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("deflate")});
        } else {
            const bool bEndless = sKind == u"endless";
            response.stream = [text, bEndless, lOver](qint64 iOffset) {
                const qint64 iLeft = bEndless ? 65536 : std::min<qint64>(65536, lOver - iOffset);
                return iLeft > 0 ? text(iOffset, iLeft) : QByteArray();
            };
        }
        return response;
    });
    const qint64 lStreamedBefore = oServer.StreamedBytes();
    const int iCutBefore = oServer.StreamsCutByClient();
    QStringList cLog;
    SetDebugLogSink([&cLog](const QString& sLine) { cLog << sLine; });

    const HttpBytesResult oResult = FetchBytes(oTransfer, oServer.Url(QStringLiteral("/big")));
    SetDebugLogSink({});

    QVERIFY(!oResult.bUnreachable);
    if (sKind == u"bomb") {
        QVERIFY(oResult.body.size() <= kMaxBodyBytes);
        QVERIFY(oResult.body.count('\0') == oResult.body.size());
        return;
    }

    QVERIFY2(oResult.body.size() == kMaxBodyBytes,
             qPrintable(QString::number(oResult.body.size()) + u'\n' + cLog.join(u'\n')));
    QCOMPARE(oResult.body.left(64), text(0, 64));
    QVERIFY(oResult.bFailed);
    if (kDebugBuild)
        QVERIFY2(cLog.join(u'\n').contains(QStringLiteral("limit")), qPrintable(cLog.join(u'\n')));
    if (sKind == u"endless") {
        // We hung up; the server stopped soon after the limit. (A body only
        // a little over it may already sit whole in the socket buffers.)
        QTRY_COMPARE(oServer.StreamsCutByClient(), iCutBefore + 1);
        QVERIFY(oServer.StreamedBytes() - lStreamedBefore < lOver + 8 * 1024 * 1024);
    }

    // A page is the text of what was kept.
    if (sKind == u"length") {
        const HttpResult oPage = FetchPage(oTransfer, oServer.Url(QStringLiteral("/big")), QString());
        QCOMPARE(oPage.sPageText.size(), kMaxBodyBytes);
        QVERIFY(oPage.bFailed);
    }
}

// Pages fetched ahead of an update pass wait for their turn within a budget
// of bytes: downloads past it stop reading until pages are taken, and every
// page still comes whole, in its turn.
void tst_modHttp::pagesFetchedAheadHoldBoundedBytes()
{
    constexpr qint64 kPage = 2 * 1024 * 1024;
    constexpr qint64 kBudget = 5 * 1024 * 1024;
    constexpr int kPages = 12;
    oServer.Route("/ahead", [](const TestHttpServer::Request& request) {
        QByteArray body(kPage, 'x');
        body.replace(0, request.query.size(), request.query);
        return TestHttpServer::Ok(body);
    });
    std::vector<int> cOwners(kPages);
    PagePrefetcher oPrefetch(oTransfer, nullptr, kBudget);
    for (int i = 0; i < kPages; ++i)
        oPrefetch.Add(&cOwners[size_t(i)], {oServer.Url(QStringLiteral("/ahead?%1").arg(i)), QString()});
    oPrefetch.Start();
    // A download reads at most one piece of its answer past the budget.
    const qint64 lBound = kBudget + oPrefetch.Ahead() * 1024 * 1024;
    qint64 lMost = 0;
    QElapsedTimer oClock;
    oClock.start();
    while (oClock.elapsed() < 1500) {
        QTest::qWait(20);
        lMost = std::max(lMost, oPrefetch.BytesAhead());
    }
    QVERIFY2(lMost <= lBound, qPrintable(QString::number(lMost)));
    QVERIFY(lMost >= kBudget);

    for (int i = 0; i < kPages; ++i) {
        const HttpResult oPage =
            oPrefetch.Take(&cOwners[size_t(i)], {oServer.Url(QStringLiteral("/ahead?%1").arg(i)), QString()});
        QVERIFY(!oPage.bFailed && !oPage.bUnreachable);
        QCOMPARE(oPage.sPageText.size(), kPage);
        QVERIFY(oPage.sPageText.startsWith(QString::number(i) + u'x'));
        QVERIFY2(oPrefetch.BytesAhead() <= lBound, qPrintable(QString::number(oPrefetch.BytesAhead())));
    }
    QCOMPARE(oPrefetch.BytesAhead(), 0);
    // Each page was fetched once: none had to be fetched again.
    QCOMPARE(oServer.RequestCount("/ahead"), kPages);
}

// Every way of not reaching the site counts as unreachable; a transfer
// that went wrong after it started does not.
void tst_modHttp::unreachableErrors_data()
{
    QTest::addColumn<int>("iError");
    QTest::addColumn<bool>("bUnreachable");
    QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << true;
    QTest::newRow("connection refused") << int(QNetworkReply::ConnectionRefusedError) << true;
    QTest::newRow("time-out") << int(QNetworkReply::TimeoutError) << true;
    // Qt's name for a host or network that cannot be reached.
    QTest::newRow("host or network unreachable") << int(QNetworkReply::UnknownNetworkError) << true;
    QTest::newRow("temporary network failure") << int(QNetworkReply::TemporaryNetworkFailureError) << true;
    QTest::newRow("network session failed") << int(QNetworkReply::NetworkSessionFailedError) << true;
    QTest::newRow("proxy refused") << int(QNetworkReply::ProxyConnectionRefusedError) << true;
    QTest::newRow("proxy not found") << int(QNetworkReply::ProxyNotFoundError) << true;
    QTest::newRow("proxy time-out") << int(QNetworkReply::ProxyTimeoutError) << true;
    QTest::newRow("remote host closed") << int(QNetworkReply::RemoteHostClosedError) << false;
    QTest::newRow("TLS handshake") << int(QNetworkReply::SslHandshakeFailedError) << false;
    QTest::newRow("protocol failure") << int(QNetworkReply::ProtocolFailure) << false;
    QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << false;
}

void tst_modHttp::unreachableErrors()
{
    QFETCH(int, iError);
    QFETCH(bool, bUnreachable);
    QCOMPARE(IsUnreachableError(static_cast<QNetworkReply::NetworkError>(iError)), bUnreachable);
}

void tst_modHttp::composeURL_data()
{
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<QString>("sUserName");
    QTest::addColumn<QString>("sPassword");
    QTest::addColumn<QString>("sQuery");
    QTest::addColumn<QString>("sExpected");

    QTest::newRow("credentials and query") << "http://host/path"
                                           << "u"
                                           << "p"
                                           << "q=1"
                                           << "http://u:p@host/path?q=1";
    QTest::newRow("nothing to add") << "http://host/path"
                                    << ""
                                    << ""
                                    << ""
                                    << "http://host/path";
    QTest::newRow("password only") << "https://host/"
                                   << ""
                                   << "p"
                                   << ""
                                   << "https://:p@host/";
    QTest::newRow("existing query") << "http://host/x?id=3"
                                    << ""
                                    << ""
                                    << "a=x+y"
                                    << "http://host/x?id=3&a=x+y";
    QTest::newRow("query trimmed") << "http://host/x"
                                   << ""
                                   << ""
                                   << "  a=1  "
                                   << "http://host/x?a=1";
    QTest::newRow("blank query") << "http://host/x"
                                 << ""
                                 << ""
                                 << "   "
                                 << "http://host/x";
    QTest::newRow("special characters escaped") << "http://host/"
                                                << "a:b"
                                                << "p@s/s?#%"
                                                << ""
                                                << "http://a%3Ab:p%40s%2Fs%3F%23%25@host/";
    QTest::newRow("no authority") << "host/x"
                                  << "u"
                                  << "p"
                                  << "q=1"
                                  << "host/x?q=1";
}

void tst_modHttp::composeURL()
{
    QFETCH(QString, sURL);
    QFETCH(QString, sUserName);
    QFETCH(QString, sPassword);
    QFETCH(QString, sQuery);
    QFETCH(QString, sExpected);

    QCOMPARE(ComposeURL(sURL, sUserName, sPassword, sQuery), sExpected);
}

void tst_modHttp::addAppVersion_data()
{
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<QString>("sExpected");

    QTest::newRow("no query") << "https://orvane.example/help"
                              << "https://orvane.example/help?app_version=1.0.171";
    QTest::newRow("query") << "https://orvane.example/?a=1"
                           << "https://orvane.example/?a=1&app_version=1.0.171";
}

void tst_modHttp::addAppVersion()
{
    QFETCH(QString, sURL);
    QFETCH(QString, sExpected);

    QCOMPARE(AddAppVersion(sURL), sExpected);
}

void tst_modHttp::addCacheBuster_data()
{
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<bool>("bPair");
    QTest::addColumn<QString>("sPattern"); // the number is captured as group 1

    QTest::newRow("local file") << "C:/images/logo.gif" << false << "^C:/images/logo\\.gif$";
    QTest::newRow("local file, pair") << "logo.gif" << true << "^logo\\.gif$";
    QTest::newRow("number") << "http://h/logo.gif" << false << "^http://h/logo\\.gif\\?(\\d+)$";
    QTest::newRow("pair") << "http://h/logo.gif" << true << "^http://h/logo\\.gif\\?(\\d+)=\\1$";
    QTest::newRow("after query") << "http://h/l?s=1" << true << "^http://h/l\\?s=1&(\\d+)=\\1$";
}

void tst_modHttp::addCacheBuster()
{
    QFETCH(QString, sURL);
    QFETCH(bool, bPair);
    QFETCH(QString, sPattern);

    const QRegularExpression oPattern(sPattern);
    for (int i = 0; i < 50; ++i) {
        const QRegularExpressionMatch oMatch = oPattern.match(AddCacheBuster(sURL, bPair));
        QVERIFY2(oMatch.hasMatch(), qPrintable(AddCacheBuster(sURL, bPair)));
        if (oMatch.lastCapturedIndex() >= 1) {
            const int iNumber = oMatch.captured(1).toInt();
            QVERIFY(iNumber >= 1 && iNumber <= 100000);
        }
    }
}

void tst_modHttp::launchInBrowser()
{
    BrowserRecorder oBrowser;

    LaunchInBrowser(QString());
    QVERIFY(oBrowser.cOpened.isEmpty());

    const QString sURL = QStringLiteral("http://u:p@host/x?a=x+y&b=%2B");
    LaunchInBrowser(sURL);

    QCOMPARE(oBrowser.cOpened.size(), 1);
    QCOMPARE(oBrowser.cOpened.first().toString(QUrl::FullyEncoded), sURL);
}

// A plugin chooses its click-through address, so only what a browser is for
// opens: web pages and mail. Anything else is refused with a message.
void tst_modHttp::launchInBrowserOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("sURL");
    QTest::addColumn<bool>("bOpened");
    QTest::newRow("http") << "http://127.0.0.1/x" << true;
    QTest::newRow("https, capitals") << "HTTPS://example.invalid/" << true;
    QTest::newRow("mailto") << "mailto:ann@example.invalid" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("custom scheme") << "orvane-test:run?x=1" << false;
    QTest::newRow("no scheme") << "www.example.invalid/page" << false;
    QTest::newRow("http without host") << "http:///etc/passwd" << false;
}

void tst_modHttp::launchInBrowserOpensOnlyWebAddresses()
{
    QFETCH(QString, sURL);
    QFETCH(bool, bOpened);

    BrowserRecorder oBrowser;
    QStringList cMessages;
    SetBrowserMessageHandler([&cMessages](const QString& sMessage) { cMessages << sMessage; });

    LaunchInBrowser(sURL);

    SetBrowserMessageHandler({});
    QCOMPARE(oBrowser.cOpened.size(), bOpened ? 1 : 0);
    QCOMPARE(cMessages.size(), bOpened ? 0 : 1);
    if (!bOpened)
        QVERIFY2(cMessages.first().contains(sURL), qPrintable(cMessages.first()));
}

// The desktop's own launcher with the desktop's xdg-open: the browser it
// finds (here a script that writes down what it was given) gets the address
// as it was; when it finds none, the user is told, with the address to copy
// and its password masked.
void tst_modHttp::desktopLauncherTellsWhenNoBrowserOpens_data()
{
    QTest::addColumn<bool>("bBrowser");
    QTest::newRow("a browser") << true;
    QTest::newRow("no browser") << false;
}

void tst_modHttp::desktopLauncherTellsWhenNoBrowserOpens()
{
    QFETCH(bool, bBrowser);
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        QSKIP("xdg-open is not installed (scripts/setup installs it)");

    // A desktop of no known kind, without a display, so that xdg-open goes
    // straight to $BROWSER.
    for (const char* sName : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                              "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(sName);
    QTemporaryDir oDir;
    const QString sSeen = oDir.filePath(QStringLiteral("seen"));
    const QString sBrowser = oDir.filePath(QStringLiteral("browser"));
    {
        QFile oScript(sBrowser);
        QVERIFY(oScript.open(QIODevice::WriteOnly));
        oScript.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + sSeen.toUtf8() + "'\n");
    }
    QFile::setPermissions(sBrowser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("BROWSER", bBrowser ? sBrowser.toUtf8() : QByteArrayLiteral("false"));

    QStringList cMessages;
    SetBrowserMessageHandler([&cMessages](const QString& sMessage) { cMessages << sMessage; });
    const QString sURL = QStringLiteral("http://ann:secret@127.0.0.1:9/page?a=1&b=%C3%A9");
    LaunchInBrowser(sURL);
    if (bBrowser) {
        const auto fnSeen = [&sSeen] {
            QFile oSeen(sSeen);
            return oSeen.open(QIODevice::ReadOnly) ? QString::fromUtf8(oSeen.readAll()) : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(fnSeen(), sURL, 10000);
        // Nothing more to say once xdg-open is through.
        QTest::qWait(200);
        QVERIFY2(cMessages.isEmpty(), qPrintable(cMessages.join(u'|')));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(cMessages.size(), 1, 10000);
        QVERIFY2(cMessages.first().contains(QStringLiteral("No web browser could be opened")),
                 qPrintable(cMessages.first()));
        QVERIFY2(cMessages.first().contains(QStringLiteral("127.0.0.1:9/page")),
                 qPrintable(cMessages.first()));
        QVERIFY2(!cMessages.first().contains(QStringLiteral("secret")), qPrintable(cMessages.first()));
    }
    SetBrowserMessageHandler({});
    qunsetenv("BROWSER");
}

QTEST_GUILESS_MAIN(tst_modHttp)
#include "tst_modHttp.moc"
