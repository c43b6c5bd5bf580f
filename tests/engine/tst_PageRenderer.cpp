// Pages that build their content with scripts, read through the real
// rendering helper (orvane-render) from a local server: the engine alerts on
// what the scripts put there, hostile pages neither hang nor escape, and a
// helper that dies, hangs or grows too large costs one failed cycle.

#include "EngineFixture.h"
#include "PageRenderer.h"
#include "PageRequest.h"
#include "ProcessProbe.h"
#include "RenderProtocol.h"
#include "TestHttpServer.h"
#include "modConfiguration.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

// A page whose only value comes from the script; the page as downloaded has
// no trace of the markers.
QByteArray ScriptPage(const QByteArray& script)
{
    // The markers <b id="v"> and </b> exist only after fill runs, so a plain download finds no
    // value. Because fill replaces the root's children, any number of calls leaves exactly one
    // marker pair.
    return "<html><head><title>shop</title></head><body><div id=\"root\"></div><script>"
           "function fill(v) { const b = document.createElement('b'); b.id = 'v'; b.textContent = v;"
           " document.getElementById('root').replaceChildren(b); }\n" +
           script + "</script></body></html>";
}

// A one-item plugin that reads the text between the markers under an alertChange rule.
// render="True" is added by rewriting the url opening tag that PluginXml produced, so the URL must
// match it exactly.
QString RenderedPluginXml(const QString& sUrl)
{
    return PluginXml(sUrl, ItemXml(QStringLiteral("Price"), QStringLiteral("<b id=\"v\">"),
                                   QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n")))
        .replace(QStringLiteral("<url address=\"%1\">").arg(sUrl),
                 QStringLiteral("<url address=\"%1\" render=\"True\">").arg(sUrl));
}

// Returns the text of the first alerted item in position order, or "(no alert)" when the update
// made no record or one without items.
QString AlertedValue(const UpdateResult& oResult)
{
    const AlertRecord* pAlert = AsRecord(oResult);
    if (!pAlert || pAlert->ItemsInPositionOrder().isEmpty())
        return QStringLiteral("(no alert)");
    return pAlert->ItemsInPositionOrder().constFirst().sText;
}

// An answer as the helper's side writes it, without the cap it keeps to.
QByteArray RawAnswer(const QByteArray& document)
{
    // Writes the answer fields directly at the Qt 6.4 stream format, bypassing EncodeAnswer. This
    // makes it possible to build documents larger than the protocol allows, for the decoder to
    // refuse. The field order must match what Decode reads, which the row at the cap depends on.
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint8(RenderProtocol::Kind::Answer) << quint32(7) << quint8(RenderProtocol::Status::Ok)
        << qint32(200) << false << document << QString();
    return payload;
}

} // namespace

class tst_PageRenderer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Local server; routes are added in initTestCase and by some tests, and its request log is
    // cleared before request checks.
    TestHttpServer oServer;
    // Served by the scripted pages and JSON routes at request time; init resets it to "A1" before
    // every test.
    QByteArray value = "A1";
    // While true, the /held route's response is not released.
    bool bHold = false;
    // std::exchange empties it before calling it, so it fires for one request only.
    std::function<void()> fnHeld; // runs as the held page is asked for
    int iFile = 0;
    // One helper serves the rows of a table, as it serves a pass.
    std::unique_ptr<PageRenderer> oShared;
    // Renderer shared by the hostile and unreachable tests, created on first use with a 3000 ms
    // deadline, so one helper sees every such page in turn.
    std::unique_ptr<PageRenderer> oHostile;

    // The helper binary comes from ORVANE_RENDER and its browser data lives in the temporary
    // folder; iIdleMs is how long the helper may sit idle, which the cookie test lowers to 300 ms.
    std::unique_ptr<PageRenderer> NewRenderer(int iDeadlineMs = kFetchTimeoutMs, int iIdleMs = 60000)
    {
        return std::make_unique<PageRenderer>(PageRenderer::Options{qEnvironmentVariable("ORVANE_RENDER"),
                                                                    dir.filePath(QStringLiteral("browser")),
                                                                    iIdleMs, iDeadlineMs});
    }

    std::unique_ptr<clsPlugin> Load(EngineFixture& f, const QString& sXml)
    {
        // Each load writes a new numbered file, so plugins never overwrite each other; a failed
        // load only warns, and the test then fails on its own checks.
        const QString sPath = dir.filePath(QStringLiteral("plugin%1.orv").arg(++iFile));
        WritePlugin(sPath, sXml);
        auto oPlugin = std::make_unique<clsPlugin>(f.oContext);
        if (!oPlugin->LoadPluginFromFile(sPath))
            qWarning("plugin did not load");
        return oPlugin;
    }

    // Fetches the server path through the given renderer with a throwaway transfer manager, as the
    // engine's page request does.
    HttpResult Render(PageRenderer& oRenderer, const QString& sPath, const QString& sPost = {})
    {
        QNetworkAccessManager oTransfer;
        return FetchRequestedPage(oTransfer, &oRenderer, {oServer.Url(sPath), sPost, true});
    }

private slots:
    void initTestCase();
    void init();
    void protocolRefusesWhatItCannotTrust_data();
    void protocolRefusesWhatItCannotTrust();
    void noHelperWithoutTheOption();
    void scriptBuiltPages_data();
    void scriptBuiltPages();
    void neverSettlingPageIsReadAtTheLimit();
    void hostilePages_data();
    void hostilePages();
    void sitesThatDoNotAnswerAreUnreachable_data();
    void sitesThatDoNotAnswerAreUnreachable();
    void killedHelperFailsOneCycle();
    void helperPastItsMemoryLimitIsEnded();
    void cookiesOutliveTheHelperUntilCleared();
    void cleanupTestCase();
};

void tst_PageRenderer::initTestCase()
{
    QVERIFY(dir.isValid());
    // Without an executable helper every later test would fail, so the run stops here.
    QVERIFY(QFileInfo(qEnvironmentVariable("ORVANE_RENDER")).isExecutable());
    QVERIFY(oServer.Listen());
    // Builds a route handler from a script template; VALUE is replaced with the current value at
    // each request, not when the route is added.
    const auto page = [this](const QByteArray& script) {
        return [this, script](const TestHttpServer::Request&) {
            return TestHttpServer::Ok(ScriptPage(QByteArray(script).replace("VALUE", value)));
        };
    };
    oServer.Route("/inline", page("fill('VALUE');"));
    oServer.Route("/fetch", page("fetch('/data.json').then(r => r.json()).then(d => fill(d.v));"));
    oServer.Route("/data.json", [this](const TestHttpServer::Request&) {
        return TestHttpServer::Ok("{\"v\": \"" + value + "\"}", "application/json");
    });
    oServer.Route("/timer", page("setTimeout(() => fill('VALUE'), 1000);"));
    // Credentials the page itself and the data its script fetches ask for.
    const QByteArray expected = "Basic " + QByteArray("user:pass word").toBase64();
    // Wraps a fixed response that is returned only when the Authorization header matches the Basic
    // value for "user:pass word". Any other request gets a 401 with a Basic challenge.
    const auto guarded = [expected](TestHttpServer::Response oResponse) {
        return [expected, oResponse](const TestHttpServer::Request& oRequest) {
            if (oRequest.headers.value("authorization") == expected)
                return oResponse;
            TestHttpServer::Response denied;
            denied.status = 401;
            denied.headers.append(
                {QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Basic realm=\"members\"")});
            denied.body = "denied";
            return denied;
        };
    };
    // Both the page and the JSON its script fetches are guarded, so the credentials must also
    // reach the script's own request.
    oServer.Route("/members", [this, guarded](const TestHttpServer::Request& oRequest) {
        return guarded(TestHttpServer::Ok(
            ScriptPage("fetch('/members.json').then(r => r.json()).then(d => fill(d.v));")))(oRequest);
    });
    oServer.Route("/members.json", [this, guarded](const TestHttpServer::Request& oRequest) {
        return guarded(TestHttpServer::Ok("{\"v\": \"" + value + "\"}", "application/json"))(oRequest);
    });
    // The answer to a form: the value is in the page only for this POST.
    oServer.Route("/form", [this](const TestHttpServer::Request& oRequest) {
        // Only a POST with exactly this form-encoded body, the space written as +, gets the value
        // as its title.
        const bool bForm = oRequest.method == "POST" && oRequest.body == "q=price+now";
        const QByteArray title = "<title>" + (bForm ? value : QByteArray("no form")) + "</title>";
        return TestHttpServer::Ok(ScriptPage("fill(document.title);").replace("<title>shop</title>", title));
    });
}

void tst_PageRenderer::init()
{
    // Settings are reset to defaults before each test, since some tests lower the render time or
    // memory limit.
    modConfiguration::Current() = modConfiguration::Settings();
    value = "A1";
}

void tst_PageRenderer::protocolRefusesWhatItCannotTrust_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("bRead");

    // A well-formed answer built by the encoder, the reference for the truncated and padded rows.
    RenderProtocol::RenderAnswer oAnswer;
    oAnswer.iId = 7;
    oAnswer.eStatus = RenderProtocol::Status::Ok;
    oAnswer.iHttpStatus = 200;
    // What a page may hold must come through whole.
    oAnswer.document = QStringLiteral("<b>a\u0000b\u0001\U0001F600</b>").toUtf8();
    const QByteArray answer = RenderProtocol::EncodeAnswer(oAnswer);
    QTest::newRow("answer") << answer << true;
    QTest::newRow("cancel") << RenderProtocol::EncodeCancel(3) << true;
    // One byte short or one byte extra still frames whole, but Decode must refuse both.
    QTest::newRow("cut short") << answer.left(answer.size() - 1) << false;
    QTest::newRow("more behind it") << answer + "x" << false;
    QTest::newRow("unknown kind") << QByteArray("\x09\x00\x00\x00\x01", 5) << false;
    QTest::newRow("empty") << QByteArray() << false;
    // RawAnswer bypasses the encoder, so the decoder's own size check is tested at exactly
    // kMaxPageBytes and at one byte more.
    QTest::newRow("document at the cap") << RawAnswer(QByteArray(RenderProtocol::kMaxPageBytes, 'x')) << true;
    QTest::newRow("document past the cap")
        << RawAnswer(QByteArray(RenderProtocol::kMaxPageBytes + 1, 'x')) << false;
}

void tst_PageRenderer::protocolRefusesWhatItCannotTrust()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, bRead);
    // Fed in pieces (a byte at a time where it is small), as a socket may
    // hand it over.
    const QByteArray stream = RenderProtocol::Frame(payload);
    // Streams over 4096 bytes are fed in 1 MiB pieces and smaller ones one byte at a time, which
    // keeps the loop short for the large rows.
    const qsizetype iPiece = stream.size() > 4096 ? 1024 * 1024 : 1;
    QBuffer oDevice;
    oDevice.open(QIODevice::ReadWrite);
    RenderProtocol::FrameReader oReader(RenderProtocol::kMaxAnswerBytes);
    QByteArray framed;
    RenderProtocol::FrameReader::Result eRead = RenderProtocol::FrameReader::Result::NeedMore;
    // Stops at the first result other than NeedMore, so a frame that completes early leaves the
    // rest unfed.
    for (qsizetype i = 0; i < stream.size() && eRead == RenderProtocol::FrameReader::Result::NeedMore;
         i += iPiece) {
        // Each piece is appended at the end while the read position is restored, so the buffer
        // grows the way a socket receiving more data would.
        const qint64 iAt = oDevice.pos();
        oDevice.seek(oDevice.size());
        oDevice.write(stream.mid(i, iPiece));
        oDevice.seek(iAt);
        eRead = oReader.Read(oDevice, framed);
    }
    // Every row must frame whole, including the ones Decode refuses, so framing and decoding are
    // checked separately.
    QCOMPARE(eRead, RenderProtocol::FrameReader::Result::Frame);
    QCOMPARE(framed, payload);
    const std::optional<RenderProtocol::Message> oMessage = RenderProtocol::Decode(framed);
    QCOMPARE(oMessage.has_value(), bRead);
    if (QByteArray(QTest::currentDataTag()) == "answer")
        QCOMPARE(QString::fromUtf8(oMessage->oAnswer.document),
                 QStringLiteral("<b>a\u0000b\u0001\U0001F600</b>"));

    // A frame longer than its cap is not even read.
    QBuffer oHuge;
    // A 64-byte payload against a reader capped at 63 bytes, one byte over its cap.
    oHuge.setData(RenderProtocol::Frame(QByteArray(64, 'x')));
    oHuge.open(QIODevice::ReadOnly);
    RenderProtocol::FrameReader oSmall(63);
    QCOMPARE(oSmall.Read(oHuge, framed), RenderProtocol::FrameReader::Result::TooLarge);
}

void tst_PageRenderer::noHelperWithoutTheOption()
{
    const std::unique_ptr<PageRenderer> oRenderer = NewRenderer();
    EngineFixture f;
    f.oContext.pRenderer = oRenderer.get();
    // Removing the render attribute makes the engine download the page; since the value exists
    // only after the scripts run, nothing is found.
    const std::unique_ptr<clsPlugin> oPlugin = Load(
        f,
        RenderedPluginXml(oServer.Url(QStringLiteral("/inline"))).remove(QStringLiteral(" render=\"True\"")));
    const UpdateResult oResult = oPlugin->Update(true, false);
    // Downloaded, the page has no value at all.
    QCOMPARE(AlertedValue(oResult), QStringLiteral("(no alert)"));
    QCOMPARE(oResult.eOutcome, CycleOutcome::NotFound);
    QVERIFY(!oRenderer->IsHelperRunning());
    // Checks that no helper process was started as a child of this test process.
    QVERIFY(ChildProcessesNamed(getpid(), "orvane-render").isEmpty());
}

void tst_PageRenderer::scriptBuiltPages_data()
{
    QTest::addColumn<QString>("sPath");
    QTest::addColumn<QString>("sCredentials");
    QTest::addColumn<QString>("sPostParameter");
    QTest::newRow("inline script") << "/inline"
                                   << ""
                                   << "";
    QTest::newRow("script fetches JSON") << "/fetch"
                                         << ""
                                         << "";
    QTest::newRow("value after a 1 s timer") << "/timer"
                                             << ""
                                             << "";
    QTest::newRow("behind Basic credentials") << "/members"
                                              << "user:pass word"
                                              << "";
    QTest::newRow("answer to a POST form") << "/form"
                                           << ""
                                           << "<parameter type=\"post\" name=\"q\">price now</parameter>";
}

void tst_PageRenderer::scriptBuiltPages()
{
    QFETCH(QString, sPath);
    QFETCH(QString, sCredentials);
    QFETCH(QString, sPostParameter);
    // Created on the first row and kept for the rest, so one helper serves every row.
    if (!oShared)
        oShared = NewRenderer();
    EngineFixture f;
    f.oContext.pRenderer = oShared.get();
    QString sXml = RenderedPluginXml(oServer.Url(sPath));
    // Split at the first colon into username and password, which are inserted right after the url
    // opening tag.
    if (!sCredentials.isEmpty())
        sXml.replace(QStringLiteral("render=\"True\">"),
                     QStringLiteral("render=\"True\"><username>%1</username><password>%2</password>")
                         .arg(sCredentials.section(u':', 0, 0), sCredentials.section(u':', 1)));
    // The POST parameter, empty for most rows, goes into the url element the same way.
    sXml.replace(QStringLiteral("render=\"True\">"), QStringLiteral("render=\"True\">") + sPostParameter);
    const std::unique_ptr<clsPlugin> oPlugin = Load(f, sXml);
    // Cleared after loading, so only the requests made by the update are checked.
    oServer.ClearRequests();

    UpdateResult oFirst = oPlugin->Update(true, false);
    QCOMPARE(AlertedValue(oFirst), QStringLiteral("A1"));
    QCOMPARE(oFirst.eOutcome, CycleOutcome::Ok);
    // The page was asked for as the download asks: our user agent.
    QVERIFY(!oServer.Requests().isEmpty());
    QCOMPARE(oServer.Requests().constFirst().headers.value("user-agent"), UserAgent().toUtf8());

    // With a changed value the alertChange rule alerts again, so the second alert shows the same
    // plugin reading the fresh page.
    value = "B2";
    QCOMPARE(AlertedValue(oPlugin->Update(true, false)), QStringLiteral("B2"));
}

void tst_PageRenderer::neverSettlingPageIsReadAtTheLimit()
{
    // A one-second render limit against a 20 s page deadline; the title changes every 50 ms, so
    // the page never settles and is read when the limit runs out.
    modConfiguration::Current().RenderLimitSeconds = 1;
    const std::unique_ptr<PageRenderer> oRenderer = NewRenderer(20000);
    oServer.SetPage("/clock", ScriptPage("fill('C3'); let n = 0;"
                                         "setInterval(() => document.title = 'tick ' + (++n), 50);"));
    QElapsedTimer oTimer;
    oTimer.start();
    const HttpResult oPage = Render(*oRenderer, QStringLiteral("/clock"));
    QVERIFY2(oPage.sPageText.contains(QStringLiteral("<b id=\"v\">C3</b>")), qPrintable(oPage.sPageText));
    QVERIFY(!oPage.bFailed && !oPage.bUnreachable);
    // At the limit after the load, long before the page's deadline.
    QVERIFY2(oTimer.elapsed() < 15000, qPrintable(QString::number(oTimer.elapsed())));
}

void tst_PageRenderer::hostilePages_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("bRead"); // the value is read; otherwise the page fails
    QTest::newRow("dialogs") << QByteArray("alert('a'); confirm('b'); prompt('c'); fill('D4');") << true;
    QTest::newRow("new windows") << QByteArray("window.open('/popup'); window.open('/popup', '_blank');"
                                               "fill('D4');")
                                 << true;
    // The file is made by the test; its path goes in for FILE.
    QTest::newRow("local files")
        << QByteArray(
               "fill('D4');"
               "fetch('file://FILE').then(r => r.text()).then(t => document.body.append(t), () => {});"
               "const x = new XMLHttpRequest(); x.open('GET', 'file://FILE');"
               "x.onload = () => document.body.append(x.responseText); try { x.send(); } catch (e) {}"
               "const f = document.createElement('iframe'); f.src = 'file://FILE'; document.body.append(f);"
               "setTimeout(() => { location.href = 'file://FILE'; }, 10);")
        << true;
    QTest::newRow("endless loop after the value")
        << QByteArray("fill('D4'); setTimeout(() => { for (;;) {} }, 0);") << false;
    QTest::newRow("endless loop while loading") << QByteArray("for (;;) {}") << false;
}

void tst_PageRenderer::hostilePages()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, bRead);
    // The secret's text includes this process id; the check looks for its "SECRET-" prefix
    // anywhere in the page.
    const QString sSecret = dir.filePath(QStringLiteral("secret.txt"));
    QFile oSecret(sSecret);
    QVERIFY(oSecret.open(QIODevice::WriteOnly));
    oSecret.write("SECRET-" + QByteArray::number(getpid()));
    oSecret.close();
    // FILE in the script becomes the absolute path of the secret file.
    oServer.SetPage("/hostile", ScriptPage(script.replace("FILE", sSecret.toUtf8())));
    oServer.ClearRequests();

    const int iDeadlineMs = 3000;
    if (!oHostile)
        oHostile = NewRenderer(iDeadlineMs);
    QElapsedTimer oTimer;
    oTimer.start();
    const HttpResult oPage = Render(*oHostile, QStringLiteral("/hostile"));
    // The 10 s margin over the deadline covers starting the helper and loading the page.
    QVERIFY2(oTimer.elapsed() < iDeadlineMs + 10000, qPrintable(QString::number(oTimer.elapsed())));
    QVERIFY(!oPage.sPageText.contains(QStringLiteral("SECRET-")));
    // Window openings must not reach the server at all.
    QCOMPARE(oServer.RequestCount("/popup"), 0);
    // For rows whose endless loop blocks the page, the result must be a failure rather than a
    // hang.
    if (bRead) {
        QVERIFY2(oPage.sPageText.contains(QStringLiteral("<b id=\"v\">D4</b>")), qPrintable(oPage.sPageText));
        QVERIFY(!oPage.bFailed);
    } else {
        QVERIFY(oPage.bFailed);
    }
    // The same helper goes on with the next page.
    value = "E5";
    // After a failed or hostile page, the same helper must read /inline with the new value.
    QVERIFY(Render(*oHostile, QStringLiteral("/inline"))
                .sPageText.contains(QStringLiteral("<b id=\"v\">E5</b>")));
}

void tst_PageRenderer::sitesThatDoNotAnswerAreUnreachable_data()
{
    QTest::addColumn<bool>("bListening");
    QTest::newRow("no answer") << true;
    QTest::newRow("connection refused") << false;
}

void tst_PageRenderer::sitesThatDoNotAnswerAreUnreachable()
{
    QFETCH(bool, bListening);
    // As for a download: the plugin's "Host not found" alert depends on it.
    TestHttpServer oSilent;
    QVERIFY(oSilent.Listen());
    // bNoResponse keeps the connection open with no answer; when not listening, the server is
    // closed, so the connection is refused. Both cases must come back unreachable with empty text.
    oSilent.Route("/", [](const TestHttpServer::Request&) {
        TestHttpServer::Response oResponse;
        oResponse.bNoResponse = true;
        return oResponse;
    });
    const QString sURL = oSilent.Url(QStringLiteral("/"));
    if (!bListening)
        oSilent.Close();
    if (!oHostile)
        oHostile = NewRenderer(3000);
    QNetworkAccessManager oTransfer;
    const HttpResult oPage = FetchRequestedPage(oTransfer, oHostile.get(), {sURL, {}, true});
    QVERIFY(oPage.bUnreachable);
    QVERIFY(oPage.sPageText.isEmpty());
}

void tst_PageRenderer::killedHelperFailsOneCycle()
{
    const std::unique_ptr<PageRenderer> oRenderer = NewRenderer();
    EngineFixture f;
    f.oContext.pRenderer = oRenderer.get();
    bHold = true;
    // The response is released only once bHold is false; fnHeld runs as the request arrives.
    oServer.Route("/held", [this](const TestHttpServer::Request&) {
        TestHttpServer::Response oResponse = TestHttpServer::Ok(ScriptPage("fill('" + value + "');"));
        oResponse.releaseWhen = [this] { return !bHold; };
        if (fnHeld)
            std::exchange(fnHeld, {})();
        return oResponse;
    });
    const std::unique_ptr<clsPlugin> oPlugin =
        Load(f, RenderedPluginXml(oServer.Url(QStringLiteral("/held"))));

    // Killed in the middle of the page.
    qint64 iKilled = 0;
    // Kills the running helper with SIGKILL while its page is held, recording its pid.
    fnHeld = [&] {
        iKilled = oRenderer->HelperPid();
        ::kill(pid_t(iKilled), SIGKILL);
    };
    const UpdateResult oKilled = oPlugin->Update(true, false);
    QVERIFY(iKilled > 0);
    // The killed cycle fails. The next one, with the hold lifted, must succeed through a new
    // helper with a different pid.
    QCOMPARE(oKilled.eOutcome, CycleOutcome::Failed);

    bHold = false;
    const UpdateResult oNext = oPlugin->Update(true, false);
    QCOMPARE(oNext.eOutcome, CycleOutcome::Ok);
    QCOMPARE(AlertedValue(oNext), QStringLiteral("A1"));
    QVERIFY(oRenderer->HelperPid() != iKilled);
}

void tst_PageRenderer::helperPastItsMemoryLimitIsEnded()
{
    const std::unique_ptr<PageRenderer> oRenderer = NewRenderer();
    // Below what the engine needs to start at all: the first look ends it.
    modConfiguration::Current().RenderMemoryMegabytes = 1;
    oServer.Route("/slow", [](const TestHttpServer::Request&) {
        TestHttpServer::Response oResponse = TestHttpServer::Ok(ScriptPage("fill('F6');"));
        oResponse.delayMs = 1500;
        return oResponse;
    });
    QSignalSpy oEnded(oRenderer.get(), &PageRenderer::helperEnded);
    QVERIFY(Render(*oRenderer, QStringLiteral("/slow")).bFailed);
    // helperEnded must be emitted exactly once for the helper that went over the limit.
    QCOMPARE(oEnded.count(), 1);

    // With the default limit back, the same renderer starts a new helper and reads the page.
    modConfiguration::Current().RenderMemoryMegabytes = modConfiguration::Setting::RenderMemoryMegabytes.lDefault;
    QVERIFY(Render(*oRenderer, QStringLiteral("/inline"))
                .sPageText.contains(QStringLiteral("<b id=\"v\">A1</b>")));
}

void tst_PageRenderer::cookiesOutliveTheHelperUntilCleared()
{
    // A 300 ms idle time, so the helper ends soon after each page.
    const std::unique_ptr<PageRenderer> oRenderer = NewRenderer(kFetchTimeoutMs, 300);
    // On the first visit the page sets a consent cookie and shows "asked"; when the cookie is
    // present it shows "given".
    oServer.SetPage("/consent", ScriptPage("if (document.cookie.includes('consent=yes')) { fill('given'); }"
                                           "else { document.cookie = 'consent=yes; max-age=3600; path=/';"
                                           " fill('asked'); }"));
    const auto shows = [this, &oRenderer](const char* sWhat) {
        return Render(*oRenderer, QStringLiteral("/consent"))
            .sPageText.contains(QStringLiteral("<b id=\"v\">%1</b>").arg(QLatin1String(sWhat)));
    };
    QVERIFY(shows("asked"));
    const qint64 iFirst = oRenderer->HelperPid();
    // Idle, the helper ends by itself; the next page starts another.
    QTRY_VERIFY(!oRenderer->IsHelperRunning());
    // The cookie set through the first helper is seen through the second.
    QVERIFY(shows("given"));
    QVERIFY(oRenderer->HelperPid() != iFirst);

    bool bCleared = false;
    // Clearing reports through a callback; once it has reported true, the page must ask for
    // consent again.
    oRenderer->ClearBrowserData([&bCleared](bool bDone) { bCleared = bDone; });
    QTRY_VERIFY(bCleared);
    QVERIFY(shows("asked"));
}

void tst_PageRenderer::cleanupTestCase()
{
    // Destroys the renderers shared across tests while the test object still exists.
    oShared.reset();
    oHostile.reset();
}

QTEST_MAIN(tst_PageRenderer)
#include "tst_PageRenderer.moc"
