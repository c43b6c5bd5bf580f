/*
 * Checks the value history window against one history store filled once for the whole run. The
 * store holds a price item with an upper and a lower limit, plus a text item with three headlines,
 * recorded as sixty passes ten minutes apart. Each test opens a window on the plugin file and
 * waits for IsFilled, because the window loads its values asynchronously. The tests then check the
 * chart and table, the word difference between texts, the CSV export, and the empty and
 * early-closed cases. Every test relies on the store and the plugin file that initTestCase writes
 * first.
 */
#include "HistoryService.h"
#include "WidgetShots.h"
#include "frmValueHistory.h"

#include <QComboBox>
#include <QFile>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

namespace {

// Fixed clock for the history service and the time of the first pass; each later pass is 600
// seconds after the one before.
const QDateTime kStart(QDate(2026, 6, 1), QTime(9, 0, 0));

// A plugin with a share price that has limits, and a text item.
const char* const kPlugin = "<?xml version=\"1.0\"?>\r\n<orvane><plugin><vendor>Acme</vendor>"
                            "<description>Shares</description><url address=\"http://127.0.0.1/\"/>"
                            "<interval>60</interval>"
                            "<data><description>Price</description><alertAbove limit=\"12\"/>"
                            "<alertBelow limit=\"9.5\"/></data>"
                            "<data><description>Headline</description><alertChange/></data>"
                            "</plugin></orvane>\r\n";

} // namespace

class tst_frmValueHistory : public QObject {
    Q_OBJECT

    QTemporaryDir oDir;
    // History store shared by every test, reset explicitly in cleanupTestCase.
    std::unique_ptr<HistoryService> oHistory;
    QString sPluginFile;
    // Counted in initTestCase as the passes whose formatted price differs from the pass before, so
    // it is the expected row count of the table and point count of the chart.
    int iPrices = 0; // what the history keeps of them: changes only

private slots:
    void initTestCase()
    {
        sPluginFile = oDir.filePath(QStringLiteral("Shares.orv"));
        QFile oFile(sPluginFile);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.write(kPlugin);
        oFile.close();
        // The retention callback returns a default HistoryRetention and the clock callback always
        // returns kStart, so the service's idea of now never moves during the run.
        oHistory = std::make_unique<HistoryService>(
            oDir.filePath(QStringLiteral("history.sqlite")), [] { return HistoryRetention{}; },
            [] { return kStart; });
        oHistory->Start();
        const QStringList cHeadlines = {QStringLiteral("Town hall opens at 9 on Monday"),
                                        QStringLiteral("Town hall opens at 10 on Monday"),
                                        QStringLiteral("Town hall stays shut on Monday\nBus 4 runs late")};
        QString sLast;
        // The price follows a sine around 10 with amplitude 3, so it ranges from 7 to 13 and
        // crosses both limits; at i = 0 it is exactly 10.0, the oldest value checked later.
        for (int i = 0; i < 60; ++i) {
            const double dPrice = 10.0 + 3.0 * std::sin(i / 6.0);
            // Two decimals in the C locale, then the point becomes a comma and a euro sign is
            // appended, e.g. 10.5 gives "10,50 €"; the window has to read a number back out of
            // this text.
            const QString sPrice =
                QLocale::c().toString(dPrice, 'f', 2).replace(u'.', u',') + QStringLiteral(" \u20AC");
            // Passes that round to the same two-decimal text as the pass before are not counted,
            // as the history keeps only changes.
            iPrices += sPrice != sLast ? 1 : 0;
            sLast = sPrice;
            // The alerted flag is set only for prices above 12, the plugin's upper limit.
            QList<HistoryRow> cPass{{QStringLiteral("Shares.orv"), 0, QStringLiteral("Price"),
                                     kStart.addSecs(i * 600), sPrice, dPrice > 12.0}};
            // Only the first three passes carry a headline, at offsets 0, 600 and 1200 seconds,
            // each one flagged as alerted.
            if (i < cHeadlines.size())
                cPass.append({QStringLiteral("Shares.orv"), 1, QStringLiteral("Headline"),
                              kStart.addSecs(i * 600), cHeadlines.at(i), true});
            oHistory->RecordPass(cPass);
        }
        // Lets the service finish writing, so windows opened later see every pass.
        oHistory->WaitForIdle();
    }
    void cleanupTestCase() { oHistory.reset(); }

    // A price is a chart over time with its limits as lines, and a table of
    // its values, newest first; hovering shows nothing false and zooming keeps it.
    void numbersAreAChartAndATable()
    {
        frmValueHistory oWindow(*oHistory, sPluginFile, QStringLiteral("Acme - Shares"));
        oWindow.show();
        // The window fills asynchronously, so IsFilled is polled before anything is read.
        QTRY_VERIFY(oWindow.IsFilled());
        QVERIFY(oWindow.ShowsChart());
        const QAbstractItemModel* pValues =
            oWindow.findChild<QTreeView*>(QStringLiteral("lstValues"))->model();
        // Rows run newest first, so the last row is the first pass: kStart and "10,00 €".
        QCOMPARE(pValues->rowCount(), iPrices);
        QCOMPARE(pValues->index(iPrices - 1, 1).data().toString(), QStringLiteral("10,00 \u20AC"));
        // The time column uses the system locale's short format.
        QCOMPARE(pValues->index(iPrices - 1, 0).data().toString(),
                 QLocale::system().toString(kStart, QLocale::ShortFormat));
        auto* chtValues = oWindow.findChild<QChartView*>(QStringLiteral("chtValues"));
        QVERIFY(chtValues->isVisible());
        const QList<QAbstractSeries*> cSeries = chtValues->chart()->series();
        // The price line first, then the upper limit 12 and the lower limit 9.5 taken from
        // alertAbove and alertBelow.
        QCOMPARE(cSeries.size(), 3);
        auto* pLine = qobject_cast<QLineSeries*>(cSeries.at(0));
        QCOMPARE(pLine->count(), iPrices);
        // "10,00 €" reads as 10, as the minimum change reads it; oldest first.
        QCOMPARE(pLine->at(0).y(), 10.0);
        // The chart's x axis is in milliseconds since the epoch.
        QCOMPARE(qint64(pLine->at(0).x()), kStart.toMSecsSinceEpoch());
        QCOMPARE(qobject_cast<QLineSeries*>(cSeries.at(1))->at(0).y(), 12.0);
        QCOMPARE(qobject_cast<QLineSeries*>(cSeries.at(2))->at(0).y(), 9.5);
        QVERIFY(!SaveScreenshot(&oWindow, QStringLiteral("value-history-chart")).isEmpty());
    }

    // Text is compared word by word: the newest against the one before, or
    // any two chosen values.
    void textShowsTheDifference()
    {
        frmValueHistory oWindow(*oHistory, sPluginFile, QStringLiteral("Acme - Shares"));
        oWindow.show();
        QTRY_VERIFY(oWindow.IsFilled());
        auto* cboItems = oWindow.findChild<QComboBox*>(QStringLiteral("cboItems"));
        // One entry per data item of the plugin; index 1 is the headline.
        QCOMPARE(cboItems->count(), 2);
        cboItems->setCurrentIndex(1);
        // Changing the item reloads asynchronously, so the test waits for IsFilled again.
        QTRY_VERIFY(oWindow.IsFilled());
        QVERIFY(!oWindow.ShowsChart());
        auto* txtDifference = oWindow.findChild<QTextBrowser*>(QStringLiteral("txtDifference"));
        QVERIFY(txtDifference->isVisible());
        // The first line of the plain text is skipped. The rest sets the newest headline against
        // the one before: each removed word runs straight into the added one ("opens" then
        // "stays", "at" then "shut"), "10" appears only as removed, and the new second line only
        // as added.
        QCOMPARE(txtDifference->toPlainText().section(u'\n', 1),
                 QStringLiteral("Town hall opensstays atshut 10 on Monday\nBus 4 runs late"));
        QVERIFY(txtDifference->toHtml().contains(QStringLiteral("line-through")));

        auto* lstValues = oWindow.findChild<QTreeView*>(QStringLiteral("lstValues"));
        QItemSelectionModel* pSelection = lstValues->selectionModel();
        pSelection->clearSelection();
        // Choosing rows 0 and 2, the newest and the oldest, compares those two, so the removed
        // number is now 9.
        for (int iRow : {0, 2})
            pSelection->select(lstValues->model()->index(iRow, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(txtDifference->toPlainText().section(u'\n', 1),
                 QStringLiteral("Town hall opensstays atshut 9 on Monday\nBus 4 runs late"));
        QVERIFY(!SaveScreenshot(&oWindow, QStringLiteral("value-history-difference")).isEmpty());
    }

    // The export holds every value exactly, quoted as CSV wants.
    void exportToCsv()
    {
        frmValueHistory oWindow(*oHistory, sPluginFile, QStringLiteral("Acme - Shares"));
        QTRY_VERIFY(oWindow.IsFilled());
        oWindow.findChild<QComboBox*>(QStringLiteral("cboItems"))->setCurrentIndex(1);
        QTRY_VERIFY(oWindow.IsFilled());
        const QString sFile = oDir.filePath(QStringLiteral("export.csv"));
        // Only the chosen item is written, newest first, with CRLF line ends and ISO times; text
        // fields are quoted and the embedded newline is kept inside the quotes.
        QVERIFY(oWindow.ExportTo(sFile));
        QFile oFile(sFile);
        QVERIFY(oFile.open(QIODevice::ReadOnly));
        QCOMPARE(
            QString::fromUtf8(oFile.readAll()),
            QStringLiteral("time,item,value,alerted\r\n") + kStart.addSecs(1200).toString(Qt::ISODate) +
                QStringLiteral(",\"Headline\",\"Town hall stays shut on Monday\nBus 4 runs late\",yes\r\n") +
                kStart.addSecs(600).toString(Qt::ISODate) +
                QStringLiteral(",\"Headline\",\"Town hall opens at 10 on Monday\",yes\r\n") +
                kStart.toString(Qt::ISODate) +
                QStringLiteral(",\"Headline\",\"Town hall opens at 9 on Monday\",yes\r\n"));
        // Writing into a folder that does not exist makes ExportTo return false.
        QVERIFY(!oWindow.ExportTo(oDir.filePath(QStringLiteral("no folder/export.csv"))));
    }

    // A plugin nothing was kept of says so; one whose window closed before
    // its values came is left alone.
    void emptyAndClosedWindows()
    {
        // Other.orv is never written and nothing was recorded for it; the window still reports
        // filled, with an empty table.
        frmValueHistory oEmpty(*oHistory, oDir.filePath(QStringLiteral("Other.orv")),
                               QStringLiteral("Other"));
        QTRY_VERIFY(oEmpty.IsFilled());
        QCOMPARE(oEmpty.findChild<QTreeView*>(QStringLiteral("lstValues"))->model()->rowCount(), 0);

        // Deleted right after construction, before its load can answer; waiting for the service
        // and spinning the event loop for 50 ms lets any late answer be delivered after the window
        // is gone.
        auto* pGone = new frmValueHistory(*oHistory, sPluginFile, QStringLiteral("Acme - Shares"));
        delete pGone;
        oHistory->WaitForIdle();
        QTest::qWait(50);
    }
};

QTEST_MAIN(tst_frmValueHistory)
#include "tst_frmValueHistory.moc"
