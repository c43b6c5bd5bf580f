#pragma once

// Positions in a page's text and in the text widget that shows it.
//
// The markers of an item are cut from the page text exactly as the download
// returned it, because the engine later searches that same text. A Qt text
// document keeps every line break as one paragraph separator, so a CR LF of
// the page is one position in the widget and two in the page. This class
// makes the text the widget shows and turns positions both ways; the page
// text itself is never read back from the widget.
//
// What the widget shows, position by position:
// - a CR LF: one line break;
// - every other character that a Qt document takes for a line break (a lone
//   CR or LF, U+2029 and Qt's two frame marks): one line break;
// - every other character, a tab, a NUL and each half of a character outside
//   the Basic Multilingual Plane included: itself.
// A document spends far more on each line than on each character, and lays
// out a whole line at once; a page of millions of empty lines, or of one
// line of megabytes, would freeze the window. So a line break that would end
// a very short line on a page of very many lines is shown as the symbol
// U+21B5 in the line instead, and a very long line is broken for the eye
// after at most kMaxShownLine characters by an extra line break that stands
// for no character of the page.

#include <QString>
#include <QStringView>
#include <vector>

class PageTextMap {
public:
    // The widget shows at most this many lines ...
    static constexpr qsizetype kMaxShownLines = 50000;
    // ... of at most this many characters.
    static constexpr qsizetype kMaxShownLine = 2000;
    static constexpr char16_t kFoldedLineBreak = 0x21B5;

    PageTextMap() = default;
    explicit PageTextMap(const QString& sPage);

    const QString& Page() const { return sPage; }
    const QString& Shown() const { return sShown; }

    // A widget position as a page position.
    qsizetype ToPage(qsizetype iShown) const;
    // A page position as a widget position; the middle of a CR LF counts as
    // the end of its line break, the place of a break for the eye as the
    // start of the next line.
    qsizetype ToShown(qsizetype iPage) const;

private:
    // From here on, widget and page positions move together again.
    struct Sync {
        qsizetype iShown;
        qsizetype iPage;
    };

    QString sPage;
    QString sShown;
    std::vector<Sync> cSyncs; // increasing in both positions
};
