#pragma once

// The user's settings from one run to the next (QSettings in
// $XDG_CONFIG_HOME/Orvane/Orvane.conf, the same value names, integers and
// defaults as ever), the alert counter, start at log-on, and the folders
// under which the program keeps its files.

#include <QString>
#include <functional>

// The parts of the running program that settings are applied to and read
// from. The main window, the tray and the idle monitor implement it; without
// a host the values simply stay in memory.
class ConfigurationHost {
public:
    virtual ~ConfigurationHost() = default;
    virtual bool GetMyStatusHere() const = 0;
    virtual void SetMyStatusHere(bool bHere) = 0;
    virtual bool IsSetAsAwayByIdleMonitor() const = 0;
    virtual bool IsNodeExpanded(bool bActiveBranch) const = 0;
    virtual void SetNodeExpanded(bool bActiveBranch, bool bExpanded) = 0;
    virtual void SetHistoryTrack(bool bEnabled) = 0;
    virtual void SetMyUpdateStyle(int iStyle) = 0;
    virtual void SetIdleSeconds(int lSeconds) = 0;
};

namespace modConfiguration {

// Update styles and history styles as stored.
inline constexpr int kStyleAnimated = 0;
inline constexpr int kStyleSticky = 1;
inline constexpr int kStyleMixed = 2;
inline constexpr int kHistoryShowAgain = 1;
inline constexpr int kHistoryOpenPage = 2;
// The sizes the tray history takes. Each entry is a menu item and a hidden
// alert window laid out at start, so a size typed by mistake must never
// reach the history as it is.
inline constexpr int kMinHistorySize = 1;
inline constexpr int kMaxHistorySize = 100;
// How many requests go out at once: to one site (scheme, host and port), and
// in all. A site that does not answer then holds only its own few slots. No
// more than six to a site: the network layer itself opens no more
// connections than that to one host, and a request it would hold back in its
// own queue would lose time from its deadline there.
inline constexpr int kDefaultMaxRequestsPerSite = 2;
inline constexpr int kMaxMaxRequestsPerSite = 6;
inline constexpr int kDefaultMaxRequests = 32;
inline constexpr int kMaxMaxRequests = 256;
// When a plugin counts as broken: this many bad checks in a row, and at
// least this many minutes since its last good one.
inline constexpr int kDefaultHealthBadChecks = 3;
inline constexpr int kMinHealthBadChecks = 1;
inline constexpr int kMaxHealthBadChecks = 100;
inline constexpr int kDefaultHealthMinutes = 60;
inline constexpr int kMaxHealthMinutes = 43200; // 30 days
// How much of each item's value history is kept: this many values, and
// values of at most this many days.
inline constexpr int kDefaultValueHistoryValues = 10000;
inline constexpr int kMinValueHistoryValues = 1;
inline constexpr int kMaxValueHistoryValues = 1000000;
inline constexpr int kDefaultValueHistoryDays = 400;
inline constexpr int kMinValueHistoryDays = 1;
inline constexpr int kMaxValueHistoryDays = 36500;
// Pages rendered by the browser engine: read once nothing has changed for
// the settle time after the load, at the latest at the limit after it; a
// helper that grows past its memory limit is ended.
inline constexpr int kDefaultRenderSettleMilliseconds = 500;
inline constexpr int kMinRenderSettleMilliseconds = 100;
inline constexpr int kMaxRenderSettleMilliseconds = 10000;
inline constexpr int kDefaultRenderLimitSeconds = 10;
inline constexpr int kMinRenderLimitSeconds = 1;
inline constexpr int kMaxRenderLimitSeconds = 30;
inline constexpr int kDefaultRenderMemoryMegabytes = 1024;
inline constexpr int kMinRenderMemoryMegabytes = 256;
inline constexpr int kMaxRenderMemoryMegabytes = 16384;

// Whether a plugin's alert fills a sticky window under an update style: with
// Mixed the plugin's own flag decides; a style the program does not know
// counts as Animated.
bool UsesStickyWindow(int iUpdateStyle, bool bPluginSticky);

// In-memory settings; other parts read them directly.
struct Settings {
    bool HistoryEnabled = true;
    int HistoryStyle = kHistoryShowAgain; // in effect for this run
    int HistorySize = 5;                  // in effect for this run
    int PendingHistoryStyle = kHistoryShowAgain;
    int PendingHistorySize = 5;
    int OrvaneStyle = kStyleMixed;
    bool RememberPreviousValue = true;
    int IdleSeconds = 1800;
    int WindowX = 0;
    int WindowY = 0;
    int WindowW = 0;
    int WindowH = 0;
    int MaxRequestsPerSite = kDefaultMaxRequestsPerSite;
    int MaxRequests = kDefaultMaxRequests;
    bool HealthEnabled = true;
    int HealthBadChecks = kDefaultHealthBadChecks;
    int HealthMinutes = kDefaultHealthMinutes;
    int ValueHistoryValues = kDefaultValueHistoryValues;
    int ValueHistoryDays = kDefaultValueHistoryDays;
    int RenderSettleMilliseconds = kDefaultRenderSettleMilliseconds;
    int RenderLimitSeconds = kDefaultRenderLimitSeconds;
    int RenderMemoryMegabytes = kDefaultRenderMemoryMegabytes;
};
Settings& Current();

void SetHost(ConfigurationHost* pHost);
// How "Unable to save configuration" reaches the user (ShowMessage in the program).
void SetMessageHandler(std::function<void(const QString&)> handler);

QString GetBaseFolder();
qint32 ReadConfigValue(const QString& sName);
bool IsConfigValueTrue(const QString& sName);
void WriteConfigValue(const QString& sName, qint32 lValue);
void WriteConfigBool(const QString& sName, bool bValue);
void SetDefaultConfiguration();
// The two request limits as stored, without writing anything. They are read
// as a pair: when either is missing or not a whole number, both are the
// defaults (bStored false). A limit below 1 reads as its default, one above
// its maximum as the maximum.
struct RequestLimits {
    int iPerSite = kDefaultMaxRequestsPerSite;
    int iInAll = kDefaultMaxRequests;
    bool bStored = false;
};
RequestLimits ReadRequestLimits();
// The plugin health settings as stored, the same way: all three or the
// defaults (bStored false); numbers out of range are brought into it.
struct HealthSettings {
    bool bEnabled = true;
    int iBadChecks = kDefaultHealthBadChecks;
    int iMinutes = kDefaultHealthMinutes;
    bool bStored = false;
};
HealthSettings ReadHealthSettings();
// The value history's retention as stored, the same way.
struct ValueHistorySettings {
    int iValues = kDefaultValueHistoryValues;
    int iDays = kDefaultValueHistoryDays;
    bool bStored = false;
};
ValueHistorySettings ReadValueHistorySettings();
// The rendering settings as stored, the same way.
struct RenderSettings {
    int iSettleMilliseconds = kDefaultRenderSettleMilliseconds;
    int iLimitSeconds = kDefaultRenderLimitSeconds;
    int iMemoryMegabytes = kDefaultRenderMemoryMegabytes;
    bool bStored = false;
};
RenderSettings ReadRenderSettings();
void LoadConfiguration();
void ApplyConfiguration();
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
