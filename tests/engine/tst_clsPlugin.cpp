#include "EngineFixture.h"
#include "PluginDocument.h"
#include "modUtilities.h"
#include "modXMLUtilities.h"

#include <QTemporaryDir>
#include <QTest>

class TestClsPlugin : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString PathOf(const QString& name) const { return dir.filePath(name); }

    std::unique_ptr<clsPlugin> Load(EngineFixture& f, const QString& sXml,
                                    const QString& name = QStringLiteral("p.orv"))
    {
        WritePlugin(PathOf(name), sXml);
        auto oPlugin = std::make_unique<clsPlugin>(f.oContext);
        oPlugin->LoadPluginFromFile(PathOf(name));
        return oPlugin;
    }

private slots:
    void validity_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("loads");
        const QString sTail = QStringLiteral("<url address=\"x\"/><interval>60</interval></plugin></orvane>");
        QTest::newRow("complete") << QStringLiteral(
                                         "<orvane><plugin><vendor>A</vendor><description>D</description>") +
                                         sTail
                                  << true;
        QTest::newRow("two vendors")
            << QStringLiteral(
                   "<orvane><plugin><vendor>A</vendor><vendor>B</vendor><description>D</description>") +
                   sTail
            << false;
        QTest::newRow("no vendor") << QStringLiteral("<orvane><plugin><description>D</description>") + sTail
                                   << false;
        QTest::newRow("no interval")
            << QStringLiteral(
                   "<orvane><plugin><vendor>A</vendor><description>D</description></plugin></orvane>")
            << false;
        QTest::newRow("not XML") << QStringLiteral("hello") << false;
    }
    void validity()
    {
        QFETCH(QString, xml);
        QFETCH(bool, loads);
        EngineFixture f;
        WritePlugin(PathOf(QStringLiteral("v.orv")), xml);
        clsPlugin oPlugin(f.oContext);
        QCOMPARE(oPlugin.LoadPluginFromFile(PathOf(QStringLiteral("v.orv"))), loads);
        QCOMPARE(oPlugin.IsLoaded(), loads);
        QCOMPARE(oPlugin.GetFilename(), PathOf(QStringLiteral("v.orv")));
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
        QTest::newRow("blank copy name")
            << QStringLiteral("<copyName>   </copyName>") << QStringLiteral("Acme - Stock price") << false;
        QTest::newRow("copy name") << QStringLiteral("<copyName>Home</copyName><sticky>TRUE </sticky>")
                                   << QStringLiteral("Acme - Stock price (Home)") << true;
    }
    void titleAndDefaults()
    {
        QFETCH(QString, extra);
        QFETCH(QString, title);
        QFETCH(bool, sticky);
        EngineFixture f;
        QString sXml = PluginXml(QStringLiteral("http://127.0.0.1:1/"), {}, extra);
        if (sticky)
            sXml.remove(QStringLiteral("  <sticky>False</sticky>\r\n"));
        auto oPlugin = Load(f, sXml);
        QCOMPARE(oPlugin->GetTitle(), title);
        QCOMPARE(oPlugin->bSticky, sticky);
        QVERIFY(oPlugin->iPluginID >= 1 && oPlugin->iPluginID <= 32767);
        QVERIFY(!oPlugin->HasQuestions());
        QVERIFY(oPlugin->IsVersionCompatible());
        QVERIFY(!oPlugin->IsExpired());
    }

    void emptyIntervalIsDueEveryTick()
    {
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/"), {})
                                   .replace(QStringLiteral("<interval>1800</interval>"),
                                            QStringLiteral("<interval></interval>")));
        QVERIFY(oPlugin->IsLoaded());
        oPlugin->SetNextUpdate();
        QCOMPARE(oPlugin->NextUpdate(), f.dNow);
    }

    void schedule()
    {
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/"), {}));
        QCOMPARE(oPlugin->NextUpdate(), clsPlugin::ZeroDate());
        oPlugin->SetNextUpdate();
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(1800));

        // Not due: a scheduled cycle does nothing at all.
        f.dNow = f.dNow.addSecs(1799);
        QVERIFY(oPlugin->Update(false, false).IsNone());
        QVERIFY(f.oObserver.cEvents.isEmpty());

        // Forced cycles still wait for open questions and for exiting.
        oPlugin->bInputFormActive = true;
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
        f.dNow = EpochSecondsToDate(lFinal).addSecs(secondsAfter);
        QCOMPARE(oPlugin->IsExpired(), expired);
        QCOMPARE(oPlugin->GetExpiryDate(), expired ? EpochSecondsToDate(lFinal) : clsPlugin::ZeroDate());
    }

    void versions_data()
    {
        QTest::addColumn<QString>("versions");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<bool>("compatible");
        QTest::newRow("none") << QString() << 0 << true;
        QTest::newRow("1") << QStringLiteral("<version>1</version>") << 1 << true;
        QTest::newRow("2") << QStringLiteral("<version>2</version>") << 2 << false;
        QTest::newRow("3 and 1") << QStringLiteral("<version>3</version><version>1</version>") << 1 << true;
        QTest::newRow("0 and 2") << QStringLiteral("<version>0</version><version>2</version>") << 2 << false;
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
        auto oPlugin = Load(f,
                            PluginXml(QStringLiteral("http://127.0.0.1:1/"), {})
                                .remove(QStringLiteral("  <sticky>False</sticky>\r\n")),
                            QStringLiteral("copy.orv"));
        oPlugin->SetSticky(true);
        QVERIFY(oPlugin->bSticky);
        QCOMPARE(GetXMLValue(oPlugin->Document(), PluginPaths::kSticky), QStringLiteral("true"));

        oPlugin->RenameCopy(QStringLiteral("Home"));
        QCOMPARE(oPlugin->GetTitle(), QStringLiteral("Acme - Stock price (Home)"));
        QVERIFY(f.oObserver.cEvents.contains(QStringLiteral("UpdateActiveBranchTitles")));

        XmlDocument oFile;
        QVERIFY(LoadXMLFromFile(oFile, sPath));
        QCOMPARE(GetXMLValue(oFile, PluginPaths::kCopyName), QStringLiteral("Home"));
        QCOMPARE(CountNodes(oFile, PluginPaths::kSticky), 0);
    }

    void goUrlWaitsForOpenQuestions()
    {
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://127.0.0.1:1/page"), {}));
        oPlugin->bInputFormActive = true;
        QCOMPARE(oPlugin->GetOrLaunchGoURL(false), QString());
        oPlugin->bInputFormActive = false;
        QCOMPARE(oPlugin->GetOrLaunchGoURL(false), QStringLiteral("http://127.0.0.1:1/page"));
    }
};

QTEST_GUILESS_MAIN(TestClsPlugin)
#include "tst_clsPlugin.moc"
