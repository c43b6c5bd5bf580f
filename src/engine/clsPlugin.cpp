/*
 * Holds one plugin as a parsed XML document, checked at load for a single vendor, description and
 * interval, and reads each setting from it when asked. QuestionsToAsk lists questions from ask
 * attributes in a fixed order; AskQuestions keeps that list in cQuestions and builds a
 * QuestionsForm from it, and ApplyAnswers writes the form's answers back by the same positions.
 * PrepareRequest applies the answers, drops the form and stores the request URL, post data and
 * click-through URL that cycles fetch. bPrepared records that this step, or the decision to ask,
 * has happened. File writes first wait for queued saves.
 */
#include "clsPlugin.h"

#include "AlertWindow.h"
#include "DebugLog.h"
#include "PluginDocument.h"
#include "PluginEdits.h"
#include "modConfiguration.h"
#include "modFormatText.h"
#include "modHttp.h"
#include "modUtilities.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The oldest major version able to run a plugin is compared with ours.
constexpr qint32 kProgramMajorVersion = ORVANE_VERSION_MAJOR;

// Why a document is not a plugin: each of these elements must be there once.
QString MissingPart(const XmlDocument& oDoc)
{
    // The first problem found wins, in this order: a file with two vendor elements and no interval
    // is reported as having more than one vendor.
    const std::pair<const QString*, const char*> cParts[] = {{&PluginPaths::kVendor, "vendor"},
                                                             {&PluginPaths::kDescription, "description"},
                                                             {&PluginPaths::kInterval, "interval"}};
    for (const auto& [pPath, pName] : cParts) {
        const int iCount = CountNodes(oDoc, *pPath);
        if (iCount == 0)
            return QStringLiteral("The plugin has no %1.").arg(QLatin1String(pName));
        if (iCount > 1)
            return QStringLiteral("The plugin has more than one %1.").arg(QLatin1String(pName));
    }
    // An empty string means all three parts are there exactly once, which is how
    // LoadPluginFromFile tells a plugin apart.
    return {};
}

// The iIndex-th child element called sName (from 0), or a null node.
pugi::xml_node NthChild(const pugi::xml_node& oParent, const char* sName, int iIndex)
{
    // The index counts only children named sName, so iIndex 2 returns the third such child. A
    // negative iIndex never reaches 0 on its way down, so it returns the null node, as does an
    // index past the last child.
    for (pugi::xml_node oChild = oParent.child(sName); oChild; oChild = oChild.next_sibling(sName)) {
        if (iIndex-- == 0)
            return oChild;
    }
    return {};
}

} // namespace

QDateTime clsPlugin::ZeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime);
}

clsPlugin::clsPlugin(EngineContext& oContext) : oContext(oContext)
{}

clsPlugin::~clsPlugin()
{
    DestroyInputForm();
}

bool clsPlugin::LoadPluginFromFile(const QString& sFilename, bool bStorePlainFile)
{
    // A save of this file still queued would change it under us.
    WaitForPluginFileSaves(oContext);
    // The filename is kept and both errors cleared before reading, so a failed load still reports
    // this file and no message from an earlier load lingers.
    sPluginFilename = sFilename;
    sLoadError.clear();
    sStoreError.clear();
    // Stays Enveloped unless the reader reports a plain file, so only a plain file can trigger the
    // rewrite below.
    PluginFileForm eForm = PluginFileForm::Enveloped;
    if (!LoadXMLFromFile(oDocument, sFilename, &sLoadError, &eForm))
        return false;
    sLoadError = MissingPart(oDocument);
    if (!sLoadError.isEmpty()) {
        // A document that is not a plugin is emptied, so no later read finds its elements.
        oDocument.reset();
        return false;
    }
    // Only a file accepted as a plugin is ever written; a read-only one is
    // used as it was read.
    if (bStorePlainFile && eForm == PluginFileForm::Plain && !SaveXML(oDocument, sFilename, &sStoreError))
        DebugLog(u"The plain plugin file stays as it is: " + sFilename + u": " + sStoreError);

    // Set only once the document has passed MissingPart; until then IsReady, IsExpired and the
    // version checks give their not-loaded answers.
    bLoaded = true;
    sLogoSource = GetXMLValue(oDocument, PluginPaths::kLogo, QStringLiteral("src"));
    // The name goes through MakeValidFileName because CachedLogoFile joins it onto the images
    // folder.
    sLogoFilename = MakeValidFileName(GetXMLValue(oDocument, PluginPaths::kLogo, QStringLiteral("filename")));
    ComposeTitle();
    // A fresh ID is drawn on each load; observer calls and forced updates identify the plugin by
    // it.
    iPluginID = qint16(QRandomGenerator::global()->bounded(1, 32768));
    // Without a sticky element the flag keeps the value it already had, false for a new object.
    if (CountNodes(oDocument, PluginPaths::kSticky) > 0)
        bSticky = GetXMLBoolean(oDocument, PluginPaths::kSticky);
    // Computed once here: ask attributes changed in memory later do not change HasQuestions.
    bHasQuestions = DecideHasQuestions();
    return true;
}

// For vendor "V", description "D" and copy name "2" the title is "V - D (2)"; a copy name of
// blanks only adds nothing.
void clsPlugin::ComposeTitle()
{
    QString sTitle = GetXMLValue(oDocument, PluginPaths::kVendor) + u" - " +
                     GetXMLValue(oDocument, PluginPaths::kDescription);
    const QString sCopyName = GetXMLValue(oDocument, PluginPaths::kCopyName);
    if (!sCopyName.trimmed().isEmpty())
        sTitle += u" (" + sCopyName + u')';
    // The title goes into window titles, menus and the tree: a vendor of a
    // few megabytes must not make a window title of as many characters.
    sPluginTitle = TitleForDisplay(sTitle);
}

QString clsPlugin::GetURL() const
{
    return GetXMLValue(oDocument, PluginPaths::kUrl, QStringLiteral("address"));
}

bool clsPlugin::RendersPage() const
{
    return GetXMLBoolean(oDocument, PluginPaths::kUrl, QStringLiteral("render"));
}

QString clsPlugin::GetCopyName() const
{
    return GetXMLValue(oDocument, PluginPaths::kCopyName);
}

// With bPrepared cleared, the next cycle or GetOrLaunchGoURL asks the questions again; with
// bUpdatedOnce cleared, the next cycle writes every item's value into its previousValue, changed
// or not.
void clsPlugin::Reset()
{
    bUpdatedOnce = false;
    bPrepared = false;
}

// An interval of 90.5 rounds half to even to 90 seconds, and 1e12 is held at 2147483647. A
// negative interval puts the next update in the past, so the plugin is due at once.
void clsPlugin::SetNextUpdate()
{
    // A plugin file may hold any number; beyond the 32-bit range the date
    // arithmetic would overflow and leave the plugin due at every tick.
    const qint64 lSeconds =
        std::clamp<qint64>(RoundHalfEven(GetXMLNumber(oDocument, PluginPaths::kInterval)),
                           std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    dNextUpdate = Now().addSecs(lSeconds);
}

bool clsPlugin::IsReady(bool bForcedUpdate) const
{
    if (bExiting || bInputFormActive || bAskingQuestions || !bLoaded || bUpdating)
        return false;
    // A forced update skips only the schedule, never the busy flags above. A dNextUpdate still at
    // ZeroDate, or any past time, gives a negative secsTo and so counts as due.
    return bForcedUpdate || Now().secsTo(dNextUpdate) <= 0;
}

// The copy name goes into the in-memory document first, then into a fresh read of the file; when
// that read fails or holds no plugin, the file keeps its old name while memory and the title have
// the new one.
void clsPlugin::RenameCopy(const QString& sNewCopyName)
{
    SetOrAppendChild(PluginNode(oDocument), "copyName", sNewCopyName);
    WaitForPluginFileSaves(oContext);
    // Only the copy name reaches the file; other changes in memory stay there.
    XmlDocument oFile;
    if (LoadXMLFromFile(oFile, sPluginFilename) && PluginNode(oFile)) {
        SetOrAppendChild(PluginNode(oFile), "copyName", sNewCopyName);
        SaveXML(oFile, sPluginFilename);
    }
    // Rebuilt after the document changes because ComposeTitle reads the copy name from it.
    ComposeTitle();
    if (oContext.pObserver)
        oContext.pObserver->UpdateActiveBranchTitles();
}

// Changes memory only; the file gets the flag through SavePlugin or a later save of the whole
// document.
void clsPlugin::SetSticky(bool bNewSticky)
{
    bSticky = bNewSticky;
    if (pugi::xml_node oPlugin = PluginNode(oDocument))
        SetOrAppendChild(oPlugin, "sticky", bNewSticky ? QStringLiteral("true") : QStringLiteral("false"));
}

// Writes the whole in-memory document over the file, answers and sticky flag included.
void clsPlugin::SavePlugin()
{
    WaitForPluginFileSaves(oContext);
    SaveXML(oDocument, sPluginFilename);
}

// finalUpdate holds epoch seconds, and the plugin is expired only once now is strictly later. Not
// loaded, or no finalUpdate element, means never expired.
bool clsPlugin::IsExpired() const
{
    if (!bLoaded || CountNodes(oDocument, PluginPaths::kFinalUpdate) == 0)
        return false;
    const QDateTime dFinal = EpochSecondsToDate(ToInt32(GetXMLNumber(oDocument, PluginPaths::kFinalUpdate)));
    return dFinal.secsTo(Now()) > 0;
}

QDateTime clsPlugin::GetExpiryDate() const
{
    // A finalUpdate still in the future also gives ZeroDate, the same as having no finalUpdate at
    // all.
    if (!IsExpired())
        return ZeroDate();
    return EpochSecondsToDate(ToInt32(GetXMLNumber(oDocument, PluginPaths::kFinalUpdate)));
}

qint32 clsPlugin::GetLowestVersionNumber() const
{
    if (!bLoaded)
        return 0;
    // 0 stands for no version seen yet, so the first element always replaces it. For versions 3, 2
    // and 5 the result is 2.
    qint32 lLowest = 0;
    const int iCount = CountNodes(oDocument, PluginPaths::kVersion);
    for (int i = 0; i < iCount; ++i) {
        const double dVersion = GetXMLNumber(oDocument, PluginPaths::kVersion, {}, i);
        // The comparison uses the unrounded number; ToInt32 converts only the value kept.
        if (lLowest > dVersion || lLowest == 0)
            lLowest = ToInt32(dVersion);
    }
    return lLowest;
}

bool clsPlugin::IsVersionCompatible() const
{
    if (!bLoaded)
        return false;
    // No version element means no requirement. With versions 5 and 6 the lowest is 5, so a program
    // of major version 4 is refused.
    if (CountNodes(oDocument, PluginPaths::kVersion) == 0)
        return true;
    return kProgramMajorVersion >= GetLowestVersionNumber();
}

QString clsPlugin::CurrentGoURL() const
{
    // Before PrepareRequest has run, the address is composed from the document as it stands, with
    // no answers applied and no dialog opened.
    return sGoURL.isEmpty() ? ComposeRequest().sGoURL : sGoURL;
}

// On an unprepared plugin the first call either opens the questions dialog and returns an empty
// string, leaving any launch to OnInputFormOk, or prepares the request itself; later calls compose
// again only when the address is still empty.
QString clsPlugin::GetOrLaunchGoURL(bool bLaunchInBrowserWhenAvailable)
{
    // While a dialog is open nothing is returned and no second dialog is made.
    if (bInputFormActive)
        return {};
    if (sGoURL.isEmpty() && !bPrepared) {
        QString sResult;
        if (AskQuestions(false)) {
            // Kept for OnInputFormOk, which launches once the answers are in.
            bLaunchWhenAnswered = bLaunchInBrowserWhenAvailable;
            oInputForm->Initialize(false, false);
            oInputForm->Show();
        } else {
            PrepareRequest();
            if (bLaunchInBrowserWhenAvailable)
                LaunchInBrowser(sGoURL);
            sResult = sGoURL;
        }
        // Set in both branches, so a plugin whose dialog is open is not asked again by the next
        // cycle.
        bPrepared = true;
        return sResult;
    }
    // Prepared but without an address, as after PrepareRequest ran while exiting, the request is
    // built again.
    if (sGoURL.isEmpty() && bPrepared)
        PrepareRequest();
    if (bLaunchInBrowserWhenAvailable)
        LaunchInBrowser(sGoURL);
    return sGoURL;
}

// ---- Questions ----------------------------------------------------------

bool clsPlugin::DecideHasQuestions() const
{
    // Username, password and url count when their ask attribute reads as true to GetXMLBoolean.
    for (const QString& sPath : {PluginPaths::kUsername, PluginPaths::kPassword, PluginPaths::kUrl}) {
        if (GetXMLBoolean(oDocument, sPath, QStringLiteral("ask")))
            return true;
    }
    // The alert rules below count with any ask value, so HasQuestions can be true while
    // QuestionsToAsk is empty, for example with ask="false" on an alertContains.
    const int iParameters = CountNodes(oDocument, PluginPaths::kParameter);
    for (int i = 0; i < iParameters; ++i) {
        if (GetXMLBoolean(oDocument, PluginPaths::kParameter, QStringLiteral("ask"), i))
            return true;
    }
    // An ask attribute of any value on a word or a minimum counts here.
    return CountNodes(oDocument, QStringLiteral("//orvane/plugin/data/alertContains[@ask]")) > 0 ||
           CountNodes(oDocument, QStringLiteral("//orvane/plugin/data/alertChange[@ask]")) > 0;
}

// The order is username, password, url address, then for each data element its alertContains rules
// before its alertChange rules, then parameters. ApplyAnswers pairs the n-th question with the
// form's answer n + 1, so this is also the order AddQuestion receives them in.
QList<clsPluginQuestion> clsPlugin::QuestionsToAsk(bool bAskAlways) const
{
    QList<clsPluginQuestion> cAsk;
    // Edit passes bAskAlways so it asks even when the plugin has been told not to.
    if (GetXMLBoolean(oDocument, PluginPaths::kDoNotAskAgain) && !bAskAlways)
        return cAsk;

    const QString sAsk = QStringLiteral("ask");
    const QString sDescription = QStringLiteral("description");
    // The default answer is the element's text, or the named attribute when one is given; for the
    // url it is the address attribute.
    auto addSimple = [&](qint16 iType, const QString& sPath, const QString& sAnswerAttribute, bool bMasked) {
        if (!GetXMLBoolean(oDocument, sPath, sAsk))
            return;
        clsPluginQuestion oQuestion;
        oQuestion.QuestionType = iType;
        oQuestion.Question = GetXMLValue(oDocument, sPath, sDescription);
        oQuestion.Answer = GetXMLValue(oDocument, sPath, sAnswerAttribute);
        oQuestion.IsPassword = bMasked;
        cAsk.append(oQuestion);
    };
    addSimple(clsPluginQuestion::kUserName, PluginPaths::kUsername, {}, false);
    addSimple(clsPluginQuestion::kPassword, PluginPaths::kPassword, {}, true);
    addSimple(clsPluginQuestion::kURL, PluginPaths::kUrl, QStringLiteral("address"), false);

    // p is the data element's position among all data elements; it is stored as DataItemSequence,
    // cut to qint16.
    const pugi::xpath_node_set cItems = DataElements(oDocument);
    for (size_t p = 0; p < cItems.size(); ++p) {
        for (const auto& [pElement, iType] : {std::pair{"alertContains", clsPluginQuestion::kContainsWord},
                                              std::pair{"alertChange", clsPluginQuestion::kMinimumChange}}) {
            int i = 0;
            for (const pugi::xml_node& oRule : cItems[p].node().children(pElement)) {
                // Every rule counts, asked or not, so the stored index matches NthChild's count:
                // with three alertContains and ask only on the third, AlertItemSequence is 2.
                const int iRule = i++;
                // Exactly "true" in any case, blanks not forgiven.
                if (QString::fromUtf8(oRule.attribute("ask").value()).toLower() != u"true")
                    continue;
                clsPluginQuestion oQuestion;
                oQuestion.QuestionType = iType;
                oQuestion.Question = QString::fromUtf8(oRule.attribute("description").value());
                // A word's default is the element's text; a minimum's default is only the number
                // at the start of its min attribute, as written by ShortestNumberText.
                oQuestion.Answer = iType == clsPluginQuestion::kContainsWord
                                       ? NodeText(oRule)
                                       : ShortestNumberText(LeadingNumber(
                                             QString::fromUtf8(oRule.attribute("min").value()).trimmed()));
                oQuestion.DataItemSequence = qint16(p);
                oQuestion.AlertItemSequence = qint16(iRule);
                cAsk.append(oQuestion);
            }
        }
    }

    const int iParameters = CountNodes(oDocument, PluginPaths::kParameter);
    for (int i = 0; i < iParameters; ++i) {
        if (!GetXMLBoolean(oDocument, PluginPaths::kParameter, sAsk, i))
            continue;
        clsPluginQuestion oQuestion;
        const QString sType = GetXMLValue(oDocument, PluginPaths::kParameter, QStringLiteral("type"), i);
        // Any type other than get, after trimming and in any case, is a POST parameter, an empty
        // or missing type included; ComposeRequest sorts them the same way.
        oQuestion.QuestionType = sType.trimmed().toLower() == u"get" ? clsPluginQuestion::kGetParameter
                                                                     : clsPluginQuestion::kPostParameter;
        oQuestion.QuestionName = GetXMLValue(oDocument, PluginPaths::kParameter, QStringLiteral("name"), i);
        oQuestion.Question = GetXMLValue(oDocument, PluginPaths::kParameter, sDescription, i);
        oQuestion.Answer = GetXMLValue(oDocument, PluginPaths::kParameter, {}, i);
        oQuestion.IsPassword =
            GetXMLBoolean(oDocument, PluginPaths::kParameter, QStringLiteral("password"), i);
        // The position among all parameter elements, where ApplyAnswers writes the answer back.
        oQuestion.URLParameterSequence = qint16(i);
        cAsk.append(oQuestion);
    }
    return cAsk;
}

// Returns true only when a dialog was built and is now held in oInputForm; the caller then shows
// it at once or leaves it to PendingInputForm. False when a build is already under way or there is
// nothing to ask.
bool clsPlugin::AskQuestions(bool bAskAlways)
{
    // Putting the dialog together may download its logo, and events run
    // meanwhile: a second call then would pull the list and the dialog from
    // under the first.
    if (bAskingQuestions)
        return false;
    cQuestions = QuestionsToAsk(bAskAlways);
    if (cQuestions.isEmpty())
        return false;

    // One dialog per plugin: a new one takes the place of the old.
    DestroyInputForm();
    QuestionsForm* pForm = oContext.oQuestionsForms.CreateQuestionsForm();
    // The dialog is this plugin's from the start, so that no cycle runs and
    // no page opens while it is being put together.
    oInputForm = pForm;
    // Both flags are raised before the dialog is filled, so IsReady refuses and
    // IsCurrentlyUpdating reports busy while it is put together.
    bInputFormActive = true;
    bAskingQuestions = true;
    pForm->SetTitle(sPluginTitle);
    pForm->SetURL(GetURL());
    pForm->SetDoNotAskAgain(GetXMLBoolean(oDocument, PluginPaths::kDoNotAskAgain));
    // A logo already in the images folder is shown from there; otherwise the dialog gets the
    // source and the name to store it under.
    if (const QString sCached = CachedLogoFile(); !sCached.isEmpty())
        pForm->SetLogo(sCached);
    else
        pForm->SetLogo(sLogoSource, sLogoFilename);
    for (const clsPluginQuestion& oQuestion : std::as_const(cQuestions))
        pForm->AddQuestion(oQuestion.Question, oQuestion.Answer, oQuestion.IsPassword);
    // The owner is set only once the dialog is complete, so its callbacks reach this plugin with
    // cQuestions already matching its answers.
    pForm->SetOwner(this);
    // Cleared last; only from here on can PendingInputForm return the dialog.
    bAskingQuestions = false;
    return true;
}

QuestionsForm* clsPlugin::PendingInputForm() const
{
    if (!oInputForm || !bInputFormActive || bAskingQuestions || oInputForm->IsInitialized())
        return nullptr;
    return oInputForm;
}

// Works on the document it is given, so SaveInput can apply the answers to a copy and
// PrepareRequest to the live document.
void clsPlugin::ApplyAnswers(XmlDocument& oDoc) const
{
    // A cancelled dialog leaves the stored answers as they were.
    if (!oInputForm || oInputForm->GetCancelled())
        return;
    const pugi::xpath_node_set cItems = DataElements(oDoc);
    // A data element index past the end of the list gives a null node, and so does an
    // AlertItemSequence past the last matching child.
    const auto rule = [&cItems](const clsPluginQuestion& oQuestion, const char* pElement) {
        const size_t iItem = size_t(oQuestion.DataItemSequence);
        return pugi::xpath_node(iItem < cItems.size()
                                    ? NthChild(cItems[iItem].node(), pElement, oQuestion.AlertItemSequence)
                                    : pugi::xml_node());
    };
    for (int n = 0; n < cQuestions.size(); ++n) {
        const clsPluginQuestion& oQuestion = cQuestions.at(n);
        // The form numbers its answers from 1.
        const QString sAnswer = oInputForm->GetAnswer(n + 1);
        switch (oQuestion.QuestionType) {
        case clsPluginQuestion::kUserName:
            SetXMLValue(oDoc, PluginPaths::kUsername, sAnswer);
            break;
        case clsPluginQuestion::kPassword:
            SetXMLValue(oDoc, PluginPaths::kPassword, sAnswer);
            break;
        case clsPluginQuestion::kGetParameter:
        case clsPluginQuestion::kPostParameter:
            // Written to the parameter element's text at the position QuestionsToAsk recorded.
            SetXMLValue(oDoc, PluginPaths::kParameter, sAnswer, {}, oQuestion.URLParameterSequence);
            break;
        case clsPluginQuestion::kURL:
            SetXMLValue(oDoc, PluginPaths::kUrl, sAnswer, QStringLiteral("address"));
            break;
        case clsPluginQuestion::kContainsWord:
            SetNodeValue(rule(oQuestion, "alertContains"), sAnswer);
            break;
        case clsPluginQuestion::kMinimumChange:
            // Only the number at the start of the answer is kept in min, as QuestionsToAsk offered
            // it.
            SetNodeValue(rule(oQuestion, "alertChange"), ShortestNumberText(LeadingNumber(sAnswer.trimmed())),
                         QStringLiteral("min"));
            break;
        default:
            break;
        }
    }
}

// The images folder plus the sanitized logo filename; empty when the plugin names no logo file or
// no file of that name is there.
QString clsPlugin::CachedLogoFile() const
{
    if (sLogoFilename.isEmpty())
        return {};
    const QString sCached = modConfiguration::GetImagesFolder() + sLogoFilename;
    return QFileInfo::exists(sCached) ? sCached : QString();
}

// oInputForm is cleared before Destroy is called, so anything that runs during Destroy finds no
// dialog on this plugin.
void clsPlugin::DestroyInputForm()
{
    if (oInputForm) {
        QuestionsForm* pForm = oInputForm;
        oInputForm = nullptr;
        // The dialog may outlive this call (its own button handler is
        // running, a confirmation waits): from now on it tells nobody.
        pForm->SetOwner(nullptr);
        pForm->Destroy();
    }
}

// Spaces become + in names and values, and nothing else is encoded. With q = "a b" of type get and
// x = 1 of type post, the query is "q=a+b" and the post data "x=1"; pairs of one kind are joined
// with &.
clsPlugin::ComposedRequest clsPlugin::ComposeRequest() const
{
    ComposedRequest oRequest;
    QString sQuery;
    const int iParameters = CountNodes(oDocument, PluginPaths::kParameter);
    for (int i = 0; i < iParameters; ++i) {
        QString sName = GetXMLValue(oDocument, PluginPaths::kParameter, QStringLiteral("name"), i);
        QString sValue = GetXMLValue(oDocument, PluginPaths::kParameter, {}, i);
        const QString sPair = sName.replace(u' ', u'+') + u'=' + sValue.replace(u' ', u'+');
        const bool bGet =
            GetXMLValue(oDocument, PluginPaths::kParameter, QStringLiteral("type"), i).trimmed().toLower() ==
            u"get";
        QString& sTarget = bGet ? sQuery : oRequest.sPostData;
        if (!sTarget.isEmpty())
            sTarget += u'&';
        sTarget += sPair;
    }
    // The request URL carries the username and password; the click-through URL takes the clickUrl
    // address with the same query but no credentials, and is the request URL when clickUrl has no
    // address.
    oRequest.sRequestURL = ComposeURL(GetURL(), GetXMLValue(oDocument, PluginPaths::kUsername),
                                      GetXMLValue(oDocument, PluginPaths::kPassword), sQuery);
    const QString sClickURL = GetXMLValue(oDocument, PluginPaths::kClickUrl, QStringLiteral("address"));
    oRequest.sGoURL = sClickURL.isEmpty() ? oRequest.sRequestURL : ComposeURL(sClickURL, {}, {}, sQuery);
    return oRequest;
}

// The answers go into the live document, so later cycles and ComposeRequest read them; the dialog
// is dropped only after its answers have been read.
void clsPlugin::PrepareRequest()
{
    ApplyAnswers(oDocument);
    DestroyInputForm();

    ComposedRequest oRequest = ComposeRequest();
    sPostData = std::move(oRequest.sPostData);
    // While exiting the post data is still kept, but both URLs are emptied, so RequestOfNextCycle
    // offers nothing to fetch.
    if (bExiting) {
        sRequestURL.clear();
        sGoURL.clear();
        return;
    }
    sRequestURL = std::move(oRequest.sRequestURL);
    sGoURL = std::move(oRequest.sGoURL);
}

// Makes the same decisions as the cycle's Run: an unprepared plugin with questions would open its
// dialog rather than fetch, and one without stored URLs would compose them as PrepareRequest does.
std::optional<PageRequest> clsPlugin::RequestOfNextCycle(bool bForcedUpdate) const
{
    if (!IsReady(bForcedUpdate))
        return std::nullopt;
    if (!bPrepared) {
        // A plugin that asks first fetches nothing before the answers are in.
        if (!QuestionsToAsk(false).isEmpty())
            return std::nullopt;
        if (sRequestURL.isEmpty() || sGoURL.isEmpty()) {
            // The cycle would first apply the answers of a dialog still held.
            if (oInputForm)
                return std::nullopt;
            // With no dialog held, PrepareRequest would apply no answers, so composing from the
            // document now gives the same request.
            ComposedRequest oRequest = ComposeRequest();
            return PageRequest{std::move(oRequest.sRequestURL), std::move(oRequest.sPostData), RendersPage()};
        }
    }
    // Prepared with an empty request URL, as after PrepareRequest ran while exiting, there is
    // nothing to fetch ahead.
    if (sRequestURL.isEmpty())
        return std::nullopt;
    return PageRequest{sRequestURL, sPostData, RendersPage()};
}

// Asks even when told not to ask again and shows the dialog at once; bPrepared is set even with no
// questions, so the next cycle does not ask on its own.
void clsPlugin::Edit()
{
    if (AskQuestions(true)) {
        oInputForm->Initialize(true, false);
        oInputForm->Show();
    }
    bPrepared = true;
}

// Unlike RenameCopy, this writes the whole in-memory document, with the answers applied to a copy
// of it; the live document gets the answers only when OK runs PrepareRequest.
void clsPlugin::SaveInput()
{
    DebugLog(QStringLiteral("Saving input"));
    if (!oInputForm || !bInputFormActive)
        return;
    XmlDocument oCopy;
    oCopy.reset(oDocument);
    ApplyAnswers(oCopy);
    WaitForPluginFileSaves(oContext);
    SaveXML(oCopy, sPluginFilename);
}

// The flag goes into a fresh read of the file, so only it reaches disk, and into the in-memory
// document, so the next QuestionsToAsk honours it; if the file cannot be read, only memory
// changes.
void clsPlugin::SaveDoNotAskAgain(bool bDoNotAskAgain)
{
    if (!oInputForm || !bInputFormActive)
        return;
    const QString sText = bDoNotAskAgain ? QStringLiteral("True") : QStringLiteral("False");
    WaitForPluginFileSaves(oContext);
    XmlDocument oFile;
    if (LoadXMLFromFile(oFile, sPluginFilename) && PluginNode(oFile)) {
        SetOrAppendChild(PluginNode(oFile), "doNotAskAgain", sText);
        SaveXML(oFile, sPluginFilename);
    }
    if (pugi::xml_node oPlugin = PluginNode(oDocument))
        SetOrAppendChild(oPlugin, "doNotAskAgain", sText);
}

void clsPlugin::OnInputFormOk()
{
    PrepareRequest();
    // std::exchange clears both wishes, so a later dialog does not inherit them; a launch wish
    // wins over an update wish.
    const bool bLaunch = std::exchange(bLaunchWhenAnswered, false);
    const bool bUpdate = std::exchange(bUpdateWhenAnswered, false);
    if (bLaunch) {
        LaunchInBrowser(sGoURL);
    } else if (bUpdate && oContext.pObserver) {
        // The last thing done here: the pass lets events run and may end by
        // deactivating this very plugin.
        oContext.pObserver->RequestForcedUpdate(iPluginID);
    }
}
