#pragma once

// One active plugin: its document, its schedule, its questions and its
// update cycle. Settings are read from the in-memory document whenever they
// are needed, so answers, a new interval and previous values written into it
// take effect at once.

#include "CycleOutcome.h"
#include "EngineContext.h"
#include "PageRequest.h"
#include "QuestionsForm.h"
#include "clsPluginQuestion.h"
#include "modXMLUtilities.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class AlertWindow;

// What one item read in a cycle, as the engine read it (before it is
// formatted for display), and whether the item alerted: for the value history.
struct ItemReading {
    int iPosition = 0;
    QString sDescription;
    QString sValue;
    bool bAlerted = false;
};

// What an update cycle produced: an alert window to show, a questions dialog
// (which stays the plugin's: PendingInputForm finds it when it is time to
// show it), or nothing; and how the cycle went.
struct UpdateResult {
    std::unique_ptr<AlertWindow> oAlertWindow;
    bool bQuestionsOpened = false;
    CycleOutcome eOutcome = CycleOutcome::NotRun;
    // In position order; the items processed before an error ended the cycle.
    QList<ItemReading> cReadings;
    bool IsNone() const { return !oAlertWindow && !bQuestionsOpened; }
};

class clsPlugin : public QuestionsOwner {
public:
    explicit clsPlugin(EngineContext& oContext);
    ~clsPlugin() override;
    clsPlugin(const clsPlugin&) = delete;
    clsPlugin& operator=(const clsPlugin&) = delete;

    qint16 iPluginID = 0;
    bool bSticky = false;
    bool bInputFormActive = false;
    bool bExiting = false;

    // On failure LoadError says why, in a sentence for the user. The file is
    // only read: a file that is not a plugin, or one the user only opens,
    // keeps its bytes. With bStorePlainFile, a plain file that is a plugin
    // is then stored enveloped (the library's own files); when that fails the
    // plugin is still loaded, and StoreError says why.
    bool LoadPluginFromFile(const QString& sFilename, bool bStorePlainFile = false);
    // What a cycle remembers is written enveloped, the form the program
    // keeps its files in. With bKeep it is written in the form the file has
    // on disk then: a plain file that a user keeps readable stays plain.
    void KeepFileForm(bool bKeep) { bKeepFileForm = bKeep; }
    UpdateResult Update(bool bForcedUpdate, bool bStickyWindow);
    // The request the next cycle would fetch if it ran now, so that an update
    // pass can fetch it ahead; nothing when that cycle would not fetch (not
    // ready, not due, or it asks its questions first) or when the request
    // cannot be told without running it. Changes nothing. The cycle itself
    // composes its request as ever; what it fetches ahead is used only when
    // the two agree.
    std::optional<PageRequest> RequestOfNextCycle(bool bForcedUpdate) const;
    void Reset() override;
    void SetNextUpdate() override;
    // Fetching, or putting a questions dialog together (its logo may be on
    // its way): either way the object must stay.
    bool IsCurrentlyUpdating() const { return bUpdating || bAskingQuestions; }
    bool HasQuestions() const { return bHasQuestions; }
    QString GetTitle() const { return sPluginTitle; }
    QString GetFilename() const { return sPluginFilename; }
    QString GetURL() const;
    // The page is read once a browser engine has run its scripts (the url
    // element's "render" attribute), not as downloaded.
    bool RendersPage() const;
    QString GetCopyName() const;
    void RenameCopy(const QString& sNewCopyName);
    void SetSticky(bool bNewSticky);
    void SavePlugin();
    bool IsExpired() const;
    QDateTime GetExpiryDate() const;
    bool IsVersionCompatible() const;
    qint32 GetLowestVersionNumber() const;
    QString GetOrLaunchGoURL(bool bLaunchInBrowserWhenAvailable);
    // The click-through address as it stands, without asking anything or
    // changing anything.
    QString CurrentGoURL() const;

    // Questions.
    void Edit();
    void SaveInput() override;
    void SaveDoNotAskAgain(bool bDoNotAskAgain) override;
    void OnInputFormOk() override;
    void OnInputFormCancel() override {}
    void SetInputFormActive(bool bActive) override { bInputFormActive = bActive; }
    const QList<clsPluginQuestion>& Questions() const { return cQuestions; }
    // The questions dialog an update cycle opened and nobody has shown yet;
    // null when there is none (answered, cancelled, or replaced meanwhile).
    QuestionsForm* PendingInputForm() const;

    // Read-only views for the library, the scheduler and orvane-check.
    bool IsLoaded() const { return bLoaded; }
    QString LoadError() const { return sLoadError; }
    // Why the plugin file could not be written the last time it had to be
    // (its conversion at load, or the values of the last cycle); empty when
    // that worked or nothing had to be written.
    QString StoreError() const { return sStoreError; }
    QDateTime NextUpdate() const { return dNextUpdate; }
    bool LogoChangedInLastCycle() const { return bLastLogoChanged; }
    const XmlDocument& Document() const { return oDocument; }
    QString RequestURL() const { return sRequestURL; }
    QString PostData() const { return sPostData; }

    // The date that means "never": a freshly loaded plugin is due at once.
    static QDateTime ZeroDate();

private:
    class Cycle;

    bool IsReady(bool bForcedUpdate) const;
    void ComposeTitle();
    bool DecideHasQuestions() const;
    bool AskQuestions(bool bAskAlways);
    // The questions AskQuestions would put, in their order; none when the
    // plugin is not to ask again and bAskAlways is false.
    QList<clsPluginQuestion> QuestionsToAsk(bool bAskAlways) const;
    // The request and the click-through address, from the document as it is.
    struct ComposedRequest {
        QString sRequestURL;
        QString sPostData;
        QString sGoURL;
    };
    ComposedRequest ComposeRequest() const;
    void ApplyAnswers(XmlDocument& oDoc) const;
    void PrepareRequest();
    void DestroyInputForm();
    // The local copy of the logo in the images folder, when the plugin keeps one and it exists.
    QString CachedLogoFile() const;
    QDateTime Now() const { return oContext.Now(); }

    EngineContext& oContext;
    XmlDocument oDocument;
    QString sPluginFilename;
    QString sLoadError;
    QString sStoreError;
    QString sPluginTitle;
    QString sLogoSource;
    QString sLogoFilename;
    QString sRequestURL;
    QString sGoURL;
    QString sPostData;
    QDateTime dNextUpdate = ZeroDate();
    bool bLoaded = false;
    bool bHasQuestions = false;
    bool bPrepared = false;
    bool bUpdatedOnce = false;
    bool bUpdating = false;
    bool bLaunchWhenAnswered = false;
    bool bUpdateWhenAnswered = false;
    bool bLastLogoChanged = false;
    bool bAskingQuestions = false;
    bool bKeepFileForm = false;
    QList<clsPluginQuestion> cQuestions;
    QuestionsForm* oInputForm = nullptr;
};
