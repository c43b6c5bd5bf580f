// Every example plugin, checked by orvane-check against the demo pages it was
// written for: what its first check shows, what a second check of the same
// page shows, and that the demo's plugins alert again once their page moves.

#include "DemoPages.h"
#include "DemoPagesProcess.h"
#include "modXMLUtilities.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Outcome {
    int iExit = -1;
    bool bAlert = false;
    bool bLogoChanged = false;
    QStringList cItems; // "name: value"
    QDateTime dNextUpdate;
};

Outcome Check(const QString& sFile)
{
    const CheckRun oRun = RunProgram(qEnvironmentVariable("ORVANE_CHECK"), {QStringLiteral("--json"), sFile});
    Outcome oOutcome;
    oOutcome.iExit = oRun.iExit;
    const QJsonObject oJson = QJsonDocument::fromJson(oRun.sOut.toUtf8()).object();
    oOutcome.bAlert = oJson.value(QStringLiteral("alert")).toBool();
    oOutcome.bLogoChanged = oJson.value(QStringLiteral("logoChanged")).toBool();
    const QJsonArray cItems = oJson.value(QStringLiteral("items")).toArray();
    for (const QJsonValue& oItem : cItems)
        oOutcome.cItems << oItem[QStringLiteral("name")].toString() + QStringLiteral(": ") +
                               oItem[QStringLiteral("value")].toString();
    oOutcome.dNextUpdate =
        QDateTime::fromString(oJson.value(QStringLiteral("nextUpdate")).toString(), Qt::ISODate);
    return oOutcome;
}

QString StoredInterval(const QString& sFile)
{
    XmlDocument oDoc;
    if (!LoadXMLFromFile(oDoc, sFile))
        return QString();
    return GetXMLValue(oDoc, QStringLiteral("//orvane/plugin/interval"));
}

// What each example shows on the demo pages' first step.
struct Expected {
    QString sFile;
    QStringList cFirst; // the items of the first check's alert
    bool bLogoChanged;  // the first check sees a new logo
    bool bSecondAlerts; // a second check of the same page alerts again
};

QList<Expected> Expectations()
{
    return {
        // A change alerts the first time: there is nothing to compare with yet.
        {QStringLiteral("stock-price.orv"), {u"ORV Holdings: " + DemoPages::Price(0)}, false, false},
        // A minimum counts from nothing on the first check.
        {QStringLiteral("tickets-sold.orv"),
         {QStringLiteral("Summer concert: %1").arg(DemoPages::TicketsSold(0))},
         false,
         false},
        // The offered word ("harbour") stays in the headline: every check alerts.
        {QStringLiteral("news-word.orv"), {u"Headline: " + DemoPages::Headline(0)}, false, true},
        // The offered user name and password open the members' page.
        {QStringLiteral("members-login.orv"),
         {QStringLiteral("New messages: %1").arg(DemoPages::NewMessages(0))},
         false,
         false},
        {QStringLiteral("departures-interval.orv"),
         {u"Next train: " + DemoPages::NextDeparture(0)},
         false,
         false},
        // The logo is new; the caption, an "always" item, joins that alert.
        {QStringLiteral("picture-of-the-day.orv"), {u"Caption: " + DemoPages::DailyCaption(0)}, true, false},
        // Only the page's script puts the fare there: read rendered.
        {QStringLiteral("night-train-fares.orv"),
         {u"Tonight to the coast: " + DemoPages::Fare(0)},
         false,
         false},
    };
}

} // namespace

class tst_Examples : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyExampleIsChecked();
    void firstAndSecondCheck_data();
    void firstAndSecondCheck();
    void demoPluginsAlertAgainWhenThePageMoves_data();
    void demoPluginsAlertAgainWhenThePageMoves();

private:
    // A fresh copy of the example, pointed at these pages.
    QString CopyOfExample(const DemoPagesProcess& oPages, const QString& sName)
    {
        const QString sCopy = dir.filePath(QString::number(++iCopies) + u'-' + sName);
        return oPages.CopyExample(DemoPagesProcess::ExamplesFolder() + u'/' + sName, sCopy) ? sCopy
                                                                                            : QString();
    }

    QTemporaryDir dir;
    int iCopies = 0;
    // Pages that stay at their first step for the whole test, and pages that
    // move every second.
    DemoPagesProcess oSteadyPages;
    DemoPagesProcess oMovingPages;
};

void tst_Examples::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("ORVANE_CHECK"));
    QVERIFY(oSteadyPages.Start(qEnvironmentVariable("ORVANE_DEMO_SERVER"), 86400));
    QVERIFY(oMovingPages.Start(qEnvironmentVariable("ORVANE_DEMO_SERVER"), 1));
}

void tst_Examples::everyExampleIsChecked()
{
    QStringList cExpected;
    for (const Expected& oExpected : Expectations())
        cExpected << oExpected.sFile;
    cExpected.sort();
    QCOMPARE(DemoPagesProcess::ExampleNames(), cExpected);
}

void tst_Examples::firstAndSecondCheck_data()
{
    QTest::addColumn<QStringList>("cFirst");
    QTest::addColumn<bool>("bLogoChanged");
    QTest::addColumn<bool>("bSecondAlerts");
    for (const Expected& oExpected : Expectations())
        QTest::newRow(qPrintable(oExpected.sFile))
            << oExpected.cFirst << oExpected.bLogoChanged << oExpected.bSecondAlerts;
}

void tst_Examples::firstAndSecondCheck()
{
    QFETCH(QStringList, cFirst);
    QFETCH(bool, bLogoChanged);
    QFETCH(bool, bSecondAlerts);
    const QString sName = QString::fromLatin1(QTest::currentDataTag());
    const QString sCopy = CopyOfExample(oSteadyPages, sName);
    QVERIFY(!sCopy.isEmpty());

    const Outcome oFirst = Check(sCopy);
    QCOMPARE(oFirst.iExit, 1);
    QVERIFY(oFirst.bAlert);
    QCOMPARE(oFirst.cItems, cFirst);
    QCOMPARE(oFirst.bLogoChanged, bLogoChanged);

    // What the first check saw is in the file now.
    const Outcome oSecond = Check(sCopy);
    QCOMPARE(oSecond.iExit, bSecondAlerts ? 1 : 0);
    QCOMPARE(oSecond.bAlert, bSecondAlerts);
    QVERIFY(!oSecond.bLogoChanged);

    if (sName == u"departures-interval.orv") {
        // The page's "check again in 30 seconds" became the interval.
        QCOMPARE(StoredInterval(sCopy), QString::number(DemoPages::CheckAgainSeconds(0)));
        const qint64 lIn = QDateTime::currentDateTime().secsTo(oSecond.dNextUpdate);
        QVERIFY2(lIn > 20 && lIn <= 30, qPrintable(QString::number(lIn)));
    }
}

void tst_Examples::demoPluginsAlertAgainWhenThePageMoves_data()
{
    QTest::addColumn<bool>("bLogo");
    QTest::newRow("stock-price.orv") << false;
    QTest::newRow("picture-of-the-day.orv") << true;
}

void tst_Examples::demoPluginsAlertAgainWhenThePageMoves()
{
    QFETCH(bool, bLogo);
    const QString sCopy = CopyOfExample(oMovingPages, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(!sCopy.isEmpty());

    const Outcome oFirst = Check(sCopy);
    QCOMPARE(oFirst.iExit, 1);
    // These pages move every second, and no two steps in a row look alike.
    QTest::qWait(1500);
    const Outcome oSecond = Check(sCopy);
    QCOMPARE(oSecond.iExit, 1);
    QVERIFY(oSecond.bAlert);
    if (bLogo)
        QVERIFY(oSecond.bLogoChanged);
    else
        QVERIFY2(oSecond.cItems != oFirst.cItems, qPrintable(oSecond.cItems.join(u'|')));
}

QTEST_MAIN(tst_Examples)
#include "tst_Examples.moc"
