#pragma once

// The user's settings from one run to the next (QSettings in
// $XDG_CONFIG_HOME/Orvane/Orvane.conf, the same value names, integers and
// defaults as ever), the alert counter, start at log-on, and the folders
// under which the program keeps its files.

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <limits>
#include <variant>

namespace modConfiguration {

// Update styles and history styles as stored.
inline constexpr int kStyleAnimated = 0;
inline constexpr int kStyleSticky = 1;
inline constexpr int kStyleMixed = 2;
inline constexpr int kHistoryShowAgain = 1;
inline constexpr int kHistoryOpenPage = 2;
// The forms of a push as stored.
inline constexpr int kPushNtfy = 0;
inline constexpr int kPushGotify = 1;
inline constexpr int kPushJson = 2;

// Whether a plugin's alert fills a sticky window under an update style: with
// Mixed the plugin's own flag decides; a style the program does not know
// counts as Animated.
bool UsesStickyWindow(int iUpdateStyle, bool bPluginSticky);

// The settings in memory; other parts read them directly. Only the options
// dialog and the program's own record of its state (status, branches, style,
// history tracking, placement) write them; everything else hears of a change
// through Notifier(). A new Settings holds every default.
struct Settings {
    Settings();

    bool HistoryEnabled;
    int HistoryStyle; // in effect for this run
    int HistorySize;  // in effect for this run
    int PendingHistoryStyle;
    int PendingHistorySize;
    int OrvaneStyle;
    bool RememberPreviousValue;
    int IdleSeconds;
    int WindowX;
    int WindowY;
    int WindowW;
    int WindowH;
    int MaxRequestsPerSite;
    int MaxRequests;
    bool HealthEnabled;
    int HealthBadChecks;
    int HealthMinutes;
    int ValueHistoryValues;
    int ValueHistoryDays;
    int RenderSettleMilliseconds;
    int RenderLimitSeconds;
    int RenderMemoryMegabytes;
    // Alerts that also go elsewhere: the desktop's notifications (as well as
    // the popups, or instead of them), a push to an address in one of the
    // PushForm forms, a command (the program and then each argument, one to
    // a line); the plugins whose alerts stay here (their keys, one to a line).
    bool NotifyEnabled;
    bool NotifyInstead;
    bool PushEnabled;
    QString PushAddress;
    int PushForm;
    bool PushOnlyAway;
    bool CommandEnabled;
    QString CommandLine;
    bool CommandOnlyAway;
    QString ElsewhereOffPlugins;
    // Quiet hours: from and to in minutes after midnight, the days as bits
    // (Monday 1, Tuesday 2, ... Sunday 64) of the day the quiet time begins.
    bool QuietEnabled;
    int QuietFrom;
    int QuietTo;
    int QuietDays;
    // The program's state as the next save stores it: the user's status and
    // the two branches of the plugin tree.
    bool Status;
    bool ExpandedActive;
    bool ExpandedNotActive;
    // Not stored: the status is an Away that the idle monitor chose, which
    // the next start must not greet the user with.
    bool StatusSetByIdleMonitor = false;
};
Settings& Current();

// How a stored value is read.
enum class SettingGroup {
    // The values of the first version: one of them missing (the first
    // start, a hand-edited file) brings back every default.
    Main,
    // Values that came in later versions, each group all or nothing: a
    // missing one brings back the group's defaults, stored at once.
    RequestLimits,
    Health,
    ValueHistory,
    Render,
    AlertsElsewhere,
    QuietHours,
    // The main window's place: a missing one reads as -1 (nothing stored)
    // and brings back no defaults.
    Placement,
};

// One setting, declared once: its name in the store, its default, the range
// its value is held in, and where it lives in Settings. Loading, saving, the
// defaults and the options dialog's checks all read it from here.
struct SettingDeclaration {
    static constexpr qint32 kLowest = std::numeric_limits<qint32>::min();
    static constexpr qint32 kHighest = std::numeric_limits<qint32>::max();
    static constexpr qsizetype kMaxTextLength = 4096;

    const char* pKey;
    SettingGroup eGroup;
    qint32 lDefault;
    // A text setting has no number: its default is empty, and it holds at
    // most kMaxTextLength characters.
    std::variant<bool Settings::*, int Settings::*, QString Settings::*> pValue;
    qint32 lMinimum = kLowest;
    qint32 lMaximum = kHighest;
    // A stored number below the minimum reads as the default rather than as
    // the minimum.
    bool bBelowMinimumIsDefault = false;

    QString Key() const { return QString::fromLatin1(pKey); }
    bool HasRange() const { return lMinimum != kLowest || lMaximum != kHighest; }
    bool IsText() const { return std::holds_alternative<QString Settings::*>(pValue); }
    // The value held within the range.
    qint32 Clamped(qint64 lValue) const;
    // A number from the store as the setting takes it.
    qint32 FromStored(qint32 lStored) const;
};

namespace Setting {
// In the order in which SaveConfiguration writes them.
inline constexpr SettingDeclaration Status{"Status", SettingGroup::Main, 1, &Settings::Status};
inline constexpr SettingDeclaration RememberPreviousValue{"RememberPreviousValue", SettingGroup::Main, 1,
                                                          &Settings::RememberPreviousValue};
// 0 switches the idle monitor off.
inline constexpr SettingDeclaration IdleSeconds{"IdleSeconds", SettingGroup::Main, 1800,
                                                &Settings::IdleSeconds};
inline constexpr SettingDeclaration HistoryEnabled{"HistoryEnabled", SettingGroup::Main, 1,
                                                   &Settings::HistoryEnabled};
// Stored from the pending value; in effect from the next start.
inline constexpr SettingDeclaration HistoryStyle{"HistoryStyle", SettingGroup::Main, kHistoryShowAgain,
                                                 &Settings::PendingHistoryStyle};
// Each entry is a menu item and a hidden alert window laid out at start, so
// a size typed by mistake must never reach the history as it is; 0 or less
// stored reads as the default.
inline constexpr SettingDeclaration HistorySize{
    "HistorySize", SettingGroup::Main, 5, &Settings::PendingHistorySize, 1, 100, true};
inline constexpr SettingDeclaration OrvaneStyle{"OrvaneStyle", SettingGroup::Main, kStyleMixed,
                                                &Settings::OrvaneStyle};
inline constexpr SettingDeclaration ExpandedActive{"ExpandedActive", SettingGroup::Main, 1,
                                                   &Settings::ExpandedActive};
inline constexpr SettingDeclaration ExpandedNotActive{"ExpandedNotActive", SettingGroup::Main, 1,
                                                      &Settings::ExpandedNotActive};
// In twips; a width or height of 0 or less means that no place is stored.
inline constexpr SettingDeclaration WindowX{"WindowX", SettingGroup::Placement, 0, &Settings::WindowX};
inline constexpr SettingDeclaration WindowY{"WindowY", SettingGroup::Placement, 0, &Settings::WindowY};
inline constexpr SettingDeclaration WindowW{"WindowW", SettingGroup::Placement, 0, &Settings::WindowW};
inline constexpr SettingDeclaration WindowH{"WindowH", SettingGroup::Placement, 0, &Settings::WindowH};
// How many requests go out at once: to one site (scheme, host and port), and
// in all. A site that does not answer then holds only its own few slots. No
// more than six to a site: the network layer itself opens no more
// connections than that to one host, and a request it would hold back in its
// own queue would lose time from its deadline there.
inline constexpr SettingDeclaration MaxRequestsPerSite{
    "MaxRequestsPerSite", SettingGroup::RequestLimits, 2, &Settings::MaxRequestsPerSite, 1, 6, true};
inline constexpr SettingDeclaration MaxRequests{
    "MaxRequests", SettingGroup::RequestLimits, 32, &Settings::MaxRequests, 1, 256, true};
// When a plugin counts as broken: this many bad checks in a row, and at
// least this many minutes since its last good one.
inline constexpr SettingDeclaration HealthEnabled{"HealthEnabled", SettingGroup::Health, 1,
                                                  &Settings::HealthEnabled};
inline constexpr SettingDeclaration HealthBadChecks{
    "HealthBadChecks", SettingGroup::Health, 3, &Settings::HealthBadChecks, 1, 100};
inline constexpr SettingDeclaration HealthMinutes{
    "HealthMinutes", SettingGroup::Health, 60, &Settings::HealthMinutes, 0, 43200}; // 30 days
// How much of each item's value history is kept: this many values, and
// values of at most this many days.
inline constexpr SettingDeclaration ValueHistoryValues{
    "ValueHistoryValues", SettingGroup::ValueHistory, 10000, &Settings::ValueHistoryValues, 1, 1000000};
inline constexpr SettingDeclaration ValueHistoryDays{
    "ValueHistoryDays", SettingGroup::ValueHistory, 400, &Settings::ValueHistoryDays, 1, 36500};
// Pages rendered by the browser engine: read once nothing has changed for
// the settle time after the load, at the latest at the limit after it; a
// helper that grows past its memory limit is ended.
inline constexpr SettingDeclaration RenderSettleMilliseconds{
    "RenderSettleMilliseconds", SettingGroup::Render, 500, &Settings::RenderSettleMilliseconds, 100, 10000};
inline constexpr SettingDeclaration RenderLimitSeconds{
    "RenderLimitSeconds", SettingGroup::Render, 10, &Settings::RenderLimitSeconds, 1, 30};
inline constexpr SettingDeclaration RenderMemoryMegabytes{
    "RenderMemoryMegabytes", SettingGroup::Render, 1024, &Settings::RenderMemoryMegabytes, 256, 16384};
inline constexpr SettingDeclaration NotifyEnabled{"NotifyEnabled", SettingGroup::AlertsElsewhere, 0,
                                                  &Settings::NotifyEnabled};
inline constexpr SettingDeclaration NotifyInstead{"NotifyInstead", SettingGroup::AlertsElsewhere, 0,
                                                  &Settings::NotifyInstead};
inline constexpr SettingDeclaration PushEnabled{"PushEnabled", SettingGroup::AlertsElsewhere, 0,
                                                &Settings::PushEnabled};
inline constexpr SettingDeclaration PushAddress{"PushAddress", SettingGroup::AlertsElsewhere, 0,
                                                &Settings::PushAddress};
inline constexpr SettingDeclaration PushForm{
    "PushForm", SettingGroup::AlertsElsewhere, kPushNtfy, &Settings::PushForm, kPushNtfy, kPushJson};
inline constexpr SettingDeclaration PushOnlyAway{"PushOnlyAway", SettingGroup::AlertsElsewhere, 0,
                                                 &Settings::PushOnlyAway};
inline constexpr SettingDeclaration CommandEnabled{"CommandEnabled", SettingGroup::AlertsElsewhere, 0,
                                                   &Settings::CommandEnabled};
inline constexpr SettingDeclaration CommandLine{"CommandLine", SettingGroup::AlertsElsewhere, 0,
                                                &Settings::CommandLine};
inline constexpr SettingDeclaration CommandOnlyAway{"CommandOnlyAway", SettingGroup::AlertsElsewhere, 0,
                                                    &Settings::CommandOnlyAway};
inline constexpr SettingDeclaration ElsewhereOffPlugins{"ElsewhereOffPlugins", SettingGroup::AlertsElsewhere,
                                                        0, &Settings::ElsewhereOffPlugins};
inline constexpr SettingDeclaration QuietEnabled{"QuietEnabled", SettingGroup::QuietHours, 0,
                                                 &Settings::QuietEnabled};
inline constexpr SettingDeclaration QuietFrom{
    "QuietFrom", SettingGroup::QuietHours, 22 * 60, &Settings::QuietFrom, 0, 24 * 60 - 1};
inline constexpr SettingDeclaration QuietTo{
    "QuietTo", SettingGroup::QuietHours, 7 * 60, &Settings::QuietTo, 0, 24 * 60 - 1};
inline constexpr SettingDeclaration QuietDays{
    "QuietDays", SettingGroup::QuietHours, 127, &Settings::QuietDays, 0, 127};
// The count of alerts shown, kept by the alert counter alone.
inline constexpr char kAlertsDisplayedKey[] = "AlertsDisplayed";

inline constexpr std::array<const SettingDeclaration*, 37> All = {&Status,
                                                                  &RememberPreviousValue,
                                                                  &IdleSeconds,
                                                                  &HistoryEnabled,
                                                                  &HistoryStyle,
                                                                  &HistorySize,
                                                                  &OrvaneStyle,
                                                                  &ExpandedActive,
                                                                  &ExpandedNotActive,
                                                                  &WindowX,
                                                                  &WindowY,
                                                                  &WindowW,
                                                                  &WindowH,
                                                                  &MaxRequestsPerSite,
                                                                  &MaxRequests,
                                                                  &HealthEnabled,
                                                                  &HealthBadChecks,
                                                                  &HealthMinutes,
                                                                  &ValueHistoryValues,
                                                                  &ValueHistoryDays,
                                                                  &RenderSettleMilliseconds,
                                                                  &RenderLimitSeconds,
                                                                  &RenderMemoryMegabytes,
                                                                  &NotifyEnabled,
                                                                  &NotifyInstead,
                                                                  &PushEnabled,
                                                                  &PushAddress,
                                                                  &PushForm,
                                                                  &PushOnlyAway,
                                                                  &CommandEnabled,
                                                                  &CommandLine,
                                                                  &CommandOnlyAway,
                                                                  &ElsewhereOffPlugins,
                                                                  &QuietEnabled,
                                                                  &QuietFrom,
                                                                  &QuietTo,
                                                                  &QuietDays};
} // namespace Setting

// Tells the parts of the program that the settings in effect changed: once
// they are loaded, and whenever the options dialog applies them. Each part
// takes what concerns it (the scheduler the style, the tray the history, the
// idle monitor its threshold, the plugins' health its rules).
class SettingsNotifier : public QObject {
    Q_OBJECT

signals:
    void changed(const modConfiguration::Settings& oSettings);
};
SettingsNotifier& Notifier();

// Where "Unable to save configuration" goes, once for every value that could
// not be written (a settings file that is not a regular file adds its path
// and why on lines of their own). Without a handler it goes to the program's
// save notices (SaveNotices), which tell the user once.
void SetMessageHandler(std::function<void(const QString&)> handler);

QString GetBaseFolder();
qint32 ReadConfigValue(const QString& sName);
// A text value as stored, at most SettingDeclaration::kMaxTextLength
// characters; bFound false when there is none.
QString ReadConfigText(const QString& sName, bool* pFound = nullptr);
void WriteConfigText(const QString& sName, const QString& sValue);
bool IsConfigValueTrue(const QString& sName);
void WriteConfigValue(const QString& sName, qint32 lValue);
void WriteConfigBool(const QString& sName, bool bValue);
// Every default in place (a new Settings).
void SetDefaultConfiguration();
// The two request limits as stored, without writing anything. They are read
// as a pair: when either is missing or not a whole number, both are the
// defaults (bStored false). A limit below 1 reads as its default, one above
// its maximum as the maximum.
struct RequestLimits {
    int iPerSite = Setting::MaxRequestsPerSite.lDefault;
    int iInAll = Setting::MaxRequests.lDefault;
    bool bStored = false;
};
RequestLimits ReadRequestLimits();
// The rendering settings as stored, without writing anything: all three or
// the defaults (bStored false); numbers out of range are brought into it.
struct RenderSettings {
    int iSettleMilliseconds = Setting::RenderSettleMilliseconds.lDefault;
    int iLimitSeconds = Setting::RenderLimitSeconds.lDefault;
    int iMemoryMegabytes = Setting::RenderMemoryMegabytes.lDefault;
    bool bStored = false;
};
RenderSettings ReadRenderSettings();
// Reads every stored value, falls back to the defaults as the groups say,
// and tells the program (ApplyConfiguration).
void LoadConfiguration();
// Notifier() tells every part that the settings in effect changed.
void ApplyConfiguration();
// Writes every value but the alert count; the status not while the idle
// monitor chose it.
void SaveConfiguration();
qint32 GetAlertsDisplayed();
void CountDisplayedAlert(bool bReset);
bool IsAutostartEnabled();
void SetAutostart(bool bEnabled);
// The Exec value of a desktop entry that runs sPath: quoted and escaped as
// the Desktop Entry rules want, and left as it is when nothing needs it.
QString DesktopExecValue(const QString& sPath);
void CreateDirectoryStructure();
void EnsureFolderExists(const QString& sPath);

// The folders below the base folder, each ending in "/".
QString GetImagesFolder();
QString GetActivePluginsFolder();
QString GetNotActivePluginsFolder();
// The file that keeps the plugins' health, beside the settings.
QString GetHealthFile();
// The value history's database, in the base folder.
QString GetHistoryFile();
// The browser engine's cookies and storage for pages rendered with their
// scripts, below the base folder.
QString GetBrowserProfileFolder();

} // namespace modConfiguration
