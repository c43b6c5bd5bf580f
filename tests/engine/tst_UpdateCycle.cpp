#include "BrowserRecorder.h"
#include "EngineFixture.h"
#include "PluginDocument.h"
#include "PluginEdits.h"
#include "ScopedSettings.h"
#include "StoredXml.h"
#include "TestHttpServer.h"
#include "modConfiguration.h"
#include "modCrc.h"
#include "modHttp.h"
#include "modUtilities.h"
#include "modXMLUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <optional>

namespace {

QString PreviousValue(const XmlDocument& oDoc, int iItem = 0)
{
    return GetXMLValue(oDoc, QStringLiteral("//orvane/plugin/data[%1]/previousValue").arg(iItem + 1));
}

// Whether the plugin in the file alerts at its first check after a restart.
bool AlertsAfterRestart(const QString& sPath, const QDateTime& dNow)
{
    EngineFixture g;
    g.dNow = dNow;
    clsPlugin oRestarted(g.oContext);
    return !oRestarted.LoadPluginFromFile(sPath) || !oRestarted.Update(false, false).IsNone();
}

QString ItemsText(const AlertRecord* pAlert)
{
    QStringList cLines;
    if (pAlert) {
        for (const AlertRecord::Item& oItem : pAlert->ItemsInPositionOrder())
            cLines << QStringLiteral("%1|%2|%3").arg(oItem.iPosition).arg(oItem.sDescription, oItem.sText);
    }
    return cLines.join(u';');
}

// Set for the child of killedWhileSavingLeavesWholeFiles: the folder it
// keeps its plugins in, and their page.
constexpr char kSaverVariable[] = "ORVANE_TEST_SAVER";
constexpr char kSaverUrlVariable[] = "ORVANE_TEST_SAVER_URL";
constexpr int kSaverPlugins = 2;
// A plugin file long enough that a kill often finds a save half written.
constexpr int kSaverFillerLength = 1024 * 1024;

QString SaverPlugin(const QString& sFolder, int i)
{
    return sFolder + QStringLiteral("/p%1.orv").arg(i);
}

// Checks its plugins again and again (their page, at sUrl, has a new value
// each time), with the program's file writer saving what they remember,
// until it is killed.
int RunSaver(const QString& sFolder, const QString& sUrl)
{
    EngineFixture f;
    SerialWorker oWriter(QStringLiteral("test-saves"));
    f.oContext.pFileWriter = &oWriter;
    std::vector<std::unique_ptr<clsPlugin>> cPlugins;
    for (int i = 0; i < kSaverPlugins; ++i) {
        // The plugins of the child killed before go on.
        if (!QFileInfo::exists(SaverPlugin(sFolder, i)))
            WritePlugin(SaverPlugin(sFolder, i),
                        PluginXml(sUrl,
                                  ItemXml(QStringLiteral("Value"), QStringLiteral("<b>"),
                                          QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n")),
                                  u"<notes>" + QString(kSaverFillerLength, u'y') + u"</notes>\r\n"));
        cPlugins.push_back(std::make_unique<clsPlugin>(f.oContext));
        if (!cPlugins.back()->LoadPluginFromFile(SaverPlugin(sFolder, i), true))
            return 1;
    }
    for (;;) {
        for (const std::unique_ptr<clsPlugin>& oPlugin : cPlugins) {
            oPlugin->Update(true, false);
            // As many saves queued as a pass would queue, no more.
            oWriter.WaitForIdle();
            // The test kills it once it has seen it save.
            QTextStream(stdout) << "saved" << Qt::endl;
        }
    }
}

} // namespace

class TestUpdateCycle : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    TestHttpServer oServer;
    QByteArray page;
    std::unique_ptr<BrowserRecorder> oBrowser;
    // Each test starts from the default settings: alert content remembered.
    std::optional<ScopedSettings> oSettings;
    int iFile = 0;

    QString NewPath() { return dir.filePath(QStringLiteral("plugin%1.orv").arg(++iFile)); }

    std::unique_ptr<clsPlugin> Load(EngineFixture& f, const QString& sXml, QString* psPath = nullptr)
    {
        const QString sPath = NewPath();
        WritePlugin(sPath, sXml);
        if (psPath)
            *psPath = sPath;
        auto oPlugin = std::make_unique<clsPlugin>(f.oContext);
        if (!oPlugin->LoadPluginFromFile(sPath))
            qWarning("plugin did not load");
        return oPlugin;
    }

    QString PageUrl() const { return oServer.Url(QStringLiteral("/page")); }

public slots:

private slots:
    void initTestCase()
    {
        QVERIFY(oServer.Listen());
        oServer.Route("/page", [this](const TestHttpServer::Request&) { return TestHttpServer::Ok(page); });
        oBrowser = std::make_unique<BrowserRecorder>();
    }
    void cleanupTestCase() { oBrowser.reset(); }
    void init()
    {
        oSettings.emplace();
        oServer.ClearRequests();
        oBrowser->cOpened.clear();
    }
    void cleanup() { oSettings.reset(); }

    // One item and two cycles: what the second cycle shows after the first.
    void rules_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("stored"); // previous value in the file before the first cycle
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("firstAlert");
        QTest::addColumn<QString>("secondAlert");
        QTest::addColumn<QString>("remembered"); // previous value in memory after the second cycle

        const QString sChange = QStringLiteral("\t<alertChange/>\r\n");
        QTest::newRow("change, same as stored")
            << sChange << QStringLiteral("12") << QByteArray("<b>12</b>") << QByteArray("<b>12</b>")
            << QString() << QString() << QStringLiteral("12");
        QTest::newRow("change, empty stored")
            << sChange << QString() << QByteArray("<b>12</b>") << QByteArray("<b>13</b>")
            << QStringLiteral("0|Price|12") << QStringLiteral("0|Price|13") << QStringLiteral("13");
        QTest::newRow("change of case only")
            << sChange << QStringLiteral("ABC") << QByteArray("<b>abc</b>") << QByteArray("<b>Abc</b>")
            << QString() << QString() << QStringLiteral("abc");
        QTest::newRow("contains") << QStringLiteral("\t<alertContains>sale</alertContains>\r\n")
                                  << QStringLiteral("old") << QByteArray("<b>Big SALE today</b>")
                                  << QByteArray("<b>nothing</b>") << QStringLiteral("0|Price|Big SALE today")
                                  << QString() << QStringLiteral("Big SALE today");
        // The first cycle after loading remembers whatever it sees; after that
        // only an alerting change moves the remembered value.
        const QString sFall = QStringLiteral("\t<alertChange min=\"-5\"/>\r\n");
        QTest::newRow("minimum -5, fall of 4")
            << sFall << QStringLiteral("10") << QByteArray("<b>10</b>") << QByteArray("<b>6</b>") << QString()
            << QString() << QStringLiteral("10");
        QTest::newRow("minimum -5, fall of 6")
            << sFall << QStringLiteral("10") << QByteArray("<b>10</b>") << QByteArray("<b>4</b>") << QString()
            << QStringLiteral("0|Price|4") << QStringLiteral("4");
        const QString sRise = QStringLiteral("\t<alertChange min=\"5\"/>\r\n");
        QTest::newRow("minimum 5, rise of 4")
            << sRise << QStringLiteral("10") << QByteArray("<b>10</b>") << QByteArray("<b>14</b>")
            << QString() << QString() << QStringLiteral("10");
        QTest::newRow("minimum 5, rise of 5")
            << sRise << QStringLiteral("10") << QByteArray("<b>10</b>") << QByteArray("<b>15</b>")
            << QString() << QStringLiteral("0|Price|15") << QStringLiteral("15");
        QTest::newRow("every time") << QStringLiteral("\t<alert/>\r\n") << QStringLiteral("x")
                                    << QByteArray("<b>1</b>") << QByteArray("<b>2</b>")
                                    << QStringLiteral("0|Price|1") << QStringLiteral("0|Price|2")
                                    << QStringLiteral("1");
        QTest::newRow("display text")
            << QStringLiteral("\t<alertChange display=\"It moved\"/>\r\n") << QString()
            << QByteArray("<b>1</b>") << QByteArray("<b>1</b>") << QStringLiteral("0|Price|It moved")
            << QString() << QStringLiteral("1");
        QTest::newRow("marker disappears")
            << sChange << QStringLiteral("5") << QByteArray("<i>gone</i>") << QByteArray("<b>5</b>")
            << QString() << QStringLiteral("0|Price|5") << QStringLiteral("5");
    }
    void rules()
    {
        QFETCH(QString, rules);
        QFETCH(QString, stored);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, firstAlert);
        QFETCH(QString, secondAlert);
        QFETCH(QString, remembered);

        EngineFixture f;
        QString sRules = rules;
        if (!stored.isEmpty())
            sRules += QStringLiteral("\t<previousValue><![CDATA[%1]]></previousValue>\r\n").arg(stored);
        auto oPlugin = Load(f, PluginXml(PageUrl(), ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                                            QStringLiteral("</b>"), sRules)));
        page = first;
        UpdateResult oFirst = oPlugin->Update(false, false);
        QCOMPARE(ItemsText(AsRecord(oFirst)), firstAlert);
        QCOMPARE(oFirst.IsNone(), firstAlert.isEmpty());
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(1800));

        page = second;
        f.dNow = f.dNow.addSecs(1800);
        UpdateResult oSecond = oPlugin->Update(false, false);
        QCOMPARE(ItemsText(AsRecord(oSecond)), secondAlert);
        QCOMPARE(PreviousValue(oPlugin->Document()), remembered);
    }

    // An item's limits over a run of checks: one character per check, A when
    // it alerted. "|" loads the plugin afresh from its file, so the state
    // beyond a limit must have been remembered there.
    void limitCrossings_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("alerts");
        const QString sAbove = QStringLiteral("\t<alertAbove limit=\"100\"/>\r\n");
        const QString sBelow = QStringLiteral("\t<alertBelow limit=\"10\"/>\r\n");
        QTest::newRow("above") << sAbove << "90 105 106 99 101"
                               << "-A--A";
        QTest::newRow("below") << sBelow << "12 9 8 11 5"
                               << "-A--A";
        QTest::newRow("the limit itself is not beyond") << sAbove << "100 100.5 100"
                                                        << "-A-";
        QTest::newRow("a band") << sAbove + sBelow << "50 101 5 150 50 9"
                                << "-AAA-A";
        QTest::newRow("beyond at the first check") << sAbove << "150 160"
                                                   << "A-";
        QTest::newRow("words leave the state") << sAbove << "150 n/a 160 90 n/a 120"
                                               << "A----A";
        QTest::newRow("remembered in the file") << sAbove << "150 | 160 90 | 120 | 130"
                                                << "A--A-";
        QTest::newRow("the number rule of the minimum change")
            << QStringLiteral("\t<alertAbove limit=\"1.5\"/>\r\n") << "1,35\u20AC 2,10\u20AC -7.5% 3%"
            << "-A-A";
        QTest::newRow("a limit that is no number")
            << QStringLiteral("\t<alertAbove limit=\"lots\"/>\r\n") << "1 1000"
            << "--";
        // An earlier rule that alerts takes the check; the limit still
        // follows, so it does not alert at the next one.
        QTest::newRow("with a change rule")
            << QStringLiteral("\t<alertChange/>\r\n") + sAbove << "90 105 105 106 80"
            << "AA-AA";
    }
    void limitCrossings()
    {
        QFETCH(QString, rules);
        QFETCH(QString, values);
        QFETCH(QString, alerts);
        EngineFixture f;
        QString sPath;
        auto oPlugin = Load(f,
                            PluginXml(PageUrl(), ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                                         QStringLiteral("</b>"), rules)),
                            &sPath);
        QString sAlerts;
        for (const QString& sValue : values.split(u' ')) {
            if (sValue == u"|") {
                oPlugin = std::make_unique<clsPlugin>(f.oContext);
                QVERIFY(oPlugin->LoadPluginFromFile(sPath));
                continue;
            }
            page = QByteArray("<b>") + sValue.toUtf8() + QByteArray("</b>");
            f.dNow = f.dNow.addSecs(1800);
            const UpdateResult oResult = oPlugin->Update(true, false);
            sAlerts += AsRecord(oResult) ? u'A' : u'-';
            QCOMPARE(oResult.cReadings.size(), 1);
            QCOMPARE(oResult.cReadings.at(0).sValue, sValue);
            QCOMPARE(oResult.cReadings.at(0).bAlerted, bool(AsRecord(oResult)));
        }
        QCOMPARE(sAlerts, alerts);
    }

    // What each item read comes back with the cycle, as read and before any
    // formatting, and whether it alerted; a marker not found reads as such.
    void readingsOfACycle()
    {
        EngineFixture f;
        auto oPlugin = Load(
            f, PluginXml(
                   PageUrl(),
                   ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                           QStringLiteral("\t<alertChange/>\r\n")) +
                       ItemXml(QStringLiteral("Quiet"), QStringLiteral("<i>"), QStringLiteral("</i>"), {}) +
                       ItemXml(QStringLiteral("Gone"), QStringLiteral("<x>"), QStringLiteral("</x>"), {})));
        page = "<b> <u>12</u>&amp;\r\n</b><i>line\nbreak</i>";
        const UpdateResult oResult = oPlugin->Update(false, false);
        QCOMPARE(oResult.cReadings.size(), 3);
        QCOMPARE(oResult.cReadings.at(0).sValue, QStringLiteral(" <u>12</u>&amp;\r\n"));
        QVERIFY(oResult.cReadings.at(0).bAlerted);
        QCOMPARE(oResult.cReadings.at(1).sDescription, QStringLiteral("Quiet"));
        QCOMPARE(oResult.cReadings.at(1).sValue, QStringLiteral("line\r\nbreak"));
        QVERIFY(!oResult.cReadings.at(1).bAlerted);
        QCOMPARE(oResult.cReadings.at(2).iPosition, 2);
        QCOMPARE(oResult.cReadings.at(2).sValue, QStringLiteral("Not found"));
    }

    void alertWindowIsFilled()
    {
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(PageUrl(),
                                         ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                                 QStringLiteral("</b>"), QStringLiteral("\t<alert/>\r\n")),
                                         {}, {}, 60));
        page = "<b> &lt;12&gt; <i>EUR</i>\r\n now </b>";
        UpdateResult oResult = oPlugin->Update(false, true);
        AlertRecord* pAlert = AsRecord(oResult);
        QVERIFY(pAlert);
        QVERIFY(pAlert->bSticky);
        QCOMPARE(pAlert->iPluginID, oPlugin->iPluginID);
        QCOMPARE(pAlert->sTitle, QStringLiteral("Acme - Stock price"));
        QCOMPARE(pAlert->sGoURL, PageUrl());
        QCOMPARE(pAlert->dLastUpdate, f.dNow);
        QCOMPARE(ItemsText(pAlert), QStringLiteral("0|Price|<12> EUR now"));
        QCOMPARE(f.oObserver.cEvents, (QStringList{QStringLiteral("Updating Acme - Stock price"),
                                                   QStringLiteral("FinishedUpdating")}));
    }

    // "always" items join an alert in position order, but never make one alone.
    void alwaysItems()
    {
        EngineFixture f;
        const QString sAlways =
            QStringLiteral("always=\"True\" trimWhitespace=\"True\" ignoreHTML = \"True\"");
        auto oPlugin =
            Load(f, PluginXml(PageUrl(),
                              ItemXml(QStringLiteral("Always"), QStringLiteral("<a>"), QStringLiteral("</a>"),
                                      {}, sAlways) +
                                  ItemXml(QStringLiteral("Missing"), QStringLiteral("<x>"),
                                          QStringLiteral("</x>"), {}, sAlways) +
                                  ItemXml(QStringLiteral("Change"), QStringLiteral("<b>"),
                                          QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n"))));
        page = "<a>A</a><b>1</b>";
        UpdateResult oFirst = oPlugin->Update(false, false);
        QCOMPARE(ItemsText(AsRecord(oFirst)), QStringLiteral("0|Always|A;1|Missing|Not found;2|Change|1"));

        // Only the "Not found" of an always item alerts now.
        f.dNow = f.dNow.addSecs(1800);
        UpdateResult oSecond = oPlugin->Update(false, false);
        QCOMPARE(ItemsText(AsRecord(oSecond)), QStringLiteral("0|Always|A;1|Missing|Not found"));
        QCOMPARE(PreviousValue(oPlugin->Document(), 1), QStringLiteral("Not found"));

        // Nothing but always items with values: no alert.
        page = "<a>A</a><b>1</b><x>here</x>";
        f.dNow = f.dNow.addSecs(1800);
        QVERIFY(oPlugin->Update(false, false).IsNone());
    }

    // Remembered values reach the file, and only then.
    void previousValuesInTheFile()
    {
        for (const bool bRemember : {true, false}) {
            modConfiguration::Current().RememberPreviousValue = bRemember;
            EngineFixture f;
            QString sPath;
            auto oPlugin = Load(
                f,
                PluginXml(PageUrl(), ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                             QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n"))),
                &sPath);
            const QByteArray before = [&] {
                QFile file(sPath);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }();
            page = "<b>\u00fcber 12 \xe2\x82\xac</b>";
            QVERIFY(AsRecord(oPlugin->Update(false, false)));

            XmlDocument oFile;
            QVERIFY(LoadXMLFromFile(oFile, sPath));
            QCOMPARE(PreviousValue(oFile),
                     bRemember ? QString::fromUtf8(page.mid(3, page.size() - 7)) : QString());

            // A restart with the value remembered: no alert for the same page.
            EngineFixture g;
            clsPlugin oRestarted(g.oContext);
            QVERIFY(oRestarted.LoadPluginFromFile(sPath));
            QCOMPARE(oRestarted.Update(false, false).IsNone(), bRemember);
            if (!bRemember) {
                QFile file(sPath);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), before);
            }
        }
    }

    void unreachableSite_data()
    {
        QTest::addColumn<QString>("timeoutElement");
        QTest::addColumn<QString>("alert");
        QTest::newRow("no alert element") << QString() << QString();
        QTest::newRow("default text")
            << QStringLiteral("<alertTimeout/>") << QStringLiteral("0|Error|Host not found");
        QTest::newRow("own text") << QStringLiteral("<alertTimeout display=\"Down &amp;amp; out\"/>")
                                  << QStringLiteral("0|Error|Down & out");
    }
    void unreachableSite()
    {
        QFETCH(QString, timeoutElement);
        QFETCH(QString, alert);
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(QStringLiteral("http://orvane-test.invalid/page"),
                                         ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                                 QStringLiteral("</b>"), QStringLiteral("\t<alert/>\r\n")),
                                         timeoutElement));
        UpdateResult oResult = oPlugin->Update(false, false);
        QCOMPARE(ItemsText(AsRecord(oResult)), alert);
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(1800));
        QCOMPARE(PreviousValue(oPlugin->Document()), QString());
    }

    void intervalAndNextUpdateFromThePage()
    {
        EngineFixture f;
        QString sPath;
        auto oPlugin =
            Load(f,
                 PluginXml(PageUrl(),
                           ItemXml(QStringLiteral("Interval"), QStringLiteral("<i>"), QStringLiteral("</i>"),
                                   QStringLiteral("\t<alertInterval/>\r\n")) +
                               ItemXml(QStringLiteral("Next"), QStringLiteral("<n>"), QStringLiteral("</n>"),
                                       QStringLiteral("\t<alertNextUpdate/>\r\n"))),
                 &sPath);
        page = "<i>600</i><n>0</n>";
        QVERIFY(oPlugin->Update(false, false).IsNone());
        QCOMPARE(GetXMLValue(oPlugin->Document(), PluginPaths::kInterval), QStringLiteral("600"));
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(600));
        XmlDocument oFile;
        QVERIFY(LoadXMLFromFile(oFile, sPath));
        QCOMPARE(GetXMLValue(oFile, PluginPaths::kInterval), QStringLiteral("600"));

        // A time from the page replaces the interval ...
        const qint32 lNext = DateToEpochSeconds(f.dNow.addSecs(5000));
        page = "<i>600</i><n>" + QByteArray::number(lNext) + "</n>";
        f.dNow = f.dNow.addSecs(600);
        oPlugin->Update(false, false);
        QCOMPARE(oPlugin->NextUpdate(), EpochSecondsToDate(lNext));
        // ... unless it is the time already set: then the interval applies.
        f.dNow = EpochSecondsToDate(lNext);
        oPlugin->Update(false, false);
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(600));
    }

    // A time or an interval from the page that the schedule cannot hold is an
    // error of that item: the plugin keeps its interval and is due again
    // after it, neither parked until 2038 nor due at every tick.
    void outOfRangeTimesFromThePage_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("value");
        const QString sNext = QStringLiteral("\t<alertNextUpdate/>\r\n");
        const QString sInterval = QStringLiteral("\t<alertInterval/>\r\n");
        QTest::newRow("next update one past 32 bits") << sNext << QByteArray("2147483648");
        QTest::newRow("next update 1e12") << sNext << QByteArray("1e12");
        QTest::newRow("interval one past 32 bits") << sInterval << QByteArray("2147483648");
        QTest::newRow("interval 1e300") << sInterval << QByteArray("1e300");
    }
    void outOfRangeTimesFromThePage()
    {
        QFETCH(QString, rule);
        QFETCH(QByteArray, value);
        EngineFixture f;
        QString sPath;
        auto oPlugin =
            Load(f,
                 PluginXml(PageUrl(), ItemXml(QStringLiteral("Time"), QStringLiteral("<t>"),
                                              QStringLiteral("</t>"), rule) +
                                          ItemXml(QStringLiteral("After"), QStringLiteral("<a>"),
                                                  QStringLiteral("</a>"), QStringLiteral("\t<alert/>\r\n"))),
                 &sPath);
        page = "<t>" + value + "</t><a>1</a>";
        UpdateResult oResult = oPlugin->Update(false, false);
        QVERIFY(oResult.IsNone()); // the error ended the cycle before the second item
        QCOMPARE(GetXMLValue(oPlugin->Document(), PluginPaths::kInterval), QStringLiteral("1800"));
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(1800));
        XmlDocument oFile;
        QVERIFY(LoadXMLFromFile(oFile, sPath));
        QCOMPARE(GetXMLValue(oFile, PluginPaths::kInterval), QStringLiteral("1800"));
        QVERIFY(!oPlugin->IsCurrentlyUpdating());
    }

    // A page value with characters that XML cannot hold is remembered whole,
    // less those characters, the same in memory and in the file: the same
    // page does not alert again, and the file stays well-formed.
    void controlCharactersInAValue_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("remembered");
        QTest::newRow("NUL") << QByteArray("12\0 34", 6) << QStringLiteral("12 34");
        QTest::newRow("control characters") << QByteArray("a\x01"
                                                          "b\x1f\x08"
                                                          "c")
                                            << QStringLiteral("abc");
        QTest::newRow("non-characters") << QByteArray("a\xef\xbf\xbe b\xef\xbf\xbf") << QStringLiteral("a b");
        QTest::newRow("tab, line break and beyond the BMP")
            << QByteArray("a\tb\r\nc \xf0\x9f\x98\x80") << QStringLiteral("a\tb\r\nc \U0001F600");
    }
    void controlCharactersInAValue()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, remembered);
        EngineFixture f;
        QString sPath;
        auto oPlugin = Load(
            f,
            PluginXml(PageUrl(), ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                         QStringLiteral("</b>"), QStringLiteral("\t<alertChange/>\r\n"))),
            &sPath);
        page = "<b>" + value + "</b>";
        QVERIFY(AsRecord(oPlugin->Update(false, false)));
        QCOMPARE(PreviousValue(oPlugin->Document()), remembered);
        QCOMPARE(StrictReaderError(sPath), QString());
        XmlDocument oFile;
        QVERIFY(LoadXMLFromFile(oFile, sPath));
        // Line ends come back from a file as LF, as XML wants.
        QCOMPARE(NormalizeLineBreaks(PreviousValue(oFile)), remembered);

        f.dNow = f.dNow.addSecs(1800);
        QVERIFY(oPlugin->Update(false, false).IsNone());

        // A restart reads the same value back: still no alert.
        QVERIFY(!AlertsAfterRestart(sPath, f.dNow.addSecs(1800)));
    }

    // Whatever line ends an included marker holds, and whatever line ends the
    // page uses, an unchanged page alerts once, then no more: not at the
    // next check, nor after a restart that reads the value from the file.
    void includedMarkersWithAnyLineEnd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("start with LF, page with LF")
            << QStringLiteral("r>\n") << QStringLiteral("</b>") << QByteArray("<b>r>\n12</b>");
        QTest::newRow("start with LF, page with CR LF")
            << QStringLiteral("r>\n") << QStringLiteral("</b>") << QByteArray("<b>r>\r\n12</b>");
        QTest::newRow("start with a lone CR, page with a lone CR")
            << QStringLiteral("r>\r") << QStringLiteral("</b>") << QByteArray("<b>r>\r12</b>");
        QTest::newRow("start with CR LF, page with LF")
            << QStringLiteral("r>\r\n") << QStringLiteral("</b>") << QByteArray("<b>r>\n12</b>");
        QTest::newRow("end with LF, page with CR LF")
            << QStringLiteral("<b>") << QStringLiteral("\n</b>") << QByteArray("<b>12\r\n</b>");
        QTest::newRow("end with a lone CR, page with LF")
            << QStringLiteral("<b>") << QStringLiteral("\r</b>") << QByteArray("<b>12\n</b>");
    }
    void includedMarkersWithAnyLineEnd()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QByteArray, body);
        EngineFixture f;
        QString sItem = ItemXml(QStringLiteral("Price"), start, end, QStringLiteral("\t<alertChange/>\r\n"));
        sItem.replace(QStringLiteral("included=\"False\""), QStringLiteral("included=\"True\""));
        QString sPath;
        auto oPlugin = Load(f, PluginXml(PageUrl(), sItem), &sPath);
        page = "<html>" + body + "</html>";
        QVERIFY(AsRecord(oPlugin->Update(false, false)));
        f.dNow = f.dNow.addSecs(1800);
        QVERIFY(oPlugin->Update(false, false).IsNone());
        QVERIFY(!AlertsAfterRestart(sPath, f.dNow.addSecs(1800)));
    }

    // A plugin remembering a whole page takes long enough to read that the
    // windows answer before it is written back. What another part of the
    // program writes into the file meanwhile (here the sticky flag, as the
    // plugin's menu does) is kept, and the values are stored all the same.
    void storeKeepsWhatWasWrittenMeanwhile()
    {
        EngineFixture f;
        QString sPath;
        auto oPlugin = Load(
            f,
            PluginXml(PageUrl(),
                      ItemXml(QStringLiteral("Page"), {}, {}, QStringLiteral("\t<alertChange/>\r\n"))
                          .replace(QStringLiteral("occurrence=\"1\""), QStringLiteral("occurrence=\"0\""))),
            &sPath);
        page = QByteArray(kMaxBodyBytes - 1024, 'v');
        bool bSticky = false;
        int iToggles = 0;
        // Whenever events run once the value is in memory, until three times.
        QTimer oToggler;
        connect(&oToggler, &QTimer::timeout, this, [&] {
            const pugi::xml_node oRemembered =
                oPlugin->Document().select_node("//orvane/plugin/data/previousValue").node();
            if (iToggles < 3 && oRemembered && *oRemembered.first_child().value()) {
                clsPlugin oFresh(f.oContext);
                QVERIFY(oFresh.LoadPluginFromFile(sPath));
                bSticky = !bSticky;
                oFresh.SetSticky(bSticky);
                oFresh.SavePlugin();
                ++iToggles;
            }
        });
        oToggler.start(0);
        QVERIFY(AsRecord(oPlugin->Update(false, false)));
        oToggler.stop();
        QVERIFY2(iToggles > 0, "the windows did not get to answer between reading and writing the file");
        QCOMPARE(oPlugin->StoreError(), QString());

        XmlDocument oFile;
        QVERIFY(LoadXMLFromFile(oFile, sPath));
        QCOMPARE(GetXMLBoolean(oFile, PluginPaths::kSticky), bSticky);
        QCOMPARE(PreviousValue(oFile).size(), page.size());
    }

    // The program saves what its cycles remember on a thread of its own. A
    // program killed at any moment leaves each plugin file whole: the value
    // before or the value after, and at most the half-written copy of a
    // save, which the next start removes.
    void killedWhileSavingLeavesWholeFiles()
    {
        QTemporaryDir oDir;
        const QRegularExpression oNumber(QStringLiteral("^\\d*$"));
        // A value of the page (none before its first save), and the rest of
        // the plugin as it was.
        const auto isWhole = [&oNumber](const XmlDocument& oDoc) {
            return oNumber.match(PreviousValue(oDoc)).hasMatch() &&
                   GetXMLValue(oDoc, QStringLiteral("//orvane/plugin/notes")).size() == kSaverFillerLength;
        };
        const QRegularExpression oLeftover(QStringLiteral("^p\\d\\.orv\\.[A-Za-z0-9]{6}$"));
        int iValue = 0;
        oServer.Route("/v", [&iValue](const TestHttpServer::Request&) {
            return TestHttpServer::Ok("<b>" + QByteArray::number(++iValue) + "</b>");
        });
        const auto forget = qScopeGuard([this] { oServer.SetPage("/v", {}); });
        for (int iKill = 0; iKill < 8; ++iKill) {
            QProcess oSaver;
            QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
            oEnvironment.insert(QString::fromLatin1(kSaverVariable), oDir.path());
            oEnvironment.insert(QString::fromLatin1(kSaverUrlVariable), oServer.Url(QStringLiteral("/v")));
            oSaver.setProcessEnvironment(oEnvironment);
            oSaver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            oSaver.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(oSaver.waitForStarted());
            // Until it has saved once, then up to the time of a few saves more.
            QTRY_VERIFY_WITH_TIMEOUT(oSaver.bytesAvailable() > 0, 60000);
            QTest::qWait(int(QRandomGenerator::global()->bounded(0, 300)));
            oSaver.kill();
            QVERIFY(oSaver.waitForFinished());
            QCOMPARE(oSaver.exitStatus(), QProcess::CrashExit);

            for (int i = 0; i < kSaverPlugins; ++i) {
                XmlDocument oDoc;
                QVERIFY(LoadXMLFromFile(oDoc, SaverPlugin(oDir.path(), i)));
                QVERIFY(PluginNode(oDoc));
                QVERIFY2(isWhole(oDoc), qPrintable(QString::number(i)));
            }
            for (const QString& sName : QDir(oDir.path()).entryList(QDir::Files)) {
                if (!sName.endsWith(QStringLiteral(".orv"))) {
                    QVERIFY2(oLeftover.match(sName).hasMatch(), qPrintable(sName));
                    QFile::remove(oDir.filePath(sName));
                }
            }
        }
    }

    // An item that cannot be cut ends the cycle; what was collected is shown.
    void errorEndsTheCycle()
    {
        EngineFixture f;
        QString sBroken = ItemXml(QStringLiteral("Broken"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                  QStringLiteral("\t<alert/>\r\n"));
        sBroken.replace(QStringLiteral("<dataEnd occurrence=\"1\""),
                        QStringLiteral("<dataEnd occurrence=\"0\""));
        auto oPlugin = Load(
            f, PluginXml(PageUrl(), ItemXml(QStringLiteral("First"), QStringLiteral("<a>"),
                                            QStringLiteral("</a>"), QStringLiteral("\t<alert/>\r\n")) +
                                        sBroken +
                                        ItemXml(QStringLiteral("Third"), QStringLiteral("<c>"),
                                                QStringLiteral("</c>"), QStringLiteral("\t<alert/>\r\n"))));
        page = "<a>1</a><b>2</b><c>3</c>";
        UpdateResult oResult = oPlugin->Update(false, false);
        QCOMPARE(ItemsText(AsRecord(oResult)), QStringLiteral("0|First|1"));
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(1800));
        QVERIFY(!oPlugin->IsCurrentlyUpdating());
    }

    void logoChangeAlertsAlone()
    {
        EngineFixture f;
        QImage oLogo(4, 4, QImage::Format_RGB32);
        oLogo.fill(Qt::red);
        const QString sLogoPath = dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(oLogo.save(sLogoPath));
        QString sXml = PluginXml(
            PageUrl(), ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                               QStringLiteral("\t<alertChange/>\r\n\t<previousValue>1</previousValue>\r\n")));
        sXml.replace(QStringLiteral("<logo src=\"\"/>"),
                     QStringLiteral("<logo src=\"%1\"><alertChange/></logo>").arg(sLogoPath));
        QString sPath;
        auto oPlugin = Load(f, sXml, &sPath);
        page = "<b>1</b>";
        UpdateResult oFirst = oPlugin->Update(false, false);
        QVERIFY(AsRecord(oFirst));
        QCOMPARE(AsRecord(oFirst)->numberOfItems(), 0);
        QVERIFY(oPlugin->LogoChangedInLastCycle());
        QCOMPARE(GetXMLValue(oPlugin->Document(), PluginPaths::kLogoPreviousValue),
                 GetFileCRC32(sLogoPath, kMaxBodyBytes));

        f.dNow = f.dNow.addSecs(1800);
        QVERIFY(oPlugin->Update(false, false).IsNone());
        QVERIFY(!oPlugin->LogoChangedInLastCycle());
    }

    void requestComposition_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("urlInside");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("goUrlTail");
        const QString sParameters =
            QStringLiteral("<parameter type=\"get\" name=\"a\">x y</parameter><parameter type=\"POST\" "
                           "name=\"b\">1</parameter>");
        QTest::newRow("get and post")
            << QStringLiteral("/page") << sParameters << QString() << QByteArray("/page?a=x+y")
            << QByteArray("POST") << QByteArray("b=1") << QStringLiteral("/page?a=x+y");
        QTest::newRow("existing query")
            << QStringLiteral("/page?id=3")
            << QStringLiteral("<parameter type=\"get\" name=\"a\">x y</parameter>") << QString()
            << QByteArray("/page?id=3&a=x+y") << QByteArray("GET") << QByteArray()
            << QStringLiteral("/page?id=3&a=x+y");
        QTest::newRow("click url") << QStringLiteral("/page") << sParameters
                                   << QStringLiteral("<clickurl address=\"http://127.0.0.1/click\"/>")
                                   << QByteArray("/page?a=x+y") << QByteArray("POST") << QByteArray("b=1")
                                   << QStringLiteral("http://127.0.0.1/click?a=x+y");
    }
    void requestComposition()
    {
        QFETCH(QString, address);
        QFETCH(QString, urlInside);
        QFETCH(QString, extra);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(QString, goUrlTail);
        EngineFixture f;
        auto oPlugin = Load(f, PluginXml(oServer.Url(address),
                                         ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"),
                                                 QStringLiteral("</b>"), QStringLiteral("\t<alert/>\r\n")),
                                         extra, urlInside));
        page = "<b>1</b>";
        UpdateResult oResult = oPlugin->Update(false, false);
        QCOMPARE(oServer.Requests().size(), 1);
        QCOMPARE(oServer.Requests().at(0).target, target);
        QCOMPARE(oServer.Requests().at(0).method, method);
        QCOMPARE(oServer.Requests().at(0).body, body);
        QVERIFY(AsRecord(oResult));
        QVERIFY2(AsRecord(oResult)->sGoURL.endsWith(goUrlTail), qPrintable(AsRecord(oResult)->sGoURL));
    }

    void credentialsGoWithTheRequestNotTheClickUrl()
    {
        EngineFixture f;
        oServer.RequireBasicAuth("/secret", "joe", "pa55", "<b>in</b>");
        auto oPlugin =
            Load(f, PluginXml(oServer.Url(QStringLiteral("/secret")),
                              ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
                                      QStringLiteral("\t<alert/>\r\n")),
                              QStringLiteral("<clickurl address=\"http://127.0.0.1/open\"/>"),
                              QStringLiteral("<username>joe</username><password>pa55</password>")));
        UpdateResult oResult = oPlugin->Update(false, false);
        QCOMPARE(ItemsText(AsRecord(oResult)), QStringLiteral("0|Price|in"));
        QCOMPARE(oServer.RequestCount("/secret"), 1);
        QCOMPARE(AsRecord(oResult)->sGoURL, QStringLiteral("http://127.0.0.1/open"));
    }

    void questions()
    {
        EngineFixture f;
        QString sPath;
        const QString sItems = ItemXml(
            QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"),
            QStringLiteral("\t<alertContains ask=\"true\" description=\"Word?\">sale</alertContains>\r\n"
                           "\t<alertContains ask=\"TRUE \" description=\"Never asked\">x</alertContains>\r\n"
                           "\t<alertChange min=\" 5 \" ask=\"True\" description=\"Minimum?\"/>\r\n"));
        auto oPlugin =
            Load(f,
                 PluginXml(PageUrl() + QStringLiteral("?q=1"), sItems, {},
                           QStringLiteral("<parameter type=\"get\" name=\"p\" ask=\"true\" "
                                          "description=\"P?\" password=\"true\">v</parameter>"
                                          "<username ask=\"true\" description=\"User?\">joe</username>"
                                          "<password ask=\"true\" description=\"Password?\">pw</password>")),
                 &sPath);
        QVERIFY(oPlugin->HasQuestions());

        page = "<b>bargain</b>";
        UpdateResult oResult = oPlugin->Update(true, false);
        QVERIFY(oResult.bQuestionsOpened);
        QCOMPARE(oServer.Requests().size(), 0);
        ScriptedQuestionsForm* pForm = f.oForms.Last();
        QCOMPARE(pForm->Title(), QStringLiteral("Acme - Stock price"));
        QStringList cAsked;
        for (const QuestionsForm::Question& q : pForm->Questions())
            cAsked << q.sText + u'=' + q.sAnswer + (q.bMasked ? u"*" : u"");
        QCOMPARE(cAsked, (QStringList{QStringLiteral("User?=joe"), QStringLiteral("Password?=pw*"),
                                      QStringLiteral("Word?=sale"), QStringLiteral("Minimum?=5"),
                                      QStringLiteral("P?=v*")}));
        QVERIFY(oPlugin->bInputFormActive);
        QVERIFY(oPlugin->Update(true, false).IsNone()); // no second dialog

        pForm->cTyped = {QStringLiteral("ann"), QStringLiteral("secret"), QStringLiteral("bargain"),
                         QStringLiteral("7 or so"), QStringLiteral("w z")};
        pForm->Initialize();
        pForm->Ok();
        QVERIFY(!oPlugin->bInputFormActive);
        QVERIFY(pForm->bDestroyed);
        QVERIFY(f.oObserver.cEvents.contains(QStringLiteral("RequestForcedUpdate")));
        const XmlDocument& oDoc = oPlugin->Document();
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kUsername), QStringLiteral("ann"));
        QCOMPARE(GetXMLValue(oDoc, QStringLiteral("//orvane/plugin/data/alertChange"), QStringLiteral("min")),
                 QStringLiteral("7"));
        QCOMPARE(oPlugin->RequestURL(),
                 QStringLiteral("http://ann:secret@127.0.0.1:%1/page?q=1&p=w+z").arg(oServer.Port()));

        // The answers live in memory only.
        XmlDocument oFile;
        QVERIFY(LoadXMLFromFile(oFile, sPath));
        QCOMPARE(GetXMLValue(oFile, PluginPaths::kUsername), QStringLiteral("joe"));

        UpdateResult oAnswered = oPlugin->Update(true, false);
        QCOMPARE(ItemsText(AsRecord(oAnswered)), QStringLiteral("0|Price|bargain"));
    }

    void doNotAskAgainAndSave()
    {
        EngineFixture f;
        QString sPath;
        auto oPlugin =
            Load(f,
                 PluginXml(PageUrl(), {}, {},
                           QStringLiteral("<username ask=\"true\" description=\"User?\">joe</username>")),
                 &sPath);
        QVERIFY(oPlugin->Update(false, false).bQuestionsOpened);
        ScriptedQuestionsForm* pForm = f.oForms.Last();
        pForm->cTyped = {QStringLiteral("ann")};
        pForm->bTickDoNotAskAgain = true;

        // No to the confirmation: back to the dialog, nothing decided yet.
        pForm->bConfirm = false;
        pForm->Ok();
        QVERIFY(pForm->bVisible);
        QVERIFY(oPlugin->bInputFormActive);
        QVERIFY(!pForm->bClosed);

        pForm->bConfirm = true;
        pForm->Ok();
        QVERIFY(!oPlugin->bInputFormActive);
        XmlDocument oFile;
        QVERIFY(LoadXMLFromFile(oFile, sPath));
        QCOMPARE(GetXMLValue(oFile, PluginPaths::kUsername), QStringLiteral("ann"));
        QCOMPARE(GetXMLValue(oFile, PluginPaths::kDoNotAskAgain), QStringLiteral("True"));

        // Scheduled cycles ask no more; Edit still does.
        f.dNow = f.dNow.addSecs(3600);
        oPlugin->Reset();
        UpdateResult oResult = oPlugin->Update(false, false);
        QVERIFY(!oResult.bQuestionsOpened);
        QCOMPARE(f.oForms.Count(), 1);
        oPlugin->Edit();
        QCOMPARE(f.oForms.Count(), 2);
        QVERIFY(f.oForms.Last()->bShown);
        QVERIFY(f.oForms.Last()->IsEdit());
    }

    // Cancelling a scheduled dialog waits one interval, then asks again.
    void cancelWaitsOneInterval()
    {
        EngineFixture f;
        auto oPlugin =
            Load(f, PluginXml(PageUrl(), {}, {},
                              QStringLiteral("<username ask=\"true\" description=\"User?\">joe</username>")));
        QVERIFY(oPlugin->Update(false, false).bQuestionsOpened);
        ScriptedQuestionsForm* pForm = f.oForms.Last();
        pForm->cTyped = {QStringLiteral("typed but cancelled")};
        pForm->Cancel();
        QVERIFY(!oPlugin->bInputFormActive);
        QCOMPARE(oPlugin->NextUpdate(), f.dNow.addSecs(1800));
        QCOMPARE(GetXMLValue(oPlugin->Document(), PluginPaths::kUsername), QStringLiteral("joe"));

        f.dNow = f.dNow.addSecs(1799);
        QVERIFY(oPlugin->Update(false, false).IsNone());
        f.dNow = f.dNow.addSecs(1);
        QVERIFY(oPlugin->Update(false, false).bQuestionsOpened);
        QCOMPARE(f.oForms.Count(), 2);
    }

    void goUrlAfterQuestionsOpensTheBrowser()
    {
        EngineFixture f;
        auto oPlugin = Load(
            f, PluginXml(PageUrl(), {}, {},
                         QStringLiteral("<parameter type=\"get\" name=\"q\" ask=\"true\">v</parameter>")));
        QCOMPARE(oPlugin->GetOrLaunchGoURL(true), QString());
        QVERIFY(f.oForms.Last()->bShown);
        QVERIFY(oBrowser->cOpened.isEmpty());
        f.oForms.Last()->cTyped = {QStringLiteral("w")};
        f.oForms.Last()->Ok();
        QCOMPARE(oBrowser->cOpened, QList<QUrl>{QUrl(PageUrl() + QStringLiteral("?q=w"))});
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kSaverVariable)) {
        QCoreApplication app(argc, argv);
        return RunSaver(qEnvironmentVariable(kSaverVariable), qEnvironmentVariable(kSaverUrlVariable));
    }
    QTEST_MAIN_SETUP()
    TestUpdateCycle oTest;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&oTest, argc, argv);
}
#include "tst_UpdateCycle.moc"
