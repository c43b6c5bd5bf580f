#include "PluginLibrary.h"

#include "CappedFile.h"
#include "DebugLog.h"
#include "PluginEdits.h"
#include "modConfiguration.h"
#include "modUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>

namespace {

constexpr int kNameAttempts = 100;

// Puts bytes back as they were, in one step.
bool WriteBytesAtomically(const QString& sPath, const QByteArray& bytes, QString* sError)
{
    QSaveFile oFile(sPath);
    const bool bOk = oFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                     oFile.write(bytes) == bytes.size() && oFile.commit();
    if (!bOk) {
        *sError = oFile.errorString();
        oFile.cancelWriting();
    }
    return bOk;
}
const QString kLeaf = QStringLiteral("Leaf");
const QString kLeafPin = QStringLiteral("LeafPin");
const QString kLeafExpired = QStringLiteral("LeafExpired");

// The message, and the cause on a line of its own when there is one.
QString UnableToImport(const QString& sPath, const QString& sCause)
{
    return u"Unable to import plugin:\n" + sPath + (sCause.isEmpty() ? QString() : u'\n' + sCause);
}

// Every file of a folder, in a fixed order so that the active plugins are
// always updated in the same order. FIFOs, sockets and devices are listed
// too, to be set aside with the rest of what does not load.
QStringList FilesOf(const QString& sFolder)
{
    const QDir oFolder(sFolder);
    const QStringList cNames =
        oFolder.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QStringList cPaths;
    cPaths.reserve(cNames.size());
    for (const QString& sName : cNames)
        cPaths << sFolder + sName;
    return cPaths;
}

} // namespace

PluginLibrary::PluginLibrary(EngineContext& oContext, PluginTreeView& oTree, LibraryHost& oHost)
    : oContext(oContext), oTree(oTree), oHost(oHost)
{
    // The health file is saved with the plugin files, in one order.
    oHealth.SetWriter(oContext.pFileWriter);
}

PluginLibrary::~PluginLibrary()
{
    oHealth.Save();
}

void PluginLibrary::LoadAllPlugins()
{
    oHealth.Load(modConfiguration::GetHealthFile());
    // What a save that was cut short left behind would load as a plugin of its own.
    for (const QString& sFolder :
         {modConfiguration::GetNotActivePluginsFolder(), modConfiguration::GetActivePluginsFolder()})
        RemoveStaleWriteTemporaries(sFolder);
    cSetAside.clear();
    for (const QString& sPath : FilesOf(modConfiguration::GetNotActivePluginsFolder()))
        LoadPlugin(sPath, false);
    for (const QString& sPath : FilesOf(modConfiguration::GetActivePluginsFolder()))
        LoadPlugin(sPath, true);
    // What is kept of plugins that are no longer active goes.
    QStringList cActiveKeys;
    for (const std::unique_ptr<clsPlugin>& oPlugin : ActivePlugins)
        cActiveKeys.append(PluginHealth::KeyOf(*oPlugin));
    oHealth.KeepOnly(cActiveKeys);
}

bool PluginLibrary::LoadPlugin(const QString& sFilename, bool bActive)
{
    DebugLog(QStringLiteral("LoadPlugin 1"));
    auto oPlugin = std::make_unique<clsPlugin>(oContext);
    DebugLog(QStringLiteral("LoadPlugin 2"));
    // The library's own files: a plain one is stored enveloped once it loads.
    if (!oPlugin->LoadPluginFromFile(sFilename, true)) {
        // The program starts all the same; the file stays as it is.
        cSetAside.append({sFilename, oPlugin->LoadError()});
        const QString sNote = u"Plugin set aside: " + sFilename + u": " + oPlugin->LoadError();
        DebugLog(sNote);
        qWarning("%s", qUtf8Printable(sNote));
        return false;
    }
    DebugLog(QStringLiteral("LoadPlugin 3"));

    if (bActive) {
        DebugLog(QStringLiteral("LoadPlugin 4"));
        clsPlugin& oActive = AdoptActivePlugin(std::move(oPlugin));
        DebugLog(QStringLiteral("LoadPlugin 5"));
        AddToTree(ActiveNodeKey(oActive.iPluginID), oActive.GetTitle(), true, oActive.bSticky, false);
        DebugLog(QStringLiteral("LoadPlugin 6"));
    } else {
        DebugLog(QStringLiteral("LoadPlugin 7"));
        const bool bExpired = !oPlugin->IsVersionCompatible() || oPlugin->IsExpired();
        DebugLog(QStringLiteral("LoadPlugin 8"));
        AddToTree(sFilename, oPlugin->GetTitle(), false, false, bExpired);
        DebugLog(QStringLiteral("LoadPlugin 9"));
        oPlugin.reset();
        DebugLog(QStringLiteral("LoadPlugin 10"));
    }
    DebugLog(QStringLiteral("LoadPlugin 11"));
    return true;
}

bool PluginLibrary::ReplacePlugin(const QString& sFilename, const XmlDocument& oDocument, QString& sWhy)
{
    clsPlugin* pActive = nullptr;
    for (const auto& oPlugin : ActivePlugins) {
        if (oPlugin->GetFilename() == sFilename)
            pActive = oPlugin.get();
    }
    if (pActive && (pActive->IsCurrentlyUpdating() || pActive->bInputFormActive)) {
        sWhy = QStringLiteral(
            "The plugin is being checked or is asking its questions; try again when it is done.");
        return false;
    }
    // Saves still queued for the file land before it is read and replaced.
    WaitForPluginFileSaves(oContext);
    // The old bytes, to put back should the new document not load.
    const CappedRead oOld = ReadRegularFile(sFilename, kMaxPluginFileBytes);
    if (!oOld.IsRead()) {
        sWhy = oOld.sError;
        return false;
    }
    if (!SaveXML(oDocument, sFilename, &sWhy))
        return false;
    auto oLoaded = std::make_unique<clsPlugin>(oContext);
    if (!oLoaded->LoadPluginFromFile(sFilename)) {
        sWhy = oLoaded->LoadError();
        QString sRestoreError;
        if (!WriteBytesAtomically(sFilename, oOld.bytes, &sRestoreError))
            DebugLog(u"ReplacePlugin: the old file could not be put back: " + sRestoreError);
        return false;
    }
    if (pActive) {
        // The same object, so that the scheduler, its alerts and its menus
        // keep finding it by its id.
        const qint16 iPluginID = pActive->iPluginID;
        pActive->LoadPluginFromFile(sFilename);
        pActive->iPluginID = iPluginID;
        pActive->Reset();
        UpdateActiveBranchTitles();
        oHost.ResetMenu();
        oHost.ReapplyUpdateStyle();
    } else {
        oTree.RemoveNodeByKey(sFilename);
        AddToTree(sFilename, oLoaded->GetTitle(), false, false,
                  !oLoaded->IsVersionCompatible() || oLoaded->IsExpired());
    }
    return true;
}

void PluginLibrary::AddToTree(const QString& sKey, const QString& sTitle, bool bActive, bool bSticky,
                              bool bExpired)
{
    const QString& sPicture = bExpired ? kLeafExpired : (bSticky ? kLeafPin : kLeaf);
    oTree.AddNode(bActive ? PluginTreeView::Branch::Active : PluginTreeView::Branch::NotActive, sKey, sTitle,
                  sPicture);
}

clsPlugin& PluginLibrary::AdoptActivePlugin(std::unique_ptr<clsPlugin> oPlugin)
{
    // The tree, the scheduler and the alert windows find a plugin by its id
    // alone, so two active plugins must never share one.
    while (GetPluginByID(oPlugin->iPluginID))
        oPlugin->iPluginID = qint16(QRandomGenerator::global()->bounded(1, 32768));
    ActivePlugins.push_back(std::move(oPlugin));
    return *ActivePlugins.back();
}

QString PluginLibrary::GeneralDateText(const QDateTime& dMoment)
{
    const QLocale oLocale = QLocale::system();
    QString sTime = oLocale.timeFormat(QLocale::ShortFormat);
    // The short time of most locales stops at the minutes; the moment a
    // plugin expired is given to the second.
    if (!sTime.contains(u's')) {
        const qsizetype iMinutes = sTime.lastIndexOf(u'm');
        if (iMinutes >= 0)
            sTime.insert(iMinutes + 1, QStringLiteral(":ss"));
        else
            sTime += QStringLiteral(":ss");
    }
    return oLocale.toString(dMoment.date(), QLocale::ShortFormat) + u' ' +
           oLocale.toString(dMoment.time(), sTime);
}

PluginLibrary::ActivationOffer PluginLibrary::PrepareActivation(const QString& sFilename)
{
    ActivationOffer oOffer;
    if (sFilename.trimmed().isEmpty())
        return oOffer;

    clsPlugin oPlugin(oContext);
    if (!oPlugin.LoadPluginFromFile(sFilename)) {
        oHost.ShowMessage(UnableToImport(sFilename, oPlugin.LoadError()));
        return oOffer;
    }

    const bool bExpired = oPlugin.IsExpired();
    if (bExpired || !oPlugin.IsVersionCompatible()) {
        oTree.SetNodePicture(sFilename, kLeafExpired);
        if (bExpired)
            oHost.ShowMessage(u"The following plugin is expired as of " +
                              GeneralDateText(oPlugin.GetExpiryDate()) + u":\n" + sFilename);
        else
            oHost.ShowMessage(u"The following plugin is only compatible with Orvane version " +
                              QString::number(oPlugin.GetLowestVersionNumber()) + u" or higher:\n" +
                              sFilename);
        return oOffer;
    }

    oOffer.bOk = true;
    oOffer.sTitle = oPlugin.GetTitle();
    oOffer.sURL = oPlugin.GetURL();
    oOffer.bSticky = oPlugin.bSticky;
    return oOffer;
}

QString PluginLibrary::ChooseTargetPath(const QString& sSource, const QString& sFolder, bool bCutCopyName,
                                        const QString& sCopyName, const std::function<int()>& fnRandom)
{
    const PathParts oParts = SplitPath(sSource);
    QString sBase = oParts.Name;
    if (bCutCopyName) {
        // "Weather (Copy 1)" is a copy of "Weather".
        const qsizetype iOpen = sBase.indexOf(u'(', 1);
        if (iOpen > 0 && sBase.indexOf(u')', iOpen + 1) > iOpen) {
            sBase.truncate(iOpen);
            // Only the blank before the bracket goes: "Weather(2)" keeps its last letter.
            if (sBase.endsWith(u' '))
                sBase.chop(1);
        }
    }
    // The copy name is kept as typed in the plugin; in the file name only
    // what a file name may hold, so that the file stays inside the folder.
    const QString sCopyPart =
        sCopyName.trimmed().isEmpty() ? QString() : u" (" + MakeValidFileName(sCopyName) + u')';

    for (int iAttempt = 0; iAttempt < kNameAttempts; ++iAttempt) {
        QString sPrefix;
        if (iAttempt > 0) {
            const int iNumber = fnRandom ? fnRandom() : int(QRandomGenerator::global()->bounded(10000));
            sPrefix = QString::number(iNumber) + u'.';
        }
        const QString sTarget = sFolder + sPrefix + sBase + sCopyPart + oParts.Extension;
        if (!QFileInfo::exists(sTarget))
            return sTarget;
    }
    return {};
}

void PluginLibrary::ActivatePlugin(const QString& sFilename, bool bStickyUpdates, bool bCreateAsCopy,
                                   const QString& sCopyName, bool bImport)
{
    if (sFilename.trimmed().isEmpty())
        return;

    const QString sTarget = ChooseTargetPath(sFilename, modConfiguration::GetActivePluginsFolder(), true,
                                             bCreateAsCopy ? sCopyName : QString(), RandomNumber);
    if (sTarget.isEmpty()) {
        oHost.ShowMessage(UnableToImport(
            sFilename, QStringLiteral("There is no free file name for it in the active plugins folder.")));
        return;
    }

    // The file may have gone or changed since the dialog was opened; an
    // empty document written into the active folder would be a file that
    // never loads.
    XmlDocument oDocument;
    QString sCause;
    const pugi::xml_node oPluginNode =
        LoadXMLFromFile(oDocument, sFilename, &sCause) ? PluginNode(oDocument) : pugi::xml_node();
    if (!oPluginNode) {
        oHost.ShowMessage(UnableToImport(sFilename, sCause));
        return;
    }
    if (bCreateAsCopy) {
        SetOrAppendChild(oPluginNode, "copyName", sCopyName);
        // A copy asks its questions again.
        SetOrAppendChild(oPluginNode, "doNotAskAgain", QStringLiteral("False"));
    }
    SetOrAppendChild(oPluginNode, "sticky",
                     bStickyUpdates ? QStringLiteral("true") : QStringLiteral("false"));
    // The library's copy; the source stays as it is, whatever happens here.
    if (QString sSaveError; !SaveXML(oDocument, sTarget, &sSaveError)) {
        oHost.ShowMessage(UnableToImport(sTarget, sSaveError));
        return;
    }

    auto oPlugin = std::make_unique<clsPlugin>(oContext);
    if (!oPlugin->LoadPluginFromFile(sTarget) || sTarget == sFilename) {
        // The file was written by us under a free name; left behind it would
        // sit in the active folder unseen, since it does not load.
        if (sTarget != sFilename)
            QFile::remove(sTarget);
        oHost.ShowMessage(UnableToImport(sTarget, oPlugin->LoadError()));
        return;
    }

    if (!bCreateAsCopy && !bImport) {
        // A plain activation: the plugin moves from one folder to the other.
        // Should the old file refuse to go, its node stays to show it.
        if (QFile::remove(sFilename) || !QFileInfo::exists(sFilename))
            oTree.RemoveNodeByKey(sFilename);
    }
    clsPlugin& oActive = AdoptActivePlugin(std::move(oPlugin));
    AddToTree(ActiveNodeKey(oActive.iPluginID), oActive.GetTitle(), true, oActive.bSticky, false);
    oHost.ReapplyUpdateStyle();
    oHost.ResetMenu();
}

QString PluginLibrary::DeactivatePlugin(qint16 iPluginID)
{
    if (oHost.DeferDeactivation(iPluginID))
        return {};

    const auto it =
        std::find_if(ActivePlugins.begin(), ActivePlugins.end(),
                     [iPluginID](const auto& oPlugin) { return oPlugin->iPluginID == iPluginID; });
    if (it == ActivePlugins.end() || (*it)->IsCurrentlyUpdating())
        return {};

    const QString sOldPath = (*it)->GetFilename();
    const QString sTitle = (*it)->GetTitle();
    const auto iPosition = it - ActivePlugins.begin();
    std::unique_ptr<clsPlugin> oRunning = std::move(*it);
    ActivePlugins.erase(it);
    oHost.ResetMenu();

    // What its last cycles remembered is in the file before it moves.
    WaitForPluginFileSaves(oContext);
    // The file moves unchanged: what the running plugin holds in memory only
    // stays behind.
    XmlDocument oDocument;
    const bool bReadable = LoadXMLFromFile(oDocument, sOldPath);
    const QString sTarget = bReadable
                                ? ChooseTargetPath(sOldPath, modConfiguration::GetNotActivePluginsFolder(),
                                                   false, {}, RandomNumber)
                                : QString();
    bool bMoved = false;
    bool bExpired = false;
    if (!sTarget.isEmpty()) {
        SaveXML(oDocument, sTarget);
        clsPlugin oMoved(oContext);
        if (oMoved.LoadPluginFromFile(sTarget) && sTarget != sOldPath) {
            bExpired = oMoved.IsExpired() || !oMoved.IsVersionCompatible();
            bMoved = true;
        } else if (sTarget != sOldPath) {
            QFile::remove(sTarget);
        }
    }

    if (!bMoved) {
        // Its node and file stay in the active branch, so the plugin goes on
        // running there rather than being shown as active while nothing
        // updates it.
        ActivePlugins.insert(ActivePlugins.begin() + iPosition, std::move(oRunning));
        oHost.ResetMenu();
        ReportDeactivationFailure(sOldPath, !bReadable          ? DeactivationFailure::FileUnreadable
                                            : sTarget.isEmpty() ? DeactivationFailure::NoFreeName
                                                                : DeactivationFailure::CopyUnusable);
        return {};
    }

    cReportedDeactivationFailures.remove(sOldPath);
    const QString sHealthKey = PluginHealth::KeyOf(sOldPath);
    const bool bWasBroken = oHealth.IsBroken(sHealthKey);
    oHealth.Forget(sHealthKey);
    oRunning.reset();
    QFile::remove(sOldPath);
    oTree.RemoveNodeByKey(ActiveNodeKey(iPluginID));
    AddToTree(sTarget, sTitle, false, false, bExpired);
    // The count of broken plugins no longer holds this one.
    if (bWasBroken)
        oHost.ReapplyUpdateStyle();
    return sTarget;
}

void PluginLibrary::ReportDeactivationFailure(const QString& sPath, DeactivationFailure failure)
{
    // A plugin that could not move stays active, and an expired one is tried
    // again at the end of every pass: the user hears of each cause once. It
    // is marked before the message is shown, because the message box lets
    // the next passes run while it waits.
    QSet<int>& cReported = cReportedDeactivationFailures[sPath];
    if (cReported.contains(int(failure))) {
        DebugLog(u"Still unable to deactivate plugin: " + sPath);
        return;
    }
    cReported.insert(int(failure));
    oHost.ShowMessage(u"Unable to deactivate plugin:\n" + sPath);
}

void PluginLibrary::DeletePlugin(qint16 iPluginID, const QString& sKey)
{
    const QString sPath = sKey.isEmpty() ? DeactivatePlugin(iPluginID) : sKey;
    if (sPath.isEmpty())
        return;
    if (!oHost.RecycleFile(sPath))
        return;
    oTree.RemoveNodeByKey(sPath);
    if (PluginDeleted)
        PluginDeleted(sPath);
}

bool PluginLibrary::ToggleSticky(qint16 iPluginID)
{
    clsPlugin* pPlugin = GetPluginByID(iPluginID);
    if (!pPlugin)
        return false;
    const bool bNewSticky = !pPlugin->bSticky;
    pPlugin->SetSticky(bNewSticky);

    // Only the flag reaches the file: a fresh object carries it there, so
    // that the running plugin's unsaved answers and values stay in memory.
    // A file that does not load is left alone rather than overwritten.
    clsPlugin oFresh(oContext);
    if (oFresh.LoadPluginFromFile(pPlugin->GetFilename())) {
        oFresh.SetSticky(bNewSticky);
        oFresh.SavePlugin();
    }
    oHost.ReapplyUpdateStyle();
    return bNewSticky;
}

void PluginLibrary::EditPlugin(qint16 iPluginID)
{
    if (clsPlugin* pPlugin = GetPluginByID(iPluginID))
        pPlugin->Edit();
}

void PluginLibrary::OpenGoURL(qint16 iPluginID, const QString& sFilename)
{
    // Plugins whose questions have been answered or cancelled are done.
    std::erase_if(cGoURLPlugins, [](const auto& oPlugin) { return !oPlugin->bInputFormActive; });

    if (sFilename.isEmpty()) {
        if (clsPlugin* pPlugin = GetPluginByID(iPluginID))
            pPlugin->GetOrLaunchGoURL(true);
        return;
    }
    auto oPlugin = std::make_unique<clsPlugin>(oContext);
    if (!oPlugin->LoadPluginFromFile(sFilename))
        return;
    oPlugin->GetOrLaunchGoURL(true);
    // A plugin that asks first opens its page once the user has answered.
    if (oPlugin->bInputFormActive)
        cGoURLPlugins.push_back(std::move(oPlugin));
}

void PluginLibrary::UpdateActiveBranchTitles()
{
    for (const QString& sKey : oTree.NodeKeys(PluginTreeView::Branch::Active)) {
        if (const clsPlugin* pPlugin = GetPluginByID(GetPluginIDFromKey(sKey)))
            oTree.SetNodeText(sKey, pPlugin->GetTitle());
    }
}

clsPlugin* PluginLibrary::GetPluginByID(qint16 iPluginID) const
{
    for (const auto& oPlugin : ActivePlugins) {
        if (oPlugin->iPluginID == iPluginID)
            return oPlugin.get();
    }
    return nullptr;
}

clsPlugin* PluginLibrary::GetPluginByHealthKey(const QString& sKey) const
{
    for (const auto& oPlugin : ActivePlugins) {
        if (PluginHealth::KeyOf(*oPlugin) == sKey)
            return oPlugin.get();
    }
    return nullptr;
}

qint16 PluginLibrary::GetPluginIDFromKey(const QString& sKey)
{
    bool bOk = false;
    const qint16 iPluginID = sKey.mid(1).toShort(&bOk);
    return bOk ? iPluginID : qint16(0);
}
