/*
 * Checks when alerts fall in quiet hours and which ways an alert may go out by. The quiet-hours
 * check runs against a table of times. The choice of ways depends on the settings, the runtime
 * state and whether the notice is the program's own. A per-plugin list decides which plugins'
 * alerts stay off the other ways. Each slot starts from a default Settings and changes only the
 * fields it tests, so the expectations also pin down the defaults.
 */
#include "AlertRouting.h"

#include <QTest>

using modConfiguration::Settings;

class tst_AlertRouting : public QObject {
    Q_OBJECT

private slots:
    // Days and times of quiet; 2026-03-02 is a Monday.
    void quietHours_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("quiet");
        // at(iDay, …) counts days from the first of the month, so day 1 is the Monday named above
        // and day 2 the Tuesday after it.
        const auto at = [](int iDay, int iHour, int iMinute) {
            return QDateTime(QDate(2026, 3, 1 + iDay), QTime(iHour, iMinute));
        };
        // Days are bit flags: Monday is the lowest bit, Sunday the seventh, and 127 sets all
        // seven.
        constexpr int kMonday = 1, kSunday = 64, kEveryDay = 127;
        // Times are minutes after midnight, so 9:00 to 17:00 is 540 to 1020; the rows show the
        // start is quiet and the end is not.
        QTest::newRow("day span, inside") << 9 * 60 << 17 * 60 << kEveryDay << at(1, 12, 0) << true;
        QTest::newRow("day span, at its start") << 9 * 60 << 17 * 60 << kEveryDay << at(1, 9, 0) << true;
        QTest::newRow("day span, at its end") << 9 * 60 << 17 * 60 << kEveryDay << at(1, 17, 0) << false;
        QTest::newRow("day span, other day") << 9 * 60 << 17 * 60 << kSunday << at(1, 12, 0) << false;
        // A span whose end comes before its start crosses midnight and belongs to the day it
        // starts on. With only Monday chosen, Monday 23:30 and Tuesday 6:59 are quiet but Monday
        // 6:00 is not, while choosing Sunday makes Monday 3:00 quiet.
        QTest::newRow("night, late evening") << 22 * 60 << 7 * 60 << kMonday << at(1, 23, 30) << true;
        QTest::newRow("night, morning after") << 22 * 60 << 7 * 60 << kMonday << at(2, 6, 59) << true;
        QTest::newRow("night, morning of the day") << 22 * 60 << 7 * 60 << kMonday << at(1, 6, 0) << false;
        QTest::newRow("night, Sunday into Monday") << 22 * 60 << 7 * 60 << kSunday << at(1, 3, 0) << true;
        // Equal start and end mean the whole of each chosen day.
        QTest::newRow("equal times, chosen day") << 0 << 0 << kMonday << at(1, 15, 0) << true;
        QTest::newRow("equal times, other day") << 0 << 0 << kMonday << at(2, 15, 0) << false;
        // With no day chosen nothing is quiet, even over the whole day from 0 to 1439.
        QTest::newRow("no day chosen") << 0 << 1439 << 0 << at(1, 12, 0) << false;
    }
    void quietHours()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, days);
        QFETCH(QDateTime, when);
        QFETCH(bool, quiet);
        Settings oSettings;
        oSettings.QuietFrom = from;
        oSettings.QuietTo = to;
        oSettings.QuietDays = days;
        // Quiet hours count only when enabled: the same settings and time are not quiet before the
        // flag is set.
        QVERIFY(!AlertRouting::IsQuiet(oSettings, when));
        oSettings.QuietEnabled = true;
        QCOMPARE(AlertRouting::IsQuiet(oSettings, when), quiet);
    }

    // Each way by the settings, the status, the service and the plugin's
    // choice; the program's own notices go elsewhere whatever the plugin chose.
    void ways()
    {
        using AlertRouting::Way;
        Settings oSettings;
        AlertNotice oAlert;
        AlertNotice oOwnNotice;
        // A notice with bCounted false stands for one of the program's own, which the last block
        // shows the plugin's choice does not hold back.
        oOwnNotice.bCounted = false;
        AlertRouting::State oState;
        const auto allows = [&](Way eWay, const AlertNotice& oNotice) {
            return AlertRouting::Allows(eWay, oNotice, oSettings, oState);
        };
        // Everything off by default: the screen alone.
        QVERIFY(allows(Way::Screen, oAlert));
        for (Way eWay : {Way::Notification, Way::Push, Way::Command})
            QVERIFY(!allows(eWay, oAlert));

        oSettings.NotifyEnabled = oSettings.PushEnabled = oSettings.CommandEnabled = true;
        oSettings.NotifyInstead = true;
        // With push only while away and nobody away yet, push is refused while notification and
        // command are allowed.
        oSettings.PushOnlyAway = true;
        QVERIFY(allows(Way::Notification, oAlert));
        QVERIFY(allows(Way::Command, oAlert));
        QVERIFY(!allows(Way::Push, oAlert));
        // Instead of the popups only while the service works.
        QVERIFY(allows(Way::Screen, oAlert));
        // NotifyInstead takes the screen away only once the notification service is known to be
        // available.
        oState.bNotificationsAvailable = true;
        QVERIFY(!allows(Way::Screen, oAlert));
        oState.bAway = true;
        QVERIFY(allows(Way::Push, oAlert));

        // Once the plugin's alerts are kept off the other ways they go to the screen alone, but
        // the program's own notices still go by notification, push and command.
        oState.bPluginElsewhere = false;
        QVERIFY(allows(Way::Screen, oAlert));
        for (Way eWay : {Way::Notification, Way::Push, Way::Command}) {
            QVERIFY(!allows(eWay, oAlert));
            QVERIFY(allows(eWay, oOwnNotice));
        }
    }

    void pluginChoice()
    {
        Settings oSettings;
        // A plugin sends elsewhere unless it is listed as off. The second false for b.orv must not
        // add it twice, and turning a.orv back on removes it, leaving exactly b.orv in the stored
        // list.
        QVERIFY(AlertRouting::SendsElsewhere(oSettings, QStringLiteral("a.orv")));
        AlertRouting::SetSendsElsewhere(oSettings, QStringLiteral("a.orv"), false);
        AlertRouting::SetSendsElsewhere(oSettings, QStringLiteral("b.orv"), false);
        AlertRouting::SetSendsElsewhere(oSettings, QStringLiteral("b.orv"), false);
        QVERIFY(!AlertRouting::SendsElsewhere(oSettings, QStringLiteral("a.orv")));
        QVERIFY(AlertRouting::SendsElsewhere(oSettings, QStringLiteral("c.orv")));
        AlertRouting::SetSendsElsewhere(oSettings, QStringLiteral("a.orv"), true);
        QCOMPARE(oSettings.ElsewhereOffPlugins, QStringLiteral("b.orv"));
    }
};

QTEST_GUILESS_MAIN(tst_AlertRouting)
#include "tst_AlertRouting.moc"
