/*
 * Carries out the main window's plugin, status and web commands by passing them to the plugin
 * library, the update scheduler and the alert window maker given at construction. A plugin ID of
 * zero means no plugin: most commands then do nothing, while opening a URL and deleting fall back
 * to a key. The owner window is the parent of the dialogs opened here, and the web commands open
 * pages under kMakerWebSite.
 */
#include "MainWindowCommands.h"

#include "AlertRouting.h"
#include "AlertWindowBase.h"
#include "AlertWindowMaker.h"
#include "PluginHealth.h"
#include "PluginLibrary.h"
#include "ProgramData.h"
#include "ShellPictures.h"
#include "UpdateScheduler.h"
#include "frmActivatePlugin.h"
#include "frmPluginHealth.h"
#include "frmRenameCopy.h"
#include "modConfiguration.h"
#include "modHttp.h"
#include "modLoad.h"

namespace {

// Appends sPath to kMakerWebSite, adds the program's version with AddAppVersion and opens the
// result in the browser; an empty path opens the site itself.
void GoMakerPage(const QString& sPath)
{
    LaunchInBrowser(AddAppVersion(QString::fromLatin1(kMakerWebSite) + sPath));
}

} // namespace

MainWindowCommands::MainWindowCommands(PluginLibrary& oPluginLibrary, UpdateScheduler& oUpdateScheduler,
                                       AlertWindowMaker& oAlertWindowMaker, QWidget& oOwnerWindow)
    : oLibrary(oPluginLibrary), oScheduler(oUpdateScheduler), oAlertWindows(oAlertWindowMaker),
      oOwner(oOwnerWindow)
{}

const clsPlugin* MainWindowCommands::FindPlugin(qint16 iPluginID) const
{
    return oLibrary.GetPluginByID(iPluginID);
}

void MainWindowCommands::RunNow(qint16 iPluginID)
{
    oScheduler.Update(true, iPluginID);
}

// An ID picks the plugin and the key is then passed empty. The key is used only when there is no
// ID, and with neither nothing happens.
void MainWindowCommands::OpenURL(qint16 iPluginID, const QString& sKey)
{
    if (iPluginID != 0 || !sKey.isEmpty())
        oLibrary.OpenGoURL(iPluginID, iPluginID != 0 ? QString() : sKey);
}

bool MainWindowCommands::ToggleSticky(qint16 iPluginID)
{
    return iPluginID != 0 && oLibrary.ToggleSticky(iPluginID);
}

// An unknown plugin counts as sending elsewhere, the same answer ToggleElsewhere gives when it
// cannot find one.
bool MainWindowCommands::SendsElsewhere(qint16 iPluginID) const
{
    const clsPlugin* pPlugin = FindPlugin(iPluginID);
    return !pPlugin ||
           AlertRouting::SendsElsewhere(modConfiguration::Current(), PluginHealth::KeyOf(*pPlugin));
}

// Flips the plugin's setting, keyed by its health key, and returns the new state. For an unknown
// ID nothing changes and true is returned.
bool MainWindowCommands::ToggleElsewhere(qint16 iPluginID)
{
    const clsPlugin* pPlugin = FindPlugin(iPluginID);
    if (!pPlugin)
        return true;
    modConfiguration::Settings& oSettings = modConfiguration::Current();
    const QString sKey = PluginHealth::KeyOf(*pPlugin);
    const bool bElsewhere = !AlertRouting::SendsElsewhere(oSettings, sKey);
    AlertRouting::SetSendsElsewhere(oSettings, sKey, bElsewhere);
    // Stored at once, as the user's choices on the menus are; the gate
    // reads it from the settings with the next alert.
    modConfiguration::WriteConfigText(modConfiguration::Setting::ElsewhereOffPlugins.Key(),
                                      oSettings.ElsewhereOffPlugins);
    return bElsewhere;
}

void MainWindowCommands::RenameCopy(qint16 iPluginID)
{
    // Nothing opens when the ID matches no plugin.
    if (clsPlugin* pPlugin = oLibrary.GetPluginByID(iPluginID))
        ::OpenRenameCopyDialog(oLibrary, *pPlugin, &oOwner);
}

void MainWindowCommands::Deactivate(qint16 iPluginID)
{
    if (iPluginID != 0)
        oLibrary.DeactivatePlugin(iPluginID);
}

void MainWindowCommands::Duplicate(qint16 iPluginID)
{
    // Duplicating reopens the activation dialog on the plugin's own file, with both the import and
    // duplicate flags set.
    if (const clsPlugin* pPlugin = oLibrary.GetPluginByID(iPluginID))
        OpenActivatePluginDialog(pPlugin->GetFilename(), true, true);
}

void MainWindowCommands::Delete(qint16 iPluginID, const QString& sKey)
{
    if (iPluginID != 0 || !sKey.isEmpty())
        oLibrary.DeletePlugin(iPluginID, iPluginID != 0 ? QString() : sKey);
}

void MainWindowCommands::EditProperties(qint16 iPluginID)
{
    if (iPluginID != 0)
        oLibrary.EditPlugin(iPluginID);
}

void MainWindowCommands::CheckHealth(qint16 iPluginID)
{
    const clsPlugin* pPlugin = oLibrary.GetPluginByID(iPluginID);
    if (!pPlugin)
        return;
    // The health record is looked up by the same key that the elsewhere setting uses.
    ShowPluginHealth(pPlugin->GetTitle(), oLibrary.Health().Find(PluginHealth::KeyOf(*pPlugin)), &oOwner);
}

void MainWindowCommands::SetMyStatus(bool bHere)
{
    oScheduler.SetMyStatus(bHere);
}

void MainWindowCommands::SetMyUpdateStyle(int iStyle)
{
    oScheduler.SetMyUpdateStyle(iStyle);
}

void MainWindowCommands::OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate)
{
    ::OpenActivatePluginDialog(oLibrary, sFilename, bImport, bDuplicate, &oOwner);
}

void MainWindowCommands::ImportPlugin()
{
    // The file picked in the open dialog goes to the activation dialog as an import, not as a
    // duplicate.
    OpenActivatePluginDialog(ShowOpenDialog(QStringLiteral("Import Plugin"), &oOwner, {}), true, false);
}

void MainWindowCommands::WelcomeToOrvane()
{
    std::unique_ptr<AlertWindowBase> oWelcome = oAlertWindows.MakeWindow(false);
    oWelcome->SetTitle(QStringLiteral("Welcome to Orvane"));
    // The program's logo is among its installed files; the drawn one stands
    // in when it is missing.
    oWelcome->SetLogo(FindProgramDataFile(QStringLiteral("logo-orvane.gif")));
    if (oWelcome->LogoPicture().isNull())
        oWelcome->SetLogoPicture(ProgramLogo());
    // The two items take positions 0 and 1: the number of active plugins and the count of alerts
    // displayed so far.
    oWelcome->AddItem(QStringLiteral("Active plugins"), QString::number(oLibrary.ActivePlugins.size()), 0);
    oWelcome->AddItem(QStringLiteral("Alerts displayed so far"),
                      QString::number(modConfiguration::GetAlertsDisplayed()), 1);
    oWelcome->SetGoURL(AddAppVersion(QString::fromLatin1(kMakerWebSite)));
    oWelcome->SetLastUpdate(QDateTime::currentDateTime());
    // The welcome is kept out of that count, so showing it does not raise the number it reports.
    oWelcome->DoNotCountAsDisplayedAlert = true;
    // Ownership of the window passes to StartAlertWindow.
    StartAlertWindow(std::move(oWelcome));
}

void MainWindowCommands::GoHomePage()
{
    GoMakerPage({});
}

void MainWindowCommands::GoFindMorePlugins()
{
    GoMakerPage(QStringLiteral("plugins/"));
}

void MainWindowCommands::GoHelpPage()
{
    GoMakerPage(QStringLiteral("help/"));
}

void MainWindowCommands::GoFeedback()
{
    GoMakerPage(QStringLiteral("contact/feedback/"));
}
