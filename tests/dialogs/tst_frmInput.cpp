/*
 * Qt Test cases for the input dialog that asks a plugin's questions. DialogFixture makes the
 * dialog through QuestionsFormMaker, fills it in a fixed order from a Setup, and attaches a
 * RecordingOwner that records every owner callback as a string. Each test drives the dialog by
 * mouse and keyboard, answers any confirmation through MessageBoxDriver, and compares the recorded
 * calls against lists such as kOkCalls and kCancelCalls. On Ok, the owner reads the answers and
 * destroys the dialog from inside the handler; the fixture's destructor destroys whatever is left
 * and flushes deferred deletes. The layout, masking, focus, URL shortening and a screenshot are
 * checked through the same fixture.
 */
#include "MessageBoxDriver.h"
#include "PictureBoxWidget.h"
#include "QuestionsFormMaker.h"
#include "ScreenTwips.h"
#include "WidgetShots.h"
#include "frmInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString Str(const char* pText)
{
    return QString::fromUtf8(pText);
}

// Remembers what the dialog told it, in order. Like a plugin, it reads the
// answers in OnInputFormOk and destroys the dialog right there.
class RecordingOwner : public QuestionsOwner {
public:
    // Set by DialogFixture::Open before the owner is attached; OnInputFormOk reads the answers
    // through it.
    QuestionsForm* pForm = nullptr;
    QStringList cCalls;
    QStringList cAnswersAtOk;

    void SetInputFormActive(bool bActive) override
    {
        // Recorded in the same list as the other callbacks, so its order relative to them can be
        // compared.
        cCalls << (bActive ? Str("SetInputFormActive(true)") : Str("SetInputFormActive(false)"));
    }
    void OnInputFormOk() override
    {
        cCalls << Str("OnInputFormOk");
        // Questions are numbered from 1 up to QuestionCount.
        for (int i = 1; i <= pForm->QuestionCount(); ++i)
            cAnswersAtOk << pForm->GetAnswer(i);
        // Destroying the dialog here runs inside its own Ok click. The ok test then waits for the
        // QPointer to clear, to show that the dialog copes with this.
        pForm->Destroy();
    }
    void OnInputFormCancel() override { cCalls << Str("OnInputFormCancel"); }
    void SetNextUpdate() override { cCalls << Str("SetNextUpdate"); }
    void Reset() override { cCalls << Str("Reset"); }
    void SaveDoNotAskAgain(bool bDoNotAskAgain) override
    {
        cCalls << (bDoNotAskAgain ? Str("SaveDoNotAskAgain(true)") : Str("SaveDoNotAskAgain(false)"));
    }
    void SaveInput() override { cCalls << Str("SaveInput"); }
};

struct Question {
    QString sText;
    QString sAnswer;
    // True turns the answer box into a password box.
    bool bMasked = false;
};

// The defaults give a dialog with three questions, the second one masked; each test changes only
// the fields it is about.
struct Setup {
    QString sTitle = Str("Weather Watch - Alerts for Springfield");
    QString sURL = Str("http://weather.example.com/alerts");
    bool bDoNotAskAgain = false;
    QString sLogo;
    QList<Question> cQuestions = {{Str("User name"), Str("homer"), false},
                                  {Str("Password"), Str("d0nut"), true},
                                  {Str("Word to look for"), Str("tornado"), false}};
    bool bIsEdit = false;
    bool bReadOnly = false;
};

// On Ok the dialog turns inactive before the owner hears of the Ok, so the owner reads the answers
// from an inactive dialog.
const QStringList kOkCalls = {Str("SetInputFormActive(false)"), Str("OnInputFormOk")};
// A plain cancel also calls SetNextUpdate and Reset before it reports the cancel. In edit mode
// only the last two calls remain.
const QStringList kCancelCalls = {Str("SetNextUpdate"), Str("Reset"), Str("OnInputFormCancel"),
                                  Str("SetInputFormActive(false)")};
const QStringList kEditCancelCalls = {Str("OnInputFormCancel"), Str("SetInputFormActive(false)")};

// One dialog made the way the program makes it, filled in the opener's order.
struct DialogFixture {
    QNetworkAccessManager oTransfer;
    QuestionsFormMaker oMaker{oTransfer};
    RecordingOwner oOwner;
    QPointer<frmInput> pForm;

    // Uses Destroy, as the owner does. The QPointer is already null if Ok destroyed the dialog,
    // and flushing deferred deletes makes sure the dialog is gone before the fixture's members
    // are.
    ~DialogFixture()
    {
        if (pForm)
            pForm->Destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool Open(const Setup& oSetup = {})
    {
        // CreateQuestionsForm returns the base QuestionsForm. If the cast fails, Open returns
        // false, so the caller's QVERIFY fails instead of crashing.
        pForm = dynamic_cast<frmInput*>(oMaker.CreateQuestionsForm());
        if (!pForm)
            return false;
        // The setters run before SetOwner, Initialize and Show, in the order the program uses.
        pForm->SetTitle(oSetup.sTitle);
        pForm->SetURL(oSetup.sURL);
        pForm->SetDoNotAskAgain(oSetup.bDoNotAskAgain);
        if (!oSetup.sLogo.isEmpty())
            pForm->SetLogo(oSetup.sLogo);
        for (const Question& oQuestion : oSetup.cQuestions)
            pForm->AddQuestion(oQuestion.sText, oQuestion.sAnswer, oQuestion.bMasked);
        // The owner gets the form pointer before the form can call back.
        oOwner.pForm = pForm;
        pForm->SetOwner(&oOwner);
        pForm->Initialize(oSetup.bIsEdit, oSetup.bReadOnly);
        pForm->Show();
        // Waits for activation so that focus and key events reach the dialog.
        return QTest::qWaitForWindowActive(pForm);
    }

    template <class T> T* Child(const char* pName) const { return pForm->findChild<T*>(Str(pName)); }
    // Answer boxes are named txtAnswer1, txtAnswer2 and so on, matching the 1-based question
    // numbers.
    QLineEdit* Answer(int n) const { return pForm->findChild<QLineEdit*>(u"txtAnswer" + QString::number(n)); }

    // Replaces the text of answer box n the way a user does.
    void Type(int n, const QString& sText) const
    {
        QLineEdit* pBox = Answer(n);
        pBox->setFocus();
        // Everything is selected first so that typing replaces the old answer instead of adding to
        // it.
        pBox->selectAll();
        QTest::keyClicks(pBox, sText);
    }
};

// Checks that exactly one confirmation box was answered, and that it was a Yes/No question with
// the dialog's title and the form's save-confirmation text.
void VerifyConfirmation(const MessageBoxDriver& oDriver, const QString& sTitle)
{
    const MessageBoxDriver::Seen& oSeen = oDriver.seen();
    QVERIFY(oSeen.bSeen);
    QCOMPARE(oDriver.answered(), 1);
    QCOMPARE(oSeen.sTitle, sTitle);
    QCOMPARE(oSeen.sText, QuestionsForm::SaveConfirmationText());
    QCOMPARE(oSeen.icon, QMessageBox::Question);
    QCOMPARE(oSeen.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
}

// A widget's rectangle in its window's coordinates.
QRect InWindow(const QWidget* pWidget)
{
    // Maps to the top-level window so that widgets with different parents can be compared in one
    // set of coordinates.
    return QRect(pWidget->mapTo(pWidget->window(), QPoint(0, 0)), pWidget->size());
}

// Draws a logo of the requested size for the layout tests: a gradient, a circle 12 pixels smaller
// than the height, and the name in white beside it. Returns the saved PNG's path, or an empty
// string if saving fails.
QString WriteLogo(const QTemporaryDir& oDir, const QSize& oSize)
{
    QImage oLogo(oSize, QImage::Format_RGB32);
    QPainter oPainter(&oLogo);
    QLinearGradient oSky(0, 0, 0, oSize.height());
    oSky.setColorAt(0, QColor(30, 90, 170));
    oSky.setColorAt(1, QColor(120, 180, 235));
    oPainter.fillRect(oLogo.rect(), oSky);
    oPainter.setBrush(QColor(255, 210, 40));
    oPainter.setPen(Qt::NoPen);
    const int iSun = oSize.height() - 12;
    oPainter.drawEllipse(QRect(6, 6, iSun, iSun));
    oPainter.setPen(Qt::white);
    QFont oFont = AlertFont(true);
    oFont.setPixelSize(oSize.height() * 2 / 5);
    // Starting at two fifths of the height, the font shrinks one pixel at a time until the name
    // fits beside the circle. The 6-pixel floor ends the loop even when the name never fits.
    while (oFont.pixelSize() > 6 &&
           QFontMetrics(oFont).horizontalAdvance(Str("Weather Watch")) > oSize.width() - iSun - 20)
        oFont.setPixelSize(oFont.pixelSize() - 1);
    oPainter.setFont(oFont);
    oPainter.drawText(oLogo.rect().adjusted(iSun + 14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      Str("Weather Watch"));
    oPainter.end();
    const QString sPath = oDir.filePath(Str("logo.png"));
    return oLogo.save(sPath, "PNG") ? sPath : QString();
}

} // namespace

class tst_frmInput : public QObject {
    Q_OBJECT

private slots:
    void ok_data();
    void ok();
    void cancel_data();
    void cancel();
    void saveButton_data();
    void saveButton();
    void doNotAskAgainEnablesSave();
    void readOnly_data();
    void readOnly();
    void maskedAnswers();
    void firstAnswerFocusedAndSelected();
    void layout_data();
    void layout();
    void longUrlShortened();
    void shortenStatusText_data();
    void shortenStatusText();
    void screenshot();
};

void tst_frmInput::ok_data()
{
    // bGiven is the check box's state when the dialog opens and bTicked its state when Ok is
    // pressed. confirmation is the answer to the save question, or NoButton when no question
    // should appear.
    QTest::addColumn<bool>("bGiven");
    QTest::addColumn<bool>("bTicked");
    QTest::addColumn<bool>("bEnter");
    QTest::addColumn<QMessageBox::StandardButton>("confirmation");
    QTest::addColumn<QStringList>("cExpected");

    const QMessageBox::StandardButton none = QMessageBox::NoButton;
    QTest::newRow("ok button") << false << false << false << none << kOkCalls;
    QTest::newRow("enter key") << false << false << true << none << kOkCalls;
    // Ticking the box makes Ok ask before saving. A Yes saves the input and the new setting, and
    // then the usual Ok calls follow.
    QTest::newRow("ticked, saved") << false << true << false << QMessageBox::Yes
                                   << QStringList{Str("SaveInput"), Str("SaveDoNotAskAgain(true)")} +
                                          kOkCalls;
    // Answering No abandons the Ok completely, and the owner hears nothing at all.
    QTest::newRow("ticked, not saved") << false << true << false << QMessageBox::No << QStringList{};
    // When the box was already ticked, the input is saved, but the unchanged setting is not saved
    // again.
    QTest::newRow("still ticked, saved")
        << true << true << false << QMessageBox::Yes << QStringList{Str("SaveInput")} + kOkCalls;
    // Unticking saves only the setting, and no question is asked.
    QTest::newRow("unticked") << true << false << false << none
                              << QStringList{Str("SaveDoNotAskAgain(false)")} + kOkCalls;
}

void tst_frmInput::ok()
{
    QFETCH(bool, bGiven);
    QFETCH(bool, bTicked);
    QFETCH(bool, bEnter);
    QFETCH(QMessageBox::StandardButton, confirmation);
    QFETCH(QStringList, cExpected);

    DialogFixture f;
    Setup oSetup;
    oSetup.bDoNotAskAgain = bGiven;
    QVERIFY(f.Open(oSetup));
    if (bTicked != bGiven)
        QTest::mouseClick(f.Child<QCheckBox>("chkDoNotAskAgain"), Qt::LeftButton);
    QCOMPARE(f.Child<QCheckBox>("chkDoNotAskAgain")->isChecked(), bTicked);
    f.Type(1, Str("marge"));
    f.Type(2, Str("s3cret!"));
    f.Type(3, Str("hail"));

    // The driver needs some answer. Rows that expect no box give it Yes and later check that
    // nothing was answered.
    MessageBoxDriver oDriver(confirmation == QMessageBox::NoButton ? QMessageBox::Yes : confirmation);
    if (bEnter)
        QTest::keyClick(f.Answer(3), Qt::Key_Return);
    else
        QTest::mouseClick(f.Child<QPushButton>("cmdOk"), Qt::LeftButton);

    QCOMPARE(f.oOwner.cCalls, cExpected);
    if (confirmation == QMessageBox::NoButton)
        QCOMPARE(oDriver.answered(), 0);
    else
        VerifyConfirmation(oDriver, oSetup.sTitle);

    if (confirmation == QMessageBox::No) {
        // Back to the dialog, answers as typed: the owner must not wait on a
        // hidden window.
        QTRY_VERIFY(f.pForm && f.pForm->isVisible());
        QCOMPARE(f.pForm->GetAnswer(2), Str("s3cret!"));
        QVERIFY(!f.pForm->GetCancelled());
        return;
    }
    QCOMPARE(f.oOwner.cAnswersAtOk, (QStringList{Str("marge"), Str("s3cret!"), Str("hail")}));
    // Destroyed from inside the Ok button's own click: gone once it returned.
    QTRY_VERIFY(f.pForm.isNull());
}

void tst_frmInput::cancel_data()
{
    QTest::addColumn<QString>("sHow");
    QTest::addColumn<bool>("bIsEdit");
    QTest::addColumn<QStringList>("cExpected");

    // The edit rows expect only the cancel and inactive calls. The row that closes the window
    // covers only the non-edit case.
    QTest::newRow("cancel button") << Str("button") << false << kCancelCalls;
    QTest::newRow("cancel button, edit") << Str("button") << true << kEditCancelCalls;
    QTest::newRow("escape") << Str("escape") << false << kCancelCalls;
    QTest::newRow("escape, edit") << Str("escape") << true << kEditCancelCalls;
    QTest::newRow("window closed") << Str("close") << false << kCancelCalls;
}

void tst_frmInput::cancel()
{
    QFETCH(QString, sHow);
    QFETCH(bool, bIsEdit);
    QFETCH(QStringList, cExpected);

    DialogFixture f;
    Setup oSetup;
    oSetup.bIsEdit = bIsEdit;
    QVERIFY(f.Open(oSetup));
    f.Type(1, Str("marge"));

    MessageBoxDriver oDriver(QMessageBox::Yes);
    if (sHow == u"button")
        QTest::mouseClick(f.Child<QPushButton>("cmdCancel"), Qt::LeftButton);
    else if (sHow == u"escape")
        QTest::keyClick(f.Answer(1), Qt::Key_Escape);
    else
        f.pForm->close();

    QCOMPARE(f.oOwner.cCalls, cExpected);
    // No confirmation appears, even though an answer was changed.
    QCOMPARE(oDriver.answered(), 0);
    QVERIFY(f.pForm);
    QVERIFY(!f.pForm->isVisible());
    // Cancelling only hides the dialog without destroying it, and the dialog remembers that it was
    // cancelled.
    QVERIFY(f.pForm->GetCancelled());

    // Hidden, the dialog no longer answers to closing: the owner hears once.
    f.pForm->close();
    QCOMPARE(f.oOwner.cCalls, cExpected);

    // The owner lets go of it outside any of its handlers: gone at once, so
    // that nothing is left over when the event loop has already ended.
    f.pForm->Destroy();
    QVERIFY(f.pForm.isNull());
}

void tst_frmInput::saveButton_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("cExpected");

    // In both rows the Save button asks first, and only Yes calls SaveInput.
    QTest::newRow("yes") << QMessageBox::Yes << QStringList{Str("SaveInput")};
    QTest::newRow("no") << QMessageBox::No << QStringList{};
}

void tst_frmInput::saveButton()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, cExpected);

    DialogFixture f;
    Setup oSetup;
    QVERIFY(f.Open(oSetup));

    MessageBoxDriver oDriver(answer);
    QTest::mouseClick(f.Child<QPushButton>("cmdSave"), Qt::LeftButton);

    VerifyConfirmation(oDriver, oSetup.sTitle);
    QCOMPARE(f.oOwner.cCalls, cExpected);
    // Saving leaves the dialog open.
    QVERIFY(f.pForm->isVisible());
}

void tst_frmInput::doNotAskAgainEnablesSave()
{
    DialogFixture f;
    Setup oSetup;
    oSetup.bDoNotAskAgain = true;
    QVERIFY(f.Open(oSetup));
    auto* pBox = f.Child<QCheckBox>("chkDoNotAskAgain");
    auto* pSave = f.Child<QPushButton>("cmdSave");
    QCOMPARE(pBox->text(), Str("Do &not ask me again"));
    QCOMPARE(pSave->text(), Str("&Save..."));

    QVERIFY(pBox->isChecked());
    // Save is enabled only while the box is unticked, whether the box changes by a click or
    // through SetDoNotAskAgain.
    QVERIFY(!pSave->isEnabled());
    QTest::mouseClick(pBox, Qt::LeftButton);
    QVERIFY(!pBox->isChecked());
    QVERIFY(pSave->isEnabled());
    QTest::mouseClick(pBox, Qt::LeftButton);
    QVERIFY(!pSave->isEnabled());
    f.pForm->SetDoNotAskAgain(false);
    QVERIFY(pSave->isEnabled());
}

void tst_frmInput::readOnly_data()
{
    QTest::addColumn<bool>("bGiven");
    QTest::newRow("not ticked") << false;
    QTest::newRow("ticked") << true;
}

void tst_frmInput::readOnly()
{
    QFETCH(bool, bGiven);

    DialogFixture f;
    Setup oSetup;
    oSetup.bDoNotAskAgain = bGiven;
    oSetup.bReadOnly = true;
    QVERIFY(f.Open(oSetup));
    auto* pBox = f.Child<QCheckBox>("chkDoNotAskAgain");
    auto* pSave = f.Child<QPushButton>("cmdSave");
    // A read-only dialog disables both Save and the check box, and a later SetDoNotAskAgain does
    // not enable Save again.
    QVERIFY(!pSave->isEnabled());
    QVERIFY(!pBox->isEnabled());
    // Set by code all the same (the preview passes the plugin's value on).
    f.pForm->SetDoNotAskAgain(!bGiven);
    QVERIFY(!pSave->isEnabled());
}

void tst_frmInput::maskedAnswers()
{
    DialogFixture f;
    QVERIFY(f.Open());
    QLineEdit* pPlain = f.Answer(1);
    QLineEdit* pMasked = f.Answer(2);

    QCOMPARE(pPlain->echoMode(), QLineEdit::Normal);
    QCOMPARE(pPlain->displayText(), Str("homer"));
    QCOMPARE(pMasked->echoMode(), QLineEdit::Password);
    // Password mode shows one asterisk per character: five for the default "homer"-length answer,
    // and seven after typing seven characters.
    QCOMPARE(pMasked->displayText(), Str("*****"));
    f.Type(2, Str("s3cret!"));
    QCOMPARE(pMasked->displayText(), Str("*******"));
    QCOMPARE(f.pForm->GetAnswer(2), Str("s3cret!"));
    // Nor is the answer readable in the grid underneath the box.
    auto* pGrid = f.Child<QTableWidget>("grdQuestions");
    // Row 1 is the second question, and its label cell has a colon added.
    QCOMPARE(pGrid->item(1, 0)->text(), Str("Password:"));
    QVERIFY(!pGrid->item(1, 1)->text().contains(Str("d0nut")));
}

void tst_frmInput::firstAnswerFocusedAndSelected()
{
    DialogFixture f;
    QVERIFY(f.Open());

    // QTRY_COMPARE polls, because focus and selection may be set only after the window turns
    // active.
    QTRY_COMPARE(QApplication::focusWidget(), f.Answer(1));
    QTRY_COMPARE(f.Answer(1)->selectedText(), Str("homer"));

    // A click puts the caret where it lands; the selection must win.
    QTest::mouseClick(f.Answer(3), Qt::LeftButton, {}, QPoint(4, f.Answer(3)->height() / 2));
    QCOMPARE(QApplication::focusWidget(), f.Answer(3));
    QTRY_COMPARE(f.Answer(3)->selectedText(), Str("tornado"));
    // Shift+Tab goes back to the previous answer, which is also selected when entered.
    QTest::keyClick(f.Answer(3), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), f.Answer(2));
    QTRY_VERIFY(f.Answer(2)->hasSelectedText());
}

void tst_frmInput::layout_data()
{
    QTest::addColumn<QString>("sTitle");
    QTest::addColumn<QString>("sQuestion");
    QTest::addColumn<QSize>("oLogo");

    // Each row changes a single thing from the usual case: a long question, a long title, or a
    // wide and tall logo.
    const QString sTitle = Setup().sTitle;
    QTest::newRow("usual") << sTitle << Str("User name") << QSize(160, 40);
    QTest::newRow("long question") << sTitle
                                   << Str("The name you use to sign in to the Springfield weather service's "
                                          "members area")
                                   << QSize(160, 40);
    QTest::newRow("long title") << sTitle + Str(" - severe weather, flood and storm warnings for the county")
                                << Str("User name") << QSize(160, 40);
    QTest::newRow("wide, tall logo") << sTitle << Str("User name") << QSize(700, 90);
}

void tst_frmInput::layout()
{
    QFETCH(QString, sTitle);
    QFETCH(QString, sQuestion);
    QFETCH(QSize, oLogo);

    QTemporaryDir oDir;
    QVERIFY(oDir.isValid());
    DialogFixture f;
    Setup oSetup;
    oSetup.sTitle = sTitle;
    oSetup.sLogo = WriteLogo(oDir, oLogo);
    oSetup.cQuestions[0].sText = sQuestion;
    QVERIFY(f.Open(oSetup));
    frmInput* pForm = f.pForm;

    auto* pLogo = f.Child<PictureBoxWidget>("picLogo");
    auto* pLabel = f.Child<QLabel>("lblInstruction");
    auto* pGrid = f.Child<QTableWidget>("grdQuestions");
    auto* pCheck = f.Child<QCheckBox>("chkDoNotAskAgain");
    auto* pSave = f.Child<QPushButton>("cmdSave");
    auto* pOk = f.Child<QPushButton>("cmdOk");
    auto* pCancel = f.Child<QPushButton>("cmdCancel");
    auto* pStatus = f.Child<QStatusBar>("statBar");
    QCOMPARE(pLabel->text(), Str("Please enter the following details:"));
    QCOMPARE(pLogo->size(), oLogo);
    QCOMPARE(pForm->windowTitle(), sTitle);
    // Equal minimum and maximum sizes: the dialog cannot be resized.
    QCOMPARE(pForm->minimumSize(), pForm->maximumSize());
    // Centred on the screen, give or take the frame the layout allows for.
    const QPoint oOffCentre = pForm->geometry().center() - pForm->screen()->geometry().center();
    QVERIFY2(oOffCentre.manhattanLength() <= 30, qPrintable(QString::number(oOffCentre.manhattanLength())));

    // Wide enough for the caption, the logo and the grid.
    QVERIFY(pForm->WidthTwips() >= TextWidthTwips(pForm->font(), sTitle) + 120);
    QVERIFY(pForm->WidthTwips() >= pLogo->TwipsSize().width() + 2 * 120 + 120);

    // Top to bottom without overlaps: logo, label, grid, check box, buttons,
    // status bar; everything inside the window.
    const QRect oClient = pForm->rect();
    QVERIFY(InWindow(pLabel).top() >= InWindow(pLogo).bottom());
    QVERIFY(InWindow(pGrid).top() > InWindow(pLabel).bottom());
    QVERIFY(InWindow(pCheck).top() > InWindow(pGrid).bottom());
    for (const QPushButton* pButton : {pSave, pOk, pCancel}) {
        QVERIFY(InWindow(pButton).top() > InWindow(pCheck).bottom());
        QVERIFY(InWindow(pButton).bottom() < InWindow(pStatus).top());
    }
    QVERIFY(InWindow(pSave).right() < InWindow(pOk).left());
    QVERIFY(InWindow(pOk).right() < InWindow(pCancel).left());
    for (const QWidget* pPart :
         std::initializer_list<const QWidget*>{pLogo, pLabel, pGrid, pCheck, pSave, pOk, pCancel, pStatus})
        QVERIFY2(oClient.contains(InWindow(pPart)), qPrintable(pPart->objectName()));
    // The status bar reaches the window's bottom edge.
    QCOMPARE(InWindow(pStatus).bottom(), oClient.bottom());
    QVERIFY(pLabel->width() >= pLabel->fontMetrics().horizontalAdvance(pLabel->text()));
    QVERIFY(pCheck->width() >= pCheck->sizeHint().width());

    // The grid shows every question whole, without scrolling.
    QCOMPARE(pGrid->rowCount(), 3);
    // The viewport holds both columns and all three rows, so no scrolling is needed.
    QVERIFY(pGrid->viewport()->width() >= pGrid->columnWidth(0) + pGrid->columnWidth(1));
    QVERIFY(pGrid->viewport()->height() >= pGrid->rowViewportPosition(2) + pGrid->rowHeight(2));
    for (int iRow = 0; iRow < pGrid->rowCount(); ++iRow)
        QVERIFY(pGrid->columnWidth(0) >=
                pGrid->fontMetrics().horizontalAdvance(pGrid->item(iRow, 0)->text()) + 6);

    // Answer box n over row n of the answer column, inside the window.
    for (int n = 1; n <= 3; ++n) {
        // visualRect is in viewport coordinates, so the cell is shifted by the viewport's position
        // in the form before it is compared with the box.
        const QRect oCell = pGrid->visualRect(pGrid->model()->index(n - 1, 1))
                                .translated(pGrid->viewport()->mapTo(pForm, QPoint(0, 0)));
        const QRect oBox = InWindow(f.Answer(n));
        QVERIFY2(oCell.contains(oBox), qPrintable(QString::number(n)));
        // A box may be at most 4 pixels narrower than its cell.
        QVERIFY(oBox.width() >= oCell.width() - 4);
        QVERIFY(oClient.contains(oBox));
        QVERIFY(f.Answer(n)->isVisible());
    }
}

void tst_frmInput::longUrlShortened()
{
    DialogFixture f;
    Setup oSetup;
    // A URL far wider than the status label, made longer by 200 sevens at the end.
    oSetup.sURL = Str("http://weather.example.com/alerts/region/north-america/us/illinois/springfield/"
                      "severe-weather-warnings.html?units=imperial&lang=en&session=") +
                  QString(200, u'7');
    QVERIFY(f.Open(oSetup));

    const auto* pStatus = f.Child<QLabel>("lblStatus");
    const QString sShown = pStatus->text();
    QVERIFY2(sShown.endsWith(Str("...")), qPrintable(sShown));
    // The shown text without its three dots is the start of the URL, so the URL is cut at the end
    // and not in the middle.
    QVERIFY(oSetup.sURL.startsWith(sShown.chopped(3)));
    QVERIFY(sShown.size() > 20);
    QVERIFY(pStatus->fontMetrics().horizontalAdvance(sShown) <= pStatus->contentsRect().width());
    QVERIFY(pStatus->isVisible());
}

void tst_frmInput::shortenStatusText_data()
{
    QTest::addColumn<QString>("sText");
    QTest::addColumn<int>("lWidth");
    QTest::addColumn<QString>("sExpected");

    // With a very large width limit the text comes back unchanged.
    QTest::newRow("fits") << Str("http://a.example/") << 100000 << Str("http://a.example/");
    // Nothing fits: without the stop at three characters this never ends.
    QTest::newRow("nothing fits") << Str("http://a.example/") << 0 << Str("...");
    // Text shorter than the three dots comes back as it is, even at zero width.
    QTest::newRow("short text") << Str("ab") << 0 << Str("ab");
}

void tst_frmInput::shortenStatusText()
{
    QFETCH(QString, sText);
    QFETCH(int, lWidth);
    QFETCH(QString, sExpected);

    QCOMPARE(frmInput::ShortenStatusText(sText, AlertFont(false), lWidth), sExpected);
}

void tst_frmInput::screenshot()
{
    QTemporaryDir oDir;
    QVERIFY(oDir.isValid());
    DialogFixture f;
    Setup oSetup;
    // A 200 by 44 logo, a long URL and three wordier questions make the screenshot look like real
    // use.
    oSetup.sLogo = WriteLogo(oDir, QSize(200, 44));
    QVERIFY(!oSetup.sLogo.isEmpty());
    oSetup.sURL = Str("http://weather.example.com/alerts/region/north-america/us/illinois/springfield/"
                      "severe-weather-warnings.html?units=imperial&lang=en");
    oSetup.cQuestions = {{Str("Your user name"), Str("homer"), false},
                         {Str("Your password"), Str("d0nut"), true},
                         {Str("Alert me when the forecast contains"), Str("tornado"), false}};
    QVERIFY(f.Open(oSetup));
    // Waits until the first answer is selected, so that the picture shows the dialog once it has
    // settled.
    QTRY_COMPARE(f.Answer(1)->selectedText(), Str("homer"));

    const QString sPath = SaveScreenshot(f.pForm, Str("frmInput"));
    QVERIFY(!sPath.isEmpty());
    QVERIFY(QFileInfo(sPath).size() > 0);
}

QTEST_MAIN(tst_frmInput)
#include "tst_frmInput.moc"
