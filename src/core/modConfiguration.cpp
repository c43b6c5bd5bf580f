#include "modConfiguration.h"

#include "CappedFile.h"
#include "DebugLog.h"
#include "SaveNotices.h"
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
#include <utility>
#include <vector>

namespace modConfiguration {

namespace {

const QString kProductName = QStringLiteral("Orvane");
const QString kSaveFailedMessage = QStringLiteral("Unable to save configuration");

std::function<void(const QString&)> g_messageHandler;
bool bConfigValueMissing = false;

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

// Far more than the few numbers we keep there.
constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

// Why the settings file is not to be opened at all (a FIFO would hold
// QSettings in open() for good, /dev/zero would fill the memory); empty when
// it can be, or does not exist yet.
QString SettingsFileProblem()
{
    const CappedRead oCheck = CheckRegularFile(StorePath(), kMaxSettingsBytes);
    if (oCheck.IsRead() || oCheck.eState == CappedRead::State::Missing)
        return {};
    return StorePath() + u'\n' + oCheck.sError;
}

void ReportSaveFailure(const QString& sCause = {})
{
    const QString sText = sCause.isEmpty() ? kSaveFailedMessage : kSaveFailedMessage + u'\n' + sCause;
    if (g_messageHandler)
        g_messageHandler(sText);
    else
        SaveNotices::Failed(SaveNotices::Kind::Configuration, sText);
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

// A number setting's value; a text setting has none.
qint32 ValueOf(const Settings& oSettings, const SettingDeclaration& oSetting)
{
    if (const auto* pBool = std::get_if<bool Settings::*>(&oSetting.pValue))
        return oSettings.**pBool ? 1 : 0;
    if (const auto* pInt = std::get_if<int Settings::*>(&oSetting.pValue))
        return oSettings.**pInt;
    return 0;
}

// A truth value is true only when the number is exactly 1. A text setting
// takes its default, the empty text.
void SetValue(Settings& oSettings, const SettingDeclaration& oSetting, qint32 lValue)
{
    if (const auto* pBool = std::get_if<bool Settings::*>(&oSetting.pValue))
        oSettings.** pBool = lValue == 1;
    else if (const auto* pInt = std::get_if<int Settings::*>(&oSetting.pValue))
        oSettings.** pInt = lValue;
    else
        oSettings.*std::get<QString Settings::*>(oSetting.pValue) = QString();
}

QString& TextOf(Settings& oSettings, const SettingDeclaration& oSetting)
{
    return oSettings.*std::get<QString Settings::*>(oSetting.pValue);
}

void WriteSetting(const Settings& oSettings, const SettingDeclaration& oSetting)
{
    if (oSetting.IsText())
        WriteConfigText(oSetting.Key(), oSettings.*std::get<QString Settings::*>(oSetting.pValue));
    else
        WriteConfigValue(oSetting.Key(), ValueOf(oSettings, oSetting));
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

qint32 SettingDeclaration::Clamped(qint64 lValue) const
{
    return qint32(std::clamp<qint64>(lValue, lMinimum, lMaximum));
}

qint32 SettingDeclaration::FromStored(qint32 lStored) const
{
    if (lStored < lMinimum && bBelowMinimumIsDefault)
        return lDefault;
    return Clamped(lStored);
}

Settings::Settings()
{
    for (const SettingDeclaration* pSetting : Setting::All)
        SetValue(*this, *pSetting, pSetting->lDefault);
    HistoryStyle = PendingHistoryStyle;
    HistorySize = PendingHistorySize;
}

SettingsNotifier& Notifier()
{
    static SettingsNotifier oNotifier;
    return oNotifier;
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

namespace {

// The stored value of sName; invalid when there is none, or when the
// settings file is not to be read (it reads as one without values).
QVariant ReadStored(const QString& sName)
{
    if (const QString sProblem = SettingsFileProblem(); !sProblem.isEmpty()) {
        DebugLog(u"The settings are not read: " + sProblem);
        return {};
    }
    const QSettings settings(StorePath(), QSettings::IniFormat);
    return settings.value(sName.trimmed());
}

void WriteStored(const QString& sName, const QVariant& value)
{
    const QString sKey = sName.trimmed();
    // Nor is it written: it is not ours to replace.
    if (const QString sProblem = SettingsFileProblem(); !sProblem.isEmpty()) {
        ReportSaveFailure(sProblem);
        return;
    }
    QSettings settings(StorePath(), QSettings::IniFormat);
    const QVariant previous = settings.value(sKey);
    settings.setValue(sKey, value);
    settings.sync();
    if (settings.status() == QSettings::NoError) {
        SaveNotices::Succeeded(SaveNotices::Kind::Configuration);
        return;
    }

    // QSettings keeps an unsaved change in a cache shared by every instance
    // and retries it at the next save. Take it back, so that neither a later
    // read nor a later save sees a value the user was told was not saved.
    if (previous.isValid())
        settings.setValue(sKey, previous);
    else
        settings.remove(sKey);
    ReportSaveFailure();
}

} // namespace

qint32 ReadConfigValue(const QString& sName)
{
    const QVariant value = ReadStored(sName);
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
    WriteStored(sName, lValue);
}

void WriteConfigBool(const QString& sName, bool bValue)
{
    WriteConfigValue(sName, bValue ? 1 : 0);
}

QString ReadConfigText(const QString& sName, bool* pFound)
{
    const QVariant value = ReadStored(sName);
    // A list (a hand-edited "a, b") is no text of ours.
    const bool bFound = value.isValid() && value.userType() != QMetaType::QStringList;
    if (pFound)
        *pFound = bFound;
    if (!bFound) {
        bConfigValueMissing = true;
        return {};
    }
    return value.toString().left(SettingDeclaration::kMaxTextLength);
}

void WriteConfigText(const QString& sName, const QString& sValue)
{
    WriteStored(sName, sValue.left(SettingDeclaration::kMaxTextLength));
}

void SetDefaultConfiguration()
{
    // The transient mark goes too: at start no status is the idle monitor's.
    Current() = Settings();
}

namespace {

// Every value of the group as stored, or, when any of them is missing, the
// group's defaults: false then. What the values read before found missing
// stays as it was.
bool ReadGroup(SettingGroup eGroup, Settings& oInto)
{
    const bool bMissingBefore = std::exchange(bConfigValueMissing, false);
    struct Read {
        const SettingDeclaration* pSetting;
        qint32 lNumber;
        QString sText;
    };
    std::vector<Read> cRead;
    for (const SettingDeclaration* pSetting : Setting::All) {
        if (pSetting->eGroup != eGroup)
            continue;
        if (pSetting->IsText())
            cRead.push_back({pSetting, 0, ReadConfigText(pSetting->Key())});
        else
            cRead.push_back({pSetting, ReadConfigValue(pSetting->Key()), {}});
    }
    const bool bStored = !std::exchange(bConfigValueMissing, bMissingBefore);
    for (const Read& oRead : cRead) {
        SetValue(oInto, *oRead.pSetting,
                 bStored ? oRead.pSetting->FromStored(oRead.lNumber) : oRead.pSetting->lDefault);
        if (bStored && oRead.pSetting->IsText())
            TextOf(oInto, *oRead.pSetting) = oRead.sText;
    }
    return bStored;
}

void WriteGroup(SettingGroup eGroup, const Settings& oSettings)
{
    for (const SettingDeclaration* pSetting : Setting::All) {
        if (pSetting->eGroup == eGroup)
            WriteSetting(oSettings, *pSetting);
    }
}

} // namespace

RequestLimits ReadRequestLimits()
{
    Settings oRead;
    const bool bStored = ReadGroup(SettingGroup::RequestLimits, oRead);
    return {oRead.MaxRequestsPerSite, oRead.MaxRequests, bStored};
}

RenderSettings ReadRenderSettings()
{
    Settings oRead;
    const bool bStored = ReadGroup(SettingGroup::Render, oRead);
    return {oRead.RenderSettleMilliseconds, oRead.RenderLimitSeconds, oRead.RenderMemoryMegabytes, bStored};
}

void LoadConfiguration()
{
    Settings& settings = Current();
    bConfigValueMissing = false;

    Settings oRead = settings;
    const bool bMainStored = ReadGroup(SettingGroup::Main, oRead);
    // The request limits, the plugin health, the value history's
    // retention, the rendering settings, the alerts elsewhere and the quiet
    // hours came later than the values above: a file written before them
    // lacks them, and that must not cost the user every other setting. Each
    // is all or nothing as a group of its own.
    const bool bLimitsStored = ReadGroup(SettingGroup::RequestLimits, oRead);
    const bool bHealthStored = ReadGroup(SettingGroup::Health, oRead);
    const bool bValueHistoryStored = ReadGroup(SettingGroup::ValueHistory, oRead);
    const bool bRenderStored = ReadGroup(SettingGroup::Render, oRead);
    const bool bElsewhereStored = ReadGroup(SettingGroup::AlertsElsewhere, oRead);
    const bool bQuietStored = ReadGroup(SettingGroup::QuietHours, oRead);

    // All or nothing: one missing value (the first start, or a hand-edited
    // file) puts every default in place and stores the complete set.
    if (!bMainStored) {
        SetDefaultConfiguration();
        SaveConfiguration();
    } else {
        settings = oRead;
        if (!bLimitsStored)
            WriteGroup(SettingGroup::RequestLimits, settings);
        if (!bHealthStored)
            WriteGroup(SettingGroup::Health, settings);
        if (!bValueHistoryStored)
            WriteGroup(SettingGroup::ValueHistory, settings);
        if (!bRenderStored)
            WriteGroup(SettingGroup::Render, settings);
        if (!bElsewhereStored)
            WriteGroup(SettingGroup::AlertsElsewhere, settings);
        if (!bQuietStored)
            WriteGroup(SettingGroup::QuietHours, settings);
    }

    // A missing placement reads as -1, which the main window treats as "none
    // stored"; it is no reason to throw the other settings away.
    for (const SettingDeclaration* pSetting : Setting::All) {
        if (pSetting->eGroup == SettingGroup::Placement)
            SetValue(settings, *pSetting, ReadConfigValue(pSetting->Key()));
    }

    settings.HistorySize = settings.PendingHistorySize;
    settings.HistoryStyle = settings.PendingHistoryStyle;

    ApplyConfiguration();
    bConfigValueMissing = false;
}

void ApplyConfiguration()
{
    emit Notifier().changed(Current());
}

void SaveConfiguration()
{
    const Settings& settings = Current();
    for (const SettingDeclaration* pSetting : Setting::All) {
        // An Away that the idle monitor set is not the user's choice and must
        // not greet the user at the next start.
        if (pSetting == &Setting::Status && settings.StatusSetByIdleMonitor)
            continue;
        WriteSetting(settings, *pSetting);
    }
}

qint32 GetAlertsDisplayed()
{
    const QString sName = QString::fromLatin1(Setting::kAlertsDisplayedKey);
    const qint32 lCount = ReadConfigValue(sName);
    if (lCount < 0) {
        WriteConfigValue(sName, 0);
        return 0;
    }
    return lCount;
}

void CountDisplayedAlert(bool bReset)
{
    const QString sName = QString::fromLatin1(Setting::kAlertsDisplayedKey);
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
