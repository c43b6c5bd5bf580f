#pragma once

#include <QString>

class AlertWindowMaker;
class clsPlugin;
class PluginLibrary;
class QWidget;
class UpdateScheduler;

// What the main window's menus, links and tree do with the plugins, and the
// pages of the maker's web site they open. A plugin is named by its id when
// it is active and by its tree key when it is not, as the menus know them;
// one that went away in the meantime is simply not found.
class MainWindowCommands {
public:
    // Dialogs open over the owner; the welcome is one of the alert windows.
    MainWindowCommands(PluginLibrary& oLibrary, UpdateScheduler& oScheduler, AlertWindowMaker& oAlertWindows,
                       QWidget& oOwner);

    // The active plugin with this id, or null.
    const clsPlugin* FindPlugin(qint16 iPluginID) const;

    // 0 runs every active plugin.
    void RunNow(qint16 iPluginID);
    void OpenURL(qint16 iPluginID, const QString& sKey);
    // Returns the plugin's sticky flag afterwards.
    bool ToggleSticky(qint16 iPluginID);
    // "Send this plugin's alerts elsewhere": on unless the user took it off
    // (kept in the settings by the plugin's file name). Toggle returns the
    // choice afterwards.
    bool SendsElsewhere(qint16 iPluginID) const;
    bool ToggleElsewhere(qint16 iPluginID);
    void RenameCopy(qint16 iPluginID);
    void Deactivate(qint16 iPluginID);
    void Duplicate(qint16 iPluginID);
    void Delete(qint16 iPluginID, const QString& sKey);
    void EditProperties(qint16 iPluginID);
    // "Check health": the plugin's recent checks in a dialog of their own.
    void CheckHealth(qint16 iPluginID);
    void SetMyStatus(bool bHere);
    void SetMyUpdateStyle(int iStyle);
    void OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate);
    void ImportPlugin();
    // "&Statistics": a popup with the number of active plugins and of the
    // alerts shown so far, itself not counted.
    void WelcomeToOrvane();

    // The maker's web site, each page with the program's version.
    static void GoHomePage();
    static void GoFindMorePlugins();
    static void GoHelpPage();
    static void GoFeedback();

private:
    PluginLibrary& oLibrary;
    UpdateScheduler& oScheduler;
    AlertWindowMaker& oAlertWindows;
    QWidget& oOwner;
};
