#pragma once

// "Value history…" of a plugin: its items, and for the chosen one every
// value kept with its time, newest first; a chart over time when the values
// read as numbers (with the item's limits drawn as lines), the difference
// between two versions when they are text, and an export to CSV. The values
// come from the history's worker; the window holds nothing of the plugin.

#include "HistoryStore.h"
#include "ItemLimits.h"

#include <QDialog>
#include <QHash>

class HistoryService;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QAbstractTableModel;
class QTreeView;

class frmValueHistory : public QDialog {
    Q_OBJECT

public:
    // sPluginFile names the plugin (its history key is its file name); its
    // items' limits are read from it when it can be read.
    frmValueHistory(HistoryService& oHistory, const QString& sPluginFile, const QString& sTitle,
                    QWidget* pOwner = nullptr);

    // Values at most this long are compared whole; longer ones by their start.
    static constexpr qsizetype kMaxComparedCharacters = 200000;

    // The chosen item's values as CSV (time, item, value, alerted), written
    // whole or not at all; false when it could not be written.
    bool ExportTo(const QString& sFile) const;
    // The CSV text of the shown values.
    QString CsvText() const;
    // Whether the values of the chosen item are shown as numbers.
    bool ShowsChart() const;
    // True once the chosen item's values have arrived (tests, benchmarks).
    bool IsFilled() const { return bFilled; }

signals:
    // The chosen item's values are in the table (and the chart).
    void filled();

private:
    void ItemsArrived(const QList<HistoryItem>& cItems);
    void ChooseItem(int iIndex);
    void ValuesArrived(int iPosition, const QList<HistoryValue>& cValues);
    void FillChart(const QList<HistoryValue>& cValues, const ItemLimits& oLimits);
    void ShowDifference();
    void Export();

    HistoryService& oHistory;
    QString sPlugin;
    QHash<int, ItemLimits> cLimits;
    QList<HistoryItem> cItems;
    QList<HistoryValue> cValues;
    int iShownPosition = -1;
    bool bFilled = false;
    bool bChart = false;

    QLabel* lblTitle;
    QComboBox* cboItems;
    QTreeView* lstValues;
    QAbstractTableModel* oValuesModel;
    QChart* oChart;
    QChartView* chtValues;
    QTextBrowser* txtDifference;
    QLabel* lblHint;
    QPushButton* cmdExport;
    QPushButton* cmdClose;
};

// Opens the window without blocking the program; it deletes itself when closed.
frmValueHistory* ShowValueHistory(HistoryService& oHistory, const QString& sPluginFile, const QString& sTitle,
                                  QWidget* pOwner);
