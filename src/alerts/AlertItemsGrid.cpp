/*
 * Lays out and paints the item table of an alert window. AddItem keeps each value raw in a
 * separate role and orders rows by a hidden position column. LayoutItems later wraps each raw
 * value with WrapValue, writes the wrapped copy as the shown text, and sizes columns and rows in
 * twips. The delegate then paints exactly the lines that copy holds. Callers must run LayoutItems
 * after adding items, or values show unwrapped at the default row height.
 */
#include "AlertItemsGrid.h"

#include "ScreenTwips.h"
#include "modFormatText.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

enum Column { kName = 0, kValue = 1, kPosition = 2 };
// Holds the value as added, so that every layout wraps the original text again rather than the
// copy wrapped last time.
constexpr int kRawValueRole = Qt::UserRole;
constexpr int kCellMarginPixels = 2;

// One shared CR LF string, used both to split lines and to find explicit breaks between words.
const QString& CrLf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

// The lines a cell shows: its CR LF breaks; a stray CR or LF is a space, so
// that a row is never taller in paint than the layout made it.
QStringList ShownLines(const QString& sText)
{
    QStringList cLines = sText.split(CrLf());
    for (QString& sLine : cLines) {
        sLine.replace(u'\r', u' ');
        sLine.replace(u'\n', u' ');
    }
    return cLines;
}

// Paints each cell's lines from its top-left corner, evenly over the row's
// height, so that the rows the layout measured show exactly their lines.
class AlertItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QStringList cLines = ShownLines(index.data(Qt::DisplayRole).toString());
        const QFont oFont = index.data(Qt::FontRole).value<QFont>();
        const QFontMetricsF metrics(oFont);
        // Value rows were sized as 1.1 line heights per wrapped line, so dividing the row by its
        // line count spreads the lines evenly over that height. Names take one line and use the
        // font's own height.
        const double dLineHeight = index.column() == kValue
                                       ? double(option.rect.height()) / double(cLines.size())
                                       : metrics.height();

        pPainter->save();
        pPainter->setFont(oFont);
        pPainter->setPen(option.palette.color(QPalette::Text));
        const double dLeft = option.rect.left() + kCellMarginPixels;
        double dTop = option.rect.top();
        for (const QString& sLine : cLines) {
            pPainter->drawText(QPointF(dLeft, dTop + metrics.ascent()), sLine);
            dTop += dLineHeight;
        }
        pPainter->restore();
    }
};

} // namespace

WrappedValue WrapValue(const QString& sValue, int lAvailable, const QFont& oFont)
{
    WrappedValue oResult;
    QString sText = sValue;
    // Puts a space before each CR LF so that splitting on spaces makes every break the start of
    // the next word. For example, "a\r\n\r\nb" becomes the words "a", "\r\n" and "\r\nb".
    sText.replace(CrLf(), QStringLiteral(" \r\n"));
    QStringList cWords = SplitEscaped(sText, QStringLiteral(" "), QStringLiteral("\\"), true);

    // A value that begins with line breaks begins with blank lines.
    while (cWords.first().startsWith(CrLf())) {
        oResult.sText += CrLf();
        ++oResult.iLines;
        cWords.first().remove(0, CrLf().size());
    }

    QString sBuffer;
    for (qsizetype i = 0; i < cWords.size(); ++i) {
        // The new word joins the line being built; trimming drops the space put in front of the
        // first word of a line.
        sBuffer = TrimSpaces(sBuffer + u' ' + cWords.at(i));
        if (i == cWords.size() - 1) {
            oResult.sText += sBuffer;
            oResult.lWidest = std::max(oResult.lWidest, TextWidthTwips(oFont, sBuffer));
            break;
        }
        const QString& sNext = cWords.at(i + 1);
        // A line ends when the next word would overflow it or when that word starts with a break.
        // Its breaks are then removed, so a word made only of a break becomes empty and yields a
        // blank line. "a\r\n\r\nb" comes out unchanged, with three lines.
        if (TextWidthTwips(oFont, sBuffer + u' ' + sNext) > lAvailable || sNext.startsWith(CrLf())) {
            oResult.sText += sBuffer + CrLf();
            oResult.lWidest = std::max(oResult.lWidest, TextWidthTwips(oFont, sBuffer));
            cWords[i + 1].remove(CrLf());
            sBuffer.clear();
            ++oResult.iLines;
        }
    }
    return oResult;
}

AlertItemsGrid::AlertItemsGrid(QWidget* pParent) : QTableWidget(0, 3, pParent)
{
    setObjectName(QStringLiteral("flxGrid"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A zero minimum lets LayoutItems set rows and columns smaller than the header's default.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    // The position column exists only to sort by.
    setColumnHidden(kPosition, true);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    // The caller sizes the grid to fit its rows, so scroll bars would only take space.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new AlertItemDelegate(this));
    // The window's background shows through, as under its labels. Said in
    // the palette: a style sheet would restyle the table and all its parts
    // for every alert window made, the most of the time a window takes.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette oPalette = palette();
    oPalette.setBrush(QPalette::Base, Qt::transparent);
    setPalette(oPalette);
}

void AlertItemsGrid::AddItem(const QString& sName, const QString& sValue, int iPosition)
{
    const int iRow = rowCount();
    insertRow(iRow);

    // An empty name stays empty rather than showing a lone ":".
    auto* pName = new QTableWidgetItem(sName.isEmpty() ? QString() : sName + u':');
    pName->setFont(AlertFont(false));
    setItem(iRow, kName, pName);

    auto* pValue = new QTableWidgetItem(sValue);
    pValue->setData(kRawValueRole, sValue);
    pValue->setFont(AlertFont(true));
    setItem(iRow, kValue, pValue);

    auto* pPosition = new QTableWidgetItem;
    // Stored as a number, so sorting orders 10 after 9.
    pPosition->setData(Qt::DisplayRole, iPosition);
    setItem(iRow, kPosition, pPosition);

    // Sorting after each insertion keeps rows in position order whatever order items arrive in.
    sortItems(kPosition, Qt::AscendingOrder);
}

void AlertItemsGrid::RemoveAllItems()
{
    setRowCount(0);
}

QList<AlertItem> AlertItemsGrid::Items() const
{
    QList<AlertItem> cItems;
    for (int iRow = 0; iRow < rowCount(); ++iRow) {
        QString sName = item(iRow, kName)->text();
        // Drops the ":" that AddItem appended; an empty name stays empty.
        sName.chop(1);
        cItems.append({sName, item(iRow, kValue)->data(kRawValueRole).toString(),
                       item(iRow, kPosition)->data(Qt::DisplayRole).toInt()});
    }
    return cItems;
}

AlertItemsGrid::Layout AlertItemsGrid::LayoutItems(int lMaxWidth, int lGridLeft, const QFont& oFont)
{
    Layout oLayout;
    for (int iRow = 0; iRow < rowCount(); ++iRow)
        oLayout.lNameWidth =
            std::max(oLayout.lNameWidth, TextWidthTwips(oFont, item(iRow, kName)->text()) + 225);

    // The value column gets what is left after the name column, both grid margins and 720 twips.
    // With lMaxWidth 9600, names 1500 and lGridLeft 120, that is 9600 - 2460 = 7140.
    const int lAvailable = lMaxWidth - (oLayout.lNameWidth + 2 * lGridLeft + 720);
    const int lLineHeight = TextHeightTwips(oFont, QStringLiteral("1"));
    for (int iRow = 0; iRow < rowCount(); ++iRow) {
        QTableWidgetItem* pValue = item(iRow, kValue);
        const WrappedValue oWrapped = WrapValue(pValue->data(kRawValueRole).toString(), lAvailable, oFont);
        pValue->setText(oWrapped.sText);
        if (oLayout.lValueWidth < oWrapped.lWidest)
            oLayout.lValueWidth = oWrapped.lWidest + 200;
        // Rows are 1.1 line heights per line, truncated. With a 240-twip line and 3 lines, that
        // gives 792 twips.
        const int lRowHeight = int(lLineHeight * 1.1 * oWrapped.iLines);
        setRowHeight(iRow, TwipsToPixelsY(lRowHeight));
        oLayout.lHeight += lRowHeight;
    }
    setColumnWidth(kName, TwipsToPixelsX(oLayout.lNameWidth));
    setColumnWidth(kValue, TwipsToPixelsX(oLayout.lValueWidth));
    return oLayout;
}
