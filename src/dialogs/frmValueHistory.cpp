/*
 * Shows the values kept for one plugin in a window of its own: a list of the plugin's items, a
 * table of one item's values, and below it either a chart or a word-by-word difference. The
 * constructor builds the widgets, reads the plugin file's item limits once and asks HistoryService
 * for the items. ItemsArrived fills the item list and chooses the first item. ChooseItem asks for
 * that item's values and drops any answer for an item chosen earlier. ValuesArrived fills the
 * table, decides between chart and difference, and emits filled; Export writes the shown values as
 * CSV.
 */
#include "frmValueHistory.h"

#include "HistoryService.h"
#include "PluginEdits.h"
#include "ScreenTwips.h"
#include "TextDiff.h"
#include "modFormatText.h"
#include "modXPTheme.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <algorithm>

namespace {

// Sizes are in twips and turned into pixels by TwipsToPixelsX/Y, so the window keeps its size in
// relation to the screen's text scale.
constexpr int kWidthTwips = 12000;
constexpr int kHeightTwips = 9000;
constexpr int kMarginTwips = 120;
// What a table cell shows of a long value.
constexpr qsizetype kCellCharacters = 200;

// Converts to local time before formatting, so the table, the difference heading and the chart's
// tooltip all show the same text for a moment.
QString TimeText(const QDateTime& dWhen)
{
    return QLocale::system().toString(dWhen.toLocalTime(), QLocale::ShortFormat);
}

// A value as one line of a table cell.
QString CellText(const QString& sValue)
{
    // Keeps only the first 200 characters and turns control characters such as line breaks and
    // tabs into spaces, so each row stays one line high as setUniformRowHeights expects; 250
    // characters become 200 plus an ellipsis, while exactly 200 get none.
    QString sCell = sValue.left(kCellCharacters);
    for (QChar& c : sCell) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    return sValue.size() > kCellCharacters ? sCell + u'\u2026' : sCell;
}

// Doubles each quote and wraps the whole field in quotes, so commas, quotes and line breaks stay
// inside one field: a"b becomes "a""b".
QString CsvField(const QString& sText)
{
    QString sField = sText;
    sField.replace(u'"', QStringLiteral("\"\""));
    return u'"' + sField + u'"';
}

// Escapes first and then adds the <br> tags; the other order would escape the tags too.
QString HtmlOf(const QString& sText)
{
    QString sHtml = sText.toHtmlEscaped();
    sHtml.replace(u'\n', QStringLiteral("<br>"));
    return sHtml;
}

// The limits of each item of the plugin file, read without changing it.
QHash<int, ItemLimits> LimitsOfItems(const QString& sPluginFile)
{
    // A file that is missing or does not load gives an empty hash, and every item then gets a
    // default-constructed ItemLimits from cLimits.value.
    QHash<int, ItemLimits> cLimits;
    XmlDocument oDocument;
    if (!QFileInfo(sPluginFile).isFile() || !LoadXMLFromFile(oDocument, sPluginFile))
        return cLimits;
    const pugi::xpath_node_set cItems = DataElements(oDocument);
    // The key is the data element's index in the document, matched against HistoryItem::iPosition
    // in ValuesArrived; an element whose item document cannot be had gets no entry.
    for (int i = 0; size_t(i) < cItems.size(); ++i) {
        if (const std::unique_ptr<XmlDocument> oItem = GetXMLItemDocument(DataElementAt(cItems, i)))
            cLimits.insert(i, ReadItemLimits(*oItem));
    }
    return cLimits;
}

// The values as the table shows them, made into text only for the rows in
// sight: ten thousand values cost nothing until they are scrolled to.
class ValuesModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A full reset makes the view drop its rows and selection and ask for everything again.
    void SetValues(const QList<HistoryValue>& cNewValues)
    {
        beginResetModel();
        cValues = cNewValues;
        endResetModel();
    }
    int rowCount(const QModelIndex& oParent) const override
    {
        // A flat table: no valid index has children.
        return oParent.isValid() ? 0 : int(cValues.size());
    }
    int columnCount(const QModelIndex& oParent) const override { return oParent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& oIndex, int iRole) const override
    {
        // Only display text is given; the third column reads "Yes" for an alerted value and stays
        // empty otherwise.
        if (iRole != Qt::DisplayRole || !oIndex.isValid() || oIndex.row() >= cValues.size())
            return {};
        const HistoryValue& oValue = cValues.at(oIndex.row());
        switch (oIndex.column()) {
        case 0:
            return TimeText(oValue.dWhen);
        case 1:
            return CellText(oValue.sValue);
        default:
            return oValue.bAlerted ? QStringLiteral("Yes") : QString();
        }
    }
    QVariant headerData(int iSection, Qt::Orientation eOrientation, int iRole) const override
    {
        if (eOrientation != Qt::Horizontal || iRole != Qt::DisplayRole)
            return {};
        return iSection == 0   ? QStringLiteral("Time")
               : iSection == 1 ? QStringLiteral("Value")
                               : QStringLiteral("Alerted");
    }

private:
    // The model's own list, set through SetValues each time ValuesArrived runs.
    QList<HistoryValue> cValues;
};

} // namespace

// sPlugin keeps only the file name, which is the key under which HistoryService is asked for items
// and values.
frmValueHistory::frmValueHistory(HistoryService& oValueHistory, const QString& sPluginFile,
                                 const QString& sTitle, QWidget* pOwner)
    : QDialog(pOwner, Qt::Window), oHistory(oValueHistory), sPlugin(QFileInfo(sPluginFile).fileName()),
      cLimits(LimitsOfItems(sPluginFile))
{
    setObjectName(QStringLiteral("frmValueHistory"));
    setWindowTitle(QStringLiteral("Value History - ") + sTitle);
    // Not modal, and a Qt::Window with its own frame, so the main window stays usable beside it.
    setModal(false);
    setFont(AlertFont(false));
    UseWhiteBackground(this);
    resize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));

    auto* pLayout = new QVBoxLayout(this);
    const int iMargin = TwipsToPixelsX(kMarginTwips);
    pLayout->setContentsMargins(iMargin, iMargin, iMargin, iMargin);

    lblTitle = new QLabel(sTitle, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Plain text, so a title that holds markup characters is shown as typed.
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setFont(AlertFont(true));
    pLayout->addWidget(lblTitle);

    auto* pItemLine = new QHBoxLayout;
    auto* lblItem = new QLabel(QStringLiteral("&Item:"), this);
    cboItems = new QComboBox(this);
    cboItems->setObjectName(QStringLiteral("cboItems"));
    lblItem->setBuddy(cboItems);
    pItemLine->addWidget(lblItem);
    pItemLine->addWidget(cboItems, 1);
    pLayout->addLayout(pItemLine);

    auto* pSplitter = new QSplitter(Qt::Vertical, this);
    lstValues = new QTreeView(pSplitter);
    lstValues->setObjectName(QStringLiteral("lstValues"));
    lstValues->setRootIsDecorated(false);
    lstValues->setUniformRowHeights(true);
    // Several rows may be chosen, so that ShowDifference can compare two of them.
    lstValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstValues->setSelectionBehavior(QAbstractItemView::SelectRows);
    oValuesModel = new ValuesModel(this);
    lstValues->setModel(oValuesModel);
    // The time column fits its text and the value column takes the rest of the width.
    lstValues->header()->setStretchLastSection(false);
    lstValues->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lstValues->header()->setSectionResizeMode(1, QHeaderView::Stretch);

    // Created without a parent; the chart view it is given to holds it.
    oChart = new QChart;
    oChart->legend()->hide();
    chtValues = new QChartView(oChart, pSplitter);
    chtValues->setObjectName(QStringLiteral("chtValues"));
    chtValues->setRenderHint(QPainter::Antialiasing);
    // A stretch of time dragged out zooms in; the right button zooms out.
    chtValues->setRubberBand(QChartView::HorizontalRubberBand);

    txtDifference = new QTextBrowser(pSplitter);
    txtDifference->setObjectName(QStringLiteral("txtDifference"));
    pSplitter->addWidget(lstValues);
    pSplitter->addWidget(chtValues);
    pSplitter->addWidget(txtDifference);
    // The chart or the difference gets most of the room.
    pSplitter->setStretchFactor(0, 2);
    pSplitter->setStretchFactor(1, 3);
    pSplitter->setStretchFactor(2, 3);
    pSplitter->setSizes({TwipsToPixelsY(2400), TwipsToPixelsY(3600), TwipsToPixelsY(3600)});
    pLayout->addWidget(pSplitter, 1);

    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setTextFormat(Qt::PlainText);
    lblHint->setWordWrap(true);
    pLayout->addWidget(lblHint);

    auto* pButtons = new QHBoxLayout;
    cmdExport = new QPushButton(QStringLiteral("&Export to CSV\u2026"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    pButtons->addWidget(cmdExport);
    pButtons->addStretch(1);
    pButtons->addWidget(cmdClose);
    pLayout->addLayout(pButtons);

    // Both stay hidden until ValuesArrived knows which one suits the values.
    chtValues->hide();
    txtDifference->hide();

    // Choosing another item asks for its values; ItemsArrived blocks this signal while it fills
    // the list.
    connect(cboItems, &QComboBox::currentIndexChanged, this, &frmValueHistory::ChooseItem);
    connect(lstValues->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmValueHistory::ShowDifference);
    connect(cmdExport, &QPushButton::clicked, this, &frmValueHistory::Export);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    ApplyButtonTheme(this);

    // The answer comes later through ItemsArrived; until then the list is empty and the hint
    // blank.
    oHistory.ReadItems(sPlugin, this, [this](const QList<HistoryItem>& cRead) { ItemsArrived(cRead); });
}

// The blocker keeps clear and addItem from calling ChooseItem for each change. An item without a
// description is named by its position counted from one: iPosition 0 shows as "Item 1".
void frmValueHistory::ItemsArrived(const QList<HistoryItem>& cRead)
{
    cItems = cRead;
    const QSignalBlocker oBlock(cboItems);
    cboItems->clear();
    for (const HistoryItem& oItem : std::as_const(cItems))
        cboItems->addItem(oItem.sDescription.isEmpty() ? QStringLiteral("Item %1").arg(oItem.iPosition + 1)
                                                       : oItem.sDescription);
    if (cItems.isEmpty()) {
        lblHint->setText(QStringLiteral("No values have been kept for this plugin yet."));
        bFilled = true;
        emit filled();
        return;
    }
    // setCurrentIndex signals nothing under the blocker, so the first item is chosen by a direct
    // call.
    cboItems->setCurrentIndex(0);
    ChooseItem(0);
}

void frmValueHistory::ChooseItem(int iIndex)
{
    if (iIndex < 0 || iIndex >= cItems.size())
        return;
    // filled is not reported until this item's values arrive, and iShownPosition marks the newest
    // choice, so an older answer is dropped.
    bFilled = false;
    const int iPosition = cItems.at(iIndex).iPosition;
    iShownPosition = iPosition;
    oHistory.ReadValues(sPlugin, iPosition, this, [this, iPosition](const QList<HistoryValue>& cRead) {
        // An answer for an item chosen before the current one is not shown.
        if (iPosition == iShownPosition)
            ValuesArrived(iPosition, cRead);
    });
}

void frmValueHistory::ValuesArrived(int iPosition, const QList<HistoryValue>& cRead)
{
    cValues = cRead;
    static_cast<ValuesModel*>(oValuesModel)->SetValues(cValues);
    int iNumbers = 0;
    for (const HistoryValue& oValue : std::as_const(cValues))
        iNumbers += StartsWithNumber(oValue.sValue) ? 1 : 0;

    // Values that mostly read as numbers are a chart; text is compared.
    bChart = iNumbers > 0 && 2 * iNumbers > cValues.size();
    chtValues->setVisible(bChart);
    // A difference needs at least two values.
    txtDifference->setVisible(!bChart && cValues.size() > 1);
    if (bChart)
        FillChart(cValues, cLimits.value(iPosition));
    lblHint->setText(cValues.isEmpty() ? QStringLiteral("No values have been kept for this item.")
                     : bChart ? QStringLiteral("Drag across the chart to zoom into a stretch of time; "
                                               "the right mouse button zooms out again.")
                              : QStringLiteral("Choose a value to see how it differs from the one before, "
                                               "or two values to compare them."));
    cmdExport->setEnabled(!cValues.isEmpty());
    // Selecting the newest row sets off ShowDifference through selectionChanged, so the newest
    // value is at once compared with the one before it.
    if (!bChart && cValues.size() > 1)
        lstValues->selectionModel()->select(oValuesModel->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    bFilled = true;
    emit filled();
}

void frmValueHistory::FillChart(const QList<HistoryValue>& cShown, const ItemLimits& oLimits)
{
    // Old series and axes go first, so that switching items does not stack charts.
    oChart->removeAllSeries();
    for (QAbstractAxis* pAxis : oChart->axes())
        oChart->removeAxis(pAxis);

    QList<QPointF> cPoints;
    cPoints.reserve(cShown.size());
    // Oldest first, as time runs on the axis.
    for (auto it = cShown.crbegin(); it != cShown.crend(); ++it) {
        if (StartsWithNumber(it->sValue))
            cPoints.append(QPointF(qreal(it->dWhen.toMSecsSinceEpoch()), LeadingNumber(it->sValue)));
    }
    if (cPoints.isEmpty())
        return;
    auto* pSeries = new QLineSeries;
    pSeries->setName(QStringLiteral("Value"));
    // Point markers only while there are at most 200 points.
    pSeries->setPointsVisible(cPoints.size() <= 200);
    // Smooth lines cost more than they show when the points stand this close.
    chtValues->setRenderHint(QPainter::Antialiasing, cPoints.size() <= 2000);
    pSeries->replace(cPoints);
    oChart->addSeries(pSeries);

    auto [itMin, itMax] = std::minmax_element(
        cPoints.cbegin(), cPoints.cend(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    double dLow = itMin->y();
    double dHigh = itMax->y();
    const qreal dFirst = cPoints.first().x();
    // The time range spans at least one second: a single point at t gives an axis from t to t +
    // 1000 ms rather than a range of zero width.
    const qreal dLast = std::max(cPoints.last().x(), dFirst + 1000.0);
    QList<std::pair<QString, double>> cLines;
    // Each limit becomes a dashed line across the whole time range, and the value range widens to
    // take it in.
    if (oLimits.dAbove)
        cLines.append({QStringLiteral("Above"), *oLimits.dAbove});
    if (oLimits.dBelow)
        cLines.append({QStringLiteral("Below"), *oLimits.dBelow});
    for (const auto& [sName, dLimit] : std::as_const(cLines)) {
        auto* pLimit = new QLineSeries;
        pLimit->setName(sName);
        pLimit->setPen(QPen(QColor(200, 40, 40), 1, Qt::DashLine));
        pLimit->append(dFirst, dLimit);
        pLimit->append(dLast, dLimit);
        oChart->addSeries(pLimit);
        dLow = std::min(dLow, dLimit);
        dHigh = std::max(dHigh, dLimit);
    }
    // The padding is 5% of the span; when all values are equal it is 5% of their size but at least
    // 1, so values all at 50 give 47.5 to 52.5 and values all at 0 give -1 to 1.
    const double dPad = dHigh > dLow ? (dHigh - dLow) * 0.05 : std::max(std::abs(dHigh) * 0.05, 1.0);

    auto* pTime = new QDateTimeAxis;
    // Short labels, so that several fit along the axis.
    pTime->setFormat(QStringLiteral("d MMM hh:mm"));
    pTime->setTickCount(6);
    pTime->setRange(QDateTime::fromMSecsSinceEpoch(qint64(dFirst)),
                    QDateTime::fromMSecsSinceEpoch(qint64(dLast)));
    oChart->addAxis(pTime, Qt::AlignBottom);
    auto* pValue = new QValueAxis;
    pValue->setRange(dLow - dPad, dHigh + dPad);
    pValue->setLabelFormat(QStringLiteral("%g"));
    oChart->addAxis(pValue, Qt::AlignLeft);
    // Every series, the limit lines included, is tied to both axes so that all of them share one
    // scale.
    for (QAbstractSeries* pAny : oChart->series()) {
        pAny->attachAxis(pTime);
        pAny->attachAxis(pValue);
    }
    // The time and value under the pointer.
    connect(pSeries, &QLineSeries::hovered, this, [this](const QPointF& oPoint, bool bState) {
        if (!bState) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(),
                           TimeText(QDateTime::fromMSecsSinceEpoch(qint64(oPoint.x()))) + u'\n' +
                               QLocale::system().toString(oPoint.y(), 'g', 15),
                           chtValues);
    });
}

void frmValueHistory::ShowDifference()
{
    // With a chart shown, or with fewer than two values, the difference pane is hidden, so nothing
    // is computed.
    if (bChart || cValues.size() < 2)
        return;
    QList<int> cRows;
    for (const QModelIndex& oRow : lstValues->selectionModel()->selectedRows())
        cRows.append(oRow.row());
    // Sorted so that the first row is the newest chosen, because older values lie further down.
    std::sort(cRows.begin(), cRows.end());
    if (cRows.isEmpty())
        return;
    // One value: against the one before it (the row below); two: the older against the newer.
    const int iNewer = cRows.first();
    // With one row r chosen, row r + 1 is compared to it; with several, only the first and the
    // last count: choosing rows 1, 3 and 5 compares 5 with 1. The bottom row alone has nothing
    // before it.
    const int iOlder = cRows.size() >= 2 ? cRows.last() : iNewer + 1;
    if (iOlder >= cValues.size()) {
        txtDifference->setPlainText(QStringLiteral("This is the first value kept."));
        return;
    }
    const HistoryValue& oOld = cValues.at(iOlder);
    const HistoryValue& oNew = cValues.at(iNewer);
    // Both values are cut to kMaxComparedCharacters before DiffWords, and the note added further
    // down says so.
    const QList<DiffPart> cParts =
        DiffWords(oOld.sValue.left(kMaxComparedCharacters), oNew.sValue.left(kMaxComparedCharacters));
    QString sHtml = u"<p><b>" + TimeText(oOld.dWhen).toHtmlEscaped() + u" \u2192 " +
                    TimeText(oNew.dWhen).toHtmlEscaped() + u"</b></p><p>";
    for (const DiffPart& oPart : cParts) {
        switch (oPart.eKind) {
        case DiffPart::Kind::Same:
            sHtml += HtmlOf(oPart.sText);
            break;
        case DiffPart::Kind::Deleted:
            sHtml += u"<span style=\"background-color:#f8c8c8; text-decoration:line-through\">" +
                     HtmlOf(oPart.sText) + u"</span>";
            break;
        case DiffPart::Kind::Inserted:
            sHtml += u"<span style=\"background-color:#c8f0c8\">" + HtmlOf(oPart.sText) + u"</span>";
            break;
        }
    }
    sHtml += u"</p>";
    if (oOld.sValue.size() > kMaxComparedCharacters || oNew.sValue.size() > kMaxComparedCharacters)
        sHtml += QStringLiteral("<p><i>Only the start of these long values is compared.</i></p>");
    txtDifference->setHtml(sHtml);
}

QString frmValueHistory::CsvText() const
{
    const QString sItem = cboItems->currentText();
    // A header line, then one line per value in the table's order, newest first, each ended by CR
    // LF; the item name comes from the list and is quoted like the value.
    QString sCsv = QStringLiteral("time,item,value,alerted\r\n");
    for (const HistoryValue& oValue : cValues)
        sCsv += oValue.dWhen.toLocalTime().toString(Qt::ISODate) + u',' + CsvField(sItem) + u',' +
                CsvField(oValue.sValue) + u',' + (oValue.bAlerted ? u"yes" : u"no") + u"\r\n";
    return sCsv;
}

bool frmValueHistory::ExportTo(const QString& sFile) const
{
    // QSaveFile replaces the target only on commit; any failed step cancels the write, so an
    // existing file is left as it was.
    QSaveFile oFile(sFile);
    const QByteArray cData = CsvText().toUtf8();
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(cData) != cData.size() || !oFile.commit()) {
        oFile.cancelWriting();
        return false;
    }
    return true;
}

bool frmValueHistory::ShowsChart() const
{
    return bChart;
}

void frmValueHistory::Export()
{
    // A window opened through ShowValueHistory deletes itself on close, which the guard detects.
    QPointer<frmValueHistory> pThis(this);
    const QString sFile = QFileDialog::getSaveFileName(this, QStringLiteral("Export Value History"),
                                                       cboItems->currentText() + QStringLiteral(".csv"),
                                                       QStringLiteral("CSV files (*.csv)"));
    // The dialog ran events of its own: the window may be gone.
    if (!pThis || sFile.isEmpty())
        return;
    // A failed write is reported in the hint line, with the file's name.
    if (!ExportTo(sFile))
        lblHint->setText(u"The values could not be written to " + sFile);
}

// Each call opens a new window, which deletes itself when closed; WA_QuitOnClose off means closing
// it never counts toward ending the program.
frmValueHistory* ShowValueHistory(HistoryService& oHistory, const QString& sPluginFile, const QString& sTitle,
                                  QWidget* pOwner)
{
    auto* pWindow = new frmValueHistory(oHistory, sPluginFile, sTitle, pOwner);
    pWindow->setAttribute(Qt::WA_DeleteOnClose);
    pWindow->setAttribute(Qt::WA_QuitOnClose, false);
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
    return pWindow;
}
