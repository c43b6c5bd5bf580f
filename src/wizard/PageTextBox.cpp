/*
 * A read-only plain-text box fills itself with a mapped page, piece by piece from a zero-delay
 * timer, and shows a progress label meanwhile. Positions pass through PageTextMap between page
 * text and shown text. While loading, selections are held as pending values and applied once the
 * last piece is in, and then loadingChanged(false) is emitted.
 */
#include "PageTextBox.h"

#include <QFontDatabase>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>

PageTextBox::PageTextBox(QWidget* pParent) : QPlainTextEdit(pParent), lblProgress(new QLabel(this))
{
    setReadOnly(true);
    // Read-only, yet with a caret the keyboard moves and selects with.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
    // HTML reads best with its columns lined up.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setAutoFillBackground(true);
    lblProgress->setStyleSheet(
        QStringLiteral("QLabel { background: rgb(255, 250, 215); color: rgb(64, 64, 64);"
                       " border: 1px solid rgb(214, 200, 140); padding: 3px 8px; }"));
    lblProgress->hide();
    tmrLoad.setSingleShot(true);
    // A zero interval runs each piece once the pending window events have been handled.
    tmrLoad.setInterval(0);
    connect(&tmrLoad, &QTimer::timeout, this, &PageTextBox::LoadNextPiece);
}

void PageTextBox::SetText(const QString& sText)
{
    const bool bWasLoading = IsLoading();
    // Stopped first so that no piece of the old text lands in the new document.
    tmrLoad.stop();
    oMap = PageTextMap(sText);
    const QString& sShown = oMap.Shown();
    // The first piece goes in at once: for 600,000 shown characters, 262,144 now, then 262,144 and
    // 75,712 from the timer.
    iLoaded = std::min(sShown.size(), kPieceChars);
    setPlainText(sShown.left(iLoaded));
    iPendingStart = iPendingLength = 0;
    // While loading, this clears the pending selection and still puts the caret at 0, which the
    // first piece already holds.
    Select(0, 0);
    if (IsLoading()) {
        ShowProgress();
        tmrLoad.start();
    } else {
        lblProgress->hide();
    }
    if (IsLoading() != bWasLoading)
        emit loadingChanged(IsLoading());
}

void PageTextBox::LoadNextPiece()
{
    const QString& sShown = oMap.Shown();
    const qsizetype iPiece = std::min(sShown.size() - iLoaded, kPieceChars);
    // A cursor of its own: the caret or selection the user may have made
    // meanwhile stays where it is.
    QTextCursor oEnd(document());
    oEnd.movePosition(QTextCursor::End);
    oEnd.insertText(sShown.mid(iLoaded, iPiece));
    iLoaded += iPiece;
    if (IsLoading()) {
        ShowProgress();
        tmrLoad.start();
        return;
    }
    lblProgress->hide();
    // A pending caret at 0 needs nothing: it is there already.
    if (iPendingStart > 0 || iPendingLength > 0)
        Select(iPendingStart, iPendingLength);
    emit loadingChanged(false);
}

void PageTextBox::ShowProgress()
{
    const qsizetype iTotal = std::max<qsizetype>(oMap.Shown().size(), 1);
    // For example, 262,144 of 600,000 loaded shows 43 %.
    lblProgress->setText(QStringLiteral("Showing the page: %1 %").arg(iLoaded * 100 / iTotal));
    lblProgress->adjustSize();
    const QRect oViewport = viewport()->geometry();
    lblProgress->move(oViewport.right() - lblProgress->width() - 8, oViewport.top() + 8);
    lblProgress->show();
    lblProgress->raise();
}

void PageTextBox::resizeEvent(QResizeEvent* pEvent)
{
    QPlainTextEdit::resizeEvent(pEvent);
    if (lblProgress->isVisible())
        ShowProgress();
}

qsizetype PageTextBox::SelStart() const
{
    // While loading, the pending selection is reported, clamped to the page text; a pending caret
    // at 0 falls through to the real cursor.
    if (IsLoading() && (iPendingStart > 0 || iPendingLength > 0))
        return std::clamp<qsizetype>(iPendingStart, 0, Text().size());
    return oMap.ToPage(textCursor().selectionStart());
}

qsizetype PageTextBox::SelLength() const
{
    if (IsLoading() && (iPendingStart > 0 || iPendingLength > 0))
        return std::clamp<qsizetype>(iPendingLength, 0, Text().size() - SelStart());
    return oMap.ToPage(textCursor().selectionEnd()) - SelStart();
}

QString PageTextBox::SelText() const
{
    return Text().mid(SelStart(), SelLength());
}

void PageTextBox::Select(qsizetype iStart, qsizetype iLength)
{
    if (IsLoading()) {
        iPendingStart = iStart;
        iPendingLength = iLength;
        if (iStart > 0 || iLength > 0)
            return;
    }
    // A negative length counts as 0 and the end is clamped: Select(90, 20) on 100 characters
    // selects 90 to 100.
    const qsizetype iEnd = std::clamp<qsizetype>(iStart + std::max<qsizetype>(iLength, 0), 0, Text().size());
    iStart = std::clamp<qsizetype>(iStart, 0, iEnd);
    QTextCursor oCursor(document());
    oCursor.setPosition(int(oMap.ToShown(iStart)));
    if (iEnd > iStart)
        oCursor.setPosition(int(oMap.ToShown(iEnd)), QTextCursor::KeepAnchor);
    setTextCursor(oCursor);
    ensureCursorVisible();
}
