/*
 * Runs the command way of sending alerts against real processes. The command is given one argument
 * per line, and the alert reaches the program as JSON on standard input and through environment
 * variables. Each run reports through the finished signal with the id it was given and a Result.
 * The tests check that hostile text passes through unchanged and that slow, missing and blank
 * commands fail without blocking. They also check that a burst runs at most kMaxRunning at once
 * yet runs in full.
 */
#include "CommandChannel.h"
#include "DebugLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Quotes, a CRLF, shell expansions, a backslash, a NUL and a character outside the basic plane, so
// any quoting, truncation or shell reading along the way would change it.
const QString kHostile = QStringLiteral("say \"hi\"\r\nnext line $HOME `id` \\ ") + QChar(u'\0') +
                         QStringLiteral(" tail ") + QString::fromUcs4(U"\U0001F680");

// Gives an empty array when the file cannot be opened, so a missing output fails the comparisons
// instead of stopping the test.
QByteArray ReadAll(const QString& sPath)
{
    QFile oFile(sPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

// Takes an emission already recorded before waiting, so a signal sent during Deliver itself is not
// missed; on timeout a default Result comes back. Argument 0 of the signal is the id, argument 1
// the Result.
CommandChannel::Result Wait(QSignalSpy& oSpy, int iMs = 20000)
{
    if (oSpy.isEmpty() && !oSpy.wait(iMs))
        return {};
    return oSpy.takeFirst().at(1).value<CommandChannel::Result>();
}

} // namespace

Q_DECLARE_METATYPE(CommandChannel::Result)

class tst_CommandChannel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<CommandChannel::Result>(); }

    // The alert arrives whole as JSON on standard input; the title and the
    // address in the environment; the arguments as given, never read by a
    // shell of ours; what the command writes reaches the debug log.
    void commandGetsTheAlert()
    {
        QTemporaryDir oDir;
        const QString sInput = oDir.filePath(QStringLiteral("input.json"));
        const QString sEnv = oDir.filePath(QStringLiteral("env.txt"));
        const QString sArgument = QStringLiteral("two words; \"quoted\" $(touch gone) *");
        QStringList cLog;
        // The sink captures cLog by reference, so it is reset below before cLog goes out of scope.
        SetDebugLogSink([&cLog](const QString& sLine) { cLog.append(sLine); });
        CommandChannel oChannel;
        // The lines are the program, -c, the script, sh as $0, then the input file as $1, the
        // environment file as $2 and the argument as $3. The script copies standard input, writes
        // the title, the address and $3, and echoes a line for the log.
        oChannel.SetCommand(
            QStringLiteral("/bin/sh\n-c\n"
                           "cat > \"$1\"; printf '%s\\n%s\\n%s' \"$ORVANE_TITLE\" \"$ORVANE_URL\" "
                           "\"$3\" > \"$2\"; echo written\n"
                           "sh\n") +
            sInput + u'\n' + sEnv + u'\n' + sArgument + u"\n\n");
        // Every plugin id is named with the hostile text, which must come back as the plugin field
        // of the JSON.
        oChannel.SetPluginNamer([](qint16) { return kHostile; });
        AlertNotice oNotice;
        oNotice.iPluginID = 3;
        oNotice.sTitle = u"Title " + kHostile;
        oNotice.cItems = {{kHostile, kHostile}};
        oNotice.sGoURL = QStringLiteral("https://example.org/?q=1");
        QSignalSpy oDone(&oChannel, &CommandChannel::finished);
        oChannel.Send(oNotice, 5);
        QVERIFY(oDone.wait(20000));
        QCOMPARE(oDone.first().at(0).toInt(), 5);
        const CommandChannel::Result oResult = oDone.first().at(1).value<CommandChannel::Result>();
        SetDebugLogSink({});
        QVERIFY(oResult.bRan);
        QCOMPARE(oResult.iExitCode, 0);

        QJsonParseError oError;
        const QJsonObject oJson = QJsonDocument::fromJson(ReadAll(sInput), &oError).object();
        QCOMPARE(oError.error, QJsonParseError::NoError);
        QCOMPARE(oJson.value(u"plugin").toString(), kHostile);
        QCOMPARE(oJson.value(u"title").toString(), oNotice.sTitle);
        QCOMPARE(oJson.value(u"items").toArray().first().toObject().value(u"value").toString(), kHostile);
        QCOMPARE(oJson.value(u"url").toString(), oNotice.sGoURL);

        // An environment variable cannot hold a NUL, so the expected title has a space in its
        // place.
        QString sExpectedTitle = oNotice.sTitle;
        sExpectedTitle.replace(QChar(u'\0'), u' ');
        QCOMPARE(QString::fromUtf8(ReadAll(sEnv)),
                 sExpectedTitle + u'\n' + oNotice.sGoURL + u'\n' + sArgument);
        // The $(touch gone) in the argument must stay text, so no file named gone may appear.
        QVERIFY(!QFile::exists(oDir.filePath(QStringLiteral("gone"))));
        QVERIFY(cLog.join(u'\n').contains(u"written"));
    }

    // A command that never ends is killed at the limit; one that does not
    // exist says so; neither holds the interface meanwhile.
    void commandsThatFail()
    {
        // The second argument is the time limit in milliseconds that the timing check below holds
        // to, with a margin of 900 to 5000.
        CommandChannel oChannel(nullptr, 1000);
        QSignalSpy oDone(&oChannel, &CommandChannel::finished);
        oChannel.SetCommand(QStringLiteral("/bin/sleep\n60"));
        QElapsedTimer oClock;
        oClock.start();
        // Deliver must return at once, in under 500 ms, with the process already counted as
        // running.
        oChannel.Deliver({});
        QCOMPARE(oChannel.Running(), 1);
        QVERIFY(oClock.elapsed() < 500);
        CommandChannel::Result oResult = Wait(oDone, 10000);
        QVERIFY2(oClock.elapsed() >= 900 && oClock.elapsed() < 5000, QByteArray::number(oClock.elapsed()));
        QVERIFY(oResult.bKilled);
        QVERIFY(oResult.sReport.contains(u"stopped"));
        QCOMPARE(oChannel.Running(), 0);

        oChannel.SetCommand(QStringLiteral("/no/such/program-of-orvane\n--flag"));
        oChannel.Deliver({});
        oResult = Wait(oDone, 10000);
        QVERIFY(!oResult.bRan);
        QVERIFY(oResult.sReport.contains(u"could not be started"));
        QCOMPARE(oChannel.Running(), 0);

        oChannel.SetCommand(QStringLiteral("  \n\n"));
        oChannel.Deliver({});
        // A blank command fails without starting anything, so a short wait is enough.
        oResult = Wait(oDone, 100);
        QVERIFY(!oResult.bRan);
        QVERIFY(oResult.sReport.contains(u"No command"));
    }

    // A burst of alerts runs a few at a time, and every one runs.
    void burstRunsInTurn()
    {
        QTemporaryDir oDir;
        const QString sCount = oDir.filePath(QStringLiteral("count"));
        CommandChannel oChannel;
        oChannel.SetCommand(QStringLiteral("/bin/sh\n-c\nsleep 0.1; echo x >> \"$1\"\nsh\n") + sCount);
        QSignalSpy oDone(&oChannel, &CommandChannel::finished);
        // Each run sleeps 0.1 s and appends one x, so ten x in the file prove every queued
        // delivery ran, not only the first kMaxRunning.
        for (int i = 0; i < 10; ++i)
            oChannel.Deliver({});
        QCOMPARE(oChannel.Running(), CommandChannel::kMaxRunning);
        QTRY_COMPARE_WITH_TIMEOUT(oDone.size(), 10, 20000);
        QCOMPARE(ReadAll(sCount).count('x'), 10);
    }
};

QTEST_GUILESS_MAIN(tst_CommandChannel)
#include "tst_CommandChannel.moc"
