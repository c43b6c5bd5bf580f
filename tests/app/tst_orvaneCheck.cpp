/*
 * Runs the orvane-check program as a child process against an HTTP server that lives in this test
 * process, then checks its output, exit status and the files it leaves behind. Each test writes
 * plugin files into a temporary folder and points them at routes on oServer. It then calls Check,
 * which starts the binary named by ORVANE_CHECK and keeps the event loop turning until the child
 * exits, so the server can answer meanwhile. Route handlers read the members page and bHoldFirst
 * when a request arrives, so setting them before a Check changes what the next fetch returns. The
 * exit codes expected are 0 for nothing to report, 1 for an alert, 2 for no plugin, a missing file
 * or an unreadable history, 3 for a failed check, and 64 for a wrong command line.
 */
#include "EngineFixture.h"
#include "FileSizeLimit.h"
#include "HistoryStore.h"
#include "TestHttpServer.h"
#include "modConfiguration.h"
#include "modXMLUtilities.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Turns C string literals into a QStringList by reading each one as Latin-1. This keeps the
// exitStatus rows short, for example Words({"quiet", "alert"}) gives two entries.
QStringList Words(std::initializer_list<const char*> cWords)
{
    QStringList cList;
    for (const char* sWord : cWords)
        cList << QString::fromLatin1(sWord);
    return cList;
}

// Result of one run of the program. It is filled by Check and compared field by field in the
// tests.
struct Run {
    // Stays -1 when the process never started, because Check then returns before reading any
    // status. No expected exit code in these tests is -1, so a start failure shows up as a
    // mismatch.
    int iExit = -1;
    // True when the child died from a signal instead of exiting. The tests with huge nesting and
    // stray special files assert it stays false.
    bool bCrashed = false;
    QString sOut;
    QString sErr;
};

} // namespace

// orvane-check as a user runs it: a separate process against a local page.
class TestOrvaneCheck : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Shared by every test and started once in initTestCase. Routes added by one test stay in
    // place for the tests that run after it.
    TestHttpServer oServer;
    // Body served at /page. It is also pasted into the /nN responses of
    // pagesSideBySideResultsInOrder, so a test changes what the next fetch returns by assigning to
    // it.
    QByteArray page;
    // When true, the /n0 handler holds its answer until /n3 has been answered. The first page then
    // finishes last, which shows that output order does not follow fetch order.
    bool bHoldFirst = false;

    // The server lives in this process, so wait for the child while serving.
    Run Check(const QStringList& cArguments)
    {
        // A fresh QProcess for each call, so no output or state carries over from one run to the
        // next.
        QProcess process;
        process.start(qEnvironmentVariable("ORVANE_CHECK"), cArguments);
        Run oRun;
        // If the binary cannot be started, the default Run comes back with iExit -1 and empty
        // output.
        if (!process.waitForStarted())
            return oRun;
        // Polls every 10 ms with qWait instead of blocking in waitForFinished. qWait processes
        // events, so oServer can accept and answer the child's requests; a blocking wait would
        // stall both. The deadline caps the wait at 60 seconds.
        for (QDeadlineTimer deadline(60000);
             process.state() != QProcess::NotRunning && !deadline.hasExpired();)
            QTest::qWait(10);
        // exitCode is only meaningful for a normal exit, so bCrashed is recorded next to it.
        oRun.iExit = process.exitCode();
        oRun.bCrashed = process.exitStatus() == QProcess::CrashExit;
        // Output is read only after the child has stopped, so each string holds all it wrote. Both
        // streams are decoded as UTF-8, which the euro sign in the history test depends on.
        oRun.sOut = QString::fromUtf8(process.readAllStandardOutput());
        oRun.sErr = QString::fromUtf8(process.readAllStandardError());
        return oRun;
    }

private slots:
    // Runs once before all tests. It fails early when the path to the program is not given, or
    // when the server cannot listen.
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("ORVANE_CHECK"));
        QVERIFY(oServer.Listen());
        // The lambda reads page on every request instead of copying it now, so later assignments
        // to page take effect.
        oServer.Route("/page", [this](const TestHttpServer::Request&) { return TestHttpServer::Ok(page); });
    }

    // --history prints what the program's value history holds, fetching
    // nothing and changing nothing; a history it cannot read is an error.
    void historyWithoutFetching()
    {
        // The history database sits where the program itself looks for it, so the child reads the
        // rows written here.
        const QString sDatabase = modConfiguration::GetHistoryFile();
        const QDateTime dWhen(QDate(2026, 6, 1), QTime(9, 0, 0));
        {
            // The store is scoped to this block, so it is destroyed before the child opens the
            // same database.
            HistoryStore oStore;
            QCOMPARE(oStore.Open(sDatabase), HistoryStore::OpenResult::Opened);
            // First pass: one value, not alerted. The stored entry names the plugin "shares.orv"
            // while no such file exists in dir, so --history must find values by file name alone,
            // without reading the plugin.
            oStore.AppendPass({{QStringLiteral("shares.orv"), 0, QStringLiteral("Price"), dWhen,
                                QStringLiteral("1,35 \u20AC"), false}});
            // Second pass, 60 seconds later: an alerted price and a value that holds a line break
            // and a trailing backslash. These test the text-mode escaping.
            oStore.AppendPass({{QStringLiteral("shares.orv"), 0, QStringLiteral("Price"), dWhen.addSecs(60),
                                QStringLiteral("1,40 \u20AC"), true},
                               {QStringLiteral("shares.orv"), 1, QStringLiteral("News"), dWhen.addSecs(60),
                                QStringLiteral("two\nlines\\"), false}});
        }
        // Snapshot of the database bytes, compared after the runs to prove that --history wrote
        // nothing.
        const QByteArray cBefore = [&] {
            QFile oFile(sDatabase);
            return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
        }();
        // Clears the request log so the check at the end sees only requests made by these runs.
        oServer.ClearRequests();
        const QString sPlugin = dir.filePath(QStringLiteral("shares.orv"));

        const Run oText = Check({QStringLiteral("--history"), sPlugin});
        QCOMPARE(oText.iExit, 0);
        // Times are printed in ISO form, so the expected lines are built with the same format from
        // the same QDateTime values.
        const QString sT0 = dWhen.toString(Qt::ISODate);
        const QString sT1 = dWhen.addSecs(60).toString(Qt::ISODate);
        // One line per stored value, oldest first: time, item name and value, separated by tabs,
        // with "(alert)" appended for alerted values. The newline comes out as the two characters
        // \n and the backslash as \\, so each value stays on one line. For example "two", newline,
        // "lines", backslash prints as two\nlines\\.
        QCOMPARE(oText.sOut, sT0 + QStringLiteral("\tPrice\t1,35 \u20AC\n") + sT1 +
                                 QStringLiteral("\tPrice\t1,40 \u20AC\t(alert)\n") + sT1 +
                                 QStringLiteral("\tNews\ttwo\\nlines\\\\\n"));

        // Two files with --json give one JSON line per file, in the order given. other.orv has no
        // history and still gets its line, with an empty items array.
        const Run oJson = Check({QStringLiteral("--history"), QStringLiteral("--json"), sPlugin,
                                 dir.filePath(QStringLiteral("other.orv"))});
        QCOMPARE(oJson.iExit, 0);
        const QStringList cLines = oJson.sOut.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(cLines.size(), 2);
        // The first line belongs to shares.orv. Its items are grouped per item (Price, then News),
        // and each holds its values in order.
        const QJsonObject oShares = QJsonDocument::fromJson(cLines.at(0).toUtf8()).object();
        QCOMPARE(oShares.value(QStringLiteral("plugin")).toString(), QStringLiteral("shares.orv"));
        const QJsonArray cItems = oShares.value(QStringLiteral("items")).toArray();
        QCOMPARE(cItems.size(), 2);
        // JSON keeps the raw value with its real newline and backslash. Only the text output
        // escapes them.
        const QJsonArray cNews = cItems.at(1).toObject().value(QStringLiteral("values")).toArray();
        QCOMPARE(cNews.at(0).toObject().value(QStringLiteral("value")).toString(),
                 QStringLiteral("two\nlines\\"));
        // The second Price value is the one appended with the alert flag set.
        QCOMPARE(cItems.at(0)
                     .toObject()
                     .value(QStringLiteral("values"))
                     .toArray()
                     .at(1)
                     .toObject()
                     .value(QStringLiteral("alerted"))
                     .toBool(),
                 true);
        QVERIFY(QJsonDocument::fromJson(cLines.at(1).toUtf8())
                    .object()
                    .value(QStringLiteral("items"))
                    .toArray()
                    .isEmpty());

        // No request reached the server, so --history fetched no page.
        QVERIFY(oServer.Requests().isEmpty());
        QFile oAfter(sDatabase);
        QVERIFY(oAfter.open(QIODevice::ReadOnly));
        QCOMPARE(oAfter.readAll(), cBefore);
        oAfter.close();

        // Overwrites the database with bytes that are not a database, to test the unreadable case.
        QVERIFY(oAfter.open(QIODevice::WriteOnly));
        oAfter.write("damaged");
        oAfter.close();
        const Run oDamaged = Check({QStringLiteral("--history"), sPlugin});
        // An unreadable history is exit code 2, the same code as a file that is not a plugin.
        QCOMPARE(oDamaged.iExit, 2);
        // The damaged file must be left as it was, not replaced with a new, empty history.
        QVERIFY(oAfter.open(QIODevice::ReadOnly));
        QCOMPARE(oAfter.readAll(), QByteArray("damaged"));
        // Deleted so that later tests start without stored history.
        QFile::remove(sDatabase);
    }

    void remembersAndReportsOnlyChanges_data()
    {
        // Each row runs the whole test once: with a plain XML plugin and with one passed through
        // MakeUnusable first.
        QTest::addColumn<bool>("enveloped");
        QTest::newRow("plain") << false;
        QTest::newRow("enveloped") << true;
    }
    // A plain file stays plain, an enveloped one enveloped, across runs;
    // --no-save leaves the bytes as they were.
    void remembersAndReportsOnlyChanges()
    {
        // Separate file names per row, so the values remembered in one row do not affect the
        // other.
        QFETCH(bool, enveloped);
        const QString sPath = dir.filePath(enveloped ? QStringLiteral("e.orv") : QStringLiteral("p.orv"));
        QString sXml = PluginXml(oServer.Url(QStringLiteral("/page")),
                                 ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                         QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n")) +
                                     ItemXml(QStringLiteral("Name"), QStringLiteral("<i>"),
                                             QStringLiteral("</i>"), QStringLiteral("\t<alertChange/>\r\n")));
        // The enveloped row stores the plugin in its other form. The test then checks that every
        // save keeps that form.
        if (enveloped)
            MakeUnusable(sXml);
        WritePlugin(sPath, sXml);
        // Reads the file's current bytes, or an empty array when it cannot be opened.
        const auto bytes = [&sPath] {
            QFile file(sPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Checks the file's form after a save. An enveloped file must still start with its
        // envelope header. A plain one must still be XML that parses and whose vendor is still
        // readable at //orvane/plugin/vendor.
        const auto keptItsForm = [&] {
            const QByteArray stored = bytes();
            if (enveloped)
                return stored.startsWith("----- BEGIN ORVANE PLUGIN -----");
            XmlDocument oDocument;
            return stored.startsWith("<?xml") && LoadXMLText(oDocument, QString::fromUtf8(stored)) &&
                   GetXMLValue(oDocument, QStringLiteral("//orvane/plugin/vendor")) == u"Acme";
        };

        // Nothing is written with --no-save, though the page changed.
        page = "<b>11</b><i>Widget</i>";
        // The first values are new, so the run alerts (exit 1), but with --no-save the file bytes
        // must stay the same.
        const QByteArray before = bytes();
        const Run oNoSave = Check({QStringLiteral("--no-save"), sPath});
        QCOMPARE(oNoSave.iExit, 1);
        QCOMPARE(bytes(), before);

        // The value 11 seen under --no-save was not stored, so this run alerts again, now with 12,
        // and reports both items because neither is remembered yet.
        page = "<b>12</b><i>Widget</i>";
        Run oFirst = Check({sPath});
        QCOMPARE(oFirst.iExit, 1);
        // Text output: the vendor and description title, one "name: value" line per reported item,
        // then the page address.
        QCOMPARE(oFirst.sOut, QStringLiteral("Acme - Stock price\nPrice: 12\nName: Widget\n%1\n")
                                  .arg(oServer.Url(QStringLiteral("/page"))));
        // On failure the stored bytes are printed, so the form the file took is visible.
        QVERIFY2(keptItsForm(), bytes().constData());
        // Only the plain file is checked for the remembered value as text, since an enveloped file
        // does not show its XML.
        QVERIFY(bytes().contains(enveloped ? "" : "<previousValue><![CDATA[12]]></previousValue>"));

        // Same page as before, so nothing changed. The run prints "No update" and exits 0.
        Run oSecond = Check({sPath});
        QCOMPARE(oSecond.iExit, 0);
        QCOMPARE(oSecond.sOut, QStringLiteral("No update\n"));
        // --quiet prints nothing for a run without an alert or a failure.
        QVERIFY(Check({QStringLiteral("--quiet"), sPath}).sOut.isEmpty());

        // The alert of a change says what the value was before.
        page = "<b>12.5</b><i>Widget</i>";
        // Only Price changed (12 to 12.5). Name stays Widget, so it is left out, and Price gets an
        // indented line with its old value.
        const Run oChanged = Check({sPath});
        QCOMPARE(oChanged.iExit, 1);
        QCOMPARE(oChanged.sOut, QStringLiteral("Acme - Stock price\nPrice: 12.5\n  previously: 12\n%1\n")
                                    .arg(oServer.Url(QStringLiteral("/page"))));

        page = "<b>13</b><i>Widget</i>";
        // In JSON the items list also holds only the changed item. Price went from 12.5 to 13,
        // carried as "previous" and "value" with the item's position 0.
        Run oJson = Check({QStringLiteral("--json"), sPath});
        QCOMPARE(oJson.iExit, 1);
        const QJsonObject oObject = QJsonDocument::fromJson(oJson.sOut.toUtf8()).object();
        QCOMPARE(oObject.value(QStringLiteral("alert")).toBool(), true);
        QCOMPARE(oObject.value(QStringLiteral("title")).toString(), QStringLiteral("Acme - Stock price"));
        QCOMPARE(
            QJsonDocument(oObject.value(QStringLiteral("items")).toArray()).toJson(QJsonDocument::Compact),
            QByteArray("[{\"name\":\"Price\",\"position\":0,\"previous\":\"12.5\",\"value\":\"13\"}]"));
        QCOMPARE(oObject.value(QStringLiteral("logoChanged")).toBool(), false);
        // nextUpdate must parse as an ISO time; only its format is checked, not its value.
        QVERIFY(QDateTime::fromString(oObject.value(QStringLiteral("nextUpdate")).toString(), Qt::ISODate)
                    .isValid());
        // The form is checked again after several saves, not just the first one.
        QVERIFY(keptItsForm());
    }

    // How the check went, in JSON and in words: the same outcomes the
    // program's plugin health is made of.
    void reportsTheResult_data()
    {
        // Each row gives the route, extra plugin XML, the JSON result word, the start of the text
        // output and the exit code.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exit");
        // Both items are on the page. The plugin has no alert elements, so the text run reports no
        // update.
        QTest::newRow("ok") << QStringLiteral("/ok") << QString() << QStringLiteral("ok")
                            << QStringLiteral("No update\n") << 0;
        // Only the <b> item is on the page. One missing item still counts as ok.
        QTest::newRow("some items missing") << QStringLiteral("/some") << QString() << QStringLiteral("ok")
                                            << QStringLiteral("No update\n") << 0;
        // Neither item is on the page: "not-found", exit 3.
        QTest::newRow("no item found") << QStringLiteral("/moved") << QString() << QStringLiteral("not-found")
                                       << QStringLiteral("No item found\n") << 3;
        // A 404 response fails the check even though its body holds both items.
        QTest::newRow("error status") << QStringLiteral("/error") << QString() << QStringLiteral("failed")
                                      << QStringLiteral("Failed\n") << 3;
        // "closed" is turned into an address below where nothing is expected to answer.
        QTest::newRow("unreachable") << QStringLiteral("closed") << QString() << QStringLiteral("unreachable")
                                     << QStringLiteral("Unreachable\n") << 3;
        // A plugin that asks for time-out alerts still gets its alert; the
        // check failed all the same.
        QTest::newRow("unreachable with a time-out alert")
            << QStringLiteral("closed") << QStringLiteral("<alertTimeout/>") << QStringLiteral("unreachable")
            << QStringLiteral("Acme - Stock price\nError: Host not found\n") << 3;
    }
    void reportsTheResult()
    {
        QFETCH(QString, path);
        QFETCH(QString, extra);
        QFETCH(QString, result);
        QFETCH(QString, text);
        QFETCH(int, exit);
        // The pages are set on every row, so each row works no matter which other rows ran before.
        oServer.SetPage("/ok", "<b>1</b><i>2</i>");
        oServer.SetPage("/some", "<b>1</b>");
        oServer.SetPage("/moved", "<html>moved</html>");
        // A handler instead of SetPage, because the response needs a status other than the
        // default.
        oServer.Route("/error", [](const TestHttpServer::Request&) {
            TestHttpServer::Response oResponse;
            oResponse.status = 404;
            oResponse.body = "<b>1</b><i>2</i>";
            return oResponse;
        });
        QString sUrl;
        // A second server starts listening only to get an address from it. It goes out of scope at
        // the end of the block, before the check runs, and the expected "unreachable" result
        // relies on nothing answering there by then.
        if (path == u"closed") {
            TestHttpServer oClosed;
            QVERIFY(oClosed.Listen());
            sUrl = oClosed.Url(QStringLiteral("/p"));
        } else {
            sUrl = oServer.Url(path);
        }
        // Neither item has an alert element, so a successful fetch gives "No update". A failure
        // gets its own wording.
        const QString sItems =
            ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"), QString()) +
            ItemXml(QStringLiteral("Name"), QStringLiteral("<i>"), QStringLiteral("</i>"), QString());
        // The data tag is part of the file name, so each row starts from a new plugin with no
        // remembered values.
        const QString sPath =
            dir.filePath(QStringLiteral("result-%1.orv").arg(QString::fromLatin1(QTest::currentDataTag())));
        WritePlugin(sPath, PluginXml(sUrl, sItems, extra));

        const Run oText = Check({sPath});
        // Guards the row data itself: the prefix test below only works if the expected text ends
        // in a full line.
        QVERIFY(text.endsWith(u'\n'));
        // Compared as a prefix, because a failing run may print more after the first line, as in
        // the time-out alert row.
        QVERIFY2(oText.sOut.startsWith(text), qPrintable(oText.sOut));
        QCOMPARE(oText.iExit, exit);
        // The same file is checked again in JSON. Its result word must match the text outcome, and
        // the exit code must be the same.
        const Run oJson = Check({QStringLiteral("--json"), sPath});
        const QJsonObject oObject = QJsonDocument::fromJson(oJson.sOut.toUtf8()).object();
        QCOMPARE(oObject.value(QStringLiteral("result")).toString(), result);
        QCOMPARE(oJson.iExit, exit);
    }

    // What a cron job reads: the exit status of one file and of several,
    // where the most serious wins (not a plugin, failed, alert, nothing).
    void exitStatus_data()
    {
        // Each row lists kinds of file to check, extra options put before them, and the exit code
        // expected for the whole run.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exit");
        const QStringList none;
        // A kind decides both the content written and the file name, status-<kind>.orv.
        QTest::newRow("nothing") << Words({"quiet"}) << none << 0;
        QTest::newRow("alert") << Words({"alert"}) << none << 1;
        QTest::newRow("not a plugin") << Words({"junk"}) << none << 2;
        QTest::newRow("missing") << Words({"missing"}) << none << 2;
        QTest::newRow("failed") << Words({"failed"}) << none << 3;
        // With several files the most serious outcome wins. The rows show the order: not a plugin
        // (2) over failed (3) over alert (1) over nothing (0). For example failed, missing, alert
        // gives 2, not 3.
        QTest::newRow("nothing, alert") << Words({"quiet", "alert"}) << none << 1;
        QTest::newRow("alert, failed, nothing") << Words({"alert", "failed", "quiet"}) << none << 3;
        QTest::newRow("failed, missing, alert") << Words({"failed", "missing", "alert"}) << none << 2;
        // --quiet with a junk file: still 2, and the calm plugin must not appear in the output.
        QTest::newRow("junk, nothing") << Words({"junk", "quiet"}) << Words({"--quiet"}) << 2;
        // Usage errors (unknown option, a --jobs value that is not a number, no file at all) give
        // 64 before any file is checked.
        QTest::newRow("unknown option") << Words({"quiet"}) << Words({"--loud"}) << 64;
        QTest::newRow("bad --jobs") << Words({"quiet"}) << Words({"--jobs", "many"}) << 64;
        QTest::newRow("no file") << QStringList{} << Words({"--json"}) << 64;
    }
    void exitStatus()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, options);
        QFETCH(int, exit);
        // The page has only a <b> value. "failed" asks for <x>, so its check finds no item.
        oServer.SetPage("/status", "<b>1</b>");
        const QString sItem =
            ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"), QString());
        const QString sAlert = ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                       QStringLiteral("\t<alert/>\r\n"));
        // "missing" has no entry here, so its file is removed and never written, and the program
        // reports it as absent.
        const QMap<QString, QString> cContent{
            {QStringLiteral("quiet"), PluginXml(oServer.Url(QStringLiteral("/status")), sItem)},
            {QStringLiteral("alert"), PluginXml(oServer.Url(QStringLiteral("/status")), sAlert)},
            {QStringLiteral("failed"), PluginXml(oServer.Url(QStringLiteral("/status")),
                                                 ItemXml(QStringLiteral("Price"), QStringLiteral("<x>"),
                                                         QStringLiteral("</x>"), QString()))},
            {QStringLiteral("junk"), QStringLiteral("<html/>")},
        };
        // Options go before the files, in the order the row gives.
        QStringList cArguments = options;
        for (const QString& sKind : files) {
            const QString sPath = dir.filePath(u"status-" + sKind + u".orv");
            // Removed first, so a file left by an earlier row cannot stand in for "missing".
            QFile::remove(sPath);
            if (cContent.contains(sKind))
                WritePlugin(sPath, cContent.value(sKind));
            cArguments << sPath;
        }
        const Run oRun = Check(cArguments);
        QCOMPARE(oRun.iExit, exit);
        // A missing file is reported on stderr with its full path and "does not exist".
        if (files.contains(u"missing"))
            QVERIFY2(oRun.sErr.contains(dir.filePath(QStringLiteral("status-missing.orv: does not exist\n"))),
                     qPrintable(oRun.sErr));
        // For usage errors the program writes only to stderr and never to stdout.
        if (exit == 64)
            QVERIFY2(oRun.sOut.isEmpty() && !oRun.sErr.isEmpty(), qPrintable(oRun.sErr));
        if (options.contains(u"--quiet"))
            QVERIFY2(!oRun.sOut.contains(u"status-quiet"), qPrintable(oRun.sOut));
    }

    // --quiet, for cron: nothing at all for a plugin that is checked without
    // an alert or a failure, and only the others of a mixed set.
    void quietPrintsOnlyAlertsAndFailures()
    {
        // Both plugins read the same page. One alerts only on change and the other alerts every
        // time.
        oServer.SetPage("/calm", "<b>1</b>");
        const QString sCalm = dir.filePath(QStringLiteral("calm.orv"));
        const QString sAlert = dir.filePath(QStringLiteral("loud.orv"));
        WritePlugin(sCalm,
                    PluginXml(oServer.Url(QStringLiteral("/calm")),
                              ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                      QStringLiteral("\t<alertChange/>\r\n"))));
        WritePlugin(sAlert, PluginXml(oServer.Url(QStringLiteral("/calm")),
                                      ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                              QStringLiteral("</b>"), QStringLiteral("\t<alert/>\r\n"))));
        // The first run of the calm plugin alerts, because its value is new. After that it is
        // unchanged and therefore quiet.
        QCOMPARE(Check({sCalm}).iExit, 1);
        // --quiet is tested on its own and with --json. Either way a quiet run leaves both streams
        // empty and exits 0.
        for (const QStringList& cOptions :
             {QStringList{QStringLiteral("--quiet")},
              QStringList{QStringLiteral("--quiet"), QStringLiteral("--json")}}) {
            const Run oCalm = Check(cOptions + QStringList{sCalm});
            QCOMPARE(oCalm.iExit, 0);
            QCOMPARE(oCalm.sOut, QString());
            QCOMPARE(oCalm.sErr, QString());
        }
        // In a mixed set only the alerting plugin is printed, under a "== path ==" header. The
        // header appears because more than one file was given.
        const Run oMixed = Check({QStringLiteral("--quiet"), sCalm, sAlert});
        QCOMPARE(oMixed.iExit, 1);
        QCOMPARE(oMixed.sOut, QStringLiteral("== %1 ==\nAcme - Stock price\nPrice: 1\n%2\n")
                                  .arg(sAlert, oServer.Url(QStringLiteral("/calm"))));
        const Run oJson = Check({QStringLiteral("--quiet"), QStringLiteral("--json"), sCalm, sAlert});
        // JSON with --quiet prints one line, for the alerting plugin only.
        QCOMPARE(oJson.sOut.count(u'\n'), 1);
        QVERIFY(oJson.sOut.contains(sAlert));
    }

    // A file that is no plugin is reported with the reason, also when it is
    // nested deeper than any walk over it could go.
    void notAPlugin_data()
    {
        // Each row gives the file content and the exact reason expected after "not a valid
        // plugin".
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("cause");
        QTest::newRow("text") << QStringLiteral("not a plugin")
                              << QStringLiteral(
                                     "The file is not a plugin: No document element found on line 1.");
        // Builds a vendor element with 300,000 nested <a> levels, far past the 1000 levels the
        // message names. The program must reject it with that reason instead of crashing.
        QString sDeep = QStringLiteral("<orvane><plugin><vendor>");
        for (int i = 0; i < 300000; ++i)
            sDeep += u"<a>";
        for (int i = 0; i < 300000; ++i)
            sDeep += u"</a>";
        sDeep +=
            QStringLiteral("</vendor><description>d</description><interval>60</interval></plugin></orvane>");
        // The deep document is also put through MakeUnusable, so the depth check applies to that
        // form too.
        MakeUnusable(sDeep);
        QTest::newRow("300,000 levels in the vendor")
            << sDeep
            << QStringLiteral("The file is not a plugin: elements are nested more than 1000 levels deep.");
    }

    void valuesAsTheWindowShowsThem_data()
    {
        // Saved style: 0 and 1 pick a window outright, 2 lets the plugin's sticky flag decide, and
        // -1 saves nothing. The last row saves 7, a value with no style of its own.
        QTest::addColumn<int>("iSavedStyle"); // -1: none saved
        QTest::addColumn<bool>("bPluginSticky");
        QTest::addColumn<QString>("sShown");
        QTest::addColumn<bool>("bSticky");

        // The windows take every tab out; the sticky window makes each line
        // break CR LF. Which window the program opens follows the saved
        // style, and with Mixed (also when none is saved) the plugin.
        const QString sAnimated = QStringLiteral("ab\nc\rd");
        // The display text holds a tab, an LF and a CR. Both forms drop the tab. The sticky form
        // turns each LF and each CR into CR LF, so "a tab b LF c CR d" becomes "ab CRLF c CRLF d".
        const QString sSticky = QStringLiteral("ab\r\nc\r\nd");
        QTest::newRow("animated") << 0 << true << sAnimated << false;
        QTest::newRow("sticky") << 1 << false << sSticky << true;
        QTest::newRow("mixed, sticky plugin") << 2 << true << sSticky << true;
        QTest::newRow("mixed, plain plugin") << 2 << false << sAnimated << false;
        // With nothing saved, the sticky plugin still gets the sticky form, the same as style 2.
        QTest::newRow("nothing saved, sticky plugin") << -1 << true << sSticky << true;
        QTest::newRow("unknown style, plain plugin") << 7 << false << sAnimated << false;
    }
    void valuesAsTheWindowShowsThem()
    {
        QFETCH(int, iSavedStyle);
        QFETCH(bool, bPluginSticky);
        QFETCH(QString, sShown);
        QFETCH(bool, bSticky);

        // The config file is removed so that only the row's own saved style, or none, is in
        // effect.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane/Orvane.conf"));
        if (iSavedStyle >= 0)
            modConfiguration::WriteConfigValue(QStringLiteral("OrvaneStyle"), iSavedStyle);
        // A page's line breaks become spaces; the text a plugin shows when
        // its page cannot be reached keeps them, and its tab.
        const QString sPath = dir.filePath(QStringLiteral("shown.orv"));
        // The plugin has no items and an address that is expected to be unreachable. It asks for a
        // time-out alert whose display text uses character references for the tab, LF and CR. The
        // replace sets the row's sticky flag in the generated XML.
        WritePlugin(sPath, PluginXml(QStringLiteral("http://127.0.0.1:9/down"), {},
                                     QStringLiteral("<alertTimeout display=\"a&#9;b&#10;c&#13;d\"/>\r\n"))
                               .replace(QStringLiteral("<sticky>False</sticky>"),
                                        bPluginSticky ? QStringLiteral("<sticky>true</sticky>")
                                                      : QStringLiteral("<sticky>false</sticky>")));

        // The page cannot be reached: an alert, and a check that failed.
        const Run oText = Check({sPath});
        // The check failed (exit 3), but the time-out alert is printed as an "Error:" line with
        // the converted text.
        QCOMPARE(oText.iExit, 3);
        QVERIFY2(oText.sOut.contains(QStringLiteral("\nError: ") + sShown + u'\n'), qPrintable(oText.sOut));
        const Run oJson = Check({QStringLiteral("--json"), sPath});
        QCOMPARE(oJson.iExit, 3);
        const QJsonObject oObject = QJsonDocument::fromJson(oJson.sOut.toUtf8()).object();
        // In JSON the same converted text is the first item's value, and the sticky field tells
        // which form was used.
        QCOMPARE(
            oObject.value(QStringLiteral("items")).toArray().at(0).toObject().value(QStringLiteral("value")),
            QJsonValue(sShown));
        QCOMPARE(oObject.value(QStringLiteral("sticky")), QJsonValue(bSticky));
        // Removed again so the saved style does not carry over into later tests.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane/Orvane.conf"));
    }

    void passwordsAreMasked()
    {
        // A page behind a user name and password: the address to click
        // through carries them, and only the name is printed.
        oServer.RequireBasicAuth("/secret", "homer", "d0nut", "<b>7</b>");
        const QString sPath = dir.filePath(QStringLiteral("secret.orv"));
        WritePlugin(sPath,
                    PluginXml(oServer.Url(QStringLiteral("/secret")),
                              ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                      QStringLiteral("\t<alertChange/>\r\n")),
                              {}, QStringLiteral("<username>homer</username><password>d0nut</password>")));
        // The expected address puts the user name before the host with the password replaced by
        // ****. Only that form may appear in the output.
        const QString sMasked = oServer.Url(QStringLiteral("/secret"))
                                    .replace(QStringLiteral("://"), QStringLiteral("://homer:****@"));
        const Run oText = Check({sPath});
        QCOMPARE(oText.iExit, 1);
        // The address is the last line of the text output, and the password must appear nowhere in
        // it.
        QVERIFY2(oText.sOut.endsWith(sMasked + u'\n'), qPrintable(oText.sOut));
        QVERIFY(!oText.sOut.contains(u"d0nut"));
        page = "<b>8</b>";
        // The plugin is written again from scratch, which drops the value the text run stored, so
        // the JSON run starts as new.
        QFile::remove(sPath);
        WritePlugin(sPath,
                    PluginXml(oServer.Url(QStringLiteral("/secret")),
                              ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                      QStringLiteral("\t<alertChange/>\r\n")),
                              {}, QStringLiteral("<username>homer</username><password>d0nut</password>")));
        const Run oJson = Check({QStringLiteral("--json"), sPath});
        // In JSON the address is carried as goURL, masked the same way.
        QCOMPARE(
            QJsonDocument::fromJson(oJson.sOut.toUtf8()).object().value(QStringLiteral("goURL")).toString(),
            sMasked);
        QVERIFY(!oJson.sOut.contains(u"d0nut"));
    }

    // The pages are fetched side by side within the limits, and each file is
    // still checked and printed in the order given, also when an earlier
    // page comes last. A file named twice is checked twice, the second time
    // against what the first check remembered. --jobs 1 fetches one at a
    // time.
    void pagesSideBySideResultsInOrder()
    {
        QStringList cFiles;
        // Four routes and four plugins, n0 to n3. Each page answers with page plus its own path,
        // so a value such as "a/n2" shows both which run and which route answered.
        for (int i = 0; i < 4; ++i) {
            const QByteArray path = "/n" + QByteArray::number(i);
            // i and path are captured by value, because each handler outlives this loop iteration.
            oServer.Route(path, [this, i, path](const TestHttpServer::Request&) {
                TestHttpServer::Response oResponse = TestHttpServer::Ok("<b>" + page + path + "</b>");
                // The first page waits for the last one, if the run dares.
                if (i == 0 && bHoldFirst)
                    oResponse.releaseWhen = [this] { return oServer.AnsweredPaths().contains("/n3"); };
                return oResponse;
            });
            const QString sPath = dir.filePath(QStringLiteral("n%1.orv").arg(i));
            WritePlugin(sPath,
                        PluginXml(oServer.Url(QString::fromLatin1(path)),
                                  ItemXml(QStringLiteral("Value"), QStringLiteral("<b>"),
                                          QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n"))));
            cFiles << sPath;
        }
        // n0.orv is named a second time. Its second check must see what the first one stored, so
        // it reports no change.
        cFiles << cFiles.first();

        // Runs the program in JSON mode and reduces each output line to "file value", with "-"
        // when no item changed. It returns the exit code with those lines.
        const auto run = [&](const QStringList& cOptions) {
            // The server's counters are reset first, so MostInFlight and AnsweredPaths describe
            // this run only.
            oServer.ResetCounts();
            const Run oRun = Check(QStringList{QStringLiteral("--json")} + cOptions + cFiles);
            QStringList cLines;
            for (const QString& sLine : oRun.sOut.split(u'\n', Qt::SkipEmptyParts)) {
                const QJsonObject oObject = QJsonDocument::fromJson(sLine.toUtf8()).object();
                const QJsonArray cItems = oObject.value(QStringLiteral("items")).toArray();
                cLines << QFileInfo(oObject.value(QStringLiteral("file")).toString()).fileName() + u' ' +
                              (cItems.isEmpty()
                                   ? QStringLiteral("-")
                                   : cItems.at(0).toObject().value(QStringLiteral("value")).toString());
            }
            return std::pair{oRun.iExit, cLines};
        };

        page = "a";
        bHoldFirst = true;
        // Default run with /n0 held. The answers arrive as n1, n2, n3, then n0, but the lines are
        // still printed in argument order, and the repeated n0 shows "-".
        const auto [iSideBySide, cSideBySide] = run({});
        QCOMPARE(iSideBySide, 1);
        QCOMPARE(cSideBySide, QStringList({QStringLiteral("n0.orv a/n0"), QStringLiteral("n1.orv a/n1"),
                                           QStringLiteral("n2.orv a/n2"), QStringLiteral("n3.orv a/n3"),
                                           QStringLiteral("n0.orv -")}));
        QVERIFY(oServer.AnsweredPaths().indexOf("/n3") < oServer.AnsweredPaths().indexOf("/n0"));
        // No more than two fetches were ever open at once under the default settings.
        QCOMPARE(oServer.MostInFlight(), 2);

        page = "b";
        // The hold is switched off for --jobs 1. With one fetch at a time, /n3 would not be
        // requested until /n0 was answered, so the run would hang until Check's deadline.
        bHoldFirst = false;
        const auto [iOneByOne, cOneByOne] = run({QStringLiteral("--jobs"), QStringLiteral("1")});
        QCOMPARE(iOneByOne, 1);
        QCOMPARE(cOneByOne, QStringList({QStringLiteral("n0.orv b/n0"), QStringLiteral("n1.orv b/n1"),
                                         QStringLiteral("n2.orv b/n2"), QStringLiteral("n3.orv b/n3"),
                                         QStringLiteral("n0.orv -")}));
        // --jobs 1 never had more than one request open at once.
        QCOMPARE(oServer.MostInFlight(), 1);

        // --jobs 0 is rejected as a usage error that names the option.
        const Run oWrong = Check({QStringLiteral("--jobs"), QStringLiteral("0"), cFiles.first()});
        QCOMPARE(oWrong.iExit, 64);
        QVERIFY(oWrong.sErr.contains(QStringLiteral("--jobs")));
    }

    // --export prints the plugin in the wizard's layout and writes nothing;
    // what the plugin remembered stays out unless asked for. The copy
    // checks as the plugin does and exports to the same text again.
    void exportsAReadableCopy()
    {
        oServer.SetPage("/export", "<b>4</b>");
        // Reads a file's bytes, or an empty array when it cannot be opened.
        const auto bytes = [](const QString& sPath) {
            QFile file(sPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString sPath = dir.filePath(QStringLiteral("export.orv"));
        // This plugin has a copy name with an escaped ampersand and an interval of 90.
        // MakeUnusable stores it in the enveloped form before export.
        QString sXml = PluginXml(oServer.Url(QStringLiteral("/export")),
                                 ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                         QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n")),
                                 QStringLiteral("  <copyName>Mine &amp; yours</copyName>\r\n"), {}, 90);
        MakeUnusable(sXml);
        WritePlugin(sPath, sXml);
        // A first check stores the value 4, so there is a remembered value for --with-values to
        // show.
        QCOMPARE(Check({sPath}).iExit, 1);
        const QByteArray before = bytes(sPath);

        // --export prints the plugin to stdout, exits 0 and leaves the file's bytes as they were.
        const Run oPlain = Check({QStringLiteral("--export"), sPath});
        QCOMPARE(oPlain.iExit, 0);
        QCOMPARE(bytes(sPath), before);
        // The export starts with an XML declaration and CR LF line ends, with each element
        // indented on its own line.
        QVERIFY2(oPlain.sOut.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\r\n<orvane>\r\n <plugin>\r\n"
                                                       "     <vendor>Acme</vendor>\r\n")),
                 qPrintable(oPlain.sOut));
        // The interval, the item's alert element and the copy name (still escaped) must each
        // appear as their own lines.
        for (const QString& sLine : {QStringLiteral("\r\n     <interval>90</interval>\r\n"),
                                     QStringLiteral("\r\n\t<alertChange/>\r\n</data>\r\n"),
                                     QStringLiteral("\r\n  <copyName>Mine &amp; yours</copyName>\r\n")})
            QVERIFY2(oPlain.sOut.contains(sLine), qPrintable(oPlain.sOut));
        QVERIFY(!oPlain.sOut.contains(QStringLiteral("previousValue")));
        // --with-values adds the remembered value as CDATA inside the item.
        const Run oValues = Check({QStringLiteral("--export"), sPath, QStringLiteral("--with-values")});
        QCOMPARE(oValues.iExit, 0);
        QVERIFY2(oValues.sOut.contains(
                     QStringLiteral("\t<previousValue><![CDATA[4]]></previousValue>\r\n</data>")),
                 qPrintable(oValues.sOut));

        const QString sCopy = dir.filePath(QStringLiteral("export-copy.orv"));
        const QString sCopyWithValues = dir.filePath(QStringLiteral("export-values.orv"));
        // The exported text, written back as a plugin, must export to the very same text, with and
        // without values.
        WritePlugin(sCopy, oPlain.sOut);
        WritePlugin(sCopyWithValues, oValues.sOut);
        QCOMPARE(Check({QStringLiteral("--export"), sCopy}).sOut, oPlain.sOut);
        QCOMPARE(Check({QStringLiteral("--export"), sCopyWithValues, QStringLiteral("--with-values")}).sOut,
                 oValues.sOut);
        // The copy with values remembers 4, so checking it finds no change (exit 0).
        QCOMPARE(Check({sCopyWithValues}).iExit, 0);
        // The copy without values sees 4 as new and alerts. The copy name is shown in brackets
        // after the title, with &amp; read back as &.
        const Run oNew = Check({sCopy});
        QCOMPARE(oNew.iExit, 1);
        QVERIFY(oNew.sOut.startsWith(QStringLiteral("Acme - Stock price (Mine & yours)\nPrice: 4\n")));

        const QString sJunk = dir.filePath(QStringLiteral("export-junk.orv"));
        // A plugin element with nothing in it cannot be exported: exit 2 and no output.
        WritePlugin(sJunk, QStringLiteral("<orvane><plugin/></orvane>"));
        const Run oJunk = Check({QStringLiteral("--export"), sJunk});
        QCOMPARE(oJunk.iExit, 2);
        QVERIFY(oJunk.sOut.isEmpty());
        QCOMPARE(Check({QStringLiteral("--export"), dir.filePath(QStringLiteral("none.orv"))}).sErr,
                 dir.filePath(QStringLiteral("none.orv")) + QStringLiteral(": does not exist\n"));
        // --with-values is only accepted with --export, and --export takes a single file. Anything
        // else is 64.
        QCOMPARE(Check({QStringLiteral("--with-values"), sPath}).iExit, 64);
        QCOMPARE(Check({QStringLiteral("--export"), sPath, sCopy}).iExit, 64);
    }

    void helpSaysWhatItChanges()
    {
        // Like the program it changes the plugin file and keeps logos: the
        // help says so.
        const QString sHelp = Check({QStringLiteral("--help")}).sOut;
        // The help must state that a plain file stays plain, that values are remembered in the
        // plugin file, where logos are cached, and that passwords are masked.
        for (const QString& sSaid : QStringList{
                 QStringLiteral("A plain plugin file stays plain"),
                 QStringLiteral("remembers the values it saw in the plugin file"),
                 QString(QStringLiteral("Logos are cached in ") + modConfiguration::GetImagesFolder()),
                 QStringLiteral("passwords masked")})
            QVERIFY2(sHelp.contains(sSaid), qPrintable(sHelp));
    }

    // Runs once per notAPlugin_data row, which QtTest finds by name even though it is declared
    // further up.
    void notAPlugin()
    {
        QFETCH(QString, content);
        QFETCH(QString, cause);
        const QString sPath = dir.filePath(QStringLiteral("junk.orv"));
        WritePlugin(sPath, content);
        Run oRun = Check({QStringLiteral("--json"), sPath});
        // The 300,000-level row must not crash the program. A crash would also break the exit code
        // and the JSON reply.
        QVERIFY(!oRun.bCrashed);
        QCOMPARE(oRun.iExit, 2);
        const QJsonObject oObject = QJsonDocument::fromJson(oRun.sOut.toUtf8()).object();
        // In JSON an invalid file has a fixed error and the specific cause. In text both go to
        // stderr after the path, each on its own line.
        QCOMPARE(oObject.value(QStringLiteral("error")).toString(), QStringLiteral("not a valid plugin"));
        QCOMPARE(oObject.value(QStringLiteral("cause")).toString(), cause);

        oRun = Check({sPath});
        QCOMPARE(oRun.iExit, 2);
        QCOMPARE(oRun.sErr, sPath + u": not a valid plugin\n" + cause + u'\n');
        // --version prints the program name and its version.
        QCOMPARE(Check({QStringLiteral("--version")}).sOut, QStringLiteral("orvane-check 1.0.171\n"));
    }

    // "orvane-check *" in a folder of stray files: every file that is not a
    // plugin keeps its bytes, whatever XML it holds; only the plugin among
    // them is stored enveloped. Nothing that is not a regular file holds
    // the check up or grows it without end.
    void strayFilesKeepTheirBytes()
    {
        oServer.SetPage("/stray", "<b>5</b>");
        QDir(dir.path()).mkdir(QStringLiteral("stray"));
        // A subfolder keeps these stray files apart from the plugins in dir.
        const QString sFolder = dir.filePath(QStringLiteral("stray/"));
        // Two files that are not plugins (any XML, and HTML) plus a plugin without its vendor
        // element. All three must be rejected and keep their bytes.
        const QList<std::pair<QString, QByteArray>> cStray = {
            {QStringLiteral("settings.xml"), "<settings><volume>7</volume></settings>"},
            {QStringLiteral("page.orv"),
             "<!DOCTYPE html>\r\n<html><head><title>T</title></head><body><p>Hi</p></body></html>\r\n"},
            {QStringLiteral("novendor.orv"), PluginXml(oServer.Url(QStringLiteral("/stray")), {})
                                                 .remove(QStringLiteral("<vendor>Acme</vendor>"))
                                                 .toUtf8()},
        };
        QStringList cFiles;
        for (const auto& [sName, bytes] : cStray) {
            QFile file(sFolder + sName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            cFiles << sFolder + sName;
        }
        const QString sFifo = sFolder + QStringLiteral("fifo.orv");
        // A named pipe, a symbolic link to it and a link to /dev/zero. A pipe with no writer would
        // block a read, and /dev/zero never ends. The program must refuse all three before reading
        // them.
        QCOMPARE(::mkfifo(QFile::encodeName(sFifo).constData(), 0600), 0);
        QVERIFY(QFile::link(sFifo, sFolder + QStringLiteral("link-to-fifo.orv")));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), sFolder + QStringLiteral("zero.orv")));
        cFiles << sFifo << sFolder + QStringLiteral("link-to-fifo.orv")
               << sFolder + QStringLiteral("zero.orv");
        // The one real plugin comes last and is still checked after all the rejects.
        const QString sPlugin = sFolder + QStringLiteral("plugin.orv");
        WritePlugin(sPlugin,
                    PluginXml(oServer.Url(QStringLiteral("/stray")),
                              ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                      QStringLiteral("\t<alertChange/>\r\n"))));
        cFiles << sPlugin;

        const Run oRun = Check(cFiles);
        QVERIFY(!oRun.bCrashed);
        // The rejects rank above the plugin's alert, so the run exits 2.
        QCOMPARE(oRun.iExit, 2);
        // Each stray file has its bytes unchanged and is named on stderr as not a valid plugin.
        for (const auto& [sName, bytes] : cStray) {
            QFile file(sFolder + sName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
            QVERIFY(oRun.sErr.contains(sFolder + sName + u": not a valid plugin\n"));
        }
        // The special files are reported as not regular files. The links are judged by their
        // targets.
        for (const char* sName : {"fifo.orv", "link-to-fifo.orv", "zero.orv"})
            QVERIFY2(
                oRun.sErr.contains(sFolder + QLatin1String(sName) +
                                   u": not a valid plugin\nIt is not a regular file (a device, a pipe or "
                                   u"a socket), so it is not read.\n"),
                qPrintable(oRun.sErr));
        // The plugin among them was checked and saved its value.
        QVERIFY(oRun.sOut.contains(QStringLiteral("Price: 5")));
        QFile plugin(sPlugin);
        QVERIFY(plugin.open(QIODevice::ReadOnly));
        QVERIFY(plugin.readAll().contains("<previousValue><![CDATA[5]]></previousValue>"));
    }

    // A plugin the user may not write (an installed example) is checked as
    // it is: not invalid, its bytes kept, and the values it saw not stored,
    // which makes the check a failed one.
    void readOnlyPluginIsCheckedFromMemory()
    {
        oServer.SetPage("/readonly", "<b>9</b>");
        const QString sPath = dir.filePath(QStringLiteral("readonly.orv"));
        WritePlugin(sPath,
                    PluginXml(oServer.Url(QStringLiteral("/readonly")),
                              ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                      QStringLiteral("\t<alertChange/>\r\n"))));
        // The bytes are kept before the permissions are dropped, to prove later that nothing was
        // written.
        QFile file(sPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Read-only for owner and group, so the program cannot save its values.
        QVERIFY(QFile::setPermissions(sPath, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        Run oText, oJson;
        {
            // Root writes whatever the permissions say; no one writes past this.
            FileSizeLimit limit(64);
            oText = Check({sPath});
            oJson = Check({QStringLiteral("--json"), sPath});
        }
        // Write permission is restored so the temporary folder can be cleaned up.
        QVERIFY(QFile::setPermissions(sPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);

        // The values were shown but could not be stored, so the check counts as failed (3) and not
        // as an invalid plugin.
        QCOMPARE(oText.iExit, 3);
        QCOMPARE(oText.sOut, QStringLiteral("Acme - Stock price\nPrice: 9\n%1\n")
                                 .arg(oServer.Url(QStringLiteral("/readonly"))));
        // stderr starts with the path and "could not store the values". Its text has no " - " and
        // no "not a valid plugin".
        QVERIFY2(oText.sErr.startsWith(sPath + u": could not store the values\n"), qPrintable(oText.sErr));
        QVERIFY(!oText.sErr.contains(QStringLiteral("not a valid plugin")));
        QVERIFY2(!oText.sErr.contains(QStringLiteral(" - ")), qPrintable(oText.sErr));
        const QJsonObject oObject = QJsonDocument::fromJson(oJson.sOut.toUtf8()).object();
        // In JSON this appears as result "failed" with a storeError. There is no "error" key,
        // because that key marks files that are not plugins.
        QCOMPARE(oObject.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
        QVERIFY(!oObject.value(QStringLiteral("storeError")).toString().isEmpty());
        QVERIFY(!oObject.contains(QStringLiteral("error")));
    }
};

// Creates a core application without a GUI and runs every private slot. The event loop it provides
// is what qWait in Check relies on.
QTEST_GUILESS_MAIN(TestOrvaneCheck)
#include "tst_orvaneCheck.moc"
