#include "ScopedSettings.h"
#include "ScreenTwips.h"
#include "WidgetShots.h"
#include "frmOptions.h"
#include "modConfiguration.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimeEdit>
#include <optional>

using namespace modConfiguration;

namespace {

const QString kSaveFailed = QStringLiteral("Unable to save configuration");

// The running program as the settings see it: records what the tray, the
// scheduler and the idle monitor take each time the settings take effect.
class AppliedSettings : public QObject {
public:
    AppliedSettings()
    {
        connect(&Notifier(), &SettingsNotifier::changed, this, [this](const Settings& oSettings) {
            applied << QStringLiteral("history %1").arg(oSettings.HistoryEnabled)
                    << QStringLiteral("style %1").arg(oSettings.OrvaneStyle)
                    << QStringLiteral("idle %1").arg(oSettings.IdleSeconds);
        });
    }

    QStringList applied;
};

QString ConfPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Orvane/Orvane.conf";
}

QString AutostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart/" +
           QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + u".desktop";
}

template <typename T> T* Child(const QWidget* pDialog, const char* pName)
{
    T* pChild = pDialog->findChild<T*>(QLatin1String(pName));
    if (!pChild)
        qFatal("no control %s", pName);
    return pChild;
}

QCheckBox* Check(const QWidget* pDialog, const char* pName)
{
    return Child<QCheckBox>(pDialog, pName);
}

QLineEdit* Box(const QWidget* pDialog, const char* pName)
{
    return Child<QLineEdit>(pDialog, pName);
}

QPushButton* Button(const QWidget* pDialog, const char* pName)
{
    return Child<QPushButton>(pDialog, pName);
}

QRadioButton* Style(const QWidget* pDialog, int iIndex)
{
    return pDialog->findChild<QRadioButton*>(QStringLiteral("optUpdateStyle%1").arg(iIndex));
}

// The index of the selected update style, or -1.
int SelectedStyle(const QWidget* pDialog)
{
    for (int i = 0; i < 3; ++i)
        if (Style(pDialog, i)->isChecked())
            return i;
    return -1;
}

// Clicked where the user clicks: a check box or option button only reacts
// on its box and caption, not on the free space to their right.
void Click(QAbstractButton* pButton)
{
    QTest::mouseClick(pButton, Qt::LeftButton, {}, QPoint(8, pButton->height() / 2));
}

bool Activate(QWidget* pWindow)
{
    pWindow->activateWindow();
    return QTest::qWaitForWindowActive(pWindow);
}

} // namespace

class tst_frmOptions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartShowsTheDefaults();
    void applyAndReopen_data();
    void applyAndReopen();
    void okAppliesAndCloses_data();
    void okAppliesAndCloses();
    void cancelKeepsWhatApplyDid();
    void applyIsEnabledByEveryChange();
    void pluginHealth_data();
    void pluginHealth();
    void valueHistory_data();
    void valueHistory();
    void leavingABoxKeepsTheNumberItBeginsWith_data();
    void leavingABoxKeepsTheNumberItBeginsWith();
    void unknownStyleSelectsNothingAndIsKept();
    void oneDialogAtATime();
    void autostartEntryWrittenAndRemoved();
    void failedSaveIsReportedAndStillInEffect();
    void clearBrowserDataAsksTheProgramAtOnce();
    void alertsElsewhereAndQuietHours();
    void captionsFitAndWindowIsCentred();
    void screenshot();

private:
    QPointer<frmOptions> Open();
    QPointer<frmOptions> Reopen(QPointer<frmOptions> pDialog);
    static void DeleteClosed();

    std::optional<ScopedSettings> m_settings;
    std::optional<AppliedSettings> m_applied;
    QStringList m_messages;
};

void tst_frmOptions::init()
{
    QFile::remove(ConfPath());
    QFile::remove(AutostartPath());
    m_settings.emplace();
    m_applied.emplace();
    m_messages.clear();
    SetMessageHandler([this](const QString& sMessage) { m_messages << sMessage; });
    // The settings as the first start puts them in place.
    LoadConfiguration();
    m_applied->applied.clear();
    m_messages.clear();
}

void tst_frmOptions::cleanup()
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows)
        if (qobject_cast<frmOptions*>(pWindow))
            delete pWindow;
    m_applied.reset();
    SetMessageHandler(nullptr);
    m_settings.reset();
}

void tst_frmOptions::DeleteClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QPointer<frmOptions> tst_frmOptions::Open()
{
    QPointer<frmOptions> pDialog = ShowOptionsDialog(nullptr);
    if (pDialog && !QTest::qWaitForWindowExposed(pDialog))
        qWarning("the options dialog did not show");
    return pDialog;
}

QPointer<frmOptions> tst_frmOptions::Reopen(QPointer<frmOptions> pDialog)
{
    if (pDialog)
        Click(Button(pDialog, "cmdCancel"));
    DeleteClosed();
    if (pDialog)
        qFatal("the closed dialog is still there");
    return Open();
}

void tst_frmOptions::firstStartShowsTheDefaults()
{
    const QPointer<frmOptions> pDialog = Open();
    QVERIFY(pDialog);
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("Orvane Options"));
    QVERIFY(!pDialog->isModal());

    QVERIFY(Check(pDialog, "chkHistoryTrack")->isChecked());
    QVERIFY(!Check(pDialog, "chkHistoryStyle")->isChecked());
    QCOMPARE(Box(pDialog, "txtHistorySize")->text(), QStringLiteral("5"));
    QCOMPARE(SelectedStyle(pDialog), kStyleMixed);
    QVERIFY(Check(pDialog, "chkMiscRememberPreviousValue")->isChecked());
    QVERIFY(Check(pDialog, "chkIdleMinutes")->isChecked());
    QVERIFY(Box(pDialog, "txtIdleMinutes")->isEnabled());
    QCOMPARE(Box(pDialog, "txtIdleMinutes")->text(), QStringLiteral("30"));
    QVERIFY(!Check(pDialog, "chkStartWhenWindowsStarts")->isChecked());
    QVERIFY(Button(pDialog, "cmdApply")->isEnabled());

    // Opening changes nothing.
    QVERIFY(m_applied->applied.isEmpty());
    QVERIFY(!QFileInfo::exists(AutostartPath()));
}

void tst_frmOptions::applyAndReopen_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("launch");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<int>("pendingSize");
    QTest::addColumn<int>("idleSeconds");
    QTest::addColumn<QString>("shownMinutes");

    QTest::newRow("size 10 waits for the next start")
        << "10" << false << 2 << true << "30" << 10 << 1800 << "30";
    QTest::newRow("launch box waits for the next start")
        << "5" << true << 2 << true << "30" << 5 << 1800 << "30";
    QTest::newRow("sticky") << "5" << false << 1 << true << "30" << 5 << 1800 << "30";
    QTest::newRow("animated") << "5" << false << 0 << true << "30" << 5 << 1800 << "30";
    QTest::newRow("0 minutes switches idle off") << "5" << false << 2 << true << "0" << 5 << 0 << "0";
    QTest::newRow("1.5 minutes are 90 seconds") << "5" << false << 2 << true << "1.5" << 5 << 90 << "1";
    QTest::newRow("idle box cleared") << "5" << false << 2 << false << "30" << 5 << 0 << "0";
    QTest::newRow("halves round to even") << "6.5" << false << 2 << true << "2" << 6 << 120 << "2";
    // Beyond what the settings hold: kept at the largest value rather than
    // wrapped round into a negative one; the history at the most it lays out.
    QTest::newRow("beyond 32 bits") << "99999999999" << false << 2 << true << "99999999" << 100 << 2147483647
                                    << "35791394";
    QTest::newRow("history of 100") << "100" << false << 2 << true << "30" << 100 << 1800 << "30";
    QTest::newRow("history of 101") << "101" << false << 2 << true << "30" << 100 << 1800 << "30";
    QTest::newRow("history of 0") << "0" << false << 2 << true << "30" << 1 << 1800 << "30";
    QTest::newRow("history of letters") << "many" << false << 2 << true << "30" << 1 << 1800 << "30";
}

void tst_frmOptions::applyAndReopen()
{
    QFETCH(QString, size);
    QFETCH(bool, launch);
    QFETCH(int, style);
    QFETCH(bool, idle);
    QFETCH(QString, minutes);
    QFETCH(int, pendingSize);
    QFETCH(int, idleSeconds);
    QFETCH(QString, shownMinutes);
    const int pendingStyle = launch ? kHistoryOpenPage : kHistoryShowAgain;

    QPointer<frmOptions> pDialog = Open();
    Box(pDialog, "txtHistorySize")->setText(size);
    Check(pDialog, "chkHistoryStyle")->setChecked(launch);
    Click(Style(pDialog, style));
    Check(pDialog, "chkIdleMinutes")->setChecked(idle);
    Box(pDialog, "txtIdleMinutes")->setText(minutes);
    Click(Button(pDialog, "cmdApply"));

    const Settings& settings = Current();
    QCOMPARE(settings.PendingHistorySize, pendingSize);
    QCOMPARE(settings.PendingHistoryStyle, pendingStyle);
    QCOMPARE(settings.OrvaneStyle, style);
    QCOMPARE(settings.IdleSeconds, idleSeconds);
    // The history keeps its layout until the next start.
    QCOMPARE(settings.HistorySize, 5);
    QCOMPARE(settings.HistoryStyle, int(kHistoryShowAgain));

    // In effect at once, and stored for the next start.
    QCOMPARE(m_applied->applied,
             (QStringList{QStringLiteral("history 1"), QStringLiteral("style %1").arg(style),
                          QStringLiteral("idle %1").arg(idleSeconds)}));
    QCOMPARE(ReadConfigValue(QStringLiteral("HistorySize")), pendingSize);
    QCOMPARE(ReadConfigValue(QStringLiteral("HistoryStyle")), pendingStyle);
    QCOMPARE(ReadConfigValue(QStringLiteral("OrvaneStyle")), style);
    QCOMPARE(ReadConfigValue(QStringLiteral("IdleSeconds")), idleSeconds);
    QVERIFY(m_messages.isEmpty());

    pDialog = Reopen(pDialog);
    QCOMPARE(Box(pDialog, "txtHistorySize")->text(), QString::number(pendingSize));
    QCOMPARE(Check(pDialog, "chkHistoryStyle")->isChecked(), launch);
    QCOMPARE(SelectedStyle(pDialog), style);
    QCOMPARE(Check(pDialog, "chkIdleMinutes")->isChecked(), idleSeconds > 0);
    QCOMPARE(Box(pDialog, "txtIdleMinutes")->isEnabled(), idleSeconds > 0);
    QCOMPARE(Box(pDialog, "txtIdleMinutes")->text(), shownMinutes);
}

// The plugin health group: on by default with three checks and an hour;
// numbers are held within what the settings take; off greys the numbers.
void tst_frmOptions::pluginHealth_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("checks");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<int>("storedChecks");
    QTest::addColumn<int>("storedMinutes");
    QTest::newRow("defaults") << true << "3"
                              << "60" << 3 << 60;
    QTest::newRow("one check, no time") << true << "1"
                                        << "0" << 1 << 0;
    QTest::newRow("off") << false << "4"
                         << "90" << 4 << 90;
    QTest::newRow("0 checks") << true << "0"
                              << "60" << 1 << 60;
    QTest::newRow("beyond the ranges") << true << "5000"
                                       << "99999999999" << 100 << 43200;
    QTest::newRow("letters and a negative") << true << "x"
                                            << "-10" << 1 << 0;
}

void tst_frmOptions::pluginHealth()
{
    QFETCH(bool, on);
    QFETCH(QString, checks);
    QFETCH(QString, minutes);
    QFETCH(int, storedChecks);
    QFETCH(int, storedMinutes);

    QPointer<frmOptions> pDialog = Open();
    QVERIFY(Check(pDialog, "chkHealth")->isChecked());
    QCOMPARE(Box(pDialog, "txtHealthChecks")->text(), QStringLiteral("3"));
    QCOMPARE(Box(pDialog, "txtHealthMinutes")->text(), QStringLiteral("60"));
    Click(Check(pDialog, "chkHealth"));
    QVERIFY(!Box(pDialog, "txtHealthChecks")->isEnabled());
    QVERIFY(!Box(pDialog, "txtHealthMinutes")->isEnabled());
    if (on)
        Click(Check(pDialog, "chkHealth"));
    QCOMPARE(Box(pDialog, "txtHealthMinutes")->isEnabled(), on);
    Box(pDialog, "txtHealthChecks")->setText(checks);
    Box(pDialog, "txtHealthMinutes")->setText(minutes);
    Click(Button(pDialog, "cmdApply"));

    QCOMPARE(Current().HealthEnabled, on);
    QCOMPARE(Current().HealthBadChecks, storedChecks);
    QCOMPARE(Current().HealthMinutes, storedMinutes);
    QCOMPARE(ReadConfigValue(QStringLiteral("HealthEnabled")), on ? 1 : 0);
    QCOMPARE(ReadConfigValue(QStringLiteral("HealthBadChecks")), storedChecks);
    QCOMPARE(ReadConfigValue(QStringLiteral("HealthMinutes")), storedMinutes);

    pDialog = Reopen(pDialog);
    QCOMPARE(Check(pDialog, "chkHealth")->isChecked(), on);
    QCOMPARE(Box(pDialog, "txtHealthChecks")->isEnabled(), on);
    QCOMPARE(Box(pDialog, "txtHealthChecks")->text(), QString::number(storedChecks));
    QCOMPARE(Box(pDialog, "txtHealthMinutes")->text(), QString::number(storedMinutes));
}

// The value history's retention: the defaults, numbers held within what
// the settings take, stored and shown again.
void tst_frmOptions::valueHistory_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("days");
    QTest::addColumn<int>("storedValues");
    QTest::addColumn<int>("storedDays");
    QTest::newRow("chosen") << "500"
                            << "30" << 500 << 30;
    QTest::newRow("none is one") << "0"
                                 << "x" << 1 << 1;
    QTest::newRow("beyond the ranges") << "99999999999"
                                       << "100000" << 1000000 << 36500;
}

void tst_frmOptions::valueHistory()
{
    QFETCH(QString, values);
    QFETCH(QString, days);
    QFETCH(int, storedValues);
    QFETCH(int, storedDays);

    QPointer<frmOptions> pDialog = Open();
    QCOMPARE(Box(pDialog, "txtValueHistoryValues")->text(), QStringLiteral("10000"));
    QCOMPARE(Box(pDialog, "txtValueHistoryDays")->text(), QStringLiteral("400"));
    Box(pDialog, "txtValueHistoryValues")->setText(values);
    Box(pDialog, "txtValueHistoryDays")->setText(days);
    Click(Button(pDialog, "cmdApply"));
    QCOMPARE(Current().ValueHistoryValues, storedValues);
    QCOMPARE(Current().ValueHistoryDays, storedDays);
    QCOMPARE(ReadConfigValue(QStringLiteral("ValueHistoryDays")), storedDays);

    pDialog = Reopen(pDialog);
    QCOMPARE(Box(pDialog, "txtValueHistoryValues")->text(), QString::number(storedValues));
    QCOMPARE(Box(pDialog, "txtValueHistoryDays")->text(), QString::number(storedDays));
}

void tst_frmOptions::okAppliesAndCloses_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Ok button") << false;
    QTest::newRow("Enter in the minutes box") << true;
}

void tst_frmOptions::okAppliesAndCloses()
{
    QFETCH(bool, byEnter);
    const QPointer<frmOptions> pDialog = Open();
    QVERIFY(Activate(pDialog));
    Check(pDialog, "chkHistoryTrack")->setChecked(false);
    Click(Style(pDialog, kStyleSticky));
    Check(pDialog, "chkMiscRememberPreviousValue")->setChecked(false);
    QLineEdit* txtIdleMinutes = Box(pDialog, "txtIdleMinutes");
    txtIdleMinutes->setFocus();
    txtIdleMinutes->selectAll();
    QTest::keyClicks(txtIdleMinutes, QStringLiteral("2"));

    if (byEnter)
        QTest::keyClick(txtIdleMinutes, Qt::Key_Return);
    else
        Click(Button(pDialog, "cmdOK"));

    QVERIFY(pDialog.isNull() || pDialog->isHidden());
    DeleteClosed();
    QVERIFY(pDialog.isNull());
    QCOMPARE(m_applied->applied, (QStringList{QStringLiteral("history 0"), QStringLiteral("style 1"),
                                              QStringLiteral("idle 120")}));
    QVERIFY(!Current().HistoryEnabled);
    QVERIFY(!Current().RememberPreviousValue);
    QCOMPARE(ReadConfigValue(QStringLiteral("RememberPreviousValue")), 0);
    QCOMPARE(ReadConfigValue(QStringLiteral("HistoryEnabled")), 0);
}

void tst_frmOptions::cancelKeepsWhatApplyDid()
{
    QPointer<frmOptions> pDialog = Open();
    Box(pDialog, "txtHistorySize")->setText(QStringLiteral("8"));
    Click(Button(pDialog, "cmdApply"));
    Box(pDialog, "txtHistorySize")->setText(QStringLiteral("9"));
    Click(Style(pDialog, kStyleAnimated));
    m_applied->applied.clear();

    Click(Button(pDialog, "cmdCancel"));
    DeleteClosed();
    QVERIFY(pDialog.isNull());
    QCOMPARE(Current().PendingHistorySize, 8);
    QCOMPARE(Current().OrvaneStyle, int(kStyleMixed));
    QCOMPARE(ReadConfigValue(QStringLiteral("HistorySize")), 8);
    QVERIFY(m_applied->applied.isEmpty());

    // Escape is Cancel as well.
    pDialog = Open();
    QVERIFY(Activate(pDialog));
    Box(pDialog, "txtHistorySize")->setText(QStringLiteral("3"));
    QTest::keyClick(pDialog, Qt::Key_Escape);
    DeleteClosed();
    QVERIFY(pDialog.isNull());
    QCOMPARE(Current().PendingHistorySize, 8);
}

void tst_frmOptions::applyIsEnabledByEveryChange()
{
    const QPointer<frmOptions> pDialog = Open();
    QPushButton* cmdApply = Button(pDialog, "cmdApply");
    QLineEdit* txtIdleMinutes = Box(pDialog, "txtIdleMinutes");

    const std::vector<std::pair<const char*, std::function<void()>>> cChanges = {
        {"track box", [&] { Click(Check(pDialog, "chkHistoryTrack")); }},
        {"launch box", [&] { Click(Check(pDialog, "chkHistoryStyle")); }},
        {"history size", [&] { QTest::keyClicks(Box(pDialog, "txtHistorySize"), QStringLiteral("1")); }},
        {"update style", [&] { Click(Style(pDialog, kStyleAnimated)); }},
        {"autostart box", [&] { Click(Check(pDialog, "chkStartWhenWindowsStarts")); }},
        {"save content box", [&] { Click(Check(pDialog, "chkMiscRememberPreviousValue")); }},
        {"minutes", [&] { QTest::keyClicks(txtIdleMinutes, QStringLiteral("5")); }},
        {"idle box", [&] { Click(Check(pDialog, "chkIdleMinutes")); }},
    };
    for (const auto& [pWhat, fnChange] : cChanges) {
        Click(cmdApply);
        QVERIFY2(!cmdApply->isEnabled(), pWhat);
        fnChange();
        QVERIFY2(cmdApply->isEnabled(), pWhat);
    }

    // The last change cleared the idle box, which takes the minutes box along.
    QVERIFY(!Check(pDialog, "chkIdleMinutes")->isChecked());
    QVERIFY(!txtIdleMinutes->isEnabled());
    Click(Check(pDialog, "chkIdleMinutes"));
    QVERIFY(txtIdleMinutes->isEnabled());
}

void tst_frmOptions::leavingABoxKeepsTheNumberItBeginsWith_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The history size box keeps its number within the sizes the history
    // takes, 1 to 100.
    QTest::addColumn<QString>("keptSize");
    QTest::newRow("letters") << "abc"
                             << "0"
                             << "1";
    QTest::newRow("number, then letters") << "12abc"
                                          << "12"
                                          << "12";
    QTest::newRow("decimal") << "1.5"
                             << "1.5"
                             << "1.5";
    QTest::newRow("negative") << "-3 min"
                              << "-3"
                              << "1";
    QTest::newRow("empty") << ""
                           << "0"
                           << "1";
    QTest::newRow("huge") << "99999999999"
                          << "99999999999"
                          << "100";
}

void tst_frmOptions::leavingABoxKeepsTheNumberItBeginsWith()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, keptSize);
    const QPointer<frmOptions> pDialog = Open();
    QVERIFY(Activate(pDialog));

    for (const char* pName : {"txtIdleMinutes", "txtHistorySize"}) {
        QLineEdit* pBox = Box(pDialog, pName);
        pBox->setFocus();
        QVERIFY2(pBox->hasFocus(), pName);
        pBox->clear();
        QTest::keyClicks(pBox, typed);
        QCOMPARE(pBox->text(), typed);
        // Moving on with the keyboard.
        QTest::keyClick(pBox, Qt::Key_Tab);
        QVERIFY2(!pBox->hasFocus(), pName);
        QCOMPARE(pBox->text(), pBox->objectName() == u"txtHistorySize" ? keptSize : kept);
    }
}

void tst_frmOptions::unknownStyleSelectsNothingAndIsKept()
{
    // A hand-edited settings file may hold any number.
    Current().OrvaneStyle = 7;
    const QPointer<frmOptions> pDialog = Open();
    QCOMPARE(SelectedStyle(pDialog), -1);
    Click(Button(pDialog, "cmdApply"));
    QCOMPARE(Current().OrvaneStyle, 7);

    Click(Style(pDialog, kStyleSticky));
    Click(Button(pDialog, "cmdApply"));
    QCOMPARE(Current().OrvaneStyle, int(kStyleSticky));
}

void tst_frmOptions::oneDialogAtATime()
{
    const QPointer<frmOptions> pFirst = Open();
    Box(pFirst, "txtHistorySize")->setText(QStringLiteral("12"));
    // The settings change meanwhile; what the user typed still wins.
    Current().PendingHistorySize = 3;

    const QPointer<frmOptions> pAgain = Open();
    QCOMPARE(pAgain.data(), pFirst.data());
    QCOMPARE(Box(pAgain, "txtHistorySize")->text(), QStringLiteral("12"));
    int iDialogs = 0;
    const auto cWindows = QApplication::topLevelWidgets();
    for (const QWidget* pWindow : cWindows)
        iDialogs += qobject_cast<const frmOptions*>(pWindow) ? 1 : 0;
    QCOMPARE(iDialogs, 1);

    // Once it is closed, the next one starts from the settings.
    const QPointer<frmOptions> pNext = Reopen(pAgain);
    QVERIFY(pFirst.isNull());
    QCOMPARE(Box(pNext, "txtHistorySize")->text(), QStringLiteral("3"));
}

void tst_frmOptions::autostartEntryWrittenAndRemoved()
{
    QPointer<frmOptions> pDialog = Open();
    Click(Check(pDialog, "chkStartWhenWindowsStarts"));
    Click(Button(pDialog, "cmdApply"));
    QVERIFY(IsAutostartEnabled());
    QFile entry(AutostartPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(entry.readAll()).contains(u"Exec=" + QCoreApplication::applicationFilePath()));
    entry.close();

    pDialog = Reopen(pDialog);
    QVERIFY(Check(pDialog, "chkStartWhenWindowsStarts")->isChecked());
    Click(Check(pDialog, "chkStartWhenWindowsStarts"));
    Click(Button(pDialog, "cmdApply"));
    QVERIFY(!QFileInfo::exists(AutostartPath()));

    // Off when it is off already is no failure.
    Click(Button(pDialog, "cmdOK"));
    QVERIFY(!QFileInfo::exists(AutostartPath()));
    QVERIFY(m_messages.isEmpty());
}

void tst_frmOptions::failedSaveIsReportedAndStillInEffect()
{
    // A folder where the settings file belongs and a file where the autostart
    // folder belongs defeat writing even for root.
    QVERIFY(QFile::remove(ConfPath()));
    QVERIFY(QDir().mkdir(ConfPath()));
    const QString sAutostartFolder = QFileInfo(AutostartPath()).absolutePath();
    QDir(sAutostartFolder).removeRecursively();
    QFile blocker(sAutostartFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto removeBlockers = qScopeGuard([&] {
        QDir(ConfPath()).removeRecursively();
        QFile::remove(sAutostartFolder);
    });

    const QPointer<frmOptions> pDialog = Open();
    Click(Style(pDialog, kStyleSticky));
    Click(Check(pDialog, "chkStartWhenWindowsStarts"));
    Click(Button(pDialog, "cmdApply"));

    // Once for each declared value, saying why, and once for the autostart entry.
    const QString sBlocked =
        kSaveFailed + u'\n' + ConfPath() + QStringLiteral("\nIt is a folder, not a file.");
    QCOMPARE(m_messages, QStringList(qsizetype(Setting::All.size()), sBlocked) << kSaveFailed);
    QCOMPARE(Current().OrvaneStyle, int(kStyleSticky));
    QVERIFY(m_applied->applied.contains(QStringLiteral("style 1")));
    QVERIFY(!Button(pDialog, "cmdApply")->isEnabled());
}

void tst_frmOptions::clearBrowserDataAsksTheProgramAtOnce()
{
    const QPointer<frmOptions> pDialog = Open();
    QSignalSpy oAsked(pDialog.data(), &frmOptions::clearBrowserDataRequested);
    QPushButton* pClear = Button(pDialog, "cmdClearBrowserData");
    QTest::mouseClick(pClear, Qt::LeftButton);
    QCOMPARE(oAsked.count(), 1);
    // No second request while the first is under way.
    QVERIFY(!pClear->isEnabled());
    pDialog->BrowserDataCleared(true);
    QVERIFY(pClear->isEnabled());
    QCOMPARE(pDialog->findChild<QLabel*>(QStringLiteral("lblBrowserData"))->text(),
             QStringLiteral("The browser data was cleared."));
}

// All off at first; what is set is applied and stored, the push address
// shows its secrets only while it is edited, and a test alert goes out with
// what the dialog shows, applied or not, and shows what came of it.
void tst_frmOptions::alertsElsewhereAndQuietHours()
{
    QPointer<frmOptions> pDialog = Open();
    for (const char* pName : {"chkNotify", "chkPush", "chkCommand", "chkQuiet"})
        QVERIFY2(!Check(pDialog, pName)->isChecked(), pName);
    QVERIFY(!Box(pDialog, "txtPushAddress")->isEnabled());

    Click(Check(pDialog, "chkNotify"));
    Click(Child<QRadioButton>(pDialog, "optNotifyInstead"));
    // The update style is a choice of its own.
    QCOMPARE(SelectedStyle(pDialog), kStyleMixed);
    Click(Check(pDialog, "chkPush"));
    QLineEdit* txtPushAddress = Box(pDialog, "txtPushAddress");
    QVERIFY(txtPushAddress->isEnabled());
    txtPushAddress->setFocus();
    const QString sAddress = QStringLiteral("https://me:hunter2@push.example/topic?token=abc");
    QTest::keyClicks(txtPushAddress, sAddress);
    Child<QComboBox>(pDialog, "cboPushForm")->setCurrentIndex(kPushGotify);
    Click(Check(pDialog, "chkPushAway"));
    Click(Check(pDialog, "chkCommand"));
    Child<QPlainTextEdit>(pDialog, "txtCommand")->setPlainText(QStringLiteral("/bin/true\n--flag"));
    Click(Check(pDialog, "chkQuiet"));
    Child<QTimeEdit>(pDialog, "tmeQuietFrom")->setTime(QTime(21, 30));
    Click(Check(pDialog, "chkQuietDay6"));
    Box(pDialog, "txtHistorySize")->setFocus();
    QCOMPARE(txtPushAddress->text(), QStringLiteral("https://me:****@push.example/topic?token=****"));

    QSignalSpy oTests(pDialog.data(), &frmOptions::testAlertRequested);
    Click(Button(pDialog, "cmdTestPush"));
    QCOMPARE(oTests.size(), 1);
    QCOMPARE(oTests.first().at(0).toInt(), frmOptions::kWayPush);
    const Settings oShown = oTests.first().at(1).value<Settings>();
    QCOMPARE(oShown.PushAddress, sAddress);
    QVERIFY(!Current().PushEnabled);
    pDialog->TestAlertAnswered(frmOptions::kWayPush, QStringLiteral("Sent: the service answered 200."));
    QCOMPARE(Child<QLabel>(pDialog, "lblTestPush")->text(),
             QStringLiteral("Sent: the service answered 200."));

    Click(Button(pDialog, "cmdApply"));
    const Settings& oNow = Current();
    QVERIFY(oNow.NotifyEnabled && oNow.NotifyInstead && oNow.PushEnabled && oNow.PushOnlyAway);
    QCOMPARE(oNow.PushAddress, sAddress);
    QCOMPARE(oNow.PushForm, kPushGotify);
    QVERIFY(oNow.CommandEnabled && !oNow.CommandOnlyAway);
    QCOMPARE(oNow.CommandLine, QStringLiteral("/bin/true\n--flag"));
    QVERIFY(oNow.QuietEnabled);
    QCOMPARE(oNow.QuietFrom, 21 * 60 + 30);
    QCOMPARE(oNow.QuietTo, 7 * 60);
    QCOMPARE(oNow.QuietDays, 127 & ~64);

    pDialog = Reopen(pDialog);
    QVERIFY(Child<QRadioButton>(pDialog, "optNotifyInstead")->isChecked());
    QCOMPARE(Box(pDialog, "txtPushAddress")->text(),
             QStringLiteral("https://me:****@push.example/topic?token=****"));
    QVERIFY(!Check(pDialog, "chkQuietDay6")->isChecked());
    QVERIFY(Check(pDialog, "chkQuietDay5")->isChecked());
}

void tst_frmOptions::captionsFitAndWindowIsCentred()
{
    const QPointer<frmOptions> pDialog = Open();
    QCOMPARE(pDialog->size(), QSize(TwipsToPixelsX(2 * 6420), TwipsToPixelsY(8100)));
    QCOMPARE(pDialog->minimumSize(), pDialog->maximumSize());

    // No caption is cut off by the width its control was given.
    const auto cControls = pDialog->findChildren<QWidget*>();
    for (const QWidget* pControl : cControls) {
        if (const auto* pButton = qobject_cast<const QPushButton*>(pControl)) {
            // The style's own minimum width of a push button says nothing
            // about its caption; the caption and its padding must fit.
            const int iText = pButton->fontMetrics().horizontalAdvance(pButton->text().remove(u'&'));
            QVERIFY2(iText + 20 <= pButton->width(), qPrintable(pButton->objectName()));
            continue;
        }
        if (!qobject_cast<const QLabel*>(pControl) && !qobject_cast<const QAbstractButton*>(pControl))
            continue;
        const QString sWhat = pControl->objectName() + u' ' + QString::number(pControl->sizeHint().width()) +
                              u" > " + QString::number(pControl->width());
        QVERIFY2(pControl->sizeHint().width() <= pControl->width(), qPrintable(sWhat));
        QVERIFY2(pControl->sizeHint().height() <= pControl->height() + 2, qPrintable(pControl->objectName()));
        QVERIFY2(pDialog->rect().contains(pControl->geometry()), qPrintable(pControl->objectName()));
    }

    const QPoint oScreenCentre = pDialog->screen()->geometry().center();
    const QPoint oOffset = pDialog->geometry().center() - oScreenCentre;
    QVERIFY2(oOffset.manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1, %2").arg(oOffset.x()).arg(oOffset.y())));
}

void tst_frmOptions::screenshot()
{
    const QPointer<frmOptions> pDialog = Open();
    QVERIFY(!SaveScreenshot(pDialog, QStringLiteral("frmOptions")).isEmpty());
}

QTEST_MAIN(tst_frmOptions)

#include "tst_frmOptions.moc"
