#include "DebugLog.h"
#include "ScopedSettings.h"
#include "modConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <limits>
#include <optional>
#include <sys/stat.h>

using namespace modConfiguration;

namespace {

using Values = QMap<QString, qint32>;

const QString kSaveFailed = QStringLiteral("Unable to save configuration");

// The stored settings of a user who changed everything away from the defaults.
const Values kCustom = {
    {QStringLiteral("Status"), 0},
    {QStringLiteral("RememberPreviousValue"), 0},
    {QStringLiteral("IdleSeconds"), 60},
    {QStringLiteral("HistoryEnabled"), 0},
    {QStringLiteral("HistoryStyle"), 2},
    {QStringLiteral("HistorySize"), 9},
    {QStringLiteral("OrvaneStyle"), 1},
    {QStringLiteral("ExpandedActive"), 0},
    {QStringLiteral("ExpandedNotActive"), 0},
    {QStringLiteral("WindowX"), 100},
    {QStringLiteral("WindowY"), 200},
    {QStringLiteral("WindowW"), 3000},
    {QStringLiteral("WindowH"), 4000},
    {QStringLiteral("MaxRequestsPerSite"), 3},
    {QStringLiteral("MaxRequests"), 8},
    {QStringLiteral("HealthEnabled"), 0},
    {QStringLiteral("HealthBadChecks"), 5},
    {QStringLiteral("HealthMinutes"), 120},
    {QStringLiteral("ValueHistoryValues"), 500},
    {QStringLiteral("ValueHistoryDays"), 30},
    {QStringLiteral("RenderSettleMilliseconds"), 800},
    {QStringLiteral("RenderLimitSeconds"), 20},
    {QStringLiteral("RenderMemoryMegabytes"), 2048},
    {QStringLiteral("NotifyEnabled"), 1},
    {QStringLiteral("NotifyInstead"), 1},
    {QStringLiteral("PushEnabled"), 1},
    {QStringLiteral("PushForm"), 2},
    {QStringLiteral("PushOnlyAway"), 1},
    {QStringLiteral("CommandEnabled"), 1},
    {QStringLiteral("CommandOnlyAway"), 1},
    {QStringLiteral("QuietEnabled"), 1},
    {QStringLiteral("QuietFrom"), 60},
    {QStringLiteral("QuietTo"), 120},
    {QStringLiteral("QuietDays"), 31},
};

const Values kDefaults = {
    {QStringLiteral("Status"), 1},
    {QStringLiteral("RememberPreviousValue"), 1},
    {QStringLiteral("IdleSeconds"), 1800},
    {QStringLiteral("HistoryEnabled"), 1},
    {QStringLiteral("HistoryStyle"), 1},
    {QStringLiteral("HistorySize"), 5},
    {QStringLiteral("OrvaneStyle"), 2},
    {QStringLiteral("ExpandedActive"), 1},
    {QStringLiteral("ExpandedNotActive"), 1},
    {QStringLiteral("WindowX"), 0},
    {QStringLiteral("WindowY"), 0},
    {QStringLiteral("WindowW"), 0},
    {QStringLiteral("WindowH"), 0},
    {QStringLiteral("MaxRequestsPerSite"), 2},
    {QStringLiteral("MaxRequests"), 32},
    {QStringLiteral("HealthEnabled"), 1},
    {QStringLiteral("HealthBadChecks"), 3},
    {QStringLiteral("HealthMinutes"), 60},
    {QStringLiteral("ValueHistoryValues"), 10000},
    {QStringLiteral("ValueHistoryDays"), 400},
    {QStringLiteral("RenderSettleMilliseconds"), 500},
    {QStringLiteral("RenderLimitSeconds"), 10},
    {QStringLiteral("RenderMemoryMegabytes"), 1024},
    {QStringLiteral("NotifyEnabled"), 0},
    {QStringLiteral("NotifyInstead"), 0},
    {QStringLiteral("PushEnabled"), 0},
    {QStringLiteral("PushForm"), 0},
    {QStringLiteral("PushOnlyAway"), 0},
    {QStringLiteral("CommandEnabled"), 0},
    {QStringLiteral("CommandOnlyAway"), 0},
    {QStringLiteral("QuietEnabled"), 0},
    {QStringLiteral("QuietFrom"), 1320},
    {QStringLiteral("QuietTo"), 420},
    {QStringLiteral("QuietDays"), 127},
};

// The text settings; numbers as seeded above leave them empty.
const QStringList kTextNames = {QStringLiteral("PushAddress"), QStringLiteral("CommandLine"),
                                QStringLiteral("ElsewhereOffPlugins")};

// What the parts of the running program take from the settings each time
// they take effect, as the program's tray, scheduler and idle monitor do.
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

QSettings::Status g_seedStatus = QSettings::NoError;

QString ConfPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Orvane/Orvane.conf";
}

// Stores exactly these values the way an earlier run would have; an invalid
// variant leaves the name out.
void Seed(const QMap<QString, QVariant>& values)
{
    QSettings settings(ConfPath(), QSettings::IniFormat);
    settings.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it->isValid())
            settings.setValue(it.key(), *it);
    settings.sync();
    g_seedStatus = settings.status();
}

// The numbers, with the text settings stored empty.
QMap<QString, QVariant> Variants(const Values& values)
{
    QMap<QString, QVariant> variants;
    for (const QString& sName : kTextNames)
        variants.insert(sName, QString());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        variants.insert(it.key(), *it);
    return variants;
}

void Seed(const Values& values)
{
    Seed(Variants(values));
}

// What the file on disk holds, read as text so that nothing of the program's
// own reading is involved.
QMap<QString, QString> StoredText()
{
    QMap<QString, QString> values;
    QFile file(ConfPath());
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& sLine : lines) {
        if (sLine.startsWith(u'['))
            continue;
        const qsizetype iEquals = sLine.indexOf(u'=');
        values.insert(sLine.left(iEquals).trimmed(), sLine.mid(iEquals + 1).trimmed());
    }
    return values;
}

// A whole store: the numbers, and the text settings empty.
QMap<QString, QString> AsText(const Values& values)
{
    QMap<QString, QString> text;
    for (const QString& sName : kTextNames)
        text.insert(sName, QString());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.insert(it.key(), QString::number(*it));
    return text;
}

QString AutostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart/" +
           QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + u".desktop";
}

} // namespace

class tst_modConfiguration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartPutsDefaultsInPlace();
    void load_data();
    void load();
    void requestLimits_data();
    void requestLimits();
    void healthSettings_data();
    void healthSettings();
    void valueHistorySettings_data();
    void valueHistorySettings();
    void renderSettings_data();
    void renderSettings();
    void textSettings();
    void statusSave_data();
    void statusSave();
    void statusAndBranchesSurviveALoadAndASave();
    void pendingHistoryWaitsForNextLoad();
    void alertsDisplayed_data();
    void alertsDisplayed();
    void failedWritesShowMessage_data();
    void failedWritesShowMessage();

    void autostartOnAndOff();
    void autostartFailures();
    void desktopExecValue_data();
    void desktopExecValue();

    void createDirectoryStructure();

private:
    // The in-effect state as the value names of the store call it.
    Values Effective() const;

    std::optional<ScopedSettings> m_settings;
    std::optional<AppliedSettings> m_applied;
    QStringList m_messages;
};

void tst_modConfiguration::initTestCase()
{
    // The test runs with XDG folders of its own, never the user's.
    QVERIFY(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
    QVERIFY(qEnvironmentVariableIsSet("XDG_DATA_HOME"));
}

void tst_modConfiguration::init()
{
    Seed(Values());
    QFile::remove(ConfPath());
    QVERIFY(!QFileInfo::exists(ConfPath()));
    QFile::remove(AutostartPath());

    m_settings.emplace();
    m_applied.emplace();
    m_messages.clear();
    SetMessageHandler([this](const QString& sMessage) { m_messages << sMessage; });
}

void tst_modConfiguration::cleanup()
{
    m_applied.reset();
    m_settings.reset();
    SetMessageHandler(nullptr);
    SetDebugLogSink(nullptr);
}

Values tst_modConfiguration::Effective() const
{
    const Settings& s = Current();
    return {
        {QStringLiteral("Status"), s.Status},
        {QStringLiteral("RememberPreviousValue"), s.RememberPreviousValue},
        {QStringLiteral("IdleSeconds"), s.IdleSeconds},
        {QStringLiteral("HistoryEnabled"), s.HistoryEnabled},
        {QStringLiteral("HistoryStyle"), s.HistoryStyle},
        {QStringLiteral("HistorySize"), s.HistorySize},
        {QStringLiteral("OrvaneStyle"), s.OrvaneStyle},
        {QStringLiteral("ExpandedActive"), s.ExpandedActive},
        {QStringLiteral("ExpandedNotActive"), s.ExpandedNotActive},
        {QStringLiteral("WindowX"), s.WindowX},
        {QStringLiteral("WindowY"), s.WindowY},
        {QStringLiteral("WindowW"), s.WindowW},
        {QStringLiteral("WindowH"), s.WindowH},
        {QStringLiteral("MaxRequestsPerSite"), s.MaxRequestsPerSite},
        {QStringLiteral("MaxRequests"), s.MaxRequests},
        {QStringLiteral("HealthEnabled"), s.HealthEnabled},
        {QStringLiteral("HealthBadChecks"), s.HealthBadChecks},
        {QStringLiteral("HealthMinutes"), s.HealthMinutes},
        {QStringLiteral("ValueHistoryValues"), s.ValueHistoryValues},
        {QStringLiteral("ValueHistoryDays"), s.ValueHistoryDays},
        {QStringLiteral("RenderSettleMilliseconds"), s.RenderSettleMilliseconds},
        {QStringLiteral("RenderLimitSeconds"), s.RenderLimitSeconds},
        {QStringLiteral("RenderMemoryMegabytes"), s.RenderMemoryMegabytes},
        {QStringLiteral("NotifyEnabled"), s.NotifyEnabled},
        {QStringLiteral("NotifyInstead"), s.NotifyInstead},
        {QStringLiteral("PushEnabled"), s.PushEnabled},
        {QStringLiteral("PushForm"), s.PushForm},
        {QStringLiteral("PushOnlyAway"), s.PushOnlyAway},
        {QStringLiteral("CommandEnabled"), s.CommandEnabled},
        {QStringLiteral("CommandOnlyAway"), s.CommandOnlyAway},
        {QStringLiteral("QuietEnabled"), s.QuietEnabled},
        {QStringLiteral("QuietFrom"), s.QuietFrom},
        {QStringLiteral("QuietTo"), s.QuietTo},
        {QStringLiteral("QuietDays"), s.QuietDays},
    };
}

void tst_modConfiguration::firstStartPutsDefaultsInPlace()
{
    // The window had other ideas before the settings were read.
    Current().Status = false;
    Current().ExpandedActive = false;
    Current().ExpandedNotActive = false;
    Current().PendingHistorySize = 12;

    LoadConfiguration();

    QCOMPARE(Effective(), kDefaults);
    QCOMPARE(Current().PendingHistorySize, 5);
    QCOMPARE(Current().PendingHistoryStyle, kHistoryShowAgain);
    QCOMPARE(m_applied->applied, QStringList({QStringLiteral("history 1"), QStringLiteral("style 2"),
                                              QStringLiteral("idle 1800")}));
    // Exactly the declared values, as plain numbers and empty texts; the alert count only
    // appears once an alert is counted.
    QCOMPARE(StoredText(), AsText(kDefaults));
    QVERIFY(m_messages.isEmpty());
}

void tst_modConfiguration::load_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("stored"); // invalid: the value is missing
    QTest::addColumn<bool>("fallsBack");
    QTest::addColumn<qint32>("expected"); // in effect, when there is no fallback

    QTest::newRow("everything stored") << QString() << QVariant() << false << 0;
    for (const char* pName : {"HistoryEnabled", "HistoryStyle", "HistorySize", "OrvaneStyle", "Status",
                              "RememberPreviousValue", "IdleSeconds", "ExpandedActive", "ExpandedNotActive"})
        QTest::addRow("%s missing", pName) << QString::fromLatin1(pName) << QVariant() << true << 0;

    for (const char* pText : {"abc", "", "1.5", "7abc", "2147483648", "0x2"})
        QTest::addRow("text \"%s\"", pText)
            << QStringLiteral("OrvaneStyle") << QVariant(QString::fromLatin1(pText)) << true << 0;
    QTest::newRow("stored -1 is a value") << QStringLiteral("OrvaneStyle") << QVariant(-1) << false << -1;
    QTest::newRow("lowest number") << QStringLiteral("IdleSeconds") << QVariant(QStringLiteral("-2147483648"))
                                   << false << std::numeric_limits<qint32>::min();
    QTest::newRow("status other than 1 is Away") << QStringLiteral("Status") << QVariant(7) << false << 0;
    QTest::newRow("history size 0") << QStringLiteral("HistorySize") << QVariant(0) << false << 5;
    QTest::newRow("history size -3") << QStringLiteral("HistorySize") << QVariant(-3) << false << 5;
    // Each entry is a menu item and a hidden window, laid out at start: a size
    // typed by mistake must not take the program down at every start.
    QTest::newRow("history size 1") << QStringLiteral("HistorySize") << QVariant(1) << false << 1;
    QTest::newRow("history size 100") << QStringLiteral("HistorySize") << QVariant(100) << false << 100;
    QTest::newRow("history size 101") << QStringLiteral("HistorySize") << QVariant(101) << false << 100;
    QTest::newRow("history size 2147483647")
        << QStringLiteral("HistorySize") << QVariant(2147483647) << false << 100;
    QTest::newRow("window width missing") << QStringLiteral("WindowW") << QVariant() << false << -1;
    QTest::newRow("window left missing") << QStringLiteral("WindowX") << QVariant() << false << -1;
}

void tst_modConfiguration::load()
{
    QFETCH(QString, name);
    QFETCH(QVariant, stored);
    QFETCH(bool, fallsBack);
    QFETCH(qint32, expected);

    QMap<QString, QVariant> seed = Variants(kCustom);
    if (!name.isEmpty())
        seed[name] = stored;
    Seed(seed);
    QCOMPARE(g_seedStatus, QSettings::NoError);

    LoadConfiguration();

    Values expectedValues = fallsBack ? kDefaults : kCustom;
    if (!fallsBack && !name.isEmpty())
        expectedValues[name] = expected;
    QCOMPARE(Effective(), expectedValues);
    QCOMPARE(Current().PendingHistorySize, expectedValues.value(QStringLiteral("HistorySize")));
    QCOMPARE(Current().PendingHistoryStyle, expectedValues.value(QStringLiteral("HistoryStyle")));

    // The next save stores what is in effect: the full default set after a
    // fallback, 5 for a history size that read as 5.
    SaveConfiguration();
    QCOMPARE(StoredText(), AsText(expectedValues));
    QVERIFY(m_messages.isEmpty());
}

// The two request limits came after the other values: a file without them
// (written by an earlier version) keeps every other setting, and the pair
// alone falls back to its defaults, which are then stored. Reading them for
// a tool writes nothing.
void tst_modConfiguration::requestLimits_data()
{
    QTest::addColumn<QVariant>("perSite"); // invalid: missing
    QTest::addColumn<QVariant>("inAll");
    QTest::addColumn<qint32>("expectedPerSite");
    QTest::addColumn<qint32>("expectedInAll");
    QTest::addColumn<bool>("stored");

    QTest::newRow("both stored") << QVariant(3) << QVariant(8) << 3 << 8 << true;
    QTest::newRow("per site missing") << QVariant() << QVariant(8) << 2 << 32 << false;
    QTest::newRow("in all missing") << QVariant(3) << QVariant() << 2 << 32 << false;
    QTest::newRow("both missing") << QVariant() << QVariant() << 2 << 32 << false;
    QTest::newRow("per site not a number")
        << QVariant(QStringLiteral("two")) << QVariant(8) << 2 << 32 << false;
    QTest::newRow("per site 0") << QVariant(0) << QVariant(8) << 2 << 8 << true;
    QTest::newRow("in all -5") << QVariant(3) << QVariant(-5) << 3 << 32 << true;
    QTest::newRow("per site beyond the network layer's") << QVariant(9) << QVariant(8) << 6 << 8 << true;
    QTest::newRow("in all 100000") << QVariant(1) << QVariant(100000) << 1 << 256 << true;
}

void tst_modConfiguration::requestLimits()
{
    QFETCH(QVariant, perSite);
    QFETCH(QVariant, inAll);
    QFETCH(qint32, expectedPerSite);
    QFETCH(qint32, expectedInAll);
    QFETCH(bool, stored);

    QMap<QString, QVariant> seed = Variants(kCustom);
    seed[QStringLiteral("MaxRequestsPerSite")] = perSite;
    seed[QStringLiteral("MaxRequests")] = inAll;
    Seed(seed);
    const QMap<QString, QString> before = StoredText();

    const RequestLimits oLimits = ReadRequestLimits();
    QCOMPARE(oLimits.iPerSite, expectedPerSite);
    QCOMPARE(oLimits.iInAll, expectedInAll);
    QCOMPARE(oLimits.bStored, stored);
    QCOMPARE(StoredText(), before);

    LoadConfiguration();
    Values expected = kCustom;
    expected[QStringLiteral("MaxRequestsPerSite")] = expectedPerSite;
    expected[QStringLiteral("MaxRequests")] = expectedInAll;
    QCOMPARE(Effective(), expected);
    // A pair that fell back is stored complete at once; a stored pair stays
    // as the user wrote it until the next save.
    QMap<QString, QString> after = before;
    if (!stored) {
        after[QStringLiteral("MaxRequestsPerSite")] = QStringLiteral("2");
        after[QStringLiteral("MaxRequests")] = QStringLiteral("32");
    }
    QCOMPARE(StoredText(), after);
    QVERIFY(m_messages.isEmpty());
}

// The plugin health settings came after the others: a file without them
// keeps every other value, and they fall back and are stored as a group.
void tst_modConfiguration::healthSettings_data()
{
    QTest::addColumn<QVariant>("checks"); // invalid: missing
    QTest::addColumn<QVariant>("minutes");
    QTest::addColumn<qint32>("expectedChecks");
    QTest::addColumn<qint32>("expectedMinutes");
    QTest::addColumn<bool>("stored");

    QTest::newRow("stored") << QVariant(5) << QVariant(120) << 5 << 120 << true;
    QTest::newRow("minutes missing") << QVariant(5) << QVariant() << 3 << 60 << false;
    QTest::newRow("checks not a number")
        << QVariant(QStringLiteral("many")) << QVariant(120) << 3 << 60 << false;
    QTest::newRow("0 checks") << QVariant(0) << QVariant(0) << 1 << 0 << true;
    QTest::newRow("beyond the ranges") << QVariant(1000) << QVariant(99999999) << 100 << 43200 << true;
    QTest::newRow("negative minutes") << QVariant(2) << QVariant(-5) << 2 << 0 << true;
}

void tst_modConfiguration::healthSettings()
{
    QFETCH(QVariant, checks);
    QFETCH(QVariant, minutes);
    QFETCH(qint32, expectedChecks);
    QFETCH(qint32, expectedMinutes);
    QFETCH(bool, stored);

    QMap<QString, QVariant> seed = Variants(kCustom);
    seed[QStringLiteral("HealthBadChecks")] = checks;
    seed[QStringLiteral("HealthMinutes")] = minutes;
    Seed(seed);

    LoadConfiguration();
    Values expected = kCustom;
    expected[QStringLiteral("HealthEnabled")] = stored ? 0 : 1;
    expected[QStringLiteral("HealthBadChecks")] = expectedChecks;
    expected[QStringLiteral("HealthMinutes")] = expectedMinutes;
    QCOMPARE(Effective(), expected);
    if (!stored) {
        QCOMPARE(ReadConfigValue(QStringLiteral("HealthEnabled")), 1);
        QCOMPARE(ReadConfigValue(QStringLiteral("HealthBadChecks")), 3);
        QCOMPARE(ReadConfigValue(QStringLiteral("HealthMinutes")), 60);
    }
    QVERIFY(m_messages.isEmpty());
}

// The value history's retention came later still, a group of its own.
void tst_modConfiguration::valueHistorySettings_data()
{
    QTest::addColumn<QVariant>("values"); // invalid: missing
    QTest::addColumn<QVariant>("days");
    QTest::addColumn<qint32>("expectedValues");
    QTest::addColumn<qint32>("expectedDays");
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored") << QVariant(500) << QVariant(30) << 500 << 30 << true;
    QTest::newRow("days missing") << QVariant(500) << QVariant() << 10000 << 400 << false;
    QTest::newRow("nothing kept is one kept") << QVariant(0) << QVariant(-3) << 1 << 1 << true;
    QTest::newRow("beyond the ranges") << QVariant(2000000000) << QVariant(99999) << 1000000 << 36500 << true;
}

void tst_modConfiguration::valueHistorySettings()
{
    QFETCH(QVariant, values);
    QFETCH(QVariant, days);
    QFETCH(qint32, expectedValues);
    QFETCH(qint32, expectedDays);
    QFETCH(bool, stored);

    QMap<QString, QVariant> seed = Variants(kCustom);
    seed[QStringLiteral("ValueHistoryValues")] = values;
    seed[QStringLiteral("ValueHistoryDays")] = days;
    Seed(seed);

    LoadConfiguration();
    Values expected = kCustom;
    expected[QStringLiteral("ValueHistoryValues")] = expectedValues;
    expected[QStringLiteral("ValueHistoryDays")] = expectedDays;
    QCOMPARE(Effective(), expected);
    if (!stored)
        QCOMPARE(ReadConfigValue(QStringLiteral("ValueHistoryDays")), 400);
    QVERIFY(m_messages.isEmpty());
}

// The rendering settings came later again: the same, as a group of their own.
void tst_modConfiguration::renderSettings_data()
{
    QTest::addColumn<QVariant>("limit"); // invalid: missing
    QTest::addColumn<qint32>("memory");
    QTest::addColumn<QList<qint32>>("expected"); // settle, limit, memory
    QTest::addColumn<bool>("stored");

    QTest::newRow("stored") << QVariant(20) << 2048 << QList<qint32>{800, 20, 2048} << true;
    QTest::newRow("limit missing") << QVariant() << 2048 << QList<qint32>{500, 10, 1024} << false;
    QTest::newRow("beyond the ranges") << QVariant(3600) << 1 << QList<qint32>{800, 30, 256} << true;
}

void tst_modConfiguration::renderSettings()
{
    QFETCH(QVariant, limit);
    QFETCH(qint32, memory);
    QFETCH(QList<qint32>, expected);
    QFETCH(bool, stored);

    QMap<QString, QVariant> seed = Variants(kCustom);
    seed[QStringLiteral("RenderLimitSeconds")] = limit;
    seed[QStringLiteral("RenderMemoryMegabytes")] = memory;
    Seed(seed);

    LoadConfiguration();
    Values expectedValues = kCustom;
    expectedValues[QStringLiteral("RenderSettleMilliseconds")] = expected.at(0);
    expectedValues[QStringLiteral("RenderLimitSeconds")] = expected.at(1);
    expectedValues[QStringLiteral("RenderMemoryMegabytes")] = expected.at(2);
    QCOMPARE(Effective(), expectedValues);
    // A group that was incomplete is stored whole again, the rest untouched.
    QCOMPARE(ReadConfigValue(QStringLiteral("RenderLimitSeconds")), stored ? limit.toInt() : 10);
    QCOMPARE(ReadConfigValue(QStringLiteral("HealthMinutes")), 120);
    QVERIFY(m_messages.isEmpty());
}

// Text settings come back as they were written, whatever they hold, within
// their cap; the alerts-elsewhere group falls back as a whole when one of
// them is missing, and keeps every other setting.
void tst_modConfiguration::textSettings()
{
    Seed(kCustom);
    LoadConfiguration();
    const QString sHostile =
        QStringLiteral("a=b; #c [d]\\e \"f\"\r\n") + QChar(u'\0') + QString::fromUcs4(U"\U0001F680 ");
    Current().PushAddress = u"https://u:p@h/x?token=" + sHostile;
    Current().CommandLine = QStringLiteral("/bin/prog\n") + sHostile + u'\n';
    Current().ElsewhereOffPlugins = QString(5000, u'x');
    SaveConfiguration();
    QVERIFY(m_messages.isEmpty());

    Current() = Settings();
    LoadConfiguration();
    QCOMPARE(Current().PushAddress, u"https://u:p@h/x?token=" + sHostile);
    QCOMPARE(Current().CommandLine, QStringLiteral("/bin/prog\n") + sHostile + u'\n');
    QCOMPARE(Current().ElsewhereOffPlugins, QString(SettingDeclaration::kMaxTextLength, u'x'));
    QCOMPARE(Effective(), kCustom);

    QSettings oStore(ConfPath(), QSettings::IniFormat);
    oStore.remove(QStringLiteral("CommandLine"));
    oStore.sync();
    LoadConfiguration();
    Values expected = kCustom;
    for (const char* pName : {"NotifyEnabled", "NotifyInstead", "PushEnabled", "PushForm", "PushOnlyAway",
                              "CommandEnabled", "CommandOnlyAway"})
        expected[QString::fromLatin1(pName)] = kDefaults.value(QString::fromLatin1(pName));
    QCOMPARE(Effective(), expected);
    QVERIFY(Current().PushAddress.isEmpty());
    QCOMPARE(StoredText(), AsText(expected));
}

void tst_modConfiguration::statusSave_data()
{
    QTest::addColumn<qint32>("storedBefore");
    QTest::addColumn<bool>("here");
    QTest::addColumn<bool>("idleAway");
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("user chose Away") << 1 << false << false << QStringLiteral("0");
    QTest::newRow("user chose Here") << 0 << true << false << QStringLiteral("1");
    QTest::newRow("idle monitor set Away over Here") << 1 << false << true << QStringLiteral("1");
    QTest::newRow("idle monitor set Away over Away") << 0 << false << true << QStringLiteral("0");
}

void tst_modConfiguration::statusSave()
{
    QFETCH(qint32, storedBefore);
    QFETCH(bool, here);
    QFETCH(bool, idleAway);
    QFETCH(QString, storedAfter);

    Values seed = kCustom;
    seed[QStringLiteral("Status")] = storedBefore;
    Seed(seed);
    LoadConfiguration();

    Current().Status = here;
    Current().StatusSetByIdleMonitor = idleAway;
    SaveConfiguration();

    const QMap<QString, QString> stored = StoredText();
    QCOMPARE(stored.value(QStringLiteral("Status")), storedAfter);
    QCOMPARE(stored.size(), kCustom.size() + kTextNames.size());
}

void tst_modConfiguration::statusAndBranchesSurviveALoadAndASave()
{
    // First start: the remembered status is Here.
    LoadConfiguration();
    QCOMPARE(StoredText().value(QStringLiteral("Status")), QStringLiteral("1"));

    // An Away status and folded branches survive a load and a save.
    Seed(kCustom);
    LoadConfiguration();
    SaveConfiguration();
    QCOMPARE(StoredText(), AsText(kCustom));
    QVERIFY(m_messages.isEmpty());
}

void tst_modConfiguration::pendingHistoryWaitsForNextLoad()
{
    LoadConfiguration();

    // What the options dialog does.
    Current().PendingHistorySize = 12;
    Current().PendingHistoryStyle = kHistoryOpenPage;
    SaveConfiguration();

    QCOMPARE(Current().HistorySize, 5);
    QCOMPARE(Current().HistoryStyle, kHistoryShowAgain);
    QCOMPARE(Current().PendingHistorySize, 12); // shown again when the dialog reopens
    QCOMPARE(StoredText().value(QStringLiteral("HistorySize")), QStringLiteral("12"));
    QCOMPARE(StoredText().value(QStringLiteral("HistoryStyle")), QStringLiteral("2"));

    LoadConfiguration();
    QCOMPARE(Current().HistorySize, 12);
    QCOMPARE(Current().HistoryStyle, kHistoryOpenPage);
}

void tst_modConfiguration::alertsDisplayed_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: missing
    QTest::addColumn<qint32>("count");

    QTest::newRow("missing") << QVariant() << 0;
    QTest::newRow("negative") << QVariant(-4) << 0;
    QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 0;
    QTest::newRow("zero") << QVariant(0) << 0;
    QTest::newRow("counted before") << QVariant(41) << 41;
}

void tst_modConfiguration::alertsDisplayed()
{
    QFETCH(QVariant, stored);
    QFETCH(qint32, count);

    Seed(QMap<QString, QVariant>{{QStringLiteral("AlertsDisplayed"), stored}});

    QCOMPARE(GetAlertsDisplayed(), count);
    QCOMPARE(StoredText(),
             (QMap<QString, QString>{{QStringLiteral("AlertsDisplayed"), QString::number(count)}}));

    CountDisplayedAlert(false);
    QCOMPARE(GetAlertsDisplayed(), count + 1);
    CountDisplayedAlert(false);
    QCOMPARE(StoredText().value(QStringLiteral("AlertsDisplayed")), QString::number(count + 2));

    CountDisplayedAlert(true);
    QCOMPARE(GetAlertsDisplayed(), 0);
    QVERIFY(m_messages.isEmpty());
}

void tst_modConfiguration::failedWritesShowMessage_data()
{
    QTest::addColumn<int>("blocker");
    QTest::addColumn<QString>("cause");
    const QString sNotRegular =
        QStringLiteral("It is not a regular file (a device, a pipe or a socket), so it is not read.");
    // A folder where the file belongs defeats writing even for root; a FIFO
    // or /dev/zero there must neither hold the program nor fill its memory.
    QTest::newRow("folder") << 0 << QStringLiteral("It is a folder, not a file.");
    QTest::newRow("FIFO") << 1 << sNotRegular;
    QTest::newRow("link to /dev/zero") << 2 << sNotRegular;
}

void tst_modConfiguration::failedWritesShowMessage()
{
    QFETCH(int, blocker);
    QFETCH(QString, cause);
    Seed(kCustom);
    QVERIFY(QFile::remove(ConfPath()));
    if (blocker == 0)
        QVERIFY(QDir().mkdir(ConfPath()));
    else if (blocker == 1)
        QCOMPARE(::mkfifo(QFile::encodeName(ConfPath()).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ConfPath()));
    const auto removeBlocker = qScopeGuard([] {
        QDir(ConfPath()).removeRecursively();
        QFile::remove(ConfPath());
    });
    const QString sFailed = kSaveFailed + u'\n' + ConfPath() + u'\n' + cause;

    WriteConfigValue(QStringLiteral("HistorySize"), 7);
    QCOMPARE(m_messages, QStringList{sFailed});

    // Nothing can be read either: the defaults come into effect, and their
    // save fails once per value without stopping the program. The placement
    // then reads as missing, so the window takes its first-start place.
    m_messages.clear();
    LoadConfiguration();
    Values expected = kDefaults;
    for (const char* pName : {"WindowX", "WindowY", "WindowW", "WindowH"})
        expected[QString::fromLatin1(pName)] = -1;
    QCOMPARE(Effective(), expected);
    QCOMPARE(m_messages, QStringList(qsizetype(Setting::All.size()), sFailed));

    // Once the store works again, nothing of the failed writes turns up.
    QDir(ConfPath()).removeRecursively();
    QFile::remove(ConfPath());
    m_messages.clear();
    QCOMPARE(ReadConfigValue(QStringLiteral("HistorySize")), -1);
    WriteConfigValue(QStringLiteral("OrvaneStyle"), 0);
    QCOMPARE(StoredText(), (QMap<QString, QString>{{QStringLiteral("OrvaneStyle"), QStringLiteral("0")}}));
    QVERIFY(m_messages.isEmpty());
}

void tst_modConfiguration::autostartOnAndOff()
{
    QVERIFY(!IsAutostartEnabled());

    SetAutostart(true);
    QVERIFY(IsAutostartEnabled());
    QFile file(AutostartPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    file.close();
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Name=Orvane")));
    QVERIFY(lines.contains(QStringLiteral("Terminal=false")));
    QVERIFY(lines.contains(QStringLiteral("X-GNOME-Autostart-enabled=true")));
    // The build folder holds no character that needs quoting, so the path
    // appears as it is.
    const QString sExecutable = QCoreApplication::applicationFilePath();
    QVERIFY(QFileInfo(sExecutable).isAbsolute());
    QVERIFY(lines.contains(u"Exec=" + sExecutable));

    SetAutostart(true); // again: replaced, not appended to
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()).count(QStringLiteral("Exec=")), 1);
    file.close();
    QVERIFY(IsAutostartEnabled());

    SetAutostart(false);
    QVERIFY(!IsAutostartEnabled());
    QVERIFY(!QFileInfo::exists(AutostartPath()));
    SetAutostart(false);
    QVERIFY(!IsAutostartEnabled());
    QVERIFY(m_messages.isEmpty());
}

void tst_modConfiguration::autostartFailures()
{
    const QString sFolder = QFileInfo(AutostartPath()).absolutePath();

    // A file where the autostart folder belongs: the entry cannot be written.
    QDir(sFolder).removeRecursively();
    {
        QFile blocker(sFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    SetAutostart(true);
    QCOMPARE(m_messages, QStringList{kSaveFailed});
    QVERIFY(!IsAutostartEnabled());
    QVERIFY(QFile::remove(sFolder));

    // Something that cannot be deleted where the entry belongs.
    m_messages.clear();
    QVERIFY(QDir().mkpath(AutostartPath() + u"/inside"));
    SetAutostart(false);
    QCOMPARE(m_messages, QStringList{kSaveFailed});
    QVERIFY(QDir(AutostartPath()).removeRecursively());
}

void tst_modConfiguration::desktopExecValue_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec"); // as it stands in the file

    QTest::newRow("plain") << QStringLiteral("/usr/bin/orvane") << QStringLiteral("/usr/bin/orvane");
    QTest::newRow("not reserved") << QStringLiteral("/opt/a=b,c+d/orvane")
                                  << QStringLiteral("/opt/a=b,c+d/orvane");
    QTest::newRow("space") << QStringLiteral("/home/jo/My Apps/orvane")
                           << QStringLiteral("\"/home/jo/My Apps/orvane\"");
    QTest::newRow("quote") << QStringLiteral("/opt/\"x\"/orvane")
                           << QStringLiteral("\"/opt/\\\\\"x\\\\\"/orvane\"");
    QTest::newRow("dollar") << QStringLiteral("/opt/a$b/orvane") << QStringLiteral("\"/opt/a\\\\$b/orvane\"");
    QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/orvane")
                               << QStringLiteral("\"/opt/a\\\\\\\\b/orvane\"");
    QTest::newRow("single quote") << QStringLiteral("/opt/jo's/orvane")
                                  << QStringLiteral("\"/opt/jo's/orvane\"");
    QTest::newRow("percent") << QStringLiteral("/opt/100%/orvane") << QStringLiteral("/opt/100%%/orvane");
    QTest::newRow("newline") << QStringLiteral("/opt/a\nb/orvane") << QStringLiteral("\"/opt/a\\nb/orvane\"");
    QTest::newRow("tilde and hash") << QStringLiteral("/opt/~x#1/orvane")
                                    << QStringLiteral("\"/opt/~x#1/orvane\"");
}

void tst_modConfiguration::desktopExecValue()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);

    QCOMPARE(DesktopExecValue(path), exec);
}

void tst_modConfiguration::createDirectoryStructure()
{
    if (!kDebugBuild)
        QSKIP("the debug log is compiled out of this build");

    const QString sBase = qEnvironmentVariable("XDG_DATA_HOME") + u"/Orvane";
    QVERIFY(!sBase.startsWith(u"/Orvane"));
    QCOMPARE(GetBaseFolder(), sBase);
    QCOMPARE(GetImagesFolder(), sBase + u"/images/");
    QCOMPARE(GetActivePluginsFolder(), sBase + u"/plugins/active/");
    QCOMPARE(GetNotActivePluginsFolder(), sBase + u"/plugins/notactive/");

    QStringList log;
    SetDebugLogSink([&log](const QString& sLine) { log << sLine.section(QStringLiteral(": "), 1); });
    const QStringList folders = {sBase, sBase + u"/images/", sBase + u"/plugins/",
                                 sBase + u"/plugins/active/", sBase + u"/plugins/notactive/"};
    const auto expectedLog = [&](const QString& sAnswer) {
        QStringList lines{u"CreateDirectoryStructure (" + sBase + u')'};
        for (const QString& sFolder : folders)
            lines << u"Checking if directory exists: " + sFolder << sAnswer;
        return lines;
    };

    QDir(sBase).removeRecursively();
    CreateDirectoryStructure();
    QCOMPARE(log, expectedLog(QStringLiteral("No, creating...")));
    for (const QString& sFolder : folders)
        QVERIFY2(QFileInfo(sFolder).isDir(), qPrintable(sFolder));

    log.clear();
    CreateDirectoryStructure();
    QCOMPARE(log, expectedLog(QStringLiteral("Yes")));
}

QTEST_GUILESS_MAIN(tst_modConfiguration)
#include "tst_modConfiguration.moc"
