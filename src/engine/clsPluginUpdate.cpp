// The update cycle: fetch the page, cut out each item, decide, fill an alert
// window, remember.

#include "AlertWindow.h"
#include "CappedFile.h"
#include "DebugLog.h"
#include "ItemLimits.h"
#include "PagePrefetcher.h"
#include "PluginDocument.h"
#include "PluginEdits.h"
#include "SaveNotices.h"
#include "clsPlugin.h"
#include "modConfiguration.h"
#include "modFormatText.h"
#include "modHttp.h"
#include "modUtilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

// An error inside a cycle: processing stops and the cycle finishes with what
// it has collected. It never leaves Update.
struct CycleError {
    QString sWhat;
};

// A number from the page as seconds for the schedule: whole, and within the
// 32-bit range that plugin files and pages carry times in.
bool FitsTheSchedule(double dSeconds)
{
    return RoundHalfEven(dSeconds) <= std::numeric_limits<qint32>::max();
}

// How long the items of one cycle may keep the event loop waiting.
constexpr qint64 kItemsBetweenEventsMs = 50;

struct DeferredItem {
    QString sDescription;
    QString sText;
    int iPosition = 0;
};

// The cycle's alert window, made when the cycle first has something for it:
// most cycles find nothing new, and a window takes a while to make.
class WindowOnDemand {
public:
    WindowOnDemand(AlertWindowFactory& oFactory, bool bSticky, qint16 iPluginID)
        : oFactory(oFactory), bSticky(bSticky), iPluginID(iPluginID)
    {}
    AlertWindow* operator->() { return &Get(); }
    int numberOfItems() const { return oWindow ? oWindow->numberOfItems() : 0; }
    // The window, made now if need be.
    std::unique_ptr<AlertWindow> Take()
    {
        Get();
        return std::move(oWindow);
    }
    void Close()
    {
        if (oWindow)
            oWindow->Close();
    }

private:
    AlertWindow& Get()
    {
        if (!oWindow) {
            oWindow = oFactory.CreateAlertWindow(bSticky);
            oWindow->iPluginID = iPluginID;
        }
        return *oWindow;
    }

    AlertWindowFactory& oFactory;
    bool bSticky;
    qint16 iPluginID;
    std::unique_ptr<AlertWindow> oWindow;
};

// What the file gets at the end of a cycle: only these changes, made to a
// copy of the file as it is on disk, so that nothing else the plugin holds in
// memory (answers not saved, a new sticky flag) leaks into it.
struct FileEdits {
    std::optional<QString> sLogoChecksum;
    std::optional<QString> sInterval;
    // The items whose remembered value changed, by position.
    std::vector<int> cItems;
    // Where each item's number stands against its limits, by position.
    std::map<int, QString> cLimitStates;
    bool IsEmpty() const { return !sLogoChecksum && !sInterval && cItems.empty() && cLimitStates.empty(); }
};

// The remembered value of the k-th item of FileEdits::cItems.
using RememberedValue = std::function<pugi::xml_node(size_t k)>;

// Makes the edits in the copy of the file; why not, or "".
QString ApplyEdits(XmlDocument& oFile, const FileEdits& oEdits, const RememberedValue& fnValue)
{
    if (!PluginNode(oFile))
        return QStringLiteral("The file no longer holds a plugin.");
    if (oEdits.sLogoChecksum) {
        pugi::xml_node oFileLogo = SelectFirstNode(oFile, PluginPaths::kLogo);
        if (!oFileLogo)
            return QStringLiteral("The plugin file has no logo element.");
        SetOrAppendChild(oFileLogo, "previousValue", *oEdits.sLogoChecksum);
    }
    if (oEdits.sInterval &&
        !SetNodeValue(pugi::xpath_node(SelectFirstNode(oFile, PluginPaths::kInterval)), *oEdits.sInterval))
        return QStringLiteral("The plugin file has no interval.");
    const pugi::xpath_node_set cFileItems = DataElements(oFile);
    const auto fileItem = [&cFileItems](int iPosition) { return DataElementAt(cFileItems, iPosition); };
    const auto noItem = [](int iPosition) {
        return QStringLiteral("The plugin file has no item %1.").arg(iPosition + 1);
    };
    for (size_t k = 0; k < oEdits.cItems.size(); ++k) {
        const int iPosition = oEdits.cItems[k];
        if (!fileItem(iPosition))
            return noItem(iPosition);
        CopyContent(fnValue(k), EnsureChild(fileItem(iPosition), "previousValue"));
    }
    for (const auto& [iPosition, sState] : oEdits.cLimitStates) {
        if (!fileItem(iPosition))
            return noItem(iPosition);
        SetOrAppendChild(fileItem(iPosition), "limitState", sState);
    }
    return {};
}

QString FailedStoreText(const QString& sFilename, const QString& sWhy)
{
    return u"Unable to save the values seen in plugin:\n" + sFilename + u'\n' + sWhy;
}

// One cycle's save handed to the program's file writer: the edits with
// copies of the values they remember, so that nothing of the plugin itself
// is touched on the writer's thread.
struct QueuedStore {
    QString sFilename;
    bool bKeepFileForm = false;
    FileEdits oEdits;
    XmlDocument oValues; // a copy of each changed item's previousValue, in the order of oEdits.cItems

    // On the writer's thread: the file as it is on disk then, with the edits.
    QString Write() const
    {
        XmlDocument oFile;
        QString sError;
        PluginFileForm eForm = PluginFileForm::Enveloped;
        if (!LoadXMLFromFile(oFile, sFilename, &sError, &eForm))
            return sError;
        std::vector<pugi::xml_node> cValues;
        cValues.reserve(oEdits.cItems.size());
        for (pugi::xml_node oValue : oValues.children())
            cValues.push_back(oValue);
        if (const QString sWhy = ApplyEdits(oFile, oEdits, [&cValues](size_t k) { return cValues[k]; });
            !sWhy.isEmpty())
            return sWhy;
        DebugLog(QStringLiteral("Saving previous value"));
        if (!SaveXML(oFile, sFilename, &sError, bKeepFileForm ? eForm : PluginFileForm::Enveloped))
            return sError;
        return {};
    }
};

void PostStore(SerialWorker& oWriter, std::shared_ptr<const QueuedStore> oStore)
{
    oWriter.Post([oStore = std::move(oStore)]() mutable {
        QString sWhy;
        try {
            sWhy = oStore->Write();
        } catch (const std::bad_alloc&) {
            sWhy = QStringLiteral("There is not enough memory to write it.");
        }
        const QString sFilename = oStore->sFilename;
        // The values go with the job, before the interface thread hears of it.
        oStore.reset();
        // The notices are the interface thread's.
        if (QCoreApplication* pApp = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                pApp,
                [sFilename, sWhy] {
                    if (sWhy.isEmpty())
                        SaveNotices::Succeeded(SaveNotices::Kind::PluginValues);
                    else
                        SaveNotices::Failed(SaveNotices::Kind::PluginValues,
                                            FailedStoreText(sFilename, sWhy));
                },
                Qt::QueuedConnection);
        }
    });
}

} // namespace

// The state of one call of Update.
class clsPlugin::Cycle {
public:
    Cycle(clsPlugin& oPlugin, WindowOnDemand& oWindow) : p(oPlugin), oWindow(oWindow) {}

    // Steps up to the save; throws CycleError.
    void Run(bool bForcedUpdate);
    // The finishing step; returns whether the window is the result.
    bool Finish();

    bool bQuestionsOpened = false;
    bool bApplyInterval = false;
    // What each item read, in order, for the value history.
    QList<ItemReading> cReadings;
    // Set once the page is fetched; an error after that makes it Failed.
    CycleOutcome eOutcome = CycleOutcome::NotRun;

private:
    bool Remember() const { return modConfiguration::Current().RememberPreviousValue; }
    void TestLogo();
    void ProcessItem(int iPosition, const pugi::xml_node& oData, const QString& sPage);
    // Where the item's number stood against its limits, in memory and for the file.
    void RememberLimitState(int iPosition, const pugi::xml_node& oData, const LimitState& oState);
    double PluginInterval();
    void SetPluginInterval(const QString& sInterval);
    // Writes what the cycle must remember on disk into a fresh copy of the
    // plugin file: hands it to the program's file writer, or saves it here
    // (on failure StoreError says why).
    void StoreEdits();
    void StoreHere();
    void ShowLogo();

    clsPlugin& p;
    WindowOnDemand& oWindow;
    FileEdits oEdits;
    // The interval element, looked up once.
    pugi::xml_node oInterval;
    bool bIntervalLookedUp = false;
    bool bLogoChanged = false;
    bool bLogoTested = false;
    bool bNeedsSave = false;
    int iItemsNotFound = 0;
    QList<DeferredItem> cDeferred;
};

double clsPlugin::Cycle::PluginInterval()
{
    if (!bIntervalLookedUp) {
        oInterval = SelectFirstNode(p.oDocument, PluginPaths::kInterval);
        bIntervalLookedUp = true;
    }
    return LeadingNumber(NodeText(oInterval).trimmed());
}

void clsPlugin::Cycle::SetPluginInterval(const QString& sInterval)
{
    PluginInterval();
    SetNodeValue(pugi::xpath_node(oInterval), sInterval);
    oEdits.sInterval = sInterval;
}

void clsPlugin::Cycle::StoreEdits()
{
    SerialWorker* pWriter = p.oContext.pFileWriter;
    if (!pWriter)
        return StoreHere();
    // The values are copied now: the plugin's document is the interface
    // thread's, and the next cycle may change it before the writer gets here.
    auto oStore = std::make_shared<QueuedStore>();
    oStore->sFilename = p.sPluginFilename;
    oStore->bKeepFileForm = p.bKeepFileForm;
    if (!oEdits.cItems.empty()) {
        const pugi::xpath_node_set cItems = DataElements(p.oDocument);
        for (const int iPosition : oEdits.cItems) {
            // One per item, even should its element be gone: the file then says so.
            if (!oStore->oValues.append_copy(DataElementAt(cItems, iPosition).child("previousValue")))
                oStore->oValues.append_child("previousValue");
        }
    }
    oStore->oEdits = std::move(oEdits);
    PostStore(*pWriter, std::move(oStore));
}

void clsPlugin::Cycle::StoreHere()
{
    const auto fail = [this](const QString& sWhy) {
        p.sStoreError = sWhy;
        SaveNotices::Failed(SaveNotices::Kind::PluginValues, FailedStoreText(p.sPluginFilename, sWhy));
    };
    // The remembered values are taken from the plugin's document as the
    // file is written, and never held a second time on the way.
    const pugi::xpath_node_set cItems =
        oEdits.cItems.empty() ? pugi::xpath_node_set() : DataElements(p.oDocument);
    const RememberedValue fnValue = [this, &cItems](size_t k) {
        return DataElementAt(cItems, oEdits.cItems[k]).child("previousValue");
    };
    // A large plugin takes a while to read and as long to write: the windows
    // answer in between. Whatever wrote the file meanwhile (a new sticky
    // flag, an answer saved) is read in again with the changes made anew,
    // so that nothing of it is written over; the last try lets nothing in.
    constexpr int kTriesWithEvents = 2;
    for (int iTry = 0;; ++iTry) {
        QElapsedTimer oClock;
        oClock.start();
        const FileStamp oRead = StampOf(p.sPluginFilename);
        XmlDocument oFile;
        QString sError;
        PluginFileForm eForm = PluginFileForm::Enveloped;
        if (!LoadXMLFromFile(oFile, p.sPluginFilename, &sError, &eForm))
            return fail(sError);
        if (const QString sWhy = ApplyEdits(oFile, oEdits, fnValue); !sWhy.isEmpty())
            return fail(sWhy);
        if (iTry < kTriesWithEvents && oClock.elapsed() >= kItemsBetweenEventsMs) {
            QCoreApplication::processEvents();
            if (StampOf(p.sPluginFilename) != oRead)
                continue;
        }
        DebugLog(QStringLiteral("Saving previous value"));
        if (!SaveXML(oFile, p.sPluginFilename, &sError, p.bKeepFileForm ? eForm : PluginFileForm::Enveloped))
            return fail(sError);
        SaveNotices::Succeeded(SaveNotices::Kind::PluginValues);
        DebugLog(QStringLiteral("Done"));
        return;
    }
}

void clsPlugin::Cycle::Run(bool bForcedUpdate)
{
    // Questions first: a plugin that must ask does not fetch until it has the answers.
    if (!p.bPrepared && p.AskQuestions(false)) {
        bQuestionsOpened = true;
        if (bForcedUpdate)
            p.bUpdateWhenAnswered = true;
        return;
    }

    if (!p.bPrepared && (p.sRequestURL.isEmpty() || p.sGoURL.isEmpty()))
        p.PrepareRequest();
    p.bPrepared = true;
    bApplyInterval = true;

    // The page fetched ahead by the pass, when it was fetched for this very
    // request; otherwise it is fetched now. A page that builds itself with
    // scripts is rendered first, and then goes the same way as a download.
    const PageRequest oRequest{p.sRequestURL, p.sPostData, p.RendersPage()};
    const HttpResult oResult = p.oContext.pPrefetch
                                   ? p.oContext.pPrefetch->Take(&p, oRequest)
                                   : FetchRequestedPage(p.oContext.oTransfer, p.oContext.pRenderer, oRequest);
    // Values are remembered in CDATA sections of an XML file, so what neither
    // can hold goes now, and the value compared is the value stored.
    const QString sPage = RemoveNonXMLCharacters(RemoveCDATAMarkers(oResult.sPageText));
    if constexpr (kDebugBuild) {
        CountDownload(oResult.sPageText.size());
        DebugLog(u"downloaded " + MaskSecretsForLog(p.sRequestURL));
    }

    if (!p.sRequestURL.isEmpty() && oResult.bUnreachable) {
        eOutcome = CycleOutcome::Unreachable;
        if (CountNodes(p.oDocument, PluginPaths::kAlertTimeout) > 0) {
            QString sDisplay =
                GetXMLValue(p.oDocument, PluginPaths::kAlertTimeout, QStringLiteral("display"));
            if (sDisplay.isEmpty())
                sDisplay = QStringLiteral("Host not found");
            oWindow->AddItem(QStringLiteral("Error"), FormatText(sDisplay, false, false), 0);
        }
        return;
    }
    // Until the items are through, the cycle counts as failed: an error on
    // the way leaves it so.
    eOutcome = CycleOutcome::Failed;

    if (CountNodes(p.oDocument, PluginPaths::kLogoAlertChange) > 0)
        TestLogo();

    const pugi::xpath_node_set cItems = DataElements(p.oDocument);
    QElapsedTimer oSinceEvents;
    oSinceEvents.start();
    for (int iPosition = 0; size_t(iPosition) < cItems.size(); ++iPosition) {
        ProcessItem(iPosition, DataElementAt(cItems, iPosition), sPage);
        // Items that hold whole pages take a while each; the windows go on
        // answering in between.
        if (oSinceEvents.elapsed() >= kItemsBetweenEventsMs) {
            QCoreApplication::processEvents();
            oSinceEvents.restart();
        }
    }

    // An error page is processed as the page, as ever, but the site did not
    // give the page the plugin watches.
    if (oResult.bFailed || oResult.iStatus >= 400)
        eOutcome = CycleOutcome::Failed;
    else if (iItemsNotFound == 0)
        eOutcome = CycleOutcome::Ok;
    else if (size_t(iItemsNotFound) == cItems.size())
        eOutcome = CycleOutcome::NotFound;
    else
        eOutcome = CycleOutcome::SomeNotFound;

    if (Remember() && bNeedsSave && !oEdits.IsEmpty())
        StoreEdits();
}

void clsPlugin::Cycle::TestLogo()
{
    bLogoTested = true;
    const QString sCached = p.CachedLogoFile();
    const QString sCRC = sCached.isEmpty() ? oWindow->SetLogo(p.sLogoSource, p.sLogoFilename, true)
                                           : oWindow->SetLogo(sCached, {}, true);

    pugi::xml_node oLogo = SelectFirstNode(p.oDocument, PluginPaths::kLogo);
    if (!oLogo)
        return;
    EnsureChild(oLogo, "previousValue");
    const QString sOld = GetXMLValue(p.oDocument, PluginPaths::kLogoPreviousValue);
    if (sCRC != sOld) {
        bLogoChanged = true;
        SetOrAppendChild(oLogo, "previousValue", sCRC);
        oEdits.sLogoChecksum = sCRC;
        bNeedsSave = true;
    }
    DebugLog(u"CRC32 was " + sOld);
    DebugLog(u"CRC32 is " + sCRC);
}

void clsPlugin::Cycle::ProcessItem(int iPosition, const pugi::xml_node& oData, const QString& sPage)
{
    pugi::xml_node oPreviousElement = EnsureChild(oData, "previousValue");
    const QString sPrevious = NormalizeLineBreaks(NodeText(oPreviousElement));

    const std::unique_ptr<XmlDocument> oItem = ItemSettingsDocument(oData);
    if (!oItem)
        throw CycleError{QStringLiteral("Item %1 cannot be read").arg(iPosition)};
    const QString sStartAsRead = GetXMLValue(*oItem, PluginPaths::kItemDataStart);
    const QString sEndAsRead = GetXMLValue(*oItem, PluginPaths::kItemDataEnd);
    const QString sOccurrence = QStringLiteral("occurrence");
    const ExtractedValue oCut =
        ExtractValue(sPage, NormalizeLineBreaks(sStartAsRead),
                     RoundHalfEven(GetXMLNumber(*oItem, PluginPaths::kItemDataStart, sOccurrence)),
                     NormalizeLineBreaks(sEndAsRead),
                     RoundHalfEven(GetXMLNumber(*oItem, PluginPaths::kItemDataEnd, sOccurrence)));
    if (oCut.outcome == ExtractOutcome::Error)
        throw CycleError{QStringLiteral("Item %1: %2").arg(iPosition).arg(oCut.sError)};

    const QString sDescription = GetXMLValue(*oItem, PluginPaths::kItemDescription);
    const QString sItemDisplay = GetXMLValue(*oItem, PluginPaths::kItem, QStringLiteral("display"));
    const bool bStrip = GetXMLBoolean(*oItem, PluginPaths::kItem, QStringLiteral("ignoreHTML"));
    const bool bTrim = GetXMLBoolean(*oItem, PluginPaths::kItem, QStringLiteral("trimWhitespace"));
    const bool bAlways = GetXMLBoolean(*oItem, PluginPaths::kItem, QStringLiteral("always"));

    QString sValue;
    bool bChanged = false;
    bool bNotFound = false;
    bool bAlerted = false;
    if (oCut.outcome == ExtractOutcome::NotFound) {
        sValue = QStringLiteral("Not found");
        bAlerted = bAlways;
        if (bAlways)
            oWindow->AddItem(sDescription, sValue, iPosition);
        bChanged = true;
        bNotFound = true;
        ++iItemsNotFound;
    } else {
        sValue = oCut.sValue;
        const QString sIncluded = QStringLiteral("included");
        if (GetXMLBoolean(*oItem, PluginPaths::kItemDataStart, sIncluded))
            sValue = sStartAsRead + sValue;
        if (GetXMLBoolean(*oItem, PluginPaths::kItemDataEnd, sIncluded))
            sValue += sEndAsRead;
        const double dNumber = LeadingNumber(sValue);

        // The page may set the interval ...
        if (CountNodes(*oItem, PluginPaths::kItemAlertInterval) > 0 && dNumber > 0 &&
            dNumber != PluginInterval()) {
            if (!FitsTheSchedule(dNumber))
                throw CycleError{QStringLiteral("Item %1: interval out of range").arg(iPosition)};
            SetPluginInterval(ShortestNumberText(dNumber));
            bNeedsSave = true;
        }
        // ... or the time of the next check.
        if (CountNodes(*oItem, PluginPaths::kItemAlertNextUpdate) > 0 && dNumber > 0) {
            // Clamped to the range, it would park the plugin until 2038.
            if (!FitsTheSchedule(dNumber))
                throw CycleError{QStringLiteral("Item %1: next update time out of range").arg(iPosition)};
            const QDateTime dTime = EpochSecondsToDate(ToInt32(dNumber));
            if (dTime != p.dNextUpdate) {
                p.dNextUpdate = dTime;
                bApplyInterval = false;
            }
        }

        auto display = [&](const QString& sElementDisplay) {
            if (!sElementDisplay.isEmpty())
                return sElementDisplay;
            return sItemDisplay.isEmpty() ? sValue : sItemDisplay;
        };
        auto add = [&](const QString& sElementDisplay) {
            oWindow->AddItem(sDescription, FormatText(display(sElementDisplay), bStrip, bTrim), iPosition);
            bAlerted = true;
        };
        const QString sDisplayAttribute = QStringLiteral("display");
        const QString sValueLower = LowerCased(sValue);
        bool bDecided = false;

        if (CountNodes(*oItem, PluginPaths::kItemAlert) > 0) {
            add(GetXMLValue(*oItem, PluginPaths::kItemAlert, sDisplayAttribute));
            bDecided = true;
        }
        if (!bDecided) {
            const int iWords = CountNodes(*oItem, PluginPaths::kItemAlertContains);
            for (int i = 0; i < iWords && !bDecided; ++i) {
                if (sValueLower.contains(
                        LowerCased(GetXMLValue(*oItem, PluginPaths::kItemAlertContains, {}, i)))) {
                    add(GetXMLValue(*oItem, PluginPaths::kItemAlertContains, sDisplayAttribute, i));
                    bDecided = true;
                }
            }
        }
        if (!bDecided) {
            const int iChanges = CountNodes(*oItem, PluginPaths::kItemAlertChange);
            for (int i = 0; i < iChanges && !bDecided; ++i) {
                const QString sMin =
                    GetXMLValue(*oItem, PluginPaths::kItemAlertChange, QStringLiteral("min"), i);
                bool bTriggers;
                if (sMin.trimmed().isEmpty()) {
                    // The remembered value comes back with its line ends as
                    // CR LF; an included marker may hold a lone LF or CR.
                    bTriggers = LowerCased(sPrevious) != NormalizeLineBreaks(sValueLower);
                } else {
                    const double dMin = LeadingNumber(sMin.trimmed());
                    const double dDelta = dNumber - LeadingNumber(sPrevious);
                    bTriggers = dMin >= 0 ? dDelta >= dMin : dDelta <= dMin;
                }
                if (bTriggers) {
                    add(GetXMLValue(*oItem, PluginPaths::kItemAlertChange, sDisplayAttribute, i));
                    bChanged = true;
                    bDecided = true;
                }
            }
        }
        // The limits: their state follows the value whichever rule decided.
        const ItemLimits oLimits = ReadItemLimits(*oItem);
        if (oLimits.Any()) {
            const LimitState oBefore = LimitStateFromText(NodeText(oData.child("limitState")));
            const LimitCheck oCheck = CheckLimits(oLimits, sValue, oBefore);
            if (oCheck.eCrossed != LimitCheck::Crossed::None && !bDecided) {
                add(GetXMLValue(*oItem,
                                oCheck.eCrossed == LimitCheck::Crossed::Above ? PluginPaths::kItemAlertAbove
                                                                              : PluginPaths::kItemAlertBelow,
                                sDisplayAttribute));
                bDecided = true;
            }
            if (oCheck.oState != oBefore)
                RememberLimitState(iPosition, oData, oCheck.oState);
        }
        if (!bDecided && bAlways)
            cDeferred.append({sDescription,
                              FormatText(sItemDisplay.isEmpty() ? sValue : sItemDisplay, bStrip, bTrim),
                              iPosition});
    }

    cReadings.append({iPosition, sDescription, sValue, bAlerted});
    if (bChanged || !p.bUpdatedOnce)
        ReplaceWithCData(oPreviousElement, sValue);

    if (bChanged && !bNotFound && Remember()) {
        oEdits.cItems.push_back(iPosition);
        DebugLog(u"was: >" + sPrevious + u'<');
        DebugLog(u"is:  >" + sValue + u'<');
    }
    if (bChanged)
        bNeedsSave = true;
}

void clsPlugin::Cycle::RememberLimitState(int iPosition, const pugi::xml_node& oData,
                                          const LimitState& oState)
{
    const QString sState = LimitStateText(oState);
    SetOrAppendChild(oData, "limitState", sState);
    if (!Remember())
        return;
    oEdits.cLimitStates[iPosition] = sState;
    bNeedsSave = true;
}

void clsPlugin::Cycle::ShowLogo()
{
    // Without a cache name the save name is empty, which stores nothing.
    const QString sCached = p.CachedLogoFile();
    if (sCached.isEmpty())
        oWindow->SetLogo(p.sLogoSource, p.sLogoFilename);
    else
        oWindow->SetLogo(sCached);
}

bool clsPlugin::Cycle::Finish()
{
    p.bLastLogoChanged = bLogoChanged;
    // Items shown in every alert do not make an alert of their own.
    if (!bLogoChanged && oWindow.numberOfItems() == 0) {
        DebugLog(QStringLiteral("No update"));
        return false;
    }
    DebugLog(QStringLiteral("There is an update with %1 item(s)").arg(oWindow.numberOfItems()));
    if (bLogoChanged)
        DebugLog(QStringLiteral("The logo has changed"));
    for (const DeferredItem& oItem : std::as_const(cDeferred))
        oWindow->AddItem(oItem.sDescription, oItem.sText, oItem.iPosition);
    oWindow->SetTitle(p.sPluginTitle);
    oWindow->SetLastUpdate(p.Now());
    oWindow->SetGoURL(p.GetOrLaunchGoURL(false));
    if (!bLogoTested)
        ShowLogo();
    return true;
}

UpdateResult clsPlugin::Update(bool bForcedUpdate, bool bStickyWindow)
{
    if (!IsReady(bForcedUpdate))
        return {};
    if (oContext.pObserver)
        oContext.pObserver->Updating(sPluginTitle, iPluginID);
    bUpdating = true;
    QCoreApplication::processEvents();

    UpdateResult oResult;
    WindowOnDemand oWindow(oContext.oAlertWindows, bStickyWindow, iPluginID);
    Cycle oCycle(*this, oWindow);
    sStoreError.clear();
    try {
        oCycle.Run(bForcedUpdate);
    } catch (const CycleError& e) {
        DebugLog(u"Update failed: " + e.sWhat);
    } catch (const std::bad_alloc&) {
        // A page or a plugin too large for the memory there is: the check
        // failed, and the program goes on.
        DebugLog(QStringLiteral("Update failed: not enough memory"));
        if (oCycle.eOutcome != CycleOutcome::NotRun)
            oCycle.eOutcome = CycleOutcome::Failed;
    }

    oResult.eOutcome = oCycle.eOutcome;
    oResult.cReadings = std::move(oCycle.cReadings);
    if (oCycle.bQuestionsOpened) {
        oWindow.Close();
        oResult.bQuestionsOpened = true;
    } else if (oCycle.Finish()) {
        oResult.oAlertWindow = oWindow.Take();
    } else {
        oWindow.Close();
    }
    if (oCycle.bApplyInterval)
        SetNextUpdate();

    if (bPrepared)
        bUpdatedOnce = true;
    else
        bPrepared = true;
    bUpdating = false;
    if (!bExiting && oContext.pObserver)
        oContext.pObserver->FinishedUpdating(iPluginID);
    return oResult;
}
