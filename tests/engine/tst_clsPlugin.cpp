/*
 * Qt Test cases for clsPlugin that write plugin XML into a temporary directory, load it through an
 * EngineFixture's context and check what the object then reports: load errors, title, schedule,
 * expiry, version compatibility, sticky and copy-name handling, and the go URL. The tests treat
 * the fixture's dNow as the plugin's clock and its observer's cEvents as the record of anything a
 * cycle did. Each data-driven test pairs a _data function that adds named columns and rows with a
 * test that fetches those columns by the same names and types.
 */
#include "EngineFixture.h"
#include "PluginDocument.h"
#include "modUtilities.h"
#include "modXMLUtilities.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestClsPlugin : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // All files share one temporary directory for the whole object, so a reused name still holds
    // whatever an earlier test or row wrote there.
    QString PathOf(const QString& name) const { return dir.filePath(name); }

    // Writes the XML, builds a plugin on the fixture's context and loads it; the load result is
    // dropped, so callers that care check IsLoaded themselves. With the default name each call
    // overwrites the same p.orv.
    std::unique_ptr<clsPlugin> Load(EngineFixture& f, const QString& sXml,
                                    const QString& name = QStringLiteral("p.orv"))
    {
        WritePlugin(PathOf(name), sXml);
        auto oPlugin = std::make_unique<clsPlugin>(f.oContext);
        oPlugin->LoadPluginFromFile(PathOf(name));
        return oPlugin;
    }

private slots:
    // A file that does not load says why, in a sentence of its own.
    void validity_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("cause"); // empty when the plugin loads
        // Every row built on this tail gets a url and an interval, so it differs from a complete
        // plugin only in the head it prepends.
        const QString sTail = QStringLiteral("<url address=\"x\"/><interval>60</interval></plugin></orvane>");
        QTest::newRow("complete") << QStringLiteral(
                                         "<orvane><plugin><vendor>A</vendor><description>D</description>") +
                                         sTail
                                  << QString();
        QTest::newRow("two vendors")
            << QStringLiteral(
                   "<orvane><plugin><vendor>A</vendor><vendor>B</vendor><description>D</description>") +
                   sTail
            << QStringLiteral("The plugin has more than one vendor.");
        QTest::newRow("no vendor") << QStringLiteral("<orvane><plugin><description>D</description>") + sTail
                                   << QStringLiteral("The plugin has no vendor.");
        QTest::newRow("no description") << QStringLiteral("<orvane><plugin><vendor>A</vendor>") + sTail
                                        << QStringLiteral("The plugin has no description.");
        QTest::newRow("no interval")
            << QStringLiteral(
                   "<orvane><plugin><vendor>A</vendor><description>D</description></plugin></orvane>")
            << QStringLiteral("The plugin has no interval.");
        QTest::newRow("not XML") << QStringLiteral("hello")
                                 << QStringLiteral(
                                        "The file is not a plugin: No document element found on line 1.");
        QTest::newRow("broken XML on line 3")
            << QStringLiteral("<orvane>\r\n<plugin>\r\n<vendor>A</plugin>\r\n</orvane>")
            << QStringLiteral("The file is not a plugin: Start-end tags mismatch on line 3.");
        QTest::newRow("empty file") << QString() << QStringLiteral("The file is empty.");
        // The "-" row is the one row that writes no file; validity removes the file before each
        // row, so nothing is left to find.
        QTest::newRow("missing file") << QStringLiteral("-") << QStringLiteral("The file does not exist.");
        // As deep as the crash: the vendor's text is never gathered.
        QString sDeep = QStringLiteral("<orvane><plugin><vendor>");
        // Each loop adds 300,000 tags, far past the 1000-level limit named in the expected cause.
        for (int i = 0; i < 300000; ++i)
            sDeep += u"<a>";
        for (int i = 0; i < 300000; ++i)
            sDeep += u"</a>";
        sDeep += u"</vendor><description>D</description>" + sTail;
        MakeUnusable(sDeep);
        QTest::newRow("300,000 levels in the vendor")
            << sDeep
            << QStringLiteral("The file is not a plugin: elements are nested more than 1000 levels deep.");
    }
    void validity()
    {
        QFETCH(QString, xml);
        QFETCH(QString, cause);
        const bool loads = cause.isEmpty();
        EngineFixture f;
        const QString sPath = PathOf(QStringLiteral("v.orv"));
        // Every row uses v.orv; without this removal the missing-file row would load the file left
        // by the row before it.
        QFile::remove(sPath);
        if (xml != u"-")
            WritePlugin(sPath, xml);
        // An unreadable or absent file gives an empty array, so the missing-file row compares
        // empty with empty.
        const auto bytes = [&sPath] {
            QFile file(sPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        clsPlugin oPlugin(f.oContext);
        QCOMPARE(oPlugin.LoadPluginFromFile(sPath, true), loads);
        // A file that is not a plugin keeps its bytes, even where the
        // library would store a plugin enveloped.
        if (!loads)
            QCOMPARE(bytes(), before);
        QCOMPARE(oPlugin.IsLoaded(), loads);
        QCOMPARE(oPlugin.LoadError(), cause);
        QCOMPARE(oPlugin.GetFilename(), sPath);
        // A plugin that failed to load reports neither expiry nor compatibility, and even a forced
        // cycle yields nothing.
        if (!loads) {
            QVERIFY(!oPlugin.IsExpired());
            QVERIFY(!oPlugin.IsVersionCompatible());
            QVERIFY(oPlugin.Update(true, false).IsNone());
        }
    }

    void titleAndDefaults_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("sticky");
        QTest::newRow("plain") << QString() << QStringLiteral("Acme - Stock price") << false;
        // A copy name of only spaces counts as no copy name, so no parentheses are added.
        QTest::newRow("blank copy name")
            << QStringLiteral("<copyName>   </copyName>") << QStringLiteral("Acme - Stock price") << false;
        // "TRUE " with its trailing space still turns sticky on.
        QTest::newRow("copy name") << QStringLiteral("<copyName>Home</copyName><sticky>TRUE </sticky>")
                                   << QStringLiteral("Acme - Stock price (Home)") << true;
        // Windows, menus and the tree show a title of at most 256 characters.
        QTest::newRow("2 MB copy name")
            << QStringLiteral("<copyName>%1</copyName>").arg(QString(2000000, u'x'))
            << QStringLiteral("Acme - Stock price (") + QString(235, u'x') + u'\u2026' << false;
        // The 256-character limit, worked: "Acme - Stock price (" is 20 characters, so the 2 MB
        // row keeps 235 x plus the ellipsis for 256. Here 20 + 234 = 254, and the next emoji takes
        // two UTF-16 units, which with the ellipsis would make 257, so the cut falls before it and
        // the title is 255 units long.
        QTest::newRow("cut before a character beyond the BMP")
            << QStringLiteral("<copyName>%1</copyName>")
                   .arg(QString(234, u'x') + QStringLiteral("\U0001F600").repeated(100))
            << QStringLiteral("Acme - Stock price (") + QString(234, u'x') + u'\u2026' << false;
    }
    void titleAndDefaults()
    {
        QFETCH(QString, extra);
        QFETCH(QString, title);
        QFETCH(bool, sticky);
        EngineFixture f;
        QString sXml = PluginXml(QStringLiteral("http://127.0.0.1:1/"), {}, extra);
        // For sticky rows the default sticky line is removed, so the row's own sticky element is
        // the only one. The text must match PluginXml's output exactly, two leading spaces and
        // CRLF included.
        if (sticky)
            sXml.remove(QStringLiteral("  <sticky>False</sticky>\r\n"));
        auto oPlugin = Load(f, sXml);
        QCOMPARE(oPlugin->GetTitle(), title);
        QCOMPARE(oPlugin->bSticky, sticky);
        // Every loaded plugin gets an ID between 1 and 32767.
        QVERIFY(oPlugin->iPluginID >= 1 && oPlugin->iPluginID <= 32767);
        QVERIFY(!oPlugin->HasQuestions());
        QVERIFY(oPlugin->IsVersionCompatible());
        QVERIFY(!oPlugin->IsExpired());
    }

    void emptyIntervalIsDueEveryTick()
    {
        EngineFixture f;
        // The interval element stays but is emptied, which puts the next update at the current
        // time, so the plugin is due on every tick.
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/"), {})
                                   .replace(QStringLiteral("<interval>1800</interval>"),
                                            QStringLiteral("<interval></interval>")));
        QVERIFY(oPlugin->IsLoaded());
        oPlugin->SetNextUpdate();
        QCOMPARE(oPlugin->NextUpdate(), f.dNow);
    }

    // An interval beyond the date arithmetic keeps the plugin parked, not due
    // at every tick.
    void hugeIntervalInTheFile_data()
    {
        QTest::addColumn<QString>("interval");
        // Both values overflow the date arithmetic; one is in floating notation, the other exceeds
        // 64-bit integers.
        QTest::newRow("1e300") << QStringLiteral("1e300");
        QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999");
    }
    void hugeIntervalInTheFile()
    {
        QFETCH(QString, interval);
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/"), {})
                                   .replace(QStringLiteral("<interval>1800</interval>"),
                                            QStringLiteral("<interval>%1</interval>").arg(interval)));
        QVERIFY(oPlugin->IsLoaded());
        oPlugin->SetNextUpdate();
        QVERIFY(oPlugin->NextUpdate().isValid());
        // More than 60 years past now counts as parked.
        QVERIFY(oPlugin->NextUpdate() > f.dNow.addYears(60));
        // An unforced cycle on a parked plugin does nothing and raises no event.
        QVERIFY(oPlugin->Update(false, false).IsNone());
        QVERIFY(f.oObserver.cEvents.isEmpty());
    }

    void schedule()
    {
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/"), {}));
        // Before SetNextUpdate runs, the next update is ZeroDate.
        QCOMPARE(oPlugin->NextUpdate(), clsPlugin::ZeroDate());
        oPlugin->SetNextUpdate();
        // PluginXml's default interval of 1800 is counted in seconds.
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(1800));

        // Not due: a scheduled cycle does nothing at all.
        f.dNow = f.dNow.addSecs(1799);
        // 1799 seconds is one short of due, so the cycle does nothing.
        QVERIFY(oPlugin->Update(false, false).IsNone());
        QVERIFY(f.oObserver.cEvents.isEmpty());

        // Forced cycles still wait for open questions and for exiting.
        oPlugin->bInputFormActive = true;
        // Forcing does not get past an open input form or a pending exit.
        QVERIFY(oPlugin->Update(true, false).IsNone());
        oPlugin->bInputFormActive = false;
        oPlugin->bExiting = true;
        QVERIFY(oPlugin->Update(true, false).IsNone());
        QVERIFY(f.oObserver.cEvents.isEmpty());
    }

    void expiry_data()
    {
        QTest::addColumn<int>("secondsAfter");
        QTest::addColumn<bool>("expired");
        QTest::newRow("the same second") << 0 << false;
        QTest::newRow("one second later") << 1 << true;
        QTest::newRow("one second before") << -1 << false;
    }
    void expiry()
    {
        QFETCH(int, secondsAfter);
        QFETCH(bool, expired);
        EngineFixture f;
        const qint32 lFinal = 1780000000;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/"), {},
                                         QStringLiteral("<finalUpdate>%1</finalUpdate>").arg(lFinal)));
        // Expiry is strict: at exactly lFinal the plugin is not expired, one second later it is.
        f.dNow = EpochSecondsToDate(lFinal).addSecs(secondsAfter);
        QCOMPARE(oPlugin->IsExpired(), expired);
        // The expiry date reads as ZeroDate until the plugin has expired.
        QCOMPARE(oPlugin->GetExpiryDate(), expired ? EpochSecondsToDate(lFinal) : clsPlugin::ZeroDate());
    }

    void versions_data()
    {
        QTest::addColumn<QString>("versions");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<bool>("compatible");
        // With no version elements the lowest is 0, and the plugin counts as compatible.
        QTest::newRow("none") << QString() << 0 << true;
        QTest::newRow("1") << QStringLiteral("<version>1</version>") << 1 << true;
        // Compatible only when the lowest version is 1 or below.
        QTest::newRow("2") << QStringLiteral("<version>2</version>") << 2 << false;
        QTest::newRow("3 and 1") << QStringLiteral("<version>3</version><version>1</version>") << 1 << true;
        // The lowest over all elements is taken regardless of their order, and a 0 is passed over,
        // so 0 and 2 give 2.
        QTest::newRow("0 and 2") << QStringLiteral("<version>0</version><version>2</version>") << 2 << false;
        // 1.5 rounds up to 2 and so is not compatible.
        QTest::newRow("1.5 rounds up") << QStringLiteral("<version>1.5</version>") << 2 << false;
    }
    void versions()
    {
        QFETCH(QString, versions);
        QFETCH(int, lowest);
        QFETCH(bool, compatible);
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/"), {}, versions));
        QCOMPARE(oPlugin->GetLowestVersionNumber(), lowest);
        QCOMPARE(oPlugin->IsVersionCompatible(), compatible);
    }

    // Sticky lives in memory only; a copy name reaches the file and nothing else does.
    void stickyAndCopyName()
    {
        EngineFixture f;
        const QString sPath = PathOf(QStringLiteral("copy.orv"));
        // The sticky line is removed first, so any sticky element later found in the file must
        // have been written by the plugin.
        auto oPlugin = Load(f,
                            PluginXml(QStringLiteral("http://127.0.0.1:1/"), {})
                                .remove(QStringLiteral("  <sticky>False</sticky>\r\n")),
                            QStringLiteral("copy.orv"));
        oPlugin->SetSticky(true);
        QVERIFY(oPlugin->bSticky);
        // SetSticky writes "true" into the in-memory document.
        QCOMPARE(GetXMLValue(oPlugin->Document(), PluginPaths::kSticky), QStringLiteral("true"));

        oPlugin->RenameCopy(QStringLiteral("Home"));
        QCOMPARE(oPlugin->GetTitle(), QStringLiteral("Acme - Stock price (Home)"));
        // Renaming tells the observer to refresh branch titles.
        QVERIFY(f.oObserver.cEvents.contains(QStringLiteral("UpdateActiveBranchTitles")));

        XmlDocument oFile;
        // The file is read back from disk, so these checks see what was saved, not what is held in
        // memory.
        QVERIFY(LoadXMLFromFile(oFile, sPath));
        QCOMPARE(GetXMLValue(oFile, PluginPaths::kCopyName), QStringLiteral("Home"));
        // The sticky value set above was not saved, while the copy name was.
        QCOMPARE(CountNodes(oFile, PluginPaths::kSticky), 0);
    }

    void goUrlWaitsForOpenQuestions()
    {
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/page"), {}));
        oPlugin->bInputFormActive = true;
        // While an input form is open no URL comes back; once it closes the configured address
        // does.
        QCOMPARE(oPlugin->GetOrLaunchGoURL(false), QString());
        oPlugin->bInputFormActive = false;
        QCOMPARE(oPlugin->GetOrLaunchGoURL(false), QStringLiteral("http://127.0.0.1:1/page"));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestClsPlugin)
#include "tst_clsPlugin.moc"
