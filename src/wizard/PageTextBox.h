#pragma once

// A read-only box that shows a piece of page text and in which the user
// marks text with the mouse or the keyboard. Everything it tells and takes
// is in positions of its text exactly as given (CR LF counts two), never in
// the positions of the widget underneath.
//
// A page of megabytes goes into the box piece by piece, with the window's
// events running between the pieces and a note saying how far it got: put
// in at once it would hold the window for a second or more. A selection
// asked for meanwhile is made once the whole text is in.

#include "PageTextMap.h"

#include <QPlainTextEdit>
#include <QTimer>

class QLabel;

class PageTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit PageTextBox(QWidget* pParent = nullptr);

    void SetText(const QString& sText);
    const QString& Text() const { return oMap.Page(); }
    // Whether the text is still going in.
    bool IsLoading() const { return iLoaded < oMap.Shown().size(); }

    // The selection, 0-based; an empty one is the caret.
    qsizetype SelStart() const;
    qsizetype SelLength() const;
    QString SelText() const;
    // Selects iLength characters from iStart (0 for the caret alone) and
    // scrolls them into view.
    void Select(qsizetype iStart, qsizetype iLength);

    // The characters of shown text put in with one piece.
    static constexpr qsizetype kPieceChars = 256 * 1024;

signals:
    // The text started or finished going in.
    void loadingChanged(bool bLoading);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void LoadNextPiece();
    void ShowProgress();

    PageTextMap oMap;
    qsizetype iLoaded = 0;
    qsizetype iPendingStart = 0;
    qsizetype iPendingLength = 0;
    QTimer tmrLoad;
    QLabel* lblProgress;
};
