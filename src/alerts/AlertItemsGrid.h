#pragma once

#include "AlertWindow.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QTableWidget>

// A value wrapped to a line width: the text with its line breaks (CR LF),
// the number of lines and the widest line, in twips.
struct WrappedValue {
    QString sText;
    int iLines = 1;
    int lWidest = 0;
};

// Breaks a value into lines no wider than lAvailable twips in the font, at
// spaces (a backslash keeps a space inside a word). A word wider than the
// line stands alone and is not cut; explicit line breaks (CR LF) start a new
// line, and blank lines survive.
WrappedValue WrapValue(const QString& sValue, int lAvailable, const QFont& oFont);

// The items of an alert window: name, value and the hidden position column
// that orders the rows. The rows keep each value as it was added; laying
// them out wraps a shown copy.
class AlertItemsGrid : public QTableWidget {
    Q_OBJECT

public:
    struct Layout {
        int lNameWidth = 0;
        int lValueWidth = 0;
        int lHeight = 0;
    };

    explicit AlertItemsGrid(QWidget* pParent);

    // The name gets its ":" here; the value is shown as given.
    void AddItem(const QString& sName, const QString& sValue, int iPosition);
    void RemoveAllItems();
    // In the order shown, names without their ":".
    QList<AlertItem> Items() const;

    // Sizes the name column to the widest name, wraps every value so that a
    // window of half the screen (lMaxWidth) holds it, and sizes the rows.
    // Measured in oFont, in twips; the grid's own size is left to the caller.
    Layout LayoutItems(int lMaxWidth, int lGridLeft, const QFont& oFont);
};
