#include "PageTextBox.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>

PageTextBox::PageTextBox(QWidget* pParent) : QPlainTextEdit(pParent)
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
}

void PageTextBox::SetText(const QString& sText)
{
    oMap = PageTextMap(sText);
    setPlainText(oMap.Shown());
    Select(0, 0);
}

qsizetype PageTextBox::SelStart() const
{
    return oMap.ToPage(textCursor().selectionStart());
}

qsizetype PageTextBox::SelLength() const
{
    return oMap.ToPage(textCursor().selectionEnd()) - SelStart();
}

QString PageTextBox::SelText() const
{
    return Text().mid(SelStart(), SelLength());
}

void PageTextBox::Select(qsizetype iStart, qsizetype iLength)
{
    const qsizetype iEnd = std::clamp<qsizetype>(iStart + std::max<qsizetype>(iLength, 0), 0, Text().size());
    iStart = std::clamp<qsizetype>(iStart, 0, iEnd);
    QTextCursor oCursor(document());
    oCursor.setPosition(int(oMap.ToShown(iStart)));
    if (iEnd > iStart)
        oCursor.setPosition(int(oMap.ToShown(iEnd)), QTextCursor::KeepAnchor);
    setTextCursor(oCursor);
    ensureCursorVisible();
}
