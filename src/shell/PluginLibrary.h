#pragma once

// The user's collection of plugins: the files of the active and non-active
// folders, the loaded objects of the active ones, and what can be done with
// them. Window-free: the tree, the messages and the confirmation come
// through small interfaces that the main window provides.

#include "EngineContext.h"
#include "PluginHealth.h"
#include "PluginTreeView.h"
#include "clsPlugin.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// What the library needs from the program around it.
class LibraryHost {
public:
    virtual ~LibraryHost() = default;
    // The program's message box (ShowMessage).
    virtual void ShowMessage(const QString& sText) = 0;
    // Asks the user, then moves the file to the trash; true when it is gone.
    virtual bool RecycleFile(const QString& sPath) = 0;
    // The tray menu lists the active plugins: build it again.
    virtual void ResetMenu() = 0;
    // Re-applies the update style so that the nodes show the right pictures.
    virtual void ReapplyUpdateStyle() = 0;
    // While an update pass runs deactivations wait for its end: true when
    // this one was put off (DeferDeactivation).
    virtual bool DeferDeactivation(qint16 iPluginID) = 0;
};

class PluginLibrary {
public:
    PluginLibrary(EngineContext& oContext, PluginTreeView& oTree, LibraryHost& oHost);
    ~PluginLibrary();

    // In the order of loading or activation: the order of every update pass.
    std::vector<std::unique_ptr<clsPlugin>> ActivePlugins;

    // The number (0 to 9999) put in front of a taken file name; empty means
    // the program's random generator.
    std::function<int()> RandomNumber;
    // Told of a plugin file the user deleted, once it is gone.
    std::function<void(const QString& sPath)> PluginDeleted;

    // Every file of the non-active folder, then of the active one. A file
    // that cannot be loaded (not a plugin, not a regular file, too large)
    // is set aside: not loaded, not changed, and listed in SetAside with why.
    // A plain plugin file is stored enveloped.
    void LoadAllPlugins();
    struct SetAsideFile {
        QString sPath;
        QString sCause;
    };
    const QList<SetAsideFile>& SetAside() const { return cSetAside; }
    bool LoadPlugin(const QString& sFilename, bool bActive);
    void AddToTree(const QString& sKey, const QString& sTitle, bool bActive, bool bSticky, bool bExpired);

    // What the activation dialog is opened with, or nothing after telling
    // the user why not (not loadable, expired, for a newer program).
    struct ActivationOffer {
        bool bOk = false;
        QString sTitle;
        QString sURL;
        bool bSticky = false;
    };
    ActivationOffer PrepareActivation(const QString& sFilename);
    void ActivatePlugin(const QString& sFilename, bool bStickyUpdates, bool bCreateAsCopy,
                        const QString& sCopyName, bool bImport);
    // The new path in the non-active folder, or "" (put off, busy, failed).
    QString DeactivatePlugin(qint16 iPluginID);
    // sKey is the path of a non-active plugin, "" for an active one.
    void DeletePlugin(qint16 iPluginID, const QString& sKey);
    // The new flag.
    bool ToggleSticky(qint16 iPluginID);
    // An edited plugin written over its file in place: the same name and
    // folder, so that its health and value history stay its own. An active
    // plugin takes the new document at once and keeps its id and schedule;
    // one that is being checked or asks its questions right now is left
    // alone. A document that does not load as a plugin leaves the old file.
    // False with sWhy saying why.
    bool ReplacePlugin(const QString& sFilename, const XmlDocument& oDocument, QString& sWhy);
    void EditPlugin(qint16 iPluginID);
    // With a path, the plugin in that file; without, the active plugin.
    void OpenGoURL(qint16 iPluginID, const QString& sFilename);
    void UpdateActiveBranchTitles();

    clsPlugin* GetPluginByID(qint16 iPluginID) const;
    // The active plugin whose file has this health key, or null.
    clsPlugin* GetPluginByHealthKey(const QString& sKey) const;
    // How the active plugins have fared; loaded with them, kept until the
    // library goes.
    PluginHealth& Health() { return oHealth; }
    const PluginHealth& Health() const { return oHealth; }
    // The engine the plugins run in.
    EngineContext& Context() const { return oContext; }
    static qint16 GetPluginIDFromKey(const QString& sKey);

    // A free name in sFolder for the plugin file sSource: its name (in
    // activation without a " (copy)" part) with the copy name in brackets,
    // from the second try on with a random number and a dot in front; ""
    // after 100 names that are all taken. fnRandom draws that number (0 to
    // 9999); empty means the program's random generator.
    static QString ChooseTargetPath(const QString& sSource, const QString& sFolder, bool bCutCopyName,
                                    const QString& sCopyName, const std::function<int()>& fnRandom = {});

    // A moment as the expiry message shows it: the system's short date and
    // its time with seconds.
    static QString GeneralDateText(const QDateTime& dMoment);

private:
    // Why a plugin could not move to the non-active folder.
    enum class DeactivationFailure { FileUnreadable, NoFreeName, CopyUnusable };

    // Takes a loaded plugin into ActivePlugins, with an id no other active
    // plugin has.
    clsPlugin& AdoptActivePlugin(std::unique_ptr<clsPlugin> oPlugin);
    void ReportDeactivationFailure(const QString& sPath, DeactivationFailure failure);

    EngineContext& oContext;
    PluginTreeView& oTree;
    LibraryHost& oHost;
    // Non-active plugins whose page was asked for while their questions are
    // still open: the questions dialog needs its plugin until it closes.
    std::vector<std::unique_ptr<clsPlugin>> cGoURLPlugins;
    PluginHealth oHealth;
    // The failed deactivations the user has been told of, by plugin file.
    QHash<QString, QSet<int>> cReportedDeactivationFailures;
    QList<SetAsideFile> cSetAside;
};
