#pragma once

// A read-only box that shows a piece of page text and in which the user
// marks text with the mouse or the keyboard. Everything it tells and takes
// is in positions of its text exactly as given (CR LF counts two), never in
// the positions of the widget underneath.

#include "PageTextMap.h"

#include <QPlainTextEdit>

class PageTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit PageTextBox(QWidget* pParent = nullptr);

    void SetText(const QString& sText);
    const QString& Text() const { return oMap.Page(); }

    // The selection, 0-based; an empty one is the caret.
    qsizetype SelStart() const;
    qsizetype SelLength() const;
    QString SelText() const;
    // Selects iLength characters from iStart (0 for the caret alone) and
    // scrolls them into view.
    void Select(qsizetype iStart, qsizetype iLength);

private:
    PageTextMap oMap;
};
