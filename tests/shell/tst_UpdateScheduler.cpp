#include "AlertSink.h"
#include "DebugLog.h"
#include "EngineFixture.h"
#include "HealthMonitor.h"
#include "HistoryRecorder.h"
#include "PluginHealth.h"
#include "PluginLibrary.h"
#include "PluginTreeView.h"
#include "ScopedSettings.h"
#include "TestHttpServer.h"
#include "UpdateScheduler.h"
#include "modConfiguration.h"
#include "modHttp.h"
#include "modIdle.h"
#include "modXMLUtilities.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The tree without a window: what each node would look like.
class RecordingTree : public PluginTreeView {
public:
    struct Node {
        QString sKey;
        Branch branch = Branch::Active;
        QString sTitle;
        QString sPicture;
        bool bGrey = false;
        bool bBold = false;
        QString sToolTip;
    };

    void AddNode(Branch branch, const QString& sKey, const QString& sTitle, const QString& sPicture) override
    {
        cNodes.append({sKey, branch, sTitle, sPicture, branch == Branch::NotActive, false, {}});
    }
    void RemoveNodeByKey(const QString& sKey) override
    {
        const auto it =
            std::find_if(cNodes.begin(), cNodes.end(), [&](const Node& n) { return n.sKey == sKey; });
        if (it != cNodes.end())
            cNodes.erase(it);
    }
    void SetNodeText(const QString& sKey, const QString& sText) override
    {
        if (Node* p = Find(sKey))
            p->sTitle = sText;
    }
    void SetNodePicture(const QString& sKey, const QString& sPicture) override
    {
        if (Node* p = Find(sKey))
            p->sPicture = sPicture;
    }
    void SetNodeGrey(const QString& sKey, bool bGrey) override
    {
        if (Node* p = Find(sKey))
            p->bGrey = bGrey;
    }
    void SetNodeBold(const QString& sKey, bool bBold) override
    {
        if (Node* p = Find(sKey)) {
            if (p->bBold != bBold && OnBoldChanged)
                OnBoldChanged();
            p->bBold = bBold;
        }
    }
    void SetNodeToolTip(const QString& sKey, const QString& sToolTip) override
    {
        if (Node* p = Find(sKey))
            p->sToolTip = sToolTip;
    }
    QStringList NodeKeys(Branch branch) const override
    {
        QList<Node> cBranch;
        for (const Node& n : cNodes) {
            if (n.branch == branch)
                cBranch.append(n);
        }
        std::stable_sort(cBranch.begin(), cBranch.end(),
                         [](const Node& a, const Node& b) { return a.sTitle < b.sTitle; });
        QStringList cKeys;
        for (const Node& n : std::as_const(cBranch))
            cKeys << n.sKey;
        return cKeys;
    }

    Node* Find(const QString& sKey)
    {
        for (Node& n : cNodes) {
            if (n.sKey == sKey)
                return &n;
        }
        return nullptr;
    }

    QList<Node> cNodes;
    std::function<void()> OnBoldChanged;
};

// The main window's and the tray's side, recorded: what the scheduler asks
// of the program, and what its signals tell the windows.
class RecordingView : public SchedulerView, public AlertSink {
public:
    void Follow(UpdateScheduler& oScheduler, HealthMonitor& oHealth)
    {
        QObject::connect(&oHealth, &HealthMonitor::brokenCountChanged, &oHealth,
                         [this](int iCount) { iBrokenShown = iCount; });
        QObject::connect(&oScheduler, &UpdateScheduler::statusChanged, &oScheduler,
                         [this](bool bHere) { cShownStatus << bHere; });
        QObject::connect(&oScheduler, &UpdateScheduler::updateStyleChanged, &oScheduler,
                         [this](int iStyle) { cShownStyles << iStyle; });
        QObject::connect(&oScheduler, &UpdateScheduler::statusTextChanged, &oScheduler,
                         [this](const QString& sText) { cStatusTexts << sText; });
    }
    void ProcessEvents() override
    {
        ++iProcessEvents;
        if (OnProcessEvents)
            OnProcessEvents(iProcessEvents);
        QCoreApplication::processEvents();
    }
    void TickLayout() override { ++iTickLayouts; }
    void PresentAlert(std::unique_ptr<AlertWindow> oWindow) override
    {
        cPresented << QStringLiteral("alert %1").arg(oWindow->iPluginID);
        cAlerts.push_back(std::move(oWindow));
    }
    void PresentQuestions(QuestionsForm* pForm) override
    {
        cPresented << QStringLiteral("questions");
        cQuestions << pForm;
    }

    AlertRecord* Alert(int i) const { return dynamic_cast<AlertRecord*>(cAlerts.at(size_t(i)).get()); }

    std::function<void(int iCall)> OnProcessEvents;
    QList<bool> cShownStatus;
    QList<int> cShownStyles;
    QStringList cStatusTexts;
    int iProcessEvents = 0;
    int iTickLayouts = 0;
    int iBrokenShown = 0;
    QStringList cPresented;
    std::vector<std::unique_ptr<AlertWindow>> cAlerts;
    QList<QuestionsForm*> cQuestions;
};

// The user's hands on keyboard and mouse, as the test says.
class SettableIdleSource : public IdleSource {
public:
    qint64 MillisecondsSinceLastInput() const override { return lMilliseconds; }
    qint64 lMilliseconds = 0;
};

class SchedulerHost : public LibraryHost {
public:
    void ShowMessage(const QString& sText) override { cMessages << sText; }
    bool RecycleFile(const QString&) override { return false; }
    void ResetMenu() override {}
    void ReapplyUpdateStyle() override
    {
        if (pScheduler)
            pScheduler->SetMyUpdateStyle(pScheduler->GetMyUpdateStyle());
    }
    bool DeferDeactivation(qint16 iPluginID) override
    {
        return pScheduler && pScheduler->DeferDeactivation(iPluginID);
    }

    UpdateScheduler* pScheduler = nullptr;
    QStringList cMessages;
};

// A library with its tree, a recording view and a settable idle source
// around a real scheduler; the engine's alerts stay in memory.
// The history's side of a pass: what each pass handed over.
class RecordingHistory : public HistoryRecorder {
public:
    void RecordPass(QList<HistoryRow> cRows) override { cPasses.append(cRows); }
    QList<QList<HistoryRow>> cPasses;
};

struct SchedulerFixture {
    EngineFixture f;
    RecordingTree oTree;
    RecordingView oView;
    SchedulerHost oHost;
    SettableIdleSource* pIdleSource = nullptr;
    modIdle oIdle{[this] {
        auto oSource = std::make_unique<SettableIdleSource>();
        pIdleSource = oSource.get();
        return oSource;
    }()};
    PluginLibrary oLibrary{f.oContext, oTree, oHost};
    HealthMonitor oHealth{oLibrary, oTree, oView};
    UpdateScheduler oScheduler{oLibrary, oTree, oView, oView, oHealth, oIdle};

    SchedulerFixture()
    {
        oHost.pScheduler = &oScheduler;
        f.oContext.pObserver = &oScheduler;
        oView.Follow(oScheduler, oHealth);
        // The settings take effect in the scheduler and the health monitor,
        // as the program connects them.
        QObject::connect(&modConfiguration::Notifier(), &modConfiguration::SettingsNotifier::changed,
                         &oHealth, &HealthMonitor::ApplySettings);
        QObject::connect(&modConfiguration::Notifier(), &modConfiguration::SettingsNotifier::changed,
                         &oScheduler, &UpdateScheduler::ApplySettings);
    }
    ~SchedulerFixture()
    {
        oHost.pScheduler = nullptr;
        f.oContext.pObserver = nullptr;
    }

    // Loads an active plugin from a file in the active folder.
    qint16 Add(const QString& sName, const QString& sUrl, bool bSticky = false, const QString& sPlugin = {},
               const QString& sUrlInside = {}, const QString& sRules = QStringLiteral("\t<alert/>\r\n"))
    {
        QString sXml = PluginXml(
            sUrl, ItemXml(QStringLiteral("Price"), QStringLiteral("<b>"), QStringLiteral("</b>"), sRules),
            sPlugin, sUrlInside);
        sXml.replace(QStringLiteral("<description>Stock price</description>"),
                     QStringLiteral("<description>%1</description>").arg(sName));
        if (bSticky)
            sXml.replace(QStringLiteral("<sticky>False</sticky>"), QStringLiteral("<sticky>true</sticky>"));
        const QString sPath = modConfiguration::GetActivePluginsFolder() + sName + QStringLiteral(".orv");
        WritePlugin(sPath, sXml);
        if (!oLibrary.LoadPlugin(sPath, true))
            return 0;
        return oLibrary.ActivePlugins.back()->iPluginID;
    }

    const RecordingTree::Node* Node(qint16 iPluginID) { return oTree.Find(ActiveNodeKey(iPluginID)); }

    // A good pass, then oSite goes away for three passes half an hour apart:
    // under the default rules its plugins break.
    void RunUntilBroken(TestHttpServer& oSite)
    {
        const QDateTime dStart = f.dNow;
        oScheduler.Update(true, 0);
        oSite.Close();
        for (const int iMinutes : {30, 60, 90}) {
            f.dNow = dStart.addSecs(iMinutes * 60);
            oScheduler.Update(true, 0);
        }
    }
};

// A value and a count of the plugin file as it is stored now.
QString ValueInFile(const QString& sPath, const QString& sXPath)
{
    XmlDocument oDocument;
    LoadXMLFromFile(oDocument, sPath);
    return GetXMLValue(oDocument, sXPath);
}

int CountInFile(const QString& sPath, const QString& sXPath)
{
    XmlDocument oDocument;
    LoadXMLFromFile(oDocument, sPath);
    return CountNodes(oDocument, sXPath);
}

QStringList StickyFlags(const RecordingView& oView)
{
    QStringList cFlags;
    for (int i = 0; i < int(oView.cAlerts.size()); ++i)
        cFlags << (oView.Alert(i)->bSticky ? QStringLiteral("sticky") : QStringLiteral("popup"));
    return cFlags;
}

// The alerts of a pass that the program itself made about a plugin's health.
QStringList HealthAlerts(const RecordingView& oView, size_t iFrom = 0)
{
    QStringList cTexts;
    for (size_t i = iFrom; i < oView.cAlerts.size(); ++i) {
        const auto* pAlert = dynamic_cast<const AlertRecord*>(oView.cAlerts[i].get());
        if (pAlert && pAlert->cItems.size() == 1 && pAlert->cItems.first().sDescription == u"Health")
            cTexts << (pAlert->bSticky ? u"(in a sticky window) " : u"") + pAlert->cItems.first().sText;
    }
    return cTexts;
}

// How many alerts of the plugin's own items ("Error" for a time-out) a pass showed.
int ItemAlerts(const RecordingView& oView, const QString& sDescription, size_t iFrom = 0)
{
    int iCount = 0;
    for (size_t i = iFrom; i < oView.cAlerts.size(); ++i) {
        const auto* pAlert = dynamic_cast<const AlertRecord*>(oView.cAlerts[i].get());
        for (const AlertRecord::Item& oItem : pAlert->cItems)
            iCount += oItem.sDescription == sDescription ? 1 : 0;
    }
    return iCount;
}

} // namespace

class tst_UpdateScheduler : public QObject {
    Q_OBJECT

    TestHttpServer oServer;
    QStringList cIdleLog;

    QString Url(const char* pPath) const { return oServer.Url(QString::fromLatin1(pPath)); }
    int Fetches(const char* pPath) const { return oServer.RequestCount(pPath); }

private slots:
    void initTestCase()
    {
        QVERIFY(oServer.Listen());
        SetDebugLogSink([this](const QString& sLine) {
            for (const char* pText : {"Entering idle mode", "Coming out of idle mode"}) {
                if (sLine.endsWith(QStringLiteral(": ") + QString::fromLatin1(pText)))
                    cIdleLog << QString::fromLatin1(pText);
            }
        });
    }
    void cleanupTestCase() { SetDebugLogSink({}); }
    void init()
    {
        QDir(modConfiguration::GetBaseFolder()).removeRecursively();
        QFile::remove(modConfiguration::GetHealthFile());
        modConfiguration::CreateDirectoryStructure();
        // Plain pages again: a test's own handler may point into its frame.
        for (const char* pPath : {"/a", "/b", "/c"})
            oServer.SetPage(pPath, "<b>1</b>");
        oServer.ClearRequests();
        oServer.ResetCounts();
        cIdleLog.clear();
    }

    // Ticks only work while the user is Here; the menus' forced passes run
    // whatever the status, for all plugins or for one.
    void ticksFollowStatusForcedPassesDoNot()
    {
        SchedulerFixture s;
        const qint16 iA = s.Add(QStringLiteral("Alpha"), Url("/a"));
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/b"));
        QVERIFY(iA && iB);

        s.oScheduler.SetMyStatus(false);
        s.oScheduler.Tick();
        QCOMPARE(s.oView.iTickLayouts, 1);
        QCOMPARE(Fetches("/a") + Fetches("/b"), 0);
        QVERIFY(s.oView.cPresented.isEmpty());

        s.oScheduler.Update(true, iB);
        QCOMPARE(Fetches("/a"), 0);
        QCOMPARE(Fetches("/b"), 1);
        s.oScheduler.Update(true, 0);
        QCOMPARE(Fetches("/a"), 1);
        QCOMPARE(Fetches("/b"), 2);
        QCOMPARE(s.oView.cPresented,
                 QStringList({QStringLiteral("alert %1").arg(iB), QStringLiteral("alert %1").arg(iA),
                              QStringLiteral("alert %1").arg(iB)}));

        // Back Here, a tick runs only what is due: both just ran, and the
        // interval is half an hour.
        s.oScheduler.SetMyStatus(true);
        s.oScheduler.Tick();
        QCOMPARE(Fetches("/a") + Fetches("/b"), 3);
        s.f.dNow = s.f.dNow.addSecs(1800);
        s.oScheduler.Tick();
        QCOMPARE(Fetches("/a"), 2);
        QCOMPARE(Fetches("/b"), 3);
    }

    // A pass requested while one runs is dropped, wherever the request comes
    // from: the events run between plugins, or the events run while a page
    // downloads.
    void requestDuringPassIsDropped_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("how");
        QTest::newRow("events between plugins, Run All")
            << QStringLiteral("between") << QStringLiteral("all");
        QTest::newRow("events between plugins, Run now")
            << QStringLiteral("between") << QStringLiteral("one");
        QTest::newRow("events between plugins, tick") << QStringLiteral("between") << QStringLiteral("tick");
        QTest::newRow("during a download, Run All") << QStringLiteral("download") << QStringLiteral("all");
        QTest::newRow("during a download, answered questions")
            << QStringLiteral("download") << QStringLiteral("one");
    }
    void requestDuringPassIsDropped()
    {
        QFETCH(QString, from);
        QFETCH(QString, how);
        SchedulerFixture s;
        const qint16 iA = s.Add(QStringLiteral("Alpha"), Url("/a"));
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/c"));
        QVERIFY(iA && iB);

        int iRequests = 0;
        bool bAlwaysRunning = true;
        auto request = [&] {
            ++iRequests;
            bAlwaysRunning = bAlwaysRunning && s.oScheduler.IsUpdatePassRunning();
            if (how == u"all")
                s.oScheduler.Update(true, 0);
            else if (how == u"one")
                s.oScheduler.RequestForcedUpdate(iB);
            else
                s.oScheduler.Tick();
        };
        if (from == u"between") {
            s.oView.OnProcessEvents = [&](int) { request(); };
        } else {
            oServer.Route("/c", [&](const TestHttpServer::Request&) {
                request();
                return TestHttpServer::Ok("<b>1</b>");
            });
        }

        s.oScheduler.Update(true, 0);
        QVERIFY(iRequests > 0);
        QVERIFY(bAlwaysRunning);
        QVERIFY(!s.oScheduler.IsUpdatePassRunning());
        QCOMPARE(Fetches("/a"), 1);
        QCOMPARE(Fetches("/c"), 1);
        QCOMPARE(s.oView.cPresented.size(), 2);
    }

    // The style chooses the kind of window each plugin fills, and the windows
    // are shown in the order of the pass.
    void styleChoosesWindowKind_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("kinds"); // sticky plugin first, then the other
        QTest::newRow("Mixed") << modConfiguration::kStyleMixed
                               << QStringList{QStringLiteral("sticky"), QStringLiteral("popup")};
        QTest::newRow("Sticky") << modConfiguration::kStyleSticky
                                << QStringList{QStringLiteral("sticky"), QStringLiteral("sticky")};
        QTest::newRow("Animated") << modConfiguration::kStyleAnimated
                                  << QStringList{QStringLiteral("popup"), QStringLiteral("popup")};
    }
    void styleChoosesWindowKind()
    {
        QFETCH(int, style);
        QFETCH(QStringList, kinds);
        SchedulerFixture s;
        const qint16 iPinned = s.Add(QStringLiteral("Pinned"), Url("/a"), true);
        const qint16 iPlain = s.Add(QStringLiteral("Plain"), Url("/b"), false);
        QVERIFY(iPinned && iPlain);
        s.oScheduler.SetMyUpdateStyle(style);

        s.oScheduler.Update(true, 0);
        QCOMPARE(s.oView.cPresented, QStringList({QStringLiteral("alert %1").arg(iPinned),
                                                  QStringLiteral("alert %1").arg(iPlain)}));
        QCOMPARE(StickyFlags(s.oView), kinds);
        QCOMPARE(s.oView.Alert(0)->sTitle, QStringLiteral("Acme - Pinned"));
    }

    // A questions dialog is shown like an alert, in its turn; its answer runs
    // that plugin at once.
    void questionsAreShownAndTheirAnswerRunsThePlugin()
    {
        SchedulerFixture s;
        const qint16 iAsk =
            s.Add(QStringLiteral("Asking"), Url("/a"), false, {},
                  QStringLiteral("<username ask=\"true\" description=\"User?\">joe</username>"));
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/b"));
        QVERIFY(iAsk && iB);

        s.oScheduler.Update(true, 0);
        QCOMPARE(s.oView.cPresented,
                 QStringList({QStringLiteral("questions"), QStringLiteral("alert %1").arg(iB)}));
        QCOMPARE(s.oView.cQuestions.value(0), static_cast<QuestionsForm*>(s.f.oForms.Last()));
        QCOMPARE(Fetches("/a"), 0);

        s.f.oForms.Last()->Ok();
        QCOMPARE(Fetches("/a"), 1);
        QCOMPARE(Fetches("/b"), 1);
        QCOMPARE(s.oView.cPresented.last(), QStringLiteral("alert %1").arg(iAsk));
    }

    // The pages of a pass are fetched side by side, yet the windows come in
    // the order of the pass, questions among them, even when a later page
    // answers first. A plugin that asks fetches nothing before its answers,
    // in this pass and in any pass while its dialog is open.
    void windowsInPassOrderWhenLaterPagesAnswerFirst()
    {
        SchedulerFixture s;
        const qint16 iFirst = s.Add(QStringLiteral("First"), Url("/slow"));
        const qint16 iAsk =
            s.Add(QStringLiteral("Asking"), Url("/a"), false, {},
                  QStringLiteral("<username ask=\"true\" description=\"User?\">joe</username>"));
        const qint16 iLast = s.Add(QStringLiteral("Last"), Url("/b"));
        QVERIFY(iFirst && iAsk && iLast);
        // The first page is answered only after the last one.
        oServer.Route("/slow", [this](const TestHttpServer::Request&) {
            TestHttpServer::Response oHeld = TestHttpServer::Ok("<b>9</b>");
            oHeld.releaseWhen = [this] { return oServer.AnsweredPaths().contains("/b"); };
            return oHeld;
        });
        oServer.ResetCounts();

        s.oScheduler.Update(true, 0);
        QCOMPARE(oServer.AnsweredPaths(), (QList<QByteArray>{"/b", "/slow"}));
        QCOMPARE(s.oView.cPresented,
                 QStringList({QStringLiteral("alert %1").arg(iFirst), QStringLiteral("questions"),
                              QStringLiteral("alert %1").arg(iLast)}));
        QCOMPARE(s.oView.Alert(0)->cItems.value(0).sText, QStringLiteral("9"));
        QCOMPARE(s.oView.Alert(1)->cItems.value(0).sText, QStringLiteral("1"));
        QCOMPARE(Fetches("/a"), 0);

        // Its dialog still open, the asking plugin is skipped and not fetched.
        s.oScheduler.Update(true, 0);
        QCOMPARE(Fetches("/a"), 0);
        QCOMPARE(Fetches("/b"), 2);

        s.f.oForms.Last()->Ok();
        QCOMPARE(Fetches("/a"), 1);
        QCOMPARE(s.oView.cPresented.last(), QStringLiteral("alert %1").arg(iAsk));
    }

    // A page fetched ahead belongs to the request it was made for: a plugin
    // whose request changes during the pass (its answers edited while an
    // earlier plugin waits) fetches its page again with the new request.
    void requestChangedDuringPassIsFetchedAfresh()
    {
        SchedulerFixture s;
        const qint16 iA = s.Add(QStringLiteral("Alpha"), Url("/a"));
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/b"), false,
                                QStringLiteral("<doNotAskAgain>True</doNotAskAgain>\r\n"),
                                QStringLiteral("<parameter type=\"get\" name=\"q\" ask=\"true\" "
                                               "description=\"Which?\">old</parameter>"));
        QVERIFY(iA && iB);
        oServer.Route("/b", [](const TestHttpServer::Request& oRequest) {
            return TestHttpServer::Ok("<b>" + oRequest.query + "</b>");
        });
        // While Alpha waits for its page, the user edits Beta's answer.
        bool bEdited = false;
        oServer.Route("/a", [&](const TestHttpServer::Request&) {
            TestHttpServer::Response oHeld = TestHttpServer::Ok("<b>1</b>");
            oHeld.releaseWhen = [&] {
                if (!bEdited && Fetches("/b") > 0) {
                    bEdited = true;
                    s.oLibrary.EditPlugin(iB);
                    ScriptedQuestionsForm* pForm = s.f.oForms.Last();
                    pForm->cTyped = QStringList{QStringLiteral("new")};
                    pForm->bTickDoNotAskAgain = true;
                    pForm->Ok();
                }
                return bEdited;
            };
            return oHeld;
        });

        s.oScheduler.Update(true, 0);
        QVERIFY(bEdited);
        QStringList cAsked;
        for (const TestHttpServer::Request& oRequest : oServer.Requests()) {
            if (oRequest.path == "/b")
                cAsked << QString::fromLatin1(oRequest.query);
        }
        QCOMPARE(cAsked, QStringList({QStringLiteral("q=old"), QStringLiteral("q=new")}));
        QCOMPARE(s.oView.cPresented,
                 QStringList({QStringLiteral("alert %1").arg(iA), QStringLiteral("alert %1").arg(iB)}));
        QCOMPARE(s.oView.Alert(1)->cItems.value(0).sText, QStringLiteral("q=new"));
    }

    // Sites that never answer cost their own deadline and no more: their
    // waits run side by side, and the other plugins' pages are in long
    // before. Takes the full deadline by nature.
    void deadSitesCostOneDeadline()
    {
        TestHttpServer oDead1;
        TestHttpServer oDead2;
        QVERIFY(oDead1.Listen() && oDead2.Listen());
        for (TestHttpServer* pDead : {&oDead1, &oDead2}) {
            pDead->Route("/x", [](const TestHttpServer::Request&) {
                TestHttpServer::Response oSilent;
                oSilent.bNoResponse = true;
                return oSilent;
            });
        }
        SchedulerFixture s;
        const QString sTimeout = QStringLiteral("<alertTimeout display=\"Down\"/>\r\n");
        const qint16 iD1 = s.Add(QStringLiteral("Dead1"), oDead1.Url(QStringLiteral("/x")), false, sTimeout);
        const qint16 iD2 = s.Add(QStringLiteral("Dead2"), oDead2.Url(QStringLiteral("/x")), false, sTimeout);
        const qint16 iA = s.Add(QStringLiteral("Alpha"), Url("/a"));
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/b"));
        QVERIFY(iD1 && iD2 && iA && iB);

        // Right after the first dead site's cycle gave up: who had been asked.
        QList<int> cAskedAfterFirstDeadline;
        s.oView.OnProcessEvents = [&](int iCall) {
            if (iCall == 2)
                cAskedAfterFirstDeadline = {int(oDead2.Requests().size()), Fetches("/a"), Fetches("/b")};
        };
        QElapsedTimer oClock;
        oClock.start();
        s.oScheduler.Update(true, 0);
        const qint64 lPassMs = oClock.elapsed();

        QCOMPARE(cAskedAfterFirstDeadline, (QList<int>{1, 1, 1}));
        // One after the other they would take two deadlines; the bound is generous.
        QVERIFY2(lPassMs < kFetchTimeoutMs + kFetchTimeoutMs / 2, qPrintable(QString::number(lPassMs)));
        QCOMPARE(s.oView.cPresented,
                 QStringList({QStringLiteral("alert %1").arg(iD1), QStringLiteral("alert %1").arg(iD2),
                              QStringLiteral("alert %1").arg(iA), QStringLiteral("alert %1").arg(iB)}));
        QCOMPARE(s.oView.Alert(0)->cItems.value(0).sText, QStringLiteral("Down"));
        QCOMPARE(s.oView.Alert(2)->cItems.value(0).sText, QStringLiteral("1"));
    }

    // At most so many requests at a time to one site, and so many in all;
    // the connections to a site that keeps them alive are reused. Each server
    // is a site; it holds its answers until as many requests are in flight
    // as the limits allow (or a while has passed), so that the most in
    // flight shows both the limit and that the pass uses it.
    void requestLimitsHold_data()
    {
        QTest::addColumn<int>("sites");
        QTest::addColumn<int>("perSite");
        QTest::addColumn<int>("inAll");
        QTest::newRow("two to a site") << 2 << 2 << 32;
        QTest::newRow("three in all") << 3 << 2 << 3;
        QTest::newRow("one at a time") << 2 << 2 << 1;
    }
    void requestLimitsHold()
    {
        QFETCH(int, sites);
        QFETCH(int, perSite);
        QFETCH(int, inAll);
        constexpr int kPluginsPerSite = 4;
        ScopedSettings oSettings;
        oSettings.Values().MaxRequestsPerSite = perSite;
        oSettings.Values().MaxRequests = inAll;

        std::vector<std::unique_ptr<TestHttpServer>> cSites;
        const int iMost = std::min(inAll, sites * perSite);
        int iMostInAll = 0;
        const auto inAllNow = [&cSites] {
            int iNow = 0;
            for (const auto& oSite : cSites)
                iNow += oSite->InFlight();
            return iNow;
        };
        SchedulerFixture s;
        for (int iSite = 0; iSite < sites; ++iSite) {
            cSites.push_back(std::make_unique<TestHttpServer>());
            TestHttpServer& oSite = *cSites.back();
            QVERIFY(oSite.Listen());
            oSite.SetKeepAlive(true);
            oSite.Route("/p", [&](const TestHttpServer::Request&) {
                iMostInAll = std::max(iMostInAll, inAllNow());
                TestHttpServer::Response oHeld = TestHttpServer::Ok("<b>1</b>");
                auto oHeldFor = std::make_shared<QElapsedTimer>();
                oHeldFor->start();
                oHeld.releaseWhen = [&, oHeldFor] {
                    return inAllNow() >= iMost || oHeldFor->elapsed() > 2000;
                };
                return oHeld;
            });
            for (int i = 0; i < kPluginsPerSite; ++i)
                QVERIFY(
                    s.Add(QStringLiteral("Site%1 %2").arg(iSite).arg(i), oSite.Url(QStringLiteral("/p"))));
        }

        s.oScheduler.Update(true, 0);
        QCOMPARE(s.oView.cPresented.size(), sites * kPluginsPerSite);
        QCOMPARE(iMostInAll, iMost);
        for (const auto& oSite : cSites) {
            QCOMPARE(int(oSite->Requests().size()), kPluginsPerSite);
            QVERIFY(oSite->MostInFlight() <= perSite);
            QVERIFY(oSite->ConnectionCount() <= perSite);
        }
    }

    // A plugin that has expired, or that needs a newer program, is greyed in
    // the pass that finds it, not run, and moved to the non-active folder when
    // the pass is over, without a message.
    void outdatedPluginIsDeactivatedAtTheEnd_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::newRow("expired") << QStringLiteral("<finalUpdate>1000000000</finalUpdate>\r\n");
        QTest::newRow("needs a newer version") << QStringLiteral("<version>99</version>\r\n");
    }
    void outdatedPluginIsDeactivatedAtTheEnd()
    {
        QFETCH(QString, extra);
        SchedulerFixture s;
        const qint16 iOld = s.Add(QStringLiteral("Old"), Url("/a"), false, extra);
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/b"));
        QVERIFY(iOld && iB);

        std::optional<bool> bGreyDuringPass;
        bool bStillActiveDuringPass = false;
        s.oView.OnProcessEvents = [&](int iCall) {
            if (iCall == 2) {
                bGreyDuringPass = s.Node(iOld) && s.Node(iOld)->bGrey;
                bStillActiveDuringPass =
                    s.oLibrary.GetPluginByID(iOld) != nullptr &&
                    QFile::exists(modConfiguration::GetActivePluginsFolder() + QStringLiteral("Old.orv"));
            }
        };
        s.oScheduler.Update(true, 0);

        QCOMPARE(bGreyDuringPass, std::optional<bool>(true));
        QVERIFY(bStillActiveDuringPass);
        QCOMPARE(Fetches("/a"), 0);
        QCOMPARE(s.oView.cPresented, QStringList{QStringLiteral("alert %1").arg(iB)});

        QVERIFY(!s.oLibrary.GetPluginByID(iOld));
        QVERIFY(!s.Node(iOld));
        const QString sMoved = modConfiguration::GetNotActivePluginsFolder() + QStringLiteral("Old.orv");
        QVERIFY(QFile::exists(sMoved));
        QVERIFY(!QFile::exists(modConfiguration::GetActivePluginsFolder() + QStringLiteral("Old.orv")));
        QCOMPARE(s.oTree.NodeKeys(PluginTreeView::Branch::NotActive), QStringList{sMoved});
        QVERIFY(s.oHost.cMessages.isEmpty());
        QVERIFY(s.oLibrary.GetPluginByID(iB));
    }

    // "Deactivate" during a pass greys the plugin and takes effect when the
    // pass ends; the plugin does not alert any more, nor is it updated from
    // the page the pass had already fetched for it. Outside a pass nothing is
    // put off.
    void deactivationDuringPassWaitsForTheEnd()
    {
        SchedulerFixture s;
        const QString sChange = QStringLiteral("\t<alertChange/>\r\n");
        const qint16 iA = s.Add(QStringLiteral("Alpha"), Url("/a"), false, {}, {}, sChange);
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/b"), false, {}, {}, sChange);
        QVERIFY(iA && iB);
        QVERIFY(!s.oScheduler.DeferDeactivation(iB));
        QVERIFY(!s.Node(iB)->bGrey);
        // Alpha's page comes only once Beta's has been asked for: Beta's page
        // is surely there, fetched ahead, before Beta's turn.
        oServer.Route("/a", [this](const TestHttpServer::Request&) {
            TestHttpServer::Response oHeld = TestHttpServer::Ok("<b>1</b>");
            oHeld.releaseWhen = [this] { return Fetches("/b") > 0; };
            return oHeld;
        });

        QStringList cDuringPass;
        s.oView.OnProcessEvents = [&](int iCall) {
            if (iCall != 1)
                return;
            // Asked twice, done once.
            cDuringPass << s.oLibrary.DeactivatePlugin(iB) << s.oLibrary.DeactivatePlugin(iB);
            cDuringPass << (s.Node(iB) && s.Node(iB)->bGrey ? QStringLiteral("grey")
                                                            : QStringLiteral("normal"));
            cDuringPass << (s.oLibrary.GetPluginByID(iB) ? QStringLiteral("active") : QStringLiteral("gone"));
        };
        s.oScheduler.Update(true, 0);

        QCOMPARE(cDuringPass,
                 QStringList({QString(), QString(), QStringLiteral("grey"), QStringLiteral("active")}));
        QCOMPARE(Fetches("/b"), 1);
        QCOMPARE(s.oView.cPresented, QStringList{QStringLiteral("alert %1").arg(iA)});
        QVERIFY(!s.oLibrary.GetPluginByID(iB));
        // Alpha remembered its value in its file; Beta's file never saw its page.
        const QString sPrevious = QStringLiteral("//orvane/plugin/data/previousValue");
        QCOMPARE(
            ValueInFile(modConfiguration::GetActivePluginsFolder() + QStringLiteral("Alpha.orv"), sPrevious),
            QStringLiteral("1"));
        const QString sMoved = modConfiguration::GetNotActivePluginsFolder() + QStringLiteral("Beta.orv");
        QVERIFY(QFile::exists(sMoved));
        QCOMPARE(CountInFile(sMoved, sPrevious), 0);
        QCOMPARE(s.oTree.NodeKeys(PluginTreeView::Branch::Active), QStringList{ActiveNodeKey(iA)});
        QVERIFY(s.oHost.cMessages.isEmpty());
    }

    // Once the program is ending, the pass stops before the next plugin and
    // shows none of what it collected; the windows are thrown away (the leak
    // checker would see them otherwise), and no further pass starts.
    void exitingAbandonsThePass()
    {
        SchedulerFixture s;
        const qint16 iA = s.Add(QStringLiteral("Alpha"), Url("/a"));
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/b"));
        const qint16 iOld = s.Add(QStringLiteral("Old"), Url("/c"), false,
                                  QStringLiteral("<finalUpdate>1000000000</finalUpdate>\r\n"));
        QVERIFY(iA && iB && iOld);
        s.oView.OnProcessEvents = [&](int iCall) {
            if (iCall == 2)
                s.oScheduler.bExiting = true;
        };

        s.oScheduler.Update(true, 0);
        QCOMPARE(Fetches("/a"), 1);
        // Beta's page may have been fetched ahead, but Beta's cycle never ran.
        QCOMPARE(s.oLibrary.GetPluginByID(iB)->NextUpdate(), clsPlugin::ZeroDate());
        QVERIFY(s.oView.cPresented.isEmpty());
        QVERIFY(s.oLibrary.GetPluginByID(iOld));

        const int iFetched = Fetches("/a") + Fetches("/b");
        s.oScheduler.Update(true, 0);
        QCOMPARE(Fetches("/a") + Fetches("/b"), iFetched);
    }

    // Each pass hands what its plugins read to the history once, at its end,
    // under each plugin's key; a pass the program's end cut short hands over
    // what it read until then.
    void passHandsItsValuesToTheHistory()
    {
        SchedulerFixture s;
        RecordingHistory oHistory;
        s.oScheduler.SetHistoryRecorder(&oHistory);
        oServer.SetPage("/a", "<b>12.5</b>");
        QVERIFY(s.Add(QStringLiteral("Alpha"), Url("/a")));
        QVERIFY(s.Add(QStringLiteral("Beta"), Url("/b"), false, {}, {}, {}));
        s.oView.OnProcessEvents = [&](int) { QCOMPARE(oHistory.cPasses.size(), 0); };
        s.oScheduler.Update(true, 0);
        QCOMPARE(oHistory.cPasses.size(), 1);
        const QList<HistoryRow>& cRows = oHistory.cPasses.at(0);
        QCOMPARE(cRows.size(), 2);
        QCOMPARE(cRows.at(0).sPlugin, QStringLiteral("Alpha.orv"));
        QCOMPARE(cRows.at(0).sValue, QStringLiteral("12.5"));
        QVERIFY(cRows.at(0).bAlerted);
        QCOMPARE(cRows.at(0).dWhen, s.f.dNow);
        QCOMPARE(cRows.at(1).sPlugin, QStringLiteral("Beta.orv"));
        QVERIFY(!cRows.at(1).bAlerted);

        const int iBefore = s.oView.iProcessEvents;
        s.oView.OnProcessEvents = [&](int iCall) {
            if (iCall == iBefore + 2)
                s.oScheduler.bExiting = true;
        };
        s.oScheduler.Update(true, 0);
        QCOMPARE(oHistory.cPasses.size(), 2);
        QCOMPARE(oHistory.cPasses.at(1).size(), 1);
        QCOMPARE(oHistory.cPasses.at(1).at(0).sPlugin, QStringLiteral("Alpha.orv"));
    }

    // A large pass shows its windows in pass order and lets events run
    // between every so many of them. When the program begins to end
    // meanwhile, the rest are thrown away and no further pass starts.
    void manyWindowsLetEventsRunBetween()
    {
        SchedulerFixture s;
        int iValue = 0;
        oServer.Route("/p", [&iValue](const TestHttpServer::Request&) {
            return TestHttpServer::Ok("<b>" + QByteArray::number(++iValue) + "</b>");
        });
        QStringList cExpected;
        for (int i = 0; i < 40; ++i) {
            const qint16 iID = s.Add(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), Url("/p"));
            QVERIFY(iID);
            cExpected << QStringLiteral("alert %1").arg(iID);
        }
        QList<qsizetype> cShownAtEvents;
        s.oView.OnProcessEvents = [&](int) { cShownAtEvents << s.oView.cPresented.size(); };
        s.oScheduler.Update(true, 0);
        QCOMPARE(s.oView.cPresented, cExpected);
        QVERIFY(cShownAtEvents.contains(32));

        s.oView.cPresented.clear();
        s.oView.OnProcessEvents = [&](int) {
            if (s.oView.cPresented.size() == 32)
                s.oScheduler.bExiting = true;
        };
        s.oScheduler.Update(true, 0);
        QCOMPARE(s.oView.cPresented, cExpected.mid(0, 32));
        const int iFetched = Fetches("/p");
        s.oScheduler.Update(true, 0);
        QCOMPARE(Fetches("/p"), iFetched);
    }

    // While a plugin fetches, the status bar names it and its node alone is
    // bold; afterwards the status text is back and no node is bold.
    void progressShowsThePluginAtWork_data()
    {
        QTest::addColumn<bool>("here");
        QTest::addColumn<QString>("after");
        QTest::newRow("Here") << true << QStringLiteral("Ready");
        QTest::newRow("Away") << false << QStringLiteral("Disabled");
    }
    void progressShowsThePluginAtWork()
    {
        QFETCH(bool, here);
        QFETCH(QString, after);
        SchedulerFixture s;
        const qint16 iA = s.Add(QStringLiteral("Alpha"), Url("/a"));
        const qint16 iB = s.Add(QStringLiteral("Beta"), Url("/c"));
        QVERIFY(iA && iB);
        s.oScheduler.SetMyStatus(here);
        s.oTree.SetNodeBold(ActiveNodeKey(iA), true); // left over from before

        // The pass asks for the page before Beta's turn; the answer waits
        // until the status names Beta, and the test looks then.
        QString sTextDuringFetch;
        QStringList cBoldDuringFetch;
        oServer.Route("/c", [&](const TestHttpServer::Request&) {
            TestHttpServer::Response oHeld = TestHttpServer::Ok("<b>1</b>");
            oHeld.releaseWhen = [&] {
                sTextDuringFetch = s.oView.cStatusTexts.value(s.oView.cStatusTexts.size() - 1);
                if (!sTextDuringFetch.startsWith(QStringLiteral("Searching for updates: ")))
                    return false;
                for (const RecordingTree::Node& n : std::as_const(s.oTree.cNodes)) {
                    if (n.bBold)
                        cBoldDuringFetch << n.sKey;
                }
                return true;
            };
            return oHeld;
        });
        s.oScheduler.Update(true, iB);

        QCOMPARE(sTextDuringFetch, QStringLiteral("Searching for updates: Acme - Beta"));
        QCOMPARE(cBoldDuringFetch, QStringList{ActiveNodeKey(iB)});
        QCOMPARE(s.oView.cStatusTexts.last(), after);
        QCOMPARE(s.oView.cShownStatus.last(), here);
        QVERIFY(!s.Node(iA)->bBold);
        QVERIFY(!s.Node(iB)->bBold);
    }

    // What the cycles remember is saved on a thread of the program's own; a
    // file the library then moves goes with every value saved before, and
    // the save does not bring it back where it was.
    void queuedSavesGoWithAMovedFile()
    {
        SchedulerFixture s;
        SerialWorker oWriter(QStringLiteral("test-saves"));
        s.f.oContext.pFileWriter = &oWriter;
        const auto detach = qScopeGuard([&] {
            oWriter.Finish();
            s.f.oContext.pFileWriter = nullptr;
        });
        const qint16 iA =
            s.Add(QStringLiteral("Alpha"), Url("/a"), false, {}, {}, QStringLiteral("\t<alertChange/>\r\n"));
        QVERIFY(iA);
        // The writer is busy for a while: the cycle's save waits behind that.
        oWriter.Post([] { QThread::msleep(200); });
        s.oScheduler.Update(true, iA);
        QCOMPARE(s.oView.cPresented, QStringList{QStringLiteral("alert %1").arg(iA)});

        const QString sMoved = s.oLibrary.DeactivatePlugin(iA);
        QCOMPARE(sMoved, modConfiguration::GetNotActivePluginsFolder() + QStringLiteral("Alpha.orv"));
        QCOMPARE(ValueInFile(sMoved, QStringLiteral("//orvane/plugin/data/previousValue")),
                 QStringLiteral("1"));
        oWriter.WaitForIdle();
        QVERIFY(!QFile::exists(modConfiguration::GetActivePluginsFolder() + QStringLiteral("Alpha.orv")));
    }

    // A pass over many plugins changes the status text and the bold node
    // at every plugin; the windows hear of it at most once a frame, and of
    // where it stands when the pass ends.
    void progressReachesTheScreenOncePerFrame()
    {
        SchedulerFixture s;
        oServer.Route("/slow", [](const TestHttpServer::Request&) {
            QThread::msleep(2); // a pass of several frames
            return TestHttpServer::Ok("<b>1</b>");
        });
        for (int i = 0; i < 40; ++i)
            QVERIFY(s.Add(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), Url("/slow")));
        QElapsedTimer oClock;
        QList<qint64> cTextTimes;
        QList<qint64> cBoldTimes;
        QObject::connect(&s.oScheduler, &UpdateScheduler::statusTextChanged, &s.oScheduler,
                         [&] { cTextTimes << oClock.elapsed(); });
        s.oTree.OnBoldChanged = [&] { cBoldTimes << oClock.elapsed(); };
        s.oView.cStatusTexts.clear();
        oClock.start();
        s.oScheduler.Update(true, 0);
        const qint64 lPass = oClock.elapsed();

        QVERIFY2(lPass >= 80, qPrintable(QString::number(lPass)));
        QVERIFY(
            std::any_of(s.oView.cStatusTexts.cbegin(), s.oView.cStatusTexts.cend(), [](const QString& sText) {
                return sText.startsWith(QStringLiteral("Searching for updates: Acme - P"));
            }));
        QCOMPARE(s.oView.cStatusTexts.last(), QStringLiteral("Ready"));
        QVERIFY(std::none_of(s.oTree.cNodes.cbegin(), s.oTree.cNodes.cend(),
                             [](const RecordingTree::Node& n) { return n.bBold; }));
        // Apart from the last, which shows the end of the pass at once, they
        // come a frame apart or more (a node's bold going to the next node
        // is two changes of one frame).
        for (qsizetype i = 1; i + 1 < cTextTimes.size(); ++i)
            QVERIFY2(cTextTimes[i] - cTextTimes[i - 1] >= 16, qPrintable(QString::number(i)));
        QVERIFY(cTextTimes.size() <= lPass / 16 + 2);
        QVERIFY(cBoldTimes.size() <= 2 * (lPass / 16 + 2));
    }

    // Each style gives the active nodes their pictures; a style the program
    // does not know changes nothing at all.
    void stylePictures_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("pictures"); // sticky plugin, plain plugin
        QTest::addColumn<int>("kept");             // the style afterwards
        QTest::newRow("Animated") << 0 << QStringList{QStringLiteral("Leaf"), QStringLiteral("Leaf")} << 0;
        QTest::newRow("Sticky") << 1 << QStringList{QStringLiteral("LeafPin"), QStringLiteral("LeafPin")}
                                << 1;
        QTest::newRow("Mixed") << 2 << QStringList{QStringLiteral("LeafPin"), QStringLiteral("Leaf")} << 2;
        const QStringList cUntouched{QStringLiteral("LeafExpired"), QStringLiteral("LeafExpired")};
        QTest::newRow("unknown 7") << 7 << cUntouched << 2;
        QTest::newRow("unknown -1") << -1 << cUntouched << 2;
    }
    void stylePictures()
    {
        QFETCH(int, style);
        QFETCH(QStringList, pictures);
        QFETCH(int, kept);
        ScopedSettings oSettings;
        SchedulerFixture s;
        // The program keeps the style shown in the settings.
        QObject::connect(&s.oScheduler, &UpdateScheduler::updateStyleChanged, &s.oScheduler,
                         [](int iStyle) { modConfiguration::Current().OrvaneStyle = iStyle; });
        const qint16 iPinned = s.Add(QStringLiteral("Pinned"), Url("/a"), true);
        const qint16 iPlain = s.Add(QStringLiteral("Plain"), Url("/b"), false);
        QVERIFY(iPinned && iPlain);
        s.oScheduler.SetMyUpdateStyle(modConfiguration::kStyleMixed);
        for (const qint16 iID : {iPinned, iPlain})
            s.oTree.SetNodePicture(ActiveNodeKey(iID), QStringLiteral("LeafExpired"));
        s.oView.cShownStyles.clear();

        s.oScheduler.SetMyUpdateStyle(style);
        QCOMPARE(QStringList({s.Node(iPinned)->sPicture, s.Node(iPlain)->sPicture}), pictures);
        QCOMPARE(s.oScheduler.GetMyUpdateStyle(), kept);
        QCOMPARE(modConfiguration::Current().OrvaneStyle, kept);
        QCOMPARE(s.oView.cShownStyles, kept == style ? QList<int>{style} : QList<int>{});
    }

    // The idle monitor at one tick: what the status becomes, whether the
    // monitor marks it as its own, what it logs, and whether the tick runs.
    void idleMonitor_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("here");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<qint64>("idleMs");
        QTest::addColumn<bool>("hereAfter");
        QTest::addColumn<bool>("markedAfter");
        QTest::addColumn<QStringList>("log");

        const QStringList cNone;
        const QStringList cEnter{QStringLiteral("Entering idle mode")};
        const QStringList cLeave{QStringLiteral("Coming out of idle mode")};
        QTest::newRow("monitor off") << 0 << true << false << qint64(99'000'000) << true << false << cNone;
        QTest::newRow("input time unknown") << 60 << true << false << qint64(-1) << true << false << cNone;
        QTest::newRow("not long enough") << 60 << true << false << qint64(60'000) << true << false << cNone;
        QTest::newRow("idle beyond threshold")
            << 60 << true << false << qint64(60'001) << false << true << cEnter;
        // The user chose Here while the monitor's mark was still set.
        QTest::newRow("idle again, already marked")
            << 60 << true << true << qint64(61'000) << false << true << cNone;
        QTest::newRow("user's Away while idle")
            << 60 << false << false << qint64(61'000) << false << false << cNone;
        QTest::newRow("back from idle") << 60 << false << true << qint64(0) << true << false << cLeave;
        QTest::newRow("user's Away, back") << 60 << false << false << qint64(0) << false << false << cNone;
        QTest::newRow("user's Here while marked, back")
            << 60 << true << true << qint64(0) << true << false << cLeave;
    }
    void idleMonitor()
    {
        QFETCH(int, threshold);
        QFETCH(bool, here);
        QFETCH(bool, marked);
        QFETCH(qint64, idleMs);
        QFETCH(bool, hereAfter);
        QFETCH(bool, markedAfter);
        QFETCH(QStringList, log);
        SchedulerFixture s;
        QVERIFY(s.Add(QStringLiteral("Alpha"), Url("/a")));
        s.oIdle.SetIdleSeconds(threshold);
        s.pIdleSource->lMilliseconds = idleMs;
        s.oScheduler.SetMyStatus(here);
        s.oScheduler.bSetAsAwayByIdleMonitor = marked;
        s.oView.cShownStatus.clear();

        s.oScheduler.Tick();
        QCOMPARE(s.oScheduler.GetMyStatus(), hereAfter);
        QCOMPARE(s.oScheduler.bSetAsAwayByIdleMonitor, markedAfter);
        QCOMPARE(cIdleLog, log);
        // The tray and the menu follow.
        QCOMPARE(s.oView.cShownStatus.isEmpty() ? here : s.oView.cShownStatus.last(), hereAfter);
        QCOMPARE(Fetches("/a"), hereAfter ? 1 : 0);
    }

    // Going away and coming back over several ticks logs each change once.
    void idleMonitorOverTime()
    {
        SchedulerFixture s;
        s.oIdle.SetIdleSeconds(1800);
        const QList<qint64> cIdle{0, 1'800'000, 1'815'000, 1'830'000, 2'000, 17'000};
        QList<bool> cStatus;
        for (const qint64 lMs : cIdle) {
            s.pIdleSource->lMilliseconds = lMs;
            s.oScheduler.Tick();
            cStatus << s.oScheduler.GetMyStatus();
        }
        QCOMPARE(cStatus, QList<bool>({true, true, false, false, true, true}));
        QCOMPARE(cIdleLog, QStringList({QStringLiteral("Entering idle mode"),
                                        QStringLiteral("Coming out of idle mode")}));
    }

    // A plugin breaks after three bad checks in a row and an hour without a
    // good one, and the user hears of it once; it is told once again when it
    // works again. A plugin's own time-out alerts go on as before.
    void healthBreaksOnceAndRecoversOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("cause");
        QTest::newRow("site gone") << QStringLiteral("unreachable")
                                   << QStringLiteral("the site cannot be reached");
        QTest::newRow("server error")
            << QStringLiteral("failed") << QStringLiteral("the page cannot be downloaded");
        QTest::newRow("markers vanished")
            << QStringLiteral("not-found") << QStringLiteral("its items are no longer on the page");
    }
    void healthBreaksOnceAndRecoversOnce()
    {
        QFETCH(QString, how);
        QFETCH(QString, cause);
        TestHttpServer oSite;
        QVERIFY(oSite.Listen());
        const quint16 iPort = oSite.Port();
        oSite.SetPage("/p", "<b>1</b>");
        SchedulerFixture s;
        // A sticky plugin's notices come as popups all the same: its own
        // alerts keep its sticky window.
        const qint16 iShop = s.Add(QStringLiteral("Shop"), oSite.Url(QStringLiteral("/p")), true);
        const qint16 iWatch = s.Add(QStringLiteral("Watch"), oSite.Url(QStringLiteral("/p")), false,
                                    QStringLiteral("<alertTimeout/>"));
        QVERIFY(iShop && iWatch);
        const QDateTime dStart = s.f.dNow;

        auto breakSite = [&] {
            if (how == u"unreachable")
                oSite.Close();
            else if (how == u"failed")
                oSite.Route("/p", [](const TestHttpServer::Request&) {
                    TestHttpServer::Response oResponse;
                    oResponse.status = 500;
                    oResponse.body = "<b>1</b>";
                    return oResponse;
                });
            else
                oSite.SetPage("/p", "<html>moved</html>");
        };
        auto runAt = [&](int iMinutes) {
            s.f.dNow = dStart.addSecs(iMinutes * 60);
            s.oScheduler.Update(true, 0);
        };

        runAt(0);
        breakSite();
        for (const int iMinutes : {10, 20, 30})
            runAt(iMinutes);
        // Three bad checks, but within the hour.
        QVERIFY(HealthAlerts(s.oView).isEmpty());
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafPin"));
        QCOMPARE(s.oView.iBrokenShown, 0);

        const size_t iBefore = s.oView.cAlerts.size();
        runAt(70);
        const QString sSince = HealthMonitor::MomentText(dStart.addSecs(600));
        QCOMPARE(HealthAlerts(s.oView, iBefore),
                 QStringList({u"Acme - Shop stopped working: " + cause + u" since " + sSince,
                              u"Acme - Watch stopped working: " + cause + u" since " + sSince}));
        const auto* pAlert = dynamic_cast<const AlertRecord*>(s.oView.cAlerts.back().get());
        QCOMPARE(pAlert->iPluginID, iWatch);
        QCOMPARE(pAlert->sTitle, QStringLiteral("Acme - Watch"));
        QCOMPARE(pAlert->sGoURL, QStringLiteral("http://127.0.0.1:%1/p").arg(iPort));
        QVERIFY(pAlert->DoNotCountAsDisplayedAlert);
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafBroken"));
        QCOMPARE(s.Node(iShop)->sToolTip, u"Not working: " + cause + u" since " + sSince +
                                              u"\nLast worked: " + HealthMonitor::MomentText(dStart));
        QCOMPARE(s.oView.iBrokenShown, 2);

        // Nothing more while it stays broken; the time-out alerts go on.
        const size_t iBroken = s.oView.cAlerts.size();
        for (const int iMinutes : {80, 90, 100})
            runAt(iMinutes);
        QVERIFY(HealthAlerts(s.oView, iBroken).isEmpty());
        QCOMPARE(ItemAlerts(s.oView, QStringLiteral("Error"), iBroken), how == u"unreachable" ? 3 : 0);
        QCOMPARE(ItemAlerts(s.oView, QStringLiteral("Error")), how == u"unreachable" ? 7 : 0);

        if (how == u"unreachable")
            QVERIFY(oSite.Listen(iPort));
        oSite.SetPage("/p", "<b>2</b>");
        const size_t iFixed = s.oView.cAlerts.size();
        runAt(110);
        runAt(120);
        QCOMPARE(HealthAlerts(s.oView, iFixed), QStringList({QStringLiteral("Acme - Shop works again"),
                                                             QStringLiteral("Acme - Watch works again")}));
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafPin"));
        QCOMPARE(s.Node(iShop)->sToolTip, QString());
        QCOMPARE(s.oView.iBrokenShown, 0);
    }

    // While the user is Away the program's health alerts wait, and come at
    // the first pass back Here; a plugin that broke and recovered meanwhile
    // has nothing to tell.
    void healthAlertsWaitWhileAway()
    {
        TestHttpServer oSite;
        QVERIFY(oSite.Listen());
        const quint16 iPort = oSite.Port();
        SchedulerFixture s;
        const qint16 iShop = s.Add(QStringLiteral("Shop"), oSite.Url(QStringLiteral("/p")));
        const qint16 iBrief = s.Add(QStringLiteral("Brief"), Url("/a"));
        QVERIFY(iShop && iBrief);
        const QDateTime dStart = s.f.dNow;
        auto runAt = [&](int iMinutes) {
            s.f.dNow = dStart.addSecs(iMinutes * 60);
            s.oScheduler.Update(true, 0);
        };

        s.oScheduler.SetMyStatus(false);
        oSite.SetPage("/p", "<b>1</b>");
        runAt(0);
        oSite.Close();
        oServer.SetPage("/a", "gone");
        for (const int iMinutes : {30, 60, 90})
            runAt(iMinutes);
        QVERIFY(HealthAlerts(s.oView).isEmpty());
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafBroken"));
        QCOMPARE(s.Node(iBrief)->sPicture, QStringLiteral("LeafBroken"));
        oServer.SetPage("/a", "<b>1</b>");
        runAt(100);
        QCOMPARE(s.Node(iBrief)->sPicture, QStringLiteral("Leaf"));
        QVERIFY(HealthAlerts(s.oView).isEmpty());

        // Back Here: the tick's pass tells what is still to be told, once.
        s.oScheduler.SetMyStatus(true);
        s.f.dNow = dStart.addSecs(101 * 60);
        s.oScheduler.Tick();
        QCOMPARE(HealthAlerts(s.oView),
                 QStringList({u"Acme - Shop stopped working: the site cannot be reached since " +
                              HealthMonitor::MomentText(dStart.addSecs(1800))}));
        s.oScheduler.Tick();
        QCOMPARE(HealthAlerts(s.oView).size(), 1);

        // A broken plugin that leaves the active ones leaves the count.
        QCOMPARE(s.oView.iBrokenShown, 1);
        QVERIFY(!s.oLibrary.DeactivatePlugin(iShop).isEmpty());
        QCOMPARE(s.oView.iBrokenShown, 0);
        QVERIFY(oSite.Listen(iPort));
    }

    // The health options take effect as they are applied, whatever the
    // style: off, a broken plugin shows its style again and leaves the count;
    // on again, it breaks anew only by the checks to come.
    void healthOptionsTakeEffectAtOnce()
    {
        TestHttpServer oSite;
        QVERIFY(oSite.Listen());
        oSite.SetPage("/p", "<b>1</b>");
        ScopedSettings oSettings;
        SchedulerFixture s;
        const qint16 iShop = s.Add(QStringLiteral("Shop"), oSite.Url(QStringLiteral("/p")), true);
        QVERIFY(iShop);
        const QDateTime dStart = s.f.dNow;
        s.RunUntilBroken(oSite);
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafBroken"));
        QCOMPARE(s.oView.iBrokenShown, 1);

        oSettings.Values().HealthEnabled = false;
        modConfiguration::ApplyConfiguration();
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafPin"));
        QCOMPARE(s.Node(iShop)->sToolTip, QString());
        QCOMPARE(s.oView.iBrokenShown, 0);

        oSettings.Values().HealthEnabled = true;
        oSettings.Values().HealthBadChecks = 1;
        oSettings.Values().HealthMinutes = 0;
        modConfiguration::ApplyConfiguration();
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafPin"));
        s.f.dNow = dStart.addSecs(120 * 60);
        s.oScheduler.Update(true, 0);
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafBroken"));
        QCOMPARE(s.oView.iBrokenShown, 1);
    }

    // The health is kept across a restart: a broken plugin is shown broken
    // at once and not announced again; its recovery still is.
    void healthSurvivesARestart()
    {
        TestHttpServer oSite;
        QVERIFY(oSite.Listen());
        const quint16 iPort = oSite.Port();
        oSite.SetPage("/p", "<b>1</b>");
        QDateTime dNow;
        {
            SchedulerFixture s;
            // The empty library with its health file, then the plugin.
            s.oLibrary.LoadAllPlugins();
            QVERIFY(s.Add(QStringLiteral("Shop"), oSite.Url(QStringLiteral("/p"))));
            s.RunUntilBroken(oSite);
            QCOMPARE(HealthAlerts(s.oView).size(), 1);
            dNow = s.f.dNow;
        }
        QVERIFY(QFileInfo::exists(modConfiguration::GetHealthFile()));

        SchedulerFixture s;
        s.f.dNow = dNow.addSecs(1800);
        s.oLibrary.LoadAllPlugins();
        QCOMPARE(s.oLibrary.ActivePlugins.size(), size_t(1));
        const qint16 iShop = s.oLibrary.ActivePlugins.front()->iPluginID;
        // The settings as the program reads them at start; a damaged style
        // changes no picture but the broken plugin's.
        ScopedSettings oSettings;
        oSettings.Values().OrvaneStyle = 7;
        modConfiguration::ApplyConfiguration();
        QCOMPARE(s.Node(iShop)->sPicture, QStringLiteral("LeafBroken"));
        QCOMPARE(s.oView.iBrokenShown, 1);
        s.oScheduler.Update(true, 0);
        QVERIFY(HealthAlerts(s.oView).isEmpty());

        QVERIFY(oSite.Listen(iPort));
        s.f.dNow = s.f.dNow.addSecs(1800);
        s.oScheduler.Update(true, 0);
        QCOMPARE(HealthAlerts(s.oView), QStringList({QStringLiteral("Acme - Shop works again")}));
    }
};

QTEST_MAIN(tst_UpdateScheduler)

#include "tst_UpdateScheduler.moc"
