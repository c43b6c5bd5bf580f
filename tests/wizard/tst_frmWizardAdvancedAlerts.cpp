// The item editor driven as a user drives it, against pages of the local
// test server: its steps and what each shows, the occurrence numbers, the
// page download and its cancellation, restoring an item in edit mode, the
// word list, the number boxes, Find, the keys and closing.

#include "MessageBoxDriver.h"
#include "PageTextBox.h"
#include "PageTextMap.h"
#include "TestHttpServer.h"
#include "WidgetShots.h"
#include "WindowManagerProbe.h"
#include "WizardFixture.h"
#include "frmFind.h"
#include "frmInput.h"
#include "frmWizardAdvancedAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

namespace {

const QByteArray kNewEmail = "<html><body>New email: <b>1</b></body></html>";

QString Caption(QWidget* pEditor)
{
    return Part<QLabel>(pEditor, "lblStepTitle")->text();
}

QPushButton* Button(QWidget* pEditor, const char* sName)
{
    return Part<QPushButton>(pEditor, sName);
}

QStringList ListTexts(const QListWidget* pList)
{
    QStringList cTexts;
    for (int i = 0; i < pList->count(); ++i)
        cTexts << pList->item(i)->text();
    return cTexts;
}

QList<bool> OptionTicks(QWidget* pEditor)
{
    auto* pList = Part<QListWidget>(pEditor, "lstOptions");
    QList<bool> cTicks;
    for (int i = 0; i < pList->count(); ++i)
        cTicks << (pList->item(i)->checkState() == Qt::Checked);
    return cTicks;
}

// The editor's "&Find", and the dialog it opens.
frmFind* OpenFind(QWidget* pEditor)
{
    Click(pEditor, "cmdFind");
    return qobject_cast<frmFind*>(VisibleWindow("frmFind"));
}

// Leaves a box as a user would: the focus moves on with the Tab key.
void LeaveBox(QWidget* pEditor, const char* sBox)
{
    auto* pBox = Part<QLineEdit>(pEditor, sBox);
    QTest::keyClick(pBox, Qt::Key_Tab);
    QVERIFY(!pBox->hasFocus());
}

} // namespace

class tst_frmWizardAdvancedAlerts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stepsAndWhatTheyShow();
    void layoutWhenResized();
    void occurrenceNumbersAndTheWarning();
    void downloadWaitsAndCanBeCancelled();
    void closingWhileThePageDownloads();
    void editModeRestoresEveryStep();
    void wordList();
    void numberBoxes();
    void limits();
    void findDialog();
    void findStaysClearOfTheSelection();
    void switchedOffBoxesLookOffAndTakeNoKeys();
    void everyOptionShowsWhole();
    void largePageGoesInPieceByPiece();
    void growsButIsNotMaximised();
    void escapeAndCancel();
    void oneEditorAndTheWizardClosesIt();

private:
    frmWizardAdvancedAlerts* MarkNewEmail();

    std::unique_ptr<WizardFixture> oFixture;
    QPointer<frmWizard> pWizard;
    TestHttpServer oServer;
    QByteArray page = kNewEmail;
    int iDelayMs = 0;
};

void tst_frmWizardAdvancedAlerts::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
    QVERIFY(oServer.Listen());
    oServer.Route("/page", [this](const TestHttpServer::Request&) {
        TestHttpServer::Response oResponse = TestHttpServer::Ok(page);
        oResponse.delayMs = iDelayMs;
        return oResponse;
    });
}

void tst_frmWizardAdvancedAlerts::init()
{
    ResetPluginFolders();
    page = kNewEmail;
    iDelayMs = 0;
    oFixture = std::make_unique<WizardFixture>();
    pWizard = frmWizard::Open(oFixture->oHost);
    QVERIFY(QTest::qWaitForWindowExposed(pWizard));
    MakeActive(pWizard);
    pWizard->ShowStep(4);
    TypeInto(pWizard, "txtURL", oServer.Url(QStringLiteral("/page")));
}

void tst_frmWizardAdvancedAlerts::cleanup()
{
    CloseEveryWindow();
    delete pWizard.data();
    oFixture.reset();
}

// Steps 1 to 3 of the "New email" example, as the example boxes suggest.
frmWizardAdvancedAlerts* tst_frmWizardAdvancedAlerts::MarkNewEmail()
{
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    if (!pEditor)
        return nullptr;
    PageTextBox* pPage = StepBox(pEditor, 1);
    SelectByMouse(pPage, QStringLiteral("1"));
    Click(pEditor, "cmdNext");
    SelectByKeys(StepBox(pEditor, 2), pPage->SelStart() - 14, 14);
    Click(pEditor, "cmdNext");
    SelectByKeys(StepBox(pEditor, 3), 0, 4);
    Click(pEditor, "cmdNext");
    return pEditor;
}

void tst_frmWizardAdvancedAlerts::stepsAndWhatTheyShow()
{
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    QCOMPARE(pEditor->windowTitle(), QStringLiteral("Add Alert"));
    QCOMPARE(pEditor->parentWidget(), pWizard.data());
    // Placed just below and right of the wizard's corner.
    QVERIFY((pEditor->frameGeometry().topLeft() - pWizard->frameGeometry().topLeft()).manhattanLength() < 80);

    // Step 1: the page exactly as fetched, with the example beside it.
    QCOMPARE(pEditor->CurrentStep(), 1);
    QCOMPARE(
        Caption(pEditor),
        QStringLiteral(
            "1. Select the current text of this item using your mouse and then click the &Next button:"));
    QCOMPARE(StepBox(pEditor, 1)->Text(), QString::fromLatin1(kNewEmail));
    QVERIFY(StepBox(pEditor, 1)->hasFocus());
    QVERIFY(!Button(pEditor, "cmdBack")->isEnabled());
    QVERIFY(Button(pEditor, "cmdFind")->isEnabled());
    QCOMPARE(Button(pEditor, "cmdNext")->text(), QStringLiteral("&Next >"));
    QVERIFY(Button(pEditor, "cmdNext")->isDefault());
    auto* pExample = Part<QWidget>(pEditor, "fraExample1");
    QCOMPARE(Part<QLabel>(pExample, "lblExample")->text(), QStringLiteral("Example:"));
    QVERIFY(Part<QLabel>(pExample, "lblExample")->font().bold());
    QCOMPARE(Part<QLabel>(pExample, "lblExampleDocument")->text(),
             QStringLiteral("If your HTML document is:"));
    QCOMPARE(Part<QLabel>(pExample, "lblExampleHTML")->text(),
             QStringLiteral("<html><body>New email: <b>1</b></body></html>"));
    QCOMPARE(Part<QLabel>(pExample, "lblExampleSelect")->text(),
             QStringLiteral("You would probably select:"));
    QCOMPARE(Part<QLabel>(pExample, "lblExampleSelection")->text(), QStringLiteral("1"));
    PageTextBox* pPage = StepBox(pEditor, 1);
    SelectByMouse(pPage, QStringLiteral("1"));
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step1")).isEmpty());

    // Step 2: only the text before the selection, the caret at its end.
    Click(pEditor, "cmdNext");
    QCOMPARE(Caption(pEditor),
             QStringLiteral("2. Select a unique block of text appearing directly before this text:"));
    PageTextBox* pBefore = StepBox(pEditor, 2);
    QCOMPARE(pBefore->Text(), QStringLiteral("<html><body>New email: <b>"));
    QCOMPARE(pBefore->SelStart(), pBefore->Text().size());
    QCOMPARE(pBefore->SelLength(), 0);
    QVERIFY(pBefore->hasFocus());
    QCOMPARE(Part<QLabel>(pEditor, "lblBeforeNote")->text(),
             QStringLiteral("* Only the text preceding the monitored text is displayed above"));
    QCOMPARE(Part<QLabel>(Part<QWidget>(pEditor, "fraExample2"), "lblExampleSelection")->text(),
             QStringLiteral("New email: <b>"));
    QVERIFY(Button(pEditor, "cmdBack")->isEnabled());
    SelectByKeys(pBefore, 12, 14);
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step2")).isEmpty());

    // Step 3: only the text after it, the caret at its start.
    Click(pEditor, "cmdNext");
    QCOMPARE(Caption(pEditor),
             QStringLiteral("3. Select a unique block of text appearing directly after this text:"));
    PageTextBox* pAfter = StepBox(pEditor, 3);
    QCOMPARE(pAfter->Text(), QStringLiteral("</b></body></html>"));
    QCOMPARE(pAfter->SelStart(), 0);
    QCOMPARE(Part<QLabel>(pEditor, "lblAfterNote")->text(),
             QStringLiteral("* Only the text trailing the monitored text is displayed above"));
    QCOMPARE(Part<QLabel>(Part<QWidget>(pEditor, "fraExample3"), "lblExampleSelection")->text(),
             QStringLiteral("</b>"));
    SelectByKeys(pAfter, 0, 4);
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step3")).isEmpty());

    // Back to step 2: the before-text again, without a selection.
    Click(pEditor, "cmdBack");
    QCOMPARE(pBefore->SelLength(), 0);
    SelectByKeys(pBefore, 12, 14);
    Click(pEditor, "cmdNext");
    SelectByKeys(pAfter, 0, 4);

    // Step 4: a fixed window, the description first; one occurrence each.
    Click(pEditor, "cmdNext");
    QCOMPARE(Caption(pEditor),
             QStringLiteral("4. Please enter a brief description of this item and specify the "
                            "conditions under which it should be included in a desktop alert:"));
    QCOMPARE(pEditor->minimumSize(), pEditor->maximumSize());
    QCOMPARE(pEditor->size(), QSize(pEditor->lMinWidth, pEditor->lMinHeight));
    QVERIFY(Part<QLineEdit>(pEditor, "txtDescription")->hasFocus());
    QVERIFY(!Button(pEditor, "cmdFind")->isEnabled());
    QVERIFY(Part<QCheckBox>(pEditor, "chkAlertChange")->isChecked());
    QVERIFY(!Part<QCheckBox>(pEditor, "chkAlertChangeMinimum")->isChecked());
    QCOMPARE(Part<QLineEdit>(pEditor, "txtAlertChangeMinimum")->text(), QStringLiteral("10"));
    QVERIFY(!Part<QLineEdit>(pEditor, "txtAlertChangeMinimum")->isEnabled());
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDataStartOccurrence")->text(), QStringLiteral("1"));
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDataEndOccurrence")->text(), QStringLiteral("1"));
    QVERIFY(!Part<QWidget>(pEditor, "fraOccurrences")->isVisible());
    QVERIFY(!Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
    // Without the advanced options, step 4 is the last one.
    QCOMPARE(Button(pEditor, "cmdNext")->text(), QStringLiteral("&Finish"));
    TypeInto(pEditor, "txtDescription", QStringLiteral("New email"));
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step4")).isEmpty());
    Click(pEditor, "chkAdvanced");
    QCOMPARE(Button(pEditor, "cmdNext")->text(), QStringLiteral("&Next >"));

    // Step 5: the eight options, three of them ticked for a new item.
    Click(pEditor, "cmdNext");
    QCOMPARE(Caption(pEditor),
             QStringLiteral("5. The following advanced options provide you with greater control "
                            "over the behaviour and functionality of your plugin:"));
    QCOMPARE(pEditor->minimumSize(), pEditor->maximumSize());
    QCOMPARE(Button(pEditor, "cmdNext")->text(), QStringLiteral("&Finish"));
    QCOMPARE(
        ListTexts(Part<QListWidget>(pEditor, "lstOptions")),
        QStringList(
            {QStringLiteral("Reattach text appearing before the monitored text prior to displaying alert"),
             QStringLiteral("Reattach text appearing after the monitored text prior to displaying alert"),
             QStringLiteral("Remove any HTML that appears within the monitored text prior to displaying "
                            "alert"),
             QStringLiteral("Remove any \"whitespace\" that appears before or after the monitored text "
                            "prior to displaying alert"),
             QStringLiteral("Always include this item in an alert window if any of the other alert "
                            "criteria are met"),
             QStringLiteral("Display an alert every time the web page is checked for updates even if "
                            "nothing has changed"),
             QStringLiteral("Monitored text specifies a new interval time (in seconds)"),
             QStringLiteral("Monitored text specifies the next update time (in seconds since 12:00 AM "
                            "01/01/1970 GMT)")}));
    QCOMPARE(OptionTicks(pEditor), QList<bool>({false, false, true, true, true, false, false, false}));
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDisplay")->text(), QStringLiteral("Updated!"));
    QVERIFY(!Part<QLineEdit>(pEditor, "txtDisplay")->isEnabled());
    QVERIFY(!Part<QWidget>(pEditor, "fraWordEntry")->isVisible());
    QVERIFY(!Part<QListWidget>(pEditor, "lstWords")->isEnabled());
    QVERIFY(!Button(pEditor, "cmdAdd")->isEnabled());
    QVERIFY(!Button(pEditor, "cmdRemove")->isEnabled());
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step5")).isEmpty());
    Click(pEditor, "chkAlertContains");
    QVERIFY(Part<QWidget>(pEditor, "fraWordEntry")->isVisible());
    QCOMPARE(Part<QLineEdit>(pEditor, "txtWordDisplay")->text(), QStringLiteral("Word found!"));
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step5-words")).isEmpty());
    Click(pEditor, "chkAlertContains");

    // Finish: the item goes to the wizard with the markers cut from the page.
    QPointer<frmWizardAdvancedAlerts> pGuard = pEditor;
    Click(pEditor, "cmdNext");
    QVERIFY(!pGuard || !pGuard->isVisible());
    QCOMPARE(pWizard->Alerts().size(), 1);
    const clsWizardAlert& oItem = *pWizard->Alerts().first();
    QCOMPARE(oItem.sDescription, QStringLiteral("New email"));
    QCOMPARE(oItem.sDataStartHTML, QStringLiteral("New email: <b>"));
    QCOMPARE(oItem.sDataEndHTML, QStringLiteral("</b>"));
    QCOMPARE(oItem.lDataStartOccurrence, 1);
    QCOMPARE(oItem.lDataEndOccurrence, 1);
    QVERIFY(oItem.bAlertChange && !oItem.bAlertChangeMinimum);
    QCOMPARE(oItem.lAlertChangeMinimum, 10);
    QVERIFY(oItem.bStripHTML && oItem.bTrimWhitespace && oItem.bAlwaysItem);
    QVERIFY(!oItem.bDataStartIncluded && !oItem.bDataEndIncluded && !oItem.bAlert && !oItem.bAlertInterval &&
            !oItem.bAlertNextUpdate && !oItem.bDisplay && !oItem.bAlertContains);
    // The display text stays as it was when not chosen; the sample is the value.
    QVERIFY(oItem.sDisplay.isEmpty());
    QCOMPARE(oItem.CurrentValueForPreviewOnly(), QStringLiteral("1"));
    QCOMPARE(Part<QComboBox>(pWizard, "cboAlerts")->itemText(0), QStringLiteral("New email"));
}

void tst_frmWizardAdvancedAlerts::layoutWhenResized()
{
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    // Steps 1 to 3 grow with the window, never below its first size.
    QCOMPARE(pEditor->minimumSize(), QSize(pEditor->lMinWidth, pEditor->lMinHeight));
    QVERIFY(pEditor->maximumWidth() > pEditor->lMinWidth);
    pEditor->resize(pEditor->lMinWidth + 200, pEditor->lMinHeight + 150);
    QTRY_COMPARE(pEditor->width(), pEditor->lMinWidth + 200);
    auto* pNext = Button(pEditor, "cmdNext");
    auto* pCancel = Button(pEditor, "cmdCancel");
    auto* pBack = Button(pEditor, "cmdBack");
    // Next keeps its distance from the right edge, Back its distance from Next.
    QCOMPARE(pNext->x(), pEditor->width() - 2 * pCancel->x() - pNext->width());
    QCOMPARE(pNext->x() - pBack->x(),
             pCancel->width() + (Button(pEditor, "cmdFind")->x() - pCancel->x() - pCancel->width()));
    // The bar stays at the bottom; the page box fills what the example leaves.
    const QWidget* pBar = Part<QWidget>(pEditor, "fraButtons");
    QCOMPARE(pBar->y() + pBar->height() >= pEditor->height(), true);
    PageTextBox* pPage = StepBox(pEditor, 1);
    const QWidget* pExample = Part<QWidget>(pEditor, "fraExample1");
    QVERIFY(pPage->geometry().bottom() < pExample->geometry().top());
    QCOMPARE(pExample->geometry().bottom() + 1, pPage->parentWidget()->height());
    QVERIFY(pPage->parentWidget()->geometry().bottom() < pBar->y());
    QCOMPARE(pPage->width(), pPage->parentWidget()->width());
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step1-resized")).isEmpty());

    // Step 4 returns to the first size and keeps it.
    SelectByKeys(pPage, 0, 0);
    Click(pEditor, "cmdNext");
    Click(pEditor, "cmdNext");
    Click(pEditor, "cmdNext");
    QTRY_COMPARE(pEditor->size(), QSize(pEditor->lMinWidth, pEditor->lMinHeight));
    QCOMPARE(pEditor->maximumSize(), pEditor->minimumSize());
    QCOMPARE(pEditor->lMaxWidth, pEditor->lMinWidth);
    Click(pEditor, "cmdBack");
    QCOMPARE(pEditor->lMaxWidth, 0);
    QVERIFY(pEditor->maximumWidth() > pEditor->lMinWidth);
}

void tst_frmWizardAdvancedAlerts::occurrenceNumbersAndTheWarning()
{
    const auto MarkAndGoToStep4 = [this](const QByteArray& sPage, const QString& sMonitored,
                                         qsizetype iBeforeLength, qsizetype iAfterStart,
                                         qsizetype iAfterLength) {
        page = sPage;
        frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
        if (!pEditor)
            return pEditor;
        PageTextBox* pPage = StepBox(pEditor, 1);
        SelectByKeys(pPage, pPage->Text().indexOf(sMonitored), sMonitored.size());
        Click(pEditor, "cmdNext");
        PageTextBox* pBefore = StepBox(pEditor, 2);
        SelectByKeys(pBefore, pBefore->Text().size() - iBeforeLength, iBeforeLength);
        Click(pEditor, "cmdNext");
        SelectByKeys(StepBox(pEditor, 3), iAfterStart, iAfterLength);
        Click(pEditor, "cmdNext");
        return pEditor;
    };
    const auto Numbers = [](QWidget* pEditor) -> QString {
        return Part<QLineEdit>(pEditor, "txtDataStartOccurrence")->text() + u'/' +
               Part<QLineEdit>(pEditor, "txtDataEndOccurrence")->text();
    };

    // The start block occurs earlier too: the second one, and the group shows.
    frmWizardAdvancedAlerts* pEditor =
        MarkAndGoToStep4("<b>Inbox</b> New email: <b>7</b>", QStringLiteral("7"), 3, 0, 4);
    QVERIFY(pEditor);
    QCOMPARE(Numbers(pEditor), QStringLiteral("2/1"));
    QVERIFY(Part<QWidget>(pEditor, "fraOccurrences")->isVisible());
    QCOMPARE(Part<QLabel>(pEditor, "lblOccurrences")->text(),
             QStringLiteral(
                 "The HTML document contains multiple occurences of your preceding and/or trailing text:"));
    QVERIFY(!Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step4-occurrences")).isEmpty());
    // A number changed by hand that finds something else earns the warning.
    TypeInto(pEditor, "txtDataStartOccurrence", QStringLiteral("1x"));
    LeaveBox(pEditor, "txtDataStartOccurrence");
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDataStartOccurrence")->text(), QStringLiteral("1"));
    QVERIFY(Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
    pEditor->close();
    LetClosedWindowsGo();

    // The end block occurs inside the monitored text: that one counts too.
    pEditor = MarkAndGoToStep4("<td>a</i>b</i></td>", QStringLiteral("a</i>b"), 4, 0, 4);
    QVERIFY(pEditor);
    QCOMPARE(Numbers(pEditor), QStringLiteral("1/2"));
    QVERIFY(!Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
    pEditor->close();
    LetClosedWindowsGo();

    // Overlapping blocks are counted as the engine searches: after a match,
    // from its end on. "aa" right before the value is the second such match.
    pEditor = MarkAndGoToStep4("xaaaa1y", QStringLiteral("1"), 2, 0, 1);
    QVERIFY(pEditor);
    QCOMPARE(Numbers(pEditor), QStringLiteral("2/1"));
    QVERIFY(!Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
    pEditor->close();
    LetClosedWindowsGo();

    // With three "a", the last two overlap the first match: the engine can
    // never find them there, and the editor says so.
    pEditor = MarkAndGoToStep4("xaaa1y", QStringLiteral("1"), 2, 0, 1);
    QVERIFY(pEditor);
    QVERIFY(Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-step4-warning")).isEmpty());
    pEditor->close();
    LetClosedWindowsGo();

    // And a block holding a NUL, which no plugin document can keep.
    pEditor = MarkAndGoToStep4(QByteArray("x\0b:9.", 6), QStringLiteral("9"), 3, 0, 1);
    QVERIFY(pEditor);
    QCOMPARE(StepBox(pEditor, 2)->SelText(), QChar(0) + QStringLiteral("b:"));
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDataStartOccurrence")->text(), QStringLiteral("1"));
    QVERIFY(Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
    pEditor->close();
    LetClosedWindowsGo();

    // So does a block that is not right before the value.
    pEditor = MarkAndGoToStep4("<p>Total: <b>5</b></p>", QStringLiteral("5"), 0, 0, 4);
    QVERIFY(pEditor);
    Click(pEditor, "cmdBack");
    Click(pEditor, "cmdBack");
    SelectByKeys(StepBox(pEditor, 2), 3, 6);
    Click(pEditor, "cmdNext");
    SelectByKeys(StepBox(pEditor, 3), 0, 4);
    Click(pEditor, "cmdNext");
    QVERIFY(Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());
}

void tst_frmWizardAdvancedAlerts::downloadWaitsAndCanBeCancelled()
{
    // While the page is on its way: a note in the box, Cancel, Find and
    // Next disabled.
    iDelayMs = 700;
    pWizard->ShowStep(5);
    Click(pWizard, "cmdNew");
    auto* pEditor = qobject_cast<frmWizardAdvancedAlerts*>(VisibleWindow("frmWizardAdvancedAlerts"));
    QVERIFY(pEditor);
    QTRY_COMPARE(StepBox(pEditor, 1)->Text(),
                 QStringLiteral("   Please wait while your web page is downloaded...\r\n"));
    for (const char* sButton : {"cmdCancel", "cmdFind", "cmdNext"})
        QVERIFY(!Button(pEditor, sButton)->isEnabled());
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-downloading")).isEmpty());
    QTRY_VERIFY(Button(pEditor, "cmdNext")->isEnabled());
    QCOMPARE(StepBox(pEditor, 1)->Text(), QString::fromLatin1(kNewEmail));
    QVERIFY(Button(pEditor, "cmdCancel")->isEnabled() && Button(pEditor, "cmdFind")->isEnabled());
    pEditor->close();
    LetClosedWindowsGo();

    // A plugin that asks for its user name asks first; cancelling the
    // question leaves an empty page and the buttons back.
    iDelayMs = 0;
    const auto oOptions = pWizard->PrepareURLOptions();
    oOptions->bAuthenticationEnabled = true;
    oOptions->bAuthenticationAskUsername = true;
    oOptions->sAuthenticationAskUsernameQuestion = QStringLiteral("Your name?");
    Click(pWizard, "cmdNew");
    pEditor = qobject_cast<frmWizardAdvancedAlerts*>(VisibleWindow("frmWizardAdvancedAlerts"));
    QVERIFY(pEditor);
    QWidget* pQuestions = nullptr;
    QTRY_VERIFY((pQuestions = VisibleWindow("frmInput")));
    const int iRequests = oServer.RequestCount("/page");
    Click(pQuestions, "cmdCancel");
    QTRY_VERIFY(Button(pEditor, "cmdNext")->isEnabled());
    QVERIFY(StepBox(pEditor, 1)->Text().isEmpty());
    QVERIFY(Button(pEditor, "cmdCancel")->isEnabled() && Button(pEditor, "cmdFind")->isEnabled());
    QCOMPARE(oServer.RequestCount("/page"), iRequests);

    // An empty page is fetched again when step 1 is shown next time.
    Click(pEditor, "cmdNext");
    Click(pEditor, "cmdBack");
    QTRY_VERIFY((pQuestions = VisibleWindow("frmInput")));
    Click(pQuestions, "cmdOk");
    QTRY_COMPARE(StepBox(pEditor, 1)->Text(), QString::fromLatin1(kNewEmail));
    QCOMPARE(oServer.RequestCount("/page"), iRequests + 1);
}

void tst_frmWizardAdvancedAlerts::closingWhileThePageDownloads()
{
    // The download waits with other events running; the user closes the
    // editor, and then the whole wizard, while it waits. What was waiting
    // must not touch them afterwards.
    iDelayMs = 500;
    pWizard->ShowStep(5);
    QPointer<QWidget> pEditor;
    QTimer::singleShot(200, this, [&pEditor] {
        if (pEditor)
            QTest::keyClick(pEditor, Qt::Key_Escape);
    });
    Click(pWizard, "cmdNew");
    pEditor = VisibleWindow("frmWizardAdvancedAlerts");
    QVERIFY(pEditor);
    const int iRequests = oServer.RequestCount("/page");
    QTRY_VERIFY(!pEditor);
    QTRY_COMPARE(oServer.RequestCount("/page"), iRequests + 1);

    QTimer::singleShot(200, this, [this] {
        if (pWizard)
            pWizard->close();
    });
    Click(pWizard, "cmdNew");
    pEditor = VisibleWindow("frmWizardAdvancedAlerts");
    QVERIFY(pEditor);
    QTRY_VERIFY(!pWizard);
    QTRY_VERIFY(!pEditor);
    QTest::qWait(700);
}

void tst_frmWizardAdvancedAlerts::editModeRestoresEveryStep()
{
    page = "<ul><li>Price: <b>12</b></li><li>Stock: <b>3</b></li></ul>";
    auto oItem = std::make_shared<clsWizardAlert>();
    oItem->sDescription = QStringLiteral("Stock");
    oItem->sDataStartHTML = QStringLiteral("<b>");
    oItem->lDataStartOccurrence = 2;
    oItem->sDataEndHTML = QStringLiteral("</b>");
    oItem->lDataEndOccurrence = 1;
    oItem->bDataEndIncluded = true;
    oItem->bAlertChangeMinimum = true;
    oItem->lAlertChangeMinimum = 5;
    oItem->bAlert = true;
    oItem->bDisplay = true;
    oItem->sDisplay = QStringLiteral("Stock changed");
    oItem->bAlertContains = true;
    auto oWord = std::make_shared<clsWizardAlertContainsWord>();
    oWord->sWord = QStringLiteral("0");
    oWord->sDisplay = QStringLiteral("Sold out");
    auto oAsked = std::make_shared<clsWizardAlertContainsWord>();
    oAsked->bAsk = true;
    oAsked->sQuestion = QStringLiteral("Which amount?");
    oItem->cAlertContainsWords = {oWord, oAsked};
    pWizard->AddAlert(oItem);
    const QString sBefore = oItem->CreateDataXML();

    // The word the user is asked for is asked before the page comes.
    pWizard->ShowStep(5);
    Click(pWizard, "cmdEdit");
    auto* pEditor = qobject_cast<frmWizardAdvancedAlerts*>(VisibleWindow("frmWizardAdvancedAlerts"));
    QVERIFY(pEditor);
    QWidget* pQuestions = nullptr;
    QTRY_VERIFY((pQuestions = VisibleWindow("frmInput")));
    Click(pQuestions, "cmdOk");
    QTRY_VERIFY(Button(pEditor, "cmdNext")->isEnabled());
    MakeActive(pEditor);
    QCOMPARE(pEditor->windowTitle(), QStringLiteral("Edit Alert (Stock)"));
    QVERIFY(pEditor->IsEditMode());
    QCOMPARE(pEditor->Alert(), oItem);
    // Step 1: the value the stored markers find.
    QCOMPARE(StepBox(pEditor, 1)->SelText(), QStringLiteral("3"));
    QCOMPARE(OptionTicks(pEditor), QList<bool>({false, true, false, false, false, true, false, false}));
    QVERIFY(Part<QCheckBox>(pEditor, "chkDisplay")->isChecked());
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDisplay")->text(), QStringLiteral("Stock changed"));
    QVERIFY(Part<QCheckBox>(pEditor, "chkAlertContains")->isChecked());
    auto* pWords = Part<QListWidget>(pEditor, "lstWords");
    QCOMPARE(ListTexts(pWords), QStringList({QStringLiteral("0"), QStringLiteral("Which amount?")}));
    QCOMPARE(pWords->currentRow(), 1);

    // Steps 2 and 3: the stored blocks, at their occurrences.
    Click(pEditor, "cmdNext");
    PageTextBox* pBefore = StepBox(pEditor, 2);
    QCOMPARE(pBefore->SelText(), QStringLiteral("<b>"));
    QCOMPARE(pBefore->SelStart(), pBefore->Text().size() - 3);
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-edit-step2")).isEmpty());
    // A change on this visit is replaced on the next one.
    SelectByKeys(pBefore, 0, 4);
    Click(pEditor, "cmdNext");
    QCOMPARE(StepBox(pEditor, 3)->SelText(), QStringLiteral("</b>"));
    QCOMPARE(StepBox(pEditor, 3)->SelStart(), 0);
    Click(pEditor, "cmdBack");
    QCOMPARE(pBefore->SelText(), QStringLiteral("<b>"));
    Click(pEditor, "cmdNext");

    // Step 4: the stored description, conditions and numbers.
    Click(pEditor, "cmdNext");
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDescription")->text(), QStringLiteral("Stock"));
    QVERIFY(!Part<QCheckBox>(pEditor, "chkAlertChange")->isChecked());
    QVERIFY(Part<QCheckBox>(pEditor, "chkAlertChangeMinimum")->isChecked());
    QCOMPARE(Part<QLineEdit>(pEditor, "txtAlertChangeMinimum")->text(), QStringLiteral("5"));
    QVERIFY(Part<QLineEdit>(pEditor, "txtAlertChangeMinimum")->isEnabled());
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDataStartOccurrence")->text(), QStringLiteral("2"));
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDataEndOccurrence")->text(), QStringLiteral("1"));
    QVERIFY(Part<QWidget>(pEditor, "fraOccurrences")->isVisible());
    QVERIFY(!Part<QLabel>(pEditor, "lblMarkerWarning")->isVisible());

    // Back to step 1 and on again: each word once, and Remove takes the one shown.
    for (int i = 0; i < 3; ++i)
        Click(pEditor, "cmdBack");
    for (int i = 0; i < 3; ++i)
        Click(pEditor, "cmdNext");
    Click(pEditor, "chkAdvanced");
    Click(pEditor, "cmdNext");
    QCOMPARE(ListTexts(pWords), QStringList({QStringLiteral("0"), QStringLiteral("Which amount?")}));
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-edit-step5")).isEmpty());

    // Finishing without changes keeps the item as it was, and the wizard's
    // list is told.
    Click(pEditor, "cmdNext");
    QCOMPARE(oItem->CreateDataXML(), sBefore);
    QCOMPARE(pWizard->Alerts().size(), 1);
    QCOMPARE(oItem->CurrentValueForPreviewOnly(), QStringLiteral("Sold out"));
}

void tst_frmWizardAdvancedAlerts::wordList()
{
    frmWizardAdvancedAlerts* pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    Click(pEditor, "chkAdvanced");
    Click(pEditor, "cmdNext");
    auto* pWords = Part<QListWidget>(pEditor, "lstWords");
    auto* pWord = Part<QLineEdit>(pEditor, "txtWord");
    Click(pEditor, "chkAlertContains");
    QVERIFY(pWord->hasFocus());
    QVERIFY(pWords->isEnabled() && Button(pEditor, "cmdAdd")->isEnabled());
    QVERIFY(!Button(pEditor, "cmdRemove")->isEnabled());

    // A blank word adds nothing, but the box is emptied.
    TypeInto(pEditor, "txtWord", QStringLiteral("   "));
    Click(pEditor, "cmdAdd");
    QCOMPARE(pWords->count(), 0);
    QVERIFY(pWord->text().isEmpty());
    QVERIFY(pWord->hasFocus());

    // A fixed word, then a question; the display box returns to its default.
    TypeInto(pEditor, "txtWord", QStringLiteral(" urgent "));
    TypeInto(pEditor, "txtWordDisplay", QStringLiteral("Urgent mail"));
    Click(pEditor, "cmdAdd");
    QCOMPARE(Part<QLineEdit>(pEditor, "txtWordDisplay")->text(), QStringLiteral("Word found!"));
    Click(pEditor, "chkAsk");
    QCOMPARE(Part<QLabel>(pEditor, "lblWord")->text(), QStringLiteral("Question to ask:"));
    TypeInto(pEditor, "txtWord", QStringLiteral("Which sender?"));
    Click(pEditor, "cmdAdd");
    Click(pEditor, "chkAsk");
    QCOMPARE(Part<QLabel>(pEditor, "lblWord")->text(), QStringLiteral("Word to find:"));
    TypeInto(pEditor, "txtWord", QStringLiteral("\u00fcberf\u00e4llig"));
    Click(pEditor, "cmdAdd");
    QCOMPARE(ListTexts(pWords), QStringList({QStringLiteral(" urgent "), QStringLiteral("Which sender?"),
                                             QStringLiteral("\u00fcberf\u00e4llig")}));
    QCOMPARE(pWords->currentRow(), 2);
    QVERIFY(Button(pEditor, "cmdRemove")->isEnabled());
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-word-list")).isEmpty());

    // The record has them at once, as typed.
    const auto oItem = pEditor->Alert();
    QCOMPARE(oItem->cAlertContainsWords.size(), 3);
    QCOMPARE(oItem->cAlertContainsWords.at(0)->sWord, QStringLiteral(" urgent "));
    QCOMPARE(oItem->cAlertContainsWords.at(0)->sDisplay, QStringLiteral("Urgent mail"));
    QVERIFY(!oItem->cAlertContainsWords.at(0)->bAsk);
    QCOMPARE(oItem->cAlertContainsWords.at(1)->sQuestion, QStringLiteral("Which sender?"));
    QVERIFY(oItem->cAlertContainsWords.at(1)->sWord.isEmpty());
    QVERIFY(oItem->cAlertContainsWords.at(1)->bAsk);

    // Remove takes the current entry; the first one becomes current.
    pWords->setCurrentRow(1);
    Click(pEditor, "cmdRemove");
    QCOMPARE(ListTexts(pWords),
             QStringList({QStringLiteral(" urgent "), QStringLiteral("\u00fcberf\u00e4llig")}));
    QCOMPARE(oItem->cAlertContainsWords.size(), 2);
    QCOMPARE(oItem->cAlertContainsWords.at(1)->sWord, QStringLiteral("\u00fcberf\u00e4llig"));
    QCOMPARE(pWords->currentRow(), 0);
    QVERIFY(pWords->hasFocus());
    Click(pEditor, "cmdRemove");
    Click(pEditor, "cmdRemove");
    QCOMPARE(pWords->count(), 0);
    QVERIFY(pWord->hasFocus());

    // Unticking puts the words out of reach.
    TypeInto(pEditor, "txtWord", QStringLiteral("late"));
    Click(pEditor, "cmdAdd");
    Click(pEditor, "chkAlertContains");
    QVERIFY(!Part<QWidget>(pEditor, "fraWordEntry")->isVisible());
    QVERIFY(!pWords->isEnabled() && !Button(pEditor, "cmdAdd")->isEnabled() &&
            !Button(pEditor, "cmdRemove")->isEnabled());

    // In edit mode the words change the wizard's item at once, even when the
    // editor is then cancelled; nothing else does.
    Click(pEditor, "chkAlertContains");
    Click(pEditor, "cmdNext");
    QCOMPARE(pWizard->Alerts().size(), 1);
    const auto oSaved = pWizard->Alerts().first();
    pEditor = OpenItemEditor(pWizard, "cmdEdit");
    QVERIFY(pEditor);
    for (int i = 0; i < 3; ++i)
        Click(pEditor, "cmdNext");
    TypeInto(pEditor, "txtDescription", QStringLiteral("Changed"));
    Click(pEditor, "chkAdvanced");
    Click(pEditor, "cmdNext");
    TypeInto(pEditor, "txtWord", QStringLiteral("soon"));
    Click(pEditor, "cmdAdd");
    Click(pEditor, "cmdCancel");
    QCOMPARE(oSaved->cAlertContainsWords.size(), 2);
    QCOMPARE(oSaved->cAlertContainsWords.at(1)->sWord, QStringLiteral("soon"));
    QCOMPARE(oSaved->sDescription, QString());
}

void tst_frmWizardAdvancedAlerts::numberBoxes()
{
    frmWizardAdvancedAlerts* pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    auto* pMinimum = Part<QLineEdit>(pEditor, "txtAlertChangeMinimum");
    Click(pEditor, "chkAlertChangeMinimum");
    QVERIFY(pMinimum->isEnabled());
    QVERIFY(pMinimum->hasFocus());
    QCOMPARE(pMinimum->cursorPosition(), pMinimum->text().size());

    // Leaving a box leaves the number at its start, as a plain number.
    const QList<QPair<QString, QString>> cCases = {
        {QStringLiteral("12abc"), QStringLiteral("12")},   {QStringLiteral("abc"), QStringLiteral("0")},
        {QStringLiteral("2.5"), QStringLiteral("2.5")},    {QStringLiteral("-3"), QStringLiteral("-3")},
        {QStringLiteral("1 000"), QStringLiteral("1000")}, {QStringLiteral("&HFF"), QStringLiteral("255")},
        {QStringLiteral("1e3"), QStringLiteral("1000")}};
    for (const auto& [sTyped, sShown] : cCases) {
        for (const char* sBox : {"txtAlertChangeMinimum", "txtDataStartOccurrence", "txtDataEndOccurrence"}) {
            TypeInto(pEditor, sBox, sTyped);
            LeaveBox(pEditor, sBox);
            QCOMPARE(Part<QLineEdit>(pEditor, sBox)->text(), sShown);
        }
    }
    // Unticked, the minimum box is out of reach again.
    Click(pEditor, "chkAlertChangeMinimum");
    QVERIFY(!pMinimum->isEnabled());

    // The numbers are taken as whole numbers, halves to the even neighbour.
    Click(pEditor, "chkAlertChangeMinimum");
    TypeInto(pEditor, "txtAlertChangeMinimum", QStringLiteral("2.5"));
    TypeInto(pEditor, "txtDataStartOccurrence", QStringLiteral("3.5"));
    TypeInto(pEditor, "txtDataEndOccurrence", QStringLiteral("99999999999"));
    Click(pEditor, "chkAdvanced");
    Click(pEditor, "cmdNext");
    // The display box: ticking it enables it and puts the caret at its end.
    Click(pEditor, "chkDisplay");
    auto* pDisplay = Part<QLineEdit>(pEditor, "txtDisplay");
    QVERIFY(pDisplay->isEnabled() && pDisplay->hasFocus());
    QCOMPARE(pDisplay->cursorPosition(), pDisplay->text().size());
    Click(pEditor, "cmdNext");
    const auto oItem = pWizard->Alerts().first();
    QCOMPARE(oItem->lAlertChangeMinimum, 2);
    QCOMPARE(oItem->lDataStartOccurrence, 4);
    QCOMPARE(oItem->lDataEndOccurrence, std::numeric_limits<qint32>::max());
    QVERIFY(oItem->bDisplay);
    QCOMPARE(oItem->sDisplay, QStringLiteral("Updated!"));
    QCOMPARE(oItem->CurrentValueForPreviewOnly(), QStringLiteral("Updated!"));
}

// The limits of the conditions step: out of reach until ticked, numbers as
// the other boxes read them, and only a ticked limit reaches the item.
void tst_frmWizardAdvancedAlerts::limits()
{
    frmWizardAdvancedAlerts* pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    auto* pAbove = Part<QLineEdit>(pEditor, "txtAlertAbove");
    QVERIFY(Part<QCheckBox>(pEditor, "chkAlertAbove")->isVisible());
    QVERIFY(!pAbove->isEnabled());
    Click(pEditor, "chkAlertAbove");
    QVERIFY(pAbove->isEnabled());
    TypeInto(pEditor, "txtAlertAbove", QStringLiteral("12,5 EUR"));
    LeaveBox(pEditor, "txtAlertAbove");
    QCOMPARE(pAbove->text(), QStringLiteral("12"));
    TypeInto(pEditor, "txtAlertAbove", QStringLiteral("12.5"));
    TypeInto(pEditor, "txtAlertBelow", QStringLiteral("3"));
    QVERIFY(!SaveScreenshot(pEditor, QStringLiteral("item-editor-limits")).isEmpty());
    Click(pEditor, "cmdNext");
    const auto oItem = pWizard->Alerts().first();
    QVERIFY(oItem->bAlertAbove);
    QCOMPARE(oItem->dAlertAboveLimit, 12.5);
    QVERIFY(!oItem->bAlertBelow);
    QVERIFY(oItem->CreateDataXML().contains(QStringLiteral("\t<alertAbove limit=\"12.5\"/>\r\n")));
    QVERIFY(!oItem->CreateDataXML().contains(QStringLiteral("alertBelow")));
}

void tst_frmWizardAdvancedAlerts::findDialog()
{
    page = "abc AB\r\nxx ab aaa end";
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    PageTextBox* pPage = StepBox(pEditor, 1);

    // Find opens on the box of the step, floats above the editor and takes
    // the words to find.
    auto* pFind = OpenFind(pEditor);
    QVERIFY(pFind);
    QCOMPARE(pFind->windowTitle(), QStringLiteral("Find"));
    QVERIFY(pFind->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(Part<QPushButton>(pFind, "cmdFindNext")->isDefault());
    QTRY_VERIFY(Part<QLineEdit>(pFind, "txtFind")->hasFocus());
    QVERIFY(!SaveScreenshot(pFind, QStringLiteral("item-editor-find")).isEmpty());

    // From one character after the caret: the "ab" at the very start is
    // never found; case does not count.
    TypeInto(pFind, "txtFind", QStringLiteral("ab"));
    Click(pFind, "cmdFindNext");
    QCOMPARE(pPage->SelStart(), 4);
    QCOMPARE(pPage->SelText(), QStringLiteral("AB"));
    QTRY_VERIFY(pPage->hasFocus());
    Click(pFind, "cmdFindNext");
    QCOMPARE(pPage->SelStart(), 11);
    QCOMPARE(pPage->SelText(), QStringLiteral("ab"));
    // The next match may overlap the last one.
    TypeInto(pFind, "txtFind", QStringLiteral("AA"));
    Click(pFind, "cmdFindNext");
    QCOMPARE(pPage->SelStart(), 14);
    Click(pFind, "cmdFindNext");
    QCOMPARE(pPage->SelStart(), 15);

    // No further match: the dialog says so and closes; the search never wraps.
    QPointer<frmFind> pGuard = pFind;
    {
        MessageBoxDriver oDriver(QMessageBox::Ok);
        Click(pFind, "cmdFindNext");
        QCOMPARE(oDriver.seen().sText, QStringLiteral("Finished searching HTML document."));
        QCOMPARE(oDriver.seen().sTitle, QStringLiteral("Orvane"));
    }
    LetClosedWindowsGo();
    QVERIFY(!pGuard);
    QCOMPARE(pPage->SelStart(), 15);

    // Ctrl+F in the page box opens it again; in step 3 it searches the text
    // after the monitored text.
    SelectByKeys(pPage, 4, 2);
    MakeActive(pEditor);
    QTest::keyClick(pPage, Qt::Key_F, Qt::ControlModifier);
    QVERIFY((pFind = qobject_cast<frmFind*>(VisibleWindow("frmFind"))));
    // Closed and at once asked for again: a Find that stays.
    pFind->close();
    Click(pEditor, "cmdFind");
    LetClosedWindowsGo();
    QVERIFY((pFind = qobject_cast<frmFind*>(VisibleWindow("frmFind"))));
    pFind->close();
    Click(pEditor, "cmdNext");
    Click(pEditor, "cmdNext");
    PageTextBox* pAfter = StepBox(pEditor, 3);
    MakeActive(pEditor);
    QTest::keyClick(pAfter, Qt::Key_F, Qt::ControlModifier);
    QVERIFY((pFind = qobject_cast<frmFind*>(VisibleWindow("frmFind"))));
    TypeInto(pFind, "txtFind", QStringLiteral("END"));
    Click(pFind, "cmdFindNext");
    QCOMPARE(pAfter->SelText(), QStringLiteral("end"));
    QCOMPARE(pAfter->SelStart(), pAfter->Text().size() - 3);

    // Closing the editor leaves Find open; its next search closes it.
    pGuard = pFind;
    pEditor->close();
    LetClosedWindowsGo();
    QVERIFY(pGuard && pGuard->isVisible());
    Click(pGuard, "cmdFindNext");
    LetClosedWindowsGo();
    QVERIFY(!pGuard);
}

void tst_frmWizardAdvancedAlerts::escapeAndCancel()
{
    frmWizardAdvancedAlerts* pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    for (int i = 0; i < 3; ++i)
        Click(pEditor, "cmdBack");
    QPointer<frmWizardAdvancedAlerts> pGuard = pEditor;

    // Escape closes Find first when it is open, then the editor.
    Click(pEditor, "cmdFind");
    QPointer<QWidget> pFind = VisibleWindow("frmFind");
    QVERIFY(pFind);
    MakeActive(pEditor);
    QTest::keyClick(StepBox(pEditor, 1), Qt::Key_Escape);
    QTRY_VERIFY(!pFind || !pFind->isVisible());
    QVERIFY(pGuard && pGuard->isVisible());
    QTest::keyClick(StepBox(pEditor, 1), Qt::Key_Escape);
    QTRY_VERIFY(!pGuard);
    QVERIFY(pWizard->Alerts().isEmpty());

    // Cancel and the window's own close hand nothing over either.
    pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    Click(pEditor, "cmdCancel");
    LetClosedWindowsGo();
    pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    pGuard = pEditor;
    pEditor->close();
    LetClosedWindowsGo();
    QVERIFY(!pGuard);
    QVERIFY(pWizard->Alerts().isEmpty());
}

void tst_frmWizardAdvancedAlerts::oneEditorAndTheWizardClosesIt()
{
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    // New again brings the open editor to the front; its work stays.
    SelectByKeys(StepBox(pEditor, 1), 2, 3);
    Click(pWizard, "cmdNew");
    QCOMPARE(VisibleWindow("frmWizardAdvancedAlerts"), pEditor);
    QCOMPARE(StepBox(pEditor, 1)->SelLength(), 3);

    // Next in the wizard closes the editor and Find with it.
    Click(pEditor, "cmdFind");
    QPointer<QWidget> pFind = VisibleWindow("frmFind");
    QPointer<QWidget> pGuard = pEditor;
    QVERIFY(pFind);
    Click(pWizard, "cmdNext");
    LetClosedWindowsGo();
    QVERIFY(!pGuard);
    QVERIFY(!pFind);
    QVERIFY(pWizard->Alerts().isEmpty());
}

// Find sits beside the editor's top right corner, over the first lines of
// the page: when the match it selects lies under it, it moves below (or
// above) the selection so that the user sees what was found.
void tst_frmWizardAdvancedAlerts::findStaysClearOfTheSelection()
{
    // Words found once each, on lines long enough to reach under Find.
    QByteArray sPage;
    for (int iLine = 0; iLine < 40; ++iLine) {
        for (int iWord = 0; iWord < 16; ++iWord)
            sPage += "w" + QByteArray::number(iLine * 100 + iWord).rightJustified(4, '0') + ' ';
        sPage += "\r\n";
    }
    page = sPage;
    frmWizardAdvancedAlerts* pEditor = OpenItemEditor(pWizard);
    QVERIFY(pEditor);
    PageTextBox* pPage = StepBox(pEditor, 1);
    auto* pFind = OpenFind(pEditor);
    QVERIFY(pFind);
    QVERIFY(QTest::qWaitForWindowExposed(pFind));

    // The word under the middle of Find.
    const QPoint oUnder = pPage->viewport()->mapFromGlobal(pFind->frameGeometry().center());
    QVERIFY(pPage->viewport()->rect().contains(oUnder));
    const int iShown = pPage->cursorForPosition(oUnder).position();
    const QString sShown = pPage->toPlainText();
    qsizetype iStart = sShown.lastIndexOf(u'w', iShown);
    QVERIFY(iStart >= 0);
    const QString sWord = sShown.mid(iStart, 5);
    QCOMPARE(sPage.count(sWord.toLatin1()), 1);

    const auto selectionOnScreen = [pPage] {
        QTextCursor oStart = pPage->textCursor();
        oStart.setPosition(oStart.selectionStart());
        QTextCursor oEnd = pPage->textCursor();
        oEnd.setPosition(oEnd.selectionEnd());
        const QRect oRect = pPage->cursorRect(oStart).united(pPage->cursorRect(oEnd));
        return QRect(pPage->viewport()->mapToGlobal(oRect.topLeft()), oRect.size());
    };
    TypeInto(pFind, "txtFind", sWord);
    Click(pFind, "cmdFindNext");
    QCOMPARE(pPage->SelText(), sWord);
    QVERIFY(!pFind->frameGeometry().intersects(selectionOnScreen()));
    QVERIFY(
        pPage->viewport()->rect().contains(pPage->viewport()->mapFromGlobal(selectionOnScreen().center())));
    QTest::qWait(200);
    SaveScreenScreenshot(QStringLiteral("item-editor-find-beside-the-match"));
}

// A box that its tick has switched off looks so, and a click on it does not
// leave the focus (and the keys typed next) with the box that had it.
void tst_frmWizardAdvancedAlerts::switchedOffBoxesLookOffAndTakeNoKeys()
{
    frmWizardAdvancedAlerts* pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    auto* pMinimum = Part<QLineEdit>(pEditor, "txtAlertChangeMinimum");
    auto* pTick = Part<QCheckBox>(pEditor, "chkAlertChangeMinimum");
    QVERIFY(!pMinimum->isEnabled());
    TypeInto(pEditor, "txtDescription", QStringLiteral("Mails"));
    const QImage oOff = pMinimum->grab().toImage();

    QTest::mouseClick(pMinimum, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    QCOMPARE(Part<QLineEdit>(pEditor, "txtDescription")->text(), QStringLiteral("Mails"));
    QCOMPARE(pMinimum->text(), QStringLiteral("10"));
    QCOMPARE(QApplication::focusWidget(), pTick);
    SaveScreenshot(pEditor, QStringLiteral("item-editor-minimum-switched-off"));

    Click(pEditor, "chkAlertChangeMinimum");
    QVERIFY(pMinimum->isEnabled());
    QVERIFY(pMinimum->grab().toImage() != oOff);
}

// Step 5: the eight options in full, without scroll bars.
void tst_frmWizardAdvancedAlerts::everyOptionShowsWhole()
{
    frmWizardAdvancedAlerts* pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    TypeInto(pEditor, "txtDescription", QStringLiteral("Mails"));
    Click(pEditor, "chkAdvanced");
    Click(pEditor, "cmdNext");
    auto* pList = Part<QListWidget>(pEditor, "lstOptions");
    QVERIFY(pList->isVisible());
    QCOMPARE(pList->count(), 8);
    QVERIFY(!pList->verticalScrollBar()->isVisible());
    QVERIFY(!pList->horizontalScrollBar()->isVisible());
    for (int i = 0; i < pList->count(); ++i) {
        const QRect oRow = pList->visualItemRect(pList->item(i));
        QVERIFY2(pList->viewport()->rect().contains(oRow), qPrintable(pList->item(i)->text()));
    }
    QVERIFY(pList->sizeHintForColumn(0) <= pList->viewport()->width());
    // The controls below the list are not covered by it.
    QVERIFY(pList->geometry().bottom() < Part<QCheckBox>(pEditor, "chkDisplay")->geometry().top());
    QVERIFY(Part<QListWidget>(pEditor, "lstWords")->geometry().bottom() <
            Part<QWidget>(pEditor, "fraStep5")->height());
    SaveScreenshot(pEditor, QStringLiteral("item-editor-options"));
}

// A page of 16 MB of short lines goes into the box piece by piece: the
// window's events run between the pieces, a note says how far it got, the
// step waits for the whole text, and then the box holds all of it.
void tst_frmWizardAdvancedAlerts::largePageGoesInPieceByPiece()
{
    page = QByteArray("<b>7</b>\r\n").repeated(1600000);
    pWizard->ShowStep(5);
    Click(pWizard, "cmdNew");
    auto* pEditor = qobject_cast<frmWizardAdvancedAlerts*>(VisibleWindow("frmWizardAdvancedAlerts"));
    QVERIFY(pEditor);
    PageTextBox* pPage = StepBox(pEditor, 1);
    auto* pNext = Button(pEditor, "cmdNext");
    auto* lblProgress = Part<QLabel>(pPage, "lblProgress");

    // Every turn of the event loop while the text goes in.
    int iTurns = 0;
    bool bNextWhileLoading = false;
    bool bNoteShown = false;
    qint64 lLongestGap = 0;
    QElapsedTimer oGap;
    QTimer oTurns;
    oTurns.setInterval(0);
    connect(&oTurns, &QTimer::timeout, this, [&] {
        if (!pPage->IsLoading()) {
            oGap.invalidate();
            return;
        }
        if (oGap.isValid())
            lLongestGap = std::max(lLongestGap, oGap.elapsed());
        oGap.start();
        ++iTurns;
        bNextWhileLoading |= pNext->isEnabled();
        if (lblProgress->isVisible() && !bNoteShown) {
            bNoteShown = true;
            SaveScreenshot(pEditor, QStringLiteral("item-editor-large-page"));
        }
    });
    oTurns.start();
    QTRY_VERIFY_WITH_TIMEOUT(pNext->isEnabled(), 120000);
    oTurns.stop();
    // Not a limit of time, only what this run saw.
    qInfo("%d turns of the event loop while the page went in, the longest gap %lld ms", iTurns, lLongestGap);

    QVERIFY(bNoteShown);
    QVERIFY(iTurns >= 10);
    QVERIFY(!bNextWhileLoading);
    QVERIFY(!lblProgress->isVisible());
    QCOMPARE(pPage->Text().size(), page.size());
    QVERIFY(pPage->toPlainText() == PageTextMap(QString::fromLatin1(page)).Shown());

    // A selection at its very end, and the next step has the text before it.
    pPage->Select(pPage->Text().size() - 7, 1);
    QCOMPARE(pPage->SelText(), QStringLiteral("7"));
    Click(pEditor, "cmdNext");
    QTRY_VERIFY_WITH_TIMEOUT(pNext->isEnabled(), 120000);
    QCOMPARE(StepBox(pEditor, 2)->Text().size(), page.size() - 7);
}

// The editor grows to show more of the page and may be minimised; it asks
// the window manager for no maximising. Openbox allows maximising whatever
// a window that may be resized asks for, and drops it once the window has
// one size (steps 4 and 5).
void tst_frmWizardAdvancedAlerts::growsButIsNotMaximised()
{
    if (QGuiApplication::platformName() != u"xcb" || WindowProperty(pWizard, "WM_NAME").isEmpty())
        QSKIP("needs the X display and xprop of the test command");
    QProcess oWindowManager;
    const bool bManaged = StartWindowManager(oWindowManager, pWizard);
    const auto stop = qScopeGuard([&oWindowManager] {
        oWindowManager.terminate();
        oWindowManager.waitForFinished(5000);
    });
    frmWizardAdvancedAlerts* pEditor = MarkNewEmail();
    QVERIFY(pEditor);
    // Functions: resize 2, move 4, minimise 8, close 32; decorations: border
    // 2, resize handles 4, title 8, menu 16, minimise box 32.
    QCOMPARE(WindowProperty(pEditor, "_MOTIF_WM_HINTS"),
             QStringLiteral("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x2e, 0x3e, 0x0, 0x0"));
    if (!bManaged)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!WaitForAllowedActions(pEditor).isEmpty() &&
                                 !WaitForAllowedActions(pEditor).contains(u"_NET_WM_ACTION_MAXIMIZE"),
                             20000);
    QTest::qWait(200);
    SaveScreenScreenshot(QStringLiteral("frame-frmWizardAdvancedAlerts"));
}

QTEST_MAIN(tst_frmWizardAdvancedAlerts)
#include "tst_frmWizardAdvancedAlerts.moc"
