#include "frmInput.h"

#include "PictureBoxWidget.h"
#include "ScreenTwips.h"
#include "WindowFrame.h"
#include "modImage.h"
#include "modXPTheme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <algorithm>

namespace {

// Designed sizes and margins, in twips. Sizes that hold text grow when the
// desktop's font needs more room than the design allowed.
constexpr int kLogoLeft = 120;
constexpr int kLogoTop = 120;
constexpr int kLabelLeft = 120;
constexpr int kLabelHeight = 195;
constexpr int kGridLeft = 120;
constexpr int kMinRowHeight = 300;
constexpr int kAnswerColumnWidth = 3200;
constexpr int kAnswerBoxHeight = 195;
constexpr int kCheckBoxLeft = 120;
constexpr int kCheckBoxHeight = 255;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr int kSaveLeft = 120;
constexpr int kStatusBarHeight = 300;
constexpr int kStatusMargin = 120;
// What the window manager's frame takes of the dialog's size: the borders
// and the caption bar. The layout sizes the whole window, as it is placed.
constexpr int kFrameWidth = 90;
constexpr int kFrameHeight = 90 + 270;

// Asterisks rather than the style's bullets: the dialog shows "*" for every
// character of a masked answer.
const QString& AnswerBoxStyle()
{
    static const QString sStyle = QStringLiteral(
        "QLineEdit { border: 1px solid rgb(160, 160, 160); padding: 0px 2px; background: white;"
        " lineedit-password-character: 42; }"
        "QLineEdit:focus { border-color: rgb(0, 120, 215); }");
    return sStyle;
}

} // namespace

// Marks one of our own handlers as running. The owner may call Destroy from
// inside it (OnInputFormOk is called from the Ok button's click); the dialog
// must outlive the handler and the button that started it, so the deletion
// waits until the outermost handler has returned.
class frmInput::HandlerScope {
public:
    explicit HandlerScope(frmInput& oForm) : oForm(oForm) { ++oForm.iHandlerDepth; }
    ~HandlerScope()
    {
        if (--oForm.iHandlerDepth == 0 && oForm.bDestroying)
            oForm.deleteLater();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    frmInput& oForm;
};

frmInput::frmInput(QNetworkAccessManager& oTransfer)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), oTransfer(oTransfer),
      picLogo(new PictureBoxWidget(QSize(1185, 135), this)),
      lblInstruction(new QLabel(QStringLiteral("Please enter the following details:"), this)),
      grdQuestions(new QTableWidget(0, 2, this)),
      chkDoNotAskAgain(new QCheckBox(QStringLiteral("Do &not ask me again"), this)),
      cmdSave(new QPushButton(QStringLiteral("&Save..."), this)),
      cmdOk(new QPushButton(QStringLiteral("&Ok"), this)),
      cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this)), statBar(new QStatusBar(this)),
      lblStatus(new QLabel(statBar))
{
    setObjectName(QStringLiteral("frmInput"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setSizeGripEnabled(false);
    // A fixed border, and no minimise, maximise or close box: the dialog ends
    // with its buttons.
    KeepFixedFrame(this, false, false);
    UseWhiteBackground(this);
    setFont(AlertFont(false));

    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->MoveToTwips(kLogoLeft, kLogoTop);

    lblInstruction->setObjectName(QStringLiteral("lblInstruction"));
    lblInstruction->setTextFormat(Qt::PlainText);

    grdQuestions->setObjectName(QStringLiteral("grdQuestions"));
    grdQuestions->horizontalHeader()->hide();
    grdQuestions->verticalHeader()->hide();
    grdQuestions->verticalHeader()->setMinimumSectionSize(1);
    grdQuestions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdQuestions->setSelectionMode(QAbstractItemView::NoSelection);
    // The answer boxes take the keyboard; the grid only frames them.
    grdQuestions->setFocusPolicy(Qt::NoFocus);
    grdQuestions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdQuestions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdQuestions->setWordWrap(false);
    grdQuestions->setTextElideMode(Qt::ElideNone);
    grdQuestions->setStyleSheet(QStringLiteral(
        "QTableWidget { border: 1px solid rgb(160, 160, 160); gridline-color: rgb(208, 208, 208); }"));

    chkDoNotAskAgain->setObjectName(QStringLiteral("chkDoNotAskAgain"));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOk->setDefault(true);

    statBar->setObjectName(QStringLiteral("statBar"));
    statBar->setSizeGripEnabled(false);
    // On a white window the bar needs a line to set the address apart.
    statBar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid rgb(208, 208, 208); }"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    statBar->addWidget(lblStatus, 1);

    connect(cmdOk, &QPushButton::clicked, this, [this] {
        HandlerScope oScope(*this);
        Ok();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        HandlerScope oScope(*this);
        Cancel();
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        HandlerScope oScope(*this);
        SaveAnswers();
    });
    connect(chkDoNotAskAgain, &QCheckBox::toggled, this, &frmInput::DoNotAskAgainToggled);

    ApplyButtonTheme(this);
}

frmInput::~frmInput() = default;

void frmInput::SetTitle(const QString& sNewTitle)
{
    QuestionsForm::SetTitle(sNewTitle);
    setWindowTitle(sNewTitle);
}

void frmInput::SetURL(const QString& sNewURL)
{
    QuestionsForm::SetURL(sNewURL);
    // Shortened to the dialog's width when it is laid out; the whole address
    // stays within reach.
    lblStatus->setText(sNewURL);
    lblStatus->setToolTip(sNewURL);
}

void frmInput::SetDoNotAskAgain(bool bValue)
{
    QuestionsForm::SetDoNotAskAgain(bValue);
    chkDoNotAskAgain->setChecked(bValue);
    DoNotAskAgainToggled(bValue);
}

void frmInput::SetLogo(const QString& sLoadFilename, const QString& sSaveFilename)
{
    QuestionsForm::SetLogo(sLoadFilename, sSaveFilename);
    ShowImage(oTransfer, *picLogo, sLoadFilename, sSaveFilename, false);
}

void frmInput::AddQuestion(const QString& sText, const QString& sAnswer, bool bMasked)
{
    QuestionsForm::AddQuestion(sText, sAnswer, bMasked);

    const int iRow = grdQuestions->rowCount();
    grdQuestions->insertRow(iRow);
    grdQuestions->setItem(iRow, 0, new QTableWidgetItem(sText + u':'));
    // The answer box covers this cell; a masked answer must not be readable
    // underneath it.
    grdQuestions->setItem(iRow, 1, new QTableWidgetItem(bMasked ? QString() : sAnswer));

    auto* pBox = new QLineEdit(this);
    pBox->setObjectName(QStringLiteral("txtAnswer") + QString::number(iRow + 1));
    pBox->setStyleSheet(AnswerBoxStyle());
    if (bMasked)
        pBox->setEchoMode(QLineEdit::Password);
    pBox->setText(sAnswer);
    pBox->setCursorPosition(int(sAnswer.size()));
    pBox->installEventFilter(this);
    txtAnswer.append(pBox);
}

void frmInput::Initialize(bool bNewIsEdit, bool bNewReadOnly)
{
    QuestionsForm::Initialize(bNewIsEdit, bNewReadOnly);
    if (bNewReadOnly) {
        cmdSave->setEnabled(false);
        chkDoNotAskAgain->setEnabled(false);
    }
    LayoutDialog();
}

void frmInput::DoNotAskAgainToggled(bool bTicked)
{
    // Saving the answers is part of not being asked again: Ok saves them then.
    cmdSave->setEnabled(!bTicked && !IsReadOnly());
}

void frmInput::LayoutDialog()
{
    const auto px = [](int lTwips) { return TwipsToPixelsX(lTwips); };
    const auto py = [](int lTwips) { return TwipsToPixelsY(lTwips); };

    // The logo box has sized itself to its picture (or kept its design size).
    const QSize oLogo = picLogo->TwipsSize();

    const QFontMetrics oMetrics(font());
    const int lLabelTop = picLogo->TopTwips() * 2 + oLogo.height();
    const int lLabelWidth = TextWidthTwips(lblInstruction->font(), lblInstruction->text());
    const int lLabelHeight =
        std::max(kLabelHeight, TextHeightTwips(lblInstruction->font(), lblInstruction->text()));
    // One pixel to spare: twips rounded back to pixels may lose one.
    lblInstruction->setGeometry(px(kLabelLeft), py(lLabelTop), px(lLabelWidth) + 1, py(lLabelHeight));

    // An answer box holds one line of text inside its border and padding; a
    // row holds an answer box with room above and below.
    const int lBoxHeight = std::max(kAnswerBoxHeight, PixelsToTwipsY(oMetrics.height() + 4));
    const int lRowHeight = std::max(kMinRowHeight, lBoxHeight + PixelsToTwipsY(4));

    const int lGridTop = lLabelTop + lLabelHeight + 90;
    int lQuestionWidth = 0;
    for (int iRow = 0; iRow < grdQuestions->rowCount(); ++iRow)
        lQuestionWidth = std::max(lQuestionWidth,
                                  TextWidthTwips(grdQuestions->font(), grdQuestions->item(iRow, 0)->text()));
    const int lQuestionColumn = lQuestionWidth + 180;
    const int lGridWidth = lQuestionColumn + kAnswerColumnWidth;
    const int lGridHeight = grdQuestions->rowCount() * lRowHeight;

    grdQuestions->setColumnWidth(0, px(lQuestionColumn));
    grdQuestions->setColumnWidth(1, px(kAnswerColumnWidth));
    for (int iRow = 0; iRow < grdQuestions->rowCount(); ++iRow)
        grdQuestions->setRowHeight(iRow, py(lRowHeight));
    // The columns fill the grid exactly; its border comes on top, so that no
    // scrolling is ever needed.
    const int iFrame = grdQuestions->frameWidth();
    grdQuestions->setGeometry(px(kGridLeft), py(lGridTop),
                              px(lQuestionColumn) + px(kAnswerColumnWidth) + 2 * iFrame,
                              grdQuestions->rowCount() * py(lRowHeight) + 2 * iFrame);

    int iWidestButton = 0;
    for (const QPushButton* pButton : {cmdSave, cmdOk, cmdCancel})
        iWidestButton = std::max(iWidestButton, pButton->sizeHint().width());
    const int lButtonWidth = std::max(kButtonWidth, PixelsToTwipsX(iWidestButton));
    // The last term keeps the three buttons apart when a large desktop font
    // has widened them; at the designed sizes the grid of any real question
    // is wider already.
    lWidth = std::max({lGridWidth + 2 * kGridLeft + 120, TextWidthTwips(font(), Title()),
                       oLogo.width() + 2 * picLogo->LeftTwips() + 120, lLabelWidth + 2 * kLabelLeft + 120,
                       kSaveLeft + 3 * lButtonWidth + 2 * 150 + 150}) +
             120;

    lblStatus->setText(ShortenStatusText(URL(), lblStatus->font(), lWidth));

    const int lCheckTop = lGridTop + lGridHeight + 120;
    const QSize oCheckHint = chkDoNotAskAgain->sizeHint();
    const int lCheckHeight = std::max(kCheckBoxHeight, PixelsToTwipsY(oCheckHint.height()));
    chkDoNotAskAgain->setGeometry(px(kCheckBoxLeft), py(lCheckTop), oCheckHint.width(), py(lCheckHeight));

    const int lButtonTop = lGridTop + lGridHeight + 150 + lCheckHeight + 120;
    const int lCancelLeft = lWidth - lButtonWidth - 150 - 120;
    const int lOkLeft = lCancelLeft - lButtonWidth - 150;
    cmdCancel->setGeometry(px(lCancelLeft), py(lButtonTop), px(lButtonWidth), py(kButtonHeight));
    cmdOk->setGeometry(px(lOkLeft), py(lButtonTop), px(lButtonWidth), py(kButtonHeight));
    cmdSave->setGeometry(px(kSaveLeft), py(lButtonTop), px(lButtonWidth), py(kButtonHeight));

    lHeight = lButtonTop + kButtonHeight + 150 + 270 + 120 + kStatusBarHeight;

    const int iClientWidth = px(lWidth - kFrameWidth);
    const int iClientHeight = py(lHeight - kFrameHeight);
    setFixedSize(iClientWidth, iClientHeight);
    statBar->setGeometry(0, iClientHeight - py(kStatusBarHeight), iClientWidth, py(kStatusBarHeight));

    // Answer box n over row n of the answer column. The cell is found in
    // pixels, where the grid really put it; the box keeps one pixel clear of
    // the cell's edges and stays off its grid lines (right and bottom), so
    // that it sits inside the grid's frame rather than across it.
    const int iBoxHeight = py(lBoxHeight);
    const int iCellLeft = grdQuestions->x() + iFrame + grdQuestions->columnViewportPosition(1);
    const int iBoxWidth = grdQuestions->columnWidth(1) - 3;
    QWidget* pPrevious = nullptr;
    for (int i = 0; i < txtAnswer.size(); ++i) {
        QLineEdit* pBox = txtAnswer.at(i);
        const int iCellTop = grdQuestions->y() + iFrame + grdQuestions->rowViewportPosition(i);
        const int iInside = grdQuestions->rowHeight(i) - 1;
        pBox->setGeometry(iCellLeft + 1, iCellTop + (iInside - iBoxHeight) / 2, iBoxWidth, iBoxHeight);
        pBox->raise();
        if (pPrevious)
            setTabOrder(pPrevious, pBox);
        pPrevious = pBox;
    }
    if (pPrevious)
        setTabOrder(pPrevious, chkDoNotAskAgain);
    setTabOrder(chkDoNotAskAgain, cmdSave);
    setTabOrder(cmdSave, cmdOk);
    setTabOrder(cmdOk, cmdCancel);

    if (!bLaidOut)
        CentreOnScreen();
    bLaidOut = true;
}

void frmInput::CentreOnScreen()
{
    const QRect oScreen = ScreenTwips();
    const int lLeft = oScreen.left() + (oScreen.width() - lWidth) / 2;
    const int lTop = oScreen.top() + (oScreen.height() - lHeight) / 2;
    move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
}

QString frmInput::ShortenStatusText(const QString& sText, const QFont& oFont, int lDialogWidth)
{
    return ShortenText(sText, [&](const QString& sShown) {
        return TextWidthTwips(oFont, sShown) + kStatusMargin <= lDialogWidth;
    });
}

void frmInput::Show()
{
    if (!bLaidOut)
        LayoutDialog();
    show();
    raise();
    activateWindow();
}

void frmInput::Destroy()
{
    if (bDestroying)
        return;
    bDestroying = true;
    hide();
    // From inside one of our handlers the scope hands the dialog to
    // deleteLater once the handler returns; from anywhere else it can go now,
    // which also covers the owner letting go of it after the event loop has
    // ended, when a deleteLater would never run.
    if (iHandlerDepth == 0)
        delete this;
}

void frmInput::reject()
{
    if (bDestroying || !isVisible())
        return;
    HandlerScope oScope(*this);
    Cancel();
}

void frmInput::closeEvent(QCloseEvent* pEvent)
{
    // Closed by the window manager (Alt+F4 and the like): the owner waits for
    // Ok or Cancel, so a close while the dialog is up is a Cancel.
    if (!bDestroying && isVisible()) {
        HandlerScope oScope(*this);
        Cancel();
    }
    pEvent->accept();
}

QString frmInput::AnswerText(int iIndex) const
{
    if (iIndex < 0 || iIndex >= txtAnswer.size())
        return {};
    return txtAnswer.at(iIndex)->text();
}

bool frmInput::IsDoNotAskAgainTicked() const
{
    return chkDoNotAskAgain->isChecked();
}

bool frmInput::ConfirmSave()
{
    // After Ok the dialog is already hidden: the box then stands on its own
    // rather than as the child of a window the user cannot see.
    QMessageBox oBox(QMessageBox::Question, windowTitle(), SaveConfirmationText(),
                     QMessageBox::Yes | QMessageBox::No, isVisible() ? this : nullptr);
    oBox.setObjectName(QStringLiteral("frmInputConfirmSave"));
    oBox.setDefaultButton(QMessageBox::Yes);
    return oBox.exec() == QMessageBox::Yes;
}

void frmInput::HideView()
{
    hide();
}

void frmInput::ShowView()
{
    show();
    raise();
    activateWindow();
}

void frmInput::CloseView()
{
    // Only hidden: the owner reads the answers after Ok, then calls Destroy.
    hide();
}

bool frmInput::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WindowActivate && !bActivated) {
        bActivated = true;
        if (!txtAnswer.isEmpty())
            txtAnswer.first()->setFocus(Qt::OtherFocusReason);
    }
    return QDialog::event(pEvent);
}

bool frmInput::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::FocusIn) {
        auto* pBox = qobject_cast<QLineEdit*>(pWatched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(pEvent)->reason();
        // Coming back from another window or a context menu keeps the caret
        // where the user left it.
        if (pBox && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Queued: a mouse click places the caret after the focus has
            // arrived, which would undo a selection made now.
            QMetaObject::invokeMethod(
                pBox, [pBox] { pBox->selectAll(); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
