// A plugin made without touching XML: the user marks the value in the page
// the local server sends, with the mouse or the keys, the blocks before and
// after it, finishes the item and the wizard, activates the plugin, and the
// real scheduler shows exactly the marked text; the page changes and the
// next pass shows the new value. And an item saved this way, edited again
// without changes, is saved as the same document.

#include "PageTextBox.h"
#include "ProgramAssembly.h"
#include "TestHttpServer.h"
#include "WidgetShots.h"
#include "WizardFixture.h"
#include "frmActivatePlugin.h"
#include "frmMain.h"
#include "frmOrvane.h"
#include "frmWizardAdvancedAlerts.h"
#include "modFormatText.h"
#include "modHttp.h"
#include "modOrvane.h"
#include "modUtilities.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

// Unticks an option of step 5 as a user would with the keyboard.
void UntickOption(QWidget* pEditor, int iRow)
{
    auto* pList = Part<QListWidget>(pEditor, "lstOptions");
    pList->setFocus(Qt::OtherFocusReason);
    pList->setCurrentRow(iRow);
    QTest::keyClick(pList, Qt::Key_Space);
    QCOMPARE(pList->item(iRow)->checkState(), Qt::Unchecked);
}

// The value the engine cuts out of the page with the markers of the plugin
// file, as an update would.
QString EngineValue(const QString& sPluginFile, const QString& sURL)
{
    XmlDocument oDocument;
    if (!LoadXMLFromFile(oDocument, sPluginFile))
        return QStringLiteral("(no plugin)");
    const std::unique_ptr<XmlDocument> oItem = GetXMLItemDocument(oDocument, PluginPaths::kData, 0);
    if (!oItem)
        return QStringLiteral("(no item)");
    QNetworkAccessManager oTransfer;
    const HttpResult oPage = FetchPage(oTransfer, sURL, {});
    const QString sOccurrence = QStringLiteral("occurrence");
    const ExtractedValue oValue =
        ExtractValue(oPage.sPageText, NormalizeLineBreaks(GetXMLValue(*oItem, PluginPaths::kItemDataStart)),
                     RoundHalfEven(GetXMLNumber(*oItem, PluginPaths::kItemDataStart, sOccurrence)),
                     NormalizeLineBreaks(GetXMLValue(*oItem, PluginPaths::kItemDataEnd)),
                     RoundHalfEven(GetXMLNumber(*oItem, PluginPaths::kItemDataEnd, sOccurrence)));
    return oValue.outcome == ExtractOutcome::Found ? oValue.sValue : QStringLiteral("(not found)");
}

// What an alert shows of a value when neither HTML nor white space is
// removed: the text routines' clean-up, and no tabs (the alert windows drop
// them).
QString ShownInAlert(const QString& sValue)
{
    return FormatText(sValue, false, false).remove(u'\t');
}

} // namespace

class tst_ItemEditorEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void markedTextIsWhatTheAlertShows_data();
    void markedTextIsWhatTheAlertShows();
    void editingWithoutChangesSavesTheSameDocument();

private:
    TestHttpServer oServer;
    QByteArray page;
    QByteArray contentType = "text/html";
};

void tst_ItemEditorEndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(oServer.Listen());
    oServer.Route("/item",
                  [this](const TestHttpServer::Request&) { return TestHttpServer::Ok(page, contentType); });
}

void tst_ItemEditorEndToEnd::cleanup()
{
    // The program's alert windows went with it.
    CloseEveryWindow();
}

void tst_ItemEditorEndToEnd::markedTextIsWhatTheAlertShows_data()
{
    // The page has %V where the value stands; the blocks are the user's
    // choice of text right before and right after it.
    QTest::addColumn<QByteArray>("pageTemplate");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("nextValue");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("occurrences");
    QTest::addColumn<bool>("byMouse");

    QTest::newRow("new email") << QByteArray("<html><body>New email: <b>%V</b></body></html>")
                               << QStringLiteral("1") << QStringLiteral("2")
                               << QStringLiteral("New email: <b>") << QStringLiteral("</b>")
                               << QStringLiteral("1/1") << true;
    QTest::newRow("start block also earlier")
        << QByteArray("<b>Inbox</b> New email: <b>%V</b>") << QStringLiteral("7") << QStringLiteral("8")
        << QStringLiteral("<b>") << QStringLiteral("</b>") << QStringLiteral("2/1") << false;
    QTest::newRow("end block inside the monitored text")
        << QByteArray("<td>%V</i></td>") << QStringLiteral("a</i>b") << QStringLiteral("c</i>d")
        << QStringLiteral("<td>") << QStringLiteral("</i>") << QStringLiteral("1/2") << false;
    QTest::newRow("overlapping blocks")
        << QByteArray("<p>xaaaa%Vy</p>") << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("aa")
        << QStringLiteral("y") << QStringLiteral("2/1") << false;
    // Sent with LF only: the download makes every line end CR LF, and so do
    // the markers.
    QTest::newRow("lines and a selection over them")
        << QByteArray("<pre>\nTotal:\n%V\n</pre>\n") << QStringLiteral("line one\n\tline two")
        << QStringLiteral("line 1\n\tline 2") << QStringLiteral("Total:\n") << QStringLiteral("\n</pre>")
        << QStringLiteral("1/1") << true;
    QTest::newRow("text beyond ASCII")
        << QByteArray("<p>Prix\xc2\xa0: <b>%V</b> \xe2\x80\x94 \xc2\xbd \xf0\x9f\x98\x80</p>")
        << QStringLiteral("12,50 \u20ac") << QStringLiteral("13,00 \u20ac \U0001F600\tok")
        << QStringLiteral("Prix\u00a0: <b>") << QStringLiteral("</b> \u2014") << QStringLiteral("1/1")
        << true;
}

void tst_ItemEditorEndToEnd::markedTextIsWhatTheAlertShows()
{
    QFETCH(QByteArray, pageTemplate);
    QFETCH(QString, value);
    QFETCH(QString, nextValue);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, occurrences);
    QFETCH(bool, byMouse);
    // As the download gives them: every line break CR LF.
    value = NormalizeLineBreaks(value);
    nextValue = NormalizeLineBreaks(nextValue);
    before = NormalizeLineBreaks(before);
    after = NormalizeLineBreaks(after);
    const auto SetValue = [&](const QString& sValue) {
        page = QByteArray(pageTemplate).replace("%V", sValue.toUtf8());
        page.replace("\r\n", "\n");
    };
    SetValue(value);
    contentType = "text/html; charset=utf-8";
    ResetPluginFolders();

    ProgramAssembly oParts(std::make_unique<UnknownIdle>());
    oParts.Load();
    LibraryWizardHost oHost(oParts.Library(), oParts.Alerts().Placement(), &oParts.MainWindow());
    QPointer<frmWizard> pWizard = frmWizard::Open(oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    MakeActive(pWizard);
    pWizard->ShowStep(2);
    TypeInto(pWizard, "txtVendor", QStringLiteral("Shop"));
    TypeInto(pWizard, "txtDescription", QStringLiteral("Watch"));
    pWizard->ShowStep(4);
    const QString sURL = oServer.Url(QStringLiteral("/item"));
    TypeInto(pWizard, "txtURL", sURL);

    // Step 1: the value, where the page has it.
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    PageTextBox* pPage = StepBox(pEditor, 1);
    const qsizetype iValue = pPage->Text().indexOf(before + value + after) + before.size();
    QVERIFY(iValue >= before.size());
    if (byMouse) {
        const int iOccurrence = int(QStringView(pPage->Text()).left(iValue).count(value)) + 1;
        SelectByMouse(pPage, value, iOccurrence);
    } else {
        SelectByKeys(pPage, iValue, value.size());
    }
    QCOMPARE(pPage->SelText(), value);
    // Steps 2 and 3: the blocks right before and right after it.
    Click(pEditor, "cmdNext");
    PageTextBox* pBefore = StepBox(pEditor, 2);
    SelectByKeys(pBefore, pBefore->Text().size() - before.size(), before.size());
    QCOMPARE(pBefore->SelText(), before);
    Click(pEditor, "cmdNext");
    SelectByKeys(StepBox(pEditor, 3), 0, after.size());
    QCOMPARE(StepBox(pEditor, 3)->SelText(), after);
    // Step 4: the numbers the engine needs; no warning.
    Click(pEditor, "cmdNext");
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDataStartOccurrence")->text() + u'/' +
                 Part<QLineEdit>(pEditor, "txtDataEndOccurrence")->text(),
             occurrences);
    QVERIFY(!Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
    TypeInto(pEditor, "txtDescription", QStringLiteral("Value"));
    // Step 5: the value shown as it is, without its HTML removed or trimmed.
    Click(pEditor, "chkAdvanced");
    Click(pEditor, "cmdNext");
    UntickOption(pEditor, 2);
    UntickOption(pEditor, 3);
    Click(pEditor, "cmdNext");
    QCOMPARE(pWizard->Alerts().size(), 1);
    QCOMPARE(pWizard->Alerts().first()->CurrentValueForPreviewOnly(), value);

    // Saved, activated, and a pass of the scheduler.
    Finish(pWizard, true);
    QTRY_VERIFY(!pWizard);
    auto* pDialog = qobject_cast<frmActivatePlugin*>(VisibleWindow("frmActivatePlugin"));
    QVERIFY(pDialog);
    Click(pDialog, "cmdOk");
    QCOMPARE(oParts.Library().ActivePlugins.size(), size_t(1));
    const QStringList cActive = FilesIn(ActiveFolder());
    QCOMPARE(cActive.size(), 1);
    const QString sPluginFile = ActiveFolder() + cActive.first();

    // The engine cuts out exactly the marked text ...
    QCOMPARE(EngineValue(sPluginFile, sURL), value);
    // ... and the alert shows it.
    const QString sShown = ShownInAlert(value);
    oParts.Scheduler().Update(true, 0);
    QTRY_COMPARE(PopupsShowing(sShown).size(), 1);
    QCOMPARE(PopupsShowing(sShown).first()->Items().first().sDescription, QStringLiteral("Value"));
    if (QString::fromLatin1(QTest::currentDataTag()) == u"text beyond ASCII")
        QVERIFY(
            !SaveScreenshot(PopupsShowing(sShown).first(), QStringLiteral("item-editor-alert")).isEmpty());

    // The page changes: the next pass shows the new value.
    SetValue(nextValue);
    QCOMPARE(EngineValue(sPluginFile, sURL), nextValue);
    oParts.Scheduler().Update(true, 0);
    QTRY_COMPARE(PopupsShowing(ShownInAlert(nextValue)).size(), 1);
}

void tst_ItemEditorEndToEnd::editingWithoutChangesSavesTheSameDocument()
{
    page = "<html>\n<body>\n<p>Messages: <b>3</b> new, <b>10</b> in all</p>\n</body>\n</html>\n";
    contentType = "text/html";
    ResetPluginFolders();
    WizardFixture oFixture;
    QPointer<frmWizard> pWizard = frmWizard::Open(oFixture.oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    MakeActive(pWizard);
    pWizard->ShowStep(2);
    TypeInto(pWizard, "txtVendor", QStringLiteral("Mail"));
    TypeInto(pWizard, "txtDescription", QStringLiteral("Counts"));
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", oServer.Url(QStringLiteral("/item")));
    // A loaded plugin always has URL options: so does this one.
    pWizard->OpenURLOptions();
    Click(VisibleWindow("frmWizardAdvancedURL"), "cmdOk");

    // The second number: its start block occurs twice.
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    SelectByMouse(StepBox(pEditor, 1), QStringLiteral("10"));
    Click(pEditor, "cmdNext");
    PageTextBox* pBefore = StepBox(pEditor, 2);
    SelectByKeys(pBefore, pBefore->Text().size() - 3, 3);
    Click(pEditor, "cmdNext");
    SelectByKeys(StepBox(pEditor, 3), 0, 11);
    Click(pEditor, "cmdNext");
    TypeInto(pEditor, "txtDescription", QStringLiteral("All messages"));
    Click(pEditor, "chkAlertChangeMinimum");
    TypeInto(pEditor, "txtAlertChangeMinimum", QStringLiteral("5"));
    Click(pEditor, "chkAdvanced");
    Click(pEditor, "cmdNext");
    Click(pEditor, "chkAlertContains");
    TypeInto(pEditor, "txtWord", QStringLiteral("100"));
    Click(pEditor, "cmdAdd");
    Click(pEditor, "cmdNext");
    Finish(pWizard);
    QTRY_VERIFY(!pWizard);
    QCOMPARE(NotActiveFiles().size(), 1);
    const QString sFirst = NotActiveFolder() + NotActiveFiles().first();
    const QByteArray first = StoredDocument(sFirst);
    QVERIFY(first.contains("<dataStart occurrence=\"2\" included=\"False\">\r\n\t\t<![CDATA[<b>]]>\r\n"));
    QVERIFY(
        first.contains("<dataEnd occurrence=\"1\" included=\"False\">\r\n\t\t<![CDATA[</b> in all]]>\r\n"));

    // Loaded into a new wizard and edited: every step shows what was stored.
    pWizard = frmWizard::Open(oFixture.oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    MakeActive(pWizard);
    LoadExisting(pWizard, sFirst);
    pEditor = OpenItemEditor(pWizard, "cmdEdit");
    QVERIFY(pEditor);
    QCOMPARE(pEditor->windowTitle(), QStringLiteral("Edit Alert (All messages)"));
    PageTextBox* pPage = StepBox(pEditor, 1);
    QCOMPARE(pPage->SelText(), QStringLiteral("10"));
    QCOMPARE(pPage->SelStart(), pPage->Text().indexOf(QStringLiteral("10")));
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-edit-step1")).isEmpty());
    Click(pEditor, "cmdNext");
    pBefore = StepBox(pEditor, 2);
    QCOMPARE(pBefore->SelText(), QStringLiteral("<b>"));
    QCOMPARE(pBefore->SelStart(), pBefore->Text().size() - 3);
    Click(pEditor, "cmdNext");
    QCOMPARE(StepBox(pEditor, 3)->SelText(), QStringLiteral("</b> in all"));
    QCOMPARE(StepBox(pEditor, 3)->SelStart(), 0);
    Click(pEditor, "cmdNext");
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDescription")->text(), QStringLiteral("All messages"));
    QVERIFY(Part<QCheckBox>(pEditor, "chkAlertChange")->isChecked());
    QVERIFY(Part<QCheckBox>(pEditor, "chkAlertChangeMinimum")->isChecked());
    QCOMPARE(Part<QLineEdit>(pEditor, "txtAlertChangeMinimum")->text(), QStringLiteral("5"));
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDataStartOccurrence")->text(), QStringLiteral("2"));
    QVERIFY(Part<QWidget>(pEditor, "fraOccurrences")->isVisible());
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-edit-step4")).isEmpty());
    Click(pEditor, "chkAdvanced");
    Click(pEditor, "cmdNext");
    QCOMPARE(Part<QListWidget>(pEditor, "lstWords")->count(), 1);
    Click(pEditor, "cmdNext");

    // Finished without changes: the same document, under a new name.
    Finish(pWizard);
    QTRY_VERIFY(!pWizard);
    QCOMPARE(NotActiveFiles().size(), 2);
    QString sSecond;
    for (const QString& sName : NotActiveFiles()) {
        if (NotActiveFolder() + sName != sFirst)
            sSecond = NotActiveFolder() + sName;
    }
    const QString sDifference = FirstDifference(StoredDocument(sSecond), first);
    QVERIFY2(sDifference.isEmpty(), qPrintable(sDifference));
}

QTEST_MAIN(tst_ItemEditorEndToEnd)
#include "tst_ItemEditorEndToEnd.moc"
