#include "modConfiguration.h"

#include "DebugLog.h"
#include "modUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace modConfiguration {

namespace {

const QString kProductName = QStringLiteral("Orvane");
const QString kSaveFailedMessage = QStringLiteral("Unable to save configuration");

// Stand-in for the running program when no host is set (tests, tools): the
// status and the two tree branches simply live here.
class MemoryHost final : public ConfigurationHost {
public:
    bool GetMyStatusHere() const override { return m_bHere; }
    void SetMyStatusHere(bool bHere) override { m_bHere = bHere; }
    bool IsSetAsAwayByIdleMonitor() const override { return false; }
    bool IsNodeExpanded(bool bActiveBranch) const override
    {
        return bActiveBranch ? m_bActiveExpanded : m_bNotActiveExpanded;
    }
    void SetNodeExpanded(bool bActiveBranch, bool bExpanded) override
    {
        (bActiveBranch ? m_bActiveExpanded : m_bNotActiveExpanded) = bExpanded;
    }
    void SetHistoryTrack(bool) override {}
    void SetMyUpdateStyle(int) override {}
    void SetIdleSeconds(int) override {}

private:
    bool m_bHere = true;
    bool m_bActiveExpanded = true;
    bool m_bNotActiveExpanded = true;
};

ConfigurationHost* g_pHost = nullptr;
std::function<void(const QString&)> g_messageHandler;
bool bConfigValueMissing = false;

ConfigurationHost& Host()
{
    static MemoryHost memoryHost;
    return g_pHost ? *g_pHost : memoryHost;
}

// One INI file, $XDG_CONFIG_HOME/Orvane/Orvane.conf. Named explicitly rather
// than through the organisation and application names: Qt would call an INI
// file of that kind Orvane.ini, and would also read values missing from it out
// of system-wide files, hiding the missing values that must bring back the
// defaults.
QString StorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + kProductName +
           u'/' + kProductName + u".conf";
}

void ReportSaveFailure()
{
    if (g_messageHandler) {
        g_messageHandler(kSaveFailedMessage);
        return;
    }
    DebugLog(kSaveFailedMessage);
    qWarning("%s", qUtf8Printable(kSaveFailedMessage));
}

// --- Start at log-on -------------------------------------------------------
// The freedesktop way: an entry in the user's autostart folder. These two
// functions are all that differs from one desktop to another; a Windows build
// replaces them with the Run value of the registry.

QString AutostartEntryPath()
{
    const QString sConfigHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (sConfigHome.isEmpty())
        return QString();
    // Named after the executable, as the Run value is on Windows.
    const QString sName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return sConfigHome + u"/autostart/" + sName + u".desktop";
}

bool PlatformAutostartExists()
{
    const QString sPath = AutostartEntryPath();
    return !sPath.isEmpty() && QFileInfo::exists(sPath);
}

bool PlatformSetAutostart(bool bEnabled)
{
    const QString sPath = AutostartEntryPath();
    if (sPath.isEmpty())
        return false;

    if (!bEnabled)
        return !QFileInfo::exists(sPath) || QFile::remove(sPath);

    if (!QDir().mkpath(QFileInfo(sPath).absolutePath()))
        return false;
    const QString sEntry = QStringLiteral("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=%1\n"
                                          "Exec=%2\n"
                                          "Terminal=false\n"
                                          "X-GNOME-Autostart-enabled=true\n")
                               .arg(kProductName, DesktopExecValue(QCoreApplication::applicationFilePath()));
    // Written beside the old entry and renamed over it, so a session that
    // starts meanwhile never finds half an entry.
    QSaveFile file(sPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = sEntry.toUtf8();
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool UsesStickyWindow(int iUpdateStyle, bool bPluginSticky)
{
    switch (iUpdateStyle) {
    case kStyleMixed:
        return bPluginSticky;
    case kStyleSticky:
        return true;
    default:
        return false;
    }
}

Settings& Current()
{
    static Settings settings;
    return settings;
}

void SetHost(ConfigurationHost* pHost)
{
    g_pHost = pHost;
}

void SetMessageHandler(std::function<void(const QString&)> handler)
{
    g_messageHandler = std::move(handler);
}

QString GetBaseFolder()
{
    const QString sAppData = GetSpecialFolderPath(CSIDL_APPDATA);
    if (!sAppData.isEmpty())
        return sAppData + u'/' + kProductName;
    QString sFolder = QCoreApplication::applicationDirPath();
    while (sFolder.size() > 1 && sFolder.endsWith(u'/'))
        sFolder.chop(1);
    return sFolder;
}

qint32 ReadConfigValue(const QString& sName)
{
    const QSettings settings(StorePath(), QSettings::IniFormat);
    const QVariant value = settings.value(sName.trimmed());
    // Values read from the file arrive as text and ones written in this run
    // as numbers; either way only a whole number that fits 32 bits counts.
    bool bOk = false;
    const qint32 lValue = value.isValid() ? value.toString().trimmed().toInt(&bOk, 10) : 0;
    if (!bOk) {
        bConfigValueMissing = true;
        return -1;
    }
    return lValue;
}

bool IsConfigValueTrue(const QString& sName)
{
    return ReadConfigValue(sName) == 1;
}

void WriteConfigValue(const QString& sName, qint32 lValue)
{
    const QString sKey = sName.trimmed();
    QSettings settings(StorePath(), QSettings::IniFormat);
    const QVariant previous = settings.value(sKey);
    settings.setValue(sKey, lValue);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return;

    // QSettings keeps an unsaved change in a cache shared by every instance
    // and retries it at the next save. Take it back, so that neither a later
    // read nor a later save sees a value the user was told was not saved.
    if (previous.isValid())
        settings.setValue(sKey, previous);
    else
        settings.remove(sKey);
    ReportSaveFailure();
}

void WriteConfigBool(const QString& sName, bool bValue)
{
    WriteConfigValue(sName, bValue ? 1 : 0);
}

void SetDefaultConfiguration()
{
    Settings& settings = Current();
    // The pending history values get the defaults too: the save that follows
    // the defaults at start writes them.
    settings.HistorySize = 5;
    settings.PendingHistorySize = 5;
    settings.HistoryStyle = kHistoryShowAgain;
    settings.PendingHistoryStyle = kHistoryShowAgain;
    settings.HistoryEnabled = true;
    settings.OrvaneStyle = kStyleMixed;
    Host().SetMyStatusHere(true);
    settings.RememberPreviousValue = true;
    settings.IdleSeconds = 1800;
    settings.WindowX = 0;
    settings.WindowY = 0;
    settings.WindowW = 0;
    settings.WindowH = 0;
    settings.MaxRequestsPerSite = kDefaultMaxRequestsPerSite;
    settings.MaxRequests = kDefaultMaxRequests;
    settings.HealthEnabled = true;
    settings.HealthBadChecks = kDefaultHealthBadChecks;
    settings.HealthMinutes = kDefaultHealthMinutes;
    settings.ValueHistoryValues = kDefaultValueHistoryValues;
    settings.ValueHistoryDays = kDefaultValueHistoryDays;
    settings.RenderSettleMilliseconds = kDefaultRenderSettleMilliseconds;
    settings.RenderLimitSeconds = kDefaultRenderLimitSeconds;
    settings.RenderMemoryMegabytes = kDefaultRenderMemoryMegabytes;
    Host().SetNodeExpanded(true, true);
    Host().SetNodeExpanded(false, true);
}

void WriteHealthSettings(const Settings& settings)
{
    WriteConfigBool(QStringLiteral("HealthEnabled"), settings.HealthEnabled);
    WriteConfigValue(QStringLiteral("HealthBadChecks"), settings.HealthBadChecks);
    WriteConfigValue(QStringLiteral("HealthMinutes"), settings.HealthMinutes);
}

void WriteValueHistorySettings(const Settings& settings)
{
    WriteConfigValue(QStringLiteral("ValueHistoryValues"), settings.ValueHistoryValues);
    WriteConfigValue(QStringLiteral("ValueHistoryDays"), settings.ValueHistoryDays);
}

void WriteRenderSettings(const Settings& settings)
{
    WriteConfigValue(QStringLiteral("RenderSettleMilliseconds"), settings.RenderSettleMilliseconds);
    WriteConfigValue(QStringLiteral("RenderLimitSeconds"), settings.RenderLimitSeconds);
    WriteConfigValue(QStringLiteral("RenderMemoryMegabytes"), settings.RenderMemoryMegabytes);
}

// Values that came in a later version, read as a group of their own: all of
// them, or nothing when any is missing. What the values read before found
// missing stays as it was.
template <size_t N> std::optional<std::array<qint32, N>> ReadConfigGroup(const std::array<QString, N>& cNames)
{
    const bool bMissingBefore = std::exchange(bConfigValueMissing, false);
    std::array<qint32, N> cValues{};
    for (size_t i = 0; i < N; ++i)
        cValues[i] = ReadConfigValue(cNames[i]);
    if (std::exchange(bConfigValueMissing, bMissingBefore))
        return std::nullopt;
    return cValues;
}

RequestLimits ReadRequestLimits()
{
    RequestLimits oLimits;
    const auto oStored =
        ReadConfigGroup<2>({QStringLiteral("MaxRequestsPerSite"), QStringLiteral("MaxRequests")});
    if (!oStored)
        return oLimits;
    const auto [lPerSite, lInAll] = *oStored;
    oLimits.bStored = true;
    if (lPerSite >= 1)
        oLimits.iPerSite = std::min<qint32>(lPerSite, kMaxMaxRequestsPerSite);
    if (lInAll >= 1)
        oLimits.iInAll = std::min<qint32>(lInAll, kMaxMaxRequests);
    return oLimits;
}

HealthSettings ReadHealthSettings()
{
    HealthSettings oHealth;
    const auto oStored =
        ReadConfigGroup<3>({QStringLiteral("HealthEnabled"), QStringLiteral("HealthBadChecks"),
                            QStringLiteral("HealthMinutes")});
    if (!oStored)
        return oHealth;
    const auto [lEnabled, lBadChecks, lMinutes] = *oStored;
    oHealth.bStored = true;
    oHealth.bEnabled = lEnabled == 1;
    oHealth.iBadChecks = std::clamp<qint32>(lBadChecks, kMinHealthBadChecks, kMaxHealthBadChecks);
    oHealth.iMinutes = std::clamp<qint32>(lMinutes, 0, kMaxHealthMinutes);
    return oHealth;
}

ValueHistorySettings ReadValueHistorySettings()
{
    ValueHistorySettings oHistory;
    const auto oStored =
        ReadConfigGroup<2>({QStringLiteral("ValueHistoryValues"), QStringLiteral("ValueHistoryDays")});
    if (!oStored)
        return oHistory;
    const auto [lValues, lDays] = *oStored;
    oHistory.bStored = true;
    oHistory.iValues = std::clamp<qint32>(lValues, kMinValueHistoryValues, kMaxValueHistoryValues);
    oHistory.iDays = std::clamp<qint32>(lDays, kMinValueHistoryDays, kMaxValueHistoryDays);
    return oHistory;
}

RenderSettings ReadRenderSettings()
{
    RenderSettings oRender;
    const auto oStored =
        ReadConfigGroup<3>({QStringLiteral("RenderSettleMilliseconds"), QStringLiteral("RenderLimitSeconds"),
                            QStringLiteral("RenderMemoryMegabytes")});
    if (!oStored)
        return oRender;
    const auto [lSettle, lLimit, lMemory] = *oStored;
    oRender.bStored = true;
    oRender.iSettleMilliseconds =
        std::clamp<qint32>(lSettle, kMinRenderSettleMilliseconds, kMaxRenderSettleMilliseconds);
    oRender.iLimitSeconds = std::clamp<qint32>(lLimit, kMinRenderLimitSeconds, kMaxRenderLimitSeconds);
    oRender.iMemoryMegabytes =
        std::clamp<qint32>(lMemory, kMinRenderMemoryMegabytes, kMaxRenderMemoryMegabytes);
    return oRender;
}

void LoadConfiguration()
{
    Settings& settings = Current();
    ConfigurationHost& host = Host();
    bConfigValueMissing = false;

    settings.HistoryEnabled = IsConfigValueTrue(QStringLiteral("HistoryEnabled"));
    settings.HistoryStyle = ReadConfigValue(QStringLiteral("HistoryStyle"));
    settings.HistorySize = ReadConfigValue(QStringLiteral("HistorySize"));
    if (settings.HistorySize <= 0)
        settings.HistorySize = 5;
    settings.HistorySize = std::min(settings.HistorySize, kMaxHistorySize);
    settings.OrvaneStyle = ReadConfigValue(QStringLiteral("OrvaneStyle"));
    host.SetMyStatusHere(IsConfigValueTrue(QStringLiteral("Status")));
    settings.RememberPreviousValue = IsConfigValueTrue(QStringLiteral("RememberPreviousValue"));
    settings.IdleSeconds = ReadConfigValue(QStringLiteral("IdleSeconds"));
    host.SetNodeExpanded(true, IsConfigValueTrue(QStringLiteral("ExpandedActive")));
    host.SetNodeExpanded(false, IsConfigValueTrue(QStringLiteral("ExpandedNotActive")));

    // The request limits came later than the values above: a file written
    // before them lacks them, and that must not cost the user every other
    // setting. They are all or nothing as a pair of their own.
    const RequestLimits oLimits = ReadRequestLimits();
    settings.MaxRequestsPerSite = oLimits.iPerSite;
    settings.MaxRequests = oLimits.iInAll;
    // The plugin health settings came later still, and are a group of their own.
    const HealthSettings oHealth = ReadHealthSettings();
    settings.HealthEnabled = oHealth.bEnabled;
    settings.HealthBadChecks = oHealth.iBadChecks;
    settings.HealthMinutes = oHealth.iMinutes;
    // And the value history's retention after them.
    const ValueHistorySettings oValueHistory = ReadValueHistorySettings();
    settings.ValueHistoryValues = oValueHistory.iValues;
    settings.ValueHistoryDays = oValueHistory.iDays;
    // And the rendering settings, later again.
    const RenderSettings oRender = ReadRenderSettings();
    settings.RenderSettleMilliseconds = oRender.iSettleMilliseconds;
    settings.RenderLimitSeconds = oRender.iLimitSeconds;
    settings.RenderMemoryMegabytes = oRender.iMemoryMegabytes;

    // All or nothing: one missing value (the first start, or a hand-edited
    // file) puts every default in place and stores the complete set.
    if (bConfigValueMissing) {
        SetDefaultConfiguration();
        SaveConfiguration();
    } else {
        if (!oLimits.bStored) {
            WriteConfigValue(QStringLiteral("MaxRequestsPerSite"), settings.MaxRequestsPerSite);
            WriteConfigValue(QStringLiteral("MaxRequests"), settings.MaxRequests);
        }
        if (!oHealth.bStored)
            WriteHealthSettings(settings);
        if (!oValueHistory.bStored)
            WriteValueHistorySettings(settings);
        if (!oRender.bStored)
            WriteRenderSettings(settings);
    }

    // A missing placement reads as -1, which the main window treats as "none
    // stored"; it is no reason to throw the other settings away.
    settings.WindowX = ReadConfigValue(QStringLiteral("WindowX"));
    settings.WindowY = ReadConfigValue(QStringLiteral("WindowY"));
    settings.WindowW = ReadConfigValue(QStringLiteral("WindowW"));
    settings.WindowH = ReadConfigValue(QStringLiteral("WindowH"));

    settings.PendingHistorySize = settings.HistorySize;
    settings.PendingHistoryStyle = settings.HistoryStyle;

    ApplyConfiguration();
    bConfigValueMissing = false;
}

void ApplyConfiguration()
{
    const Settings& settings = Current();
    ConfigurationHost& host = Host();
    host.SetHistoryTrack(settings.HistoryEnabled);
    host.SetMyUpdateStyle(settings.OrvaneStyle);
    host.SetIdleSeconds(settings.IdleSeconds);
}

void SaveConfiguration()
{
    const Settings& settings = Current();
    const ConfigurationHost& host = Host();
    // An Away that the idle monitor set is not the user's choice and must not
    // greet the user at the next start.
    if (!host.IsSetAsAwayByIdleMonitor())
        WriteConfigBool(QStringLiteral("Status"), host.GetMyStatusHere());
    WriteConfigBool(QStringLiteral("RememberPreviousValue"), settings.RememberPreviousValue);
    WriteConfigValue(QStringLiteral("IdleSeconds"), settings.IdleSeconds);
    WriteConfigBool(QStringLiteral("HistoryEnabled"), settings.HistoryEnabled);
    WriteConfigValue(QStringLiteral("HistoryStyle"), settings.PendingHistoryStyle);
    WriteConfigValue(QStringLiteral("HistorySize"), settings.PendingHistorySize);
    WriteConfigValue(QStringLiteral("OrvaneStyle"), settings.OrvaneStyle);
    WriteConfigBool(QStringLiteral("ExpandedActive"), host.IsNodeExpanded(true));
    WriteConfigBool(QStringLiteral("ExpandedNotActive"), host.IsNodeExpanded(false));
    WriteConfigValue(QStringLiteral("WindowX"), settings.WindowX);
    WriteConfigValue(QStringLiteral("WindowY"), settings.WindowY);
    WriteConfigValue(QStringLiteral("WindowW"), settings.WindowW);
    WriteConfigValue(QStringLiteral("WindowH"), settings.WindowH);
    WriteConfigValue(QStringLiteral("MaxRequestsPerSite"), settings.MaxRequestsPerSite);
    WriteConfigValue(QStringLiteral("MaxRequests"), settings.MaxRequests);
    WriteHealthSettings(settings);
    WriteValueHistorySettings(settings);
    WriteRenderSettings(settings);
}

qint32 GetAlertsDisplayed()
{
    const QString sName = QStringLiteral("AlertsDisplayed");
    const qint32 lCount = ReadConfigValue(sName);
    if (lCount < 0) {
        WriteConfigValue(sName, 0);
        return 0;
    }
    return lCount;
}

void CountDisplayedAlert(bool bReset)
{
    const QString sName = QStringLiteral("AlertsDisplayed");
    WriteConfigValue(sName, bReset ? 0 : GetAlertsDisplayed() + 1);
}

bool IsAutostartEnabled()
{
    return PlatformAutostartExists();
}

void SetAutostart(bool bEnabled)
{
    if (!PlatformSetAutostart(bEnabled))
        ReportSaveFailure();
}

QString DesktopExecValue(const QString& sPath)
{
    // Quoting rules of the Exec key: an argument holding a reserved character
    // is put in double quotes, inside which '"', '`', '$' and '\' take a
    // backslash. A literal '%' is always doubled (it would start a field
    // code). Then the general escapes of string values apply on top, which is
    // why a backslash ends up as four.
    static const QString sReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool bQuote =
        std::any_of(sPath.cbegin(), sPath.cend(), [](QChar c) { return sReserved.contains(c); });
    QString sArgument;
    if (bQuote) {
        sArgument += u'"';
        for (const QChar c : sPath) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                sArgument += u'\\';
            sArgument += c;
        }
        sArgument += u'"';
    } else {
        sArgument = sPath;
    }
    sArgument.replace(u'%', QStringLiteral("%%"));

    QString sValue;
    for (const QChar c : std::as_const(sArgument)) {
        if (c == u'\\')
            sValue += QStringLiteral("\\\\");
        else if (c == u'\n')
            sValue += QStringLiteral("\\n");
        else if (c == u'\t')
            sValue += QStringLiteral("\\t");
        else if (c == u'\r')
            sValue += QStringLiteral("\\r");
        else
            sValue += c;
    }
    return sValue;
}

void CreateDirectoryStructure()
{
    const QString sBase = GetBaseFolder();
    DebugLog(u"CreateDirectoryStructure (" + sBase + u')');
    EnsureFolderExists(sBase);
    EnsureFolderExists(sBase + u"/images/");
    EnsureFolderExists(sBase + u"/plugins/");
    EnsureFolderExists(sBase + u"/plugins/active/");
    EnsureFolderExists(sBase + u"/plugins/notactive/");
}

void EnsureFolderExists(const QString& sPath)
{
    DebugLog(u"Checking if directory exists: " + sPath);
    if (QFileInfo(sPath).isDir()) {
        DebugLog(QStringLiteral("Yes"));
        return;
    }
    DebugLog(QStringLiteral("No, creating..."));
    // The data folder itself may not exist yet on a fresh account, so missing
    // parents are created as well. A failure is left for the operation that
    // needs the folder to report.
    QDir().mkpath(sPath);
}

QString GetImagesFolder()
{
    return GetBaseFolder() + u"/images/";
}

QString GetActivePluginsFolder()
{
    return GetBaseFolder() + u"/plugins/active/";
}

QString GetNotActivePluginsFolder()
{
    return GetBaseFolder() + u"/plugins/notactive/";
}

QString GetHealthFile()
{
    return QFileInfo(StorePath()).path() + u"/PluginHealth.json";
}

QString GetHistoryFile()
{
    return GetBaseFolder() + u"/history.sqlite";
}

QString GetBrowserProfileFolder()
{
    return GetBaseFolder() + u"/browser";
}

} // namespace modConfiguration
