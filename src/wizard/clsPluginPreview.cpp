/*
 * Runs one try of the plugin being written, from the wizard's state at that moment. A Do... member
 * sets the mode and target and calls Start, which builds the questions the plugin would ask. With
 * no questions the action runs at once; otherwise the questions dialog is filled and shown, and
 * OnInputFormOk queues RunAction with the answers while OnInputFormCancel ends the try. RunAction
 * copies what it needs, calls Finish, then shows the alert or hands the composed URL and POST body
 * to the item editor or the URL dialog. Finish runs only once: it destroys the dialog and deletes
 * the object later, and the wizard's destruction leads there too.
 */
#include "clsPluginPreview.h"

#include "AlertWindowBase.h"
#include "AlertWindowMaker.h"
#include "QuestionsFormMaker.h"
#include "frmWizard.h"
#include "modFormatText.h"
#include "modHttp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <limits>

namespace {

// Questions come in a fixed order: user name, password, URL, then the asked HTTP parameters, then
// the asked words of every item with a contains condition. Parameter questions keep the
// parameter's index in URLParameterSequence, so that their answers can be put back later.
QList<clsPluginQuestion> BuildQuestions(const WizardPlugin& oPlugin)
{
    QList<clsPluginQuestion> cQuestions;
    const clsWizardURLOptions* pOptions = oPlugin.URLOptions.get();
    if (pOptions && pOptions->bAuthenticationEnabled) {
        if (pOptions->bAuthenticationAskUsername) {
            clsPluginQuestion oQuestion;
            oQuestion.QuestionType = clsPluginQuestion::kUserName;
            oQuestion.Question = pOptions->sAuthenticationAskUsernameQuestion;
            oQuestion.Answer = pOptions->sAuthenticationDefaultUsername;
            cQuestions.append(oQuestion);
        }
        if (pOptions->bAuthenticationAskPassword) {
            clsPluginQuestion oQuestion;
            oQuestion.QuestionType = clsPluginQuestion::kPassword;
            oQuestion.Question = pOptions->sAuthenticationAskPasswordQuestion;
            oQuestion.Answer = pOptions->sAuthenticationDefaultPassword;
            oQuestion.IsPassword = true;
            cQuestions.append(oQuestion);
        }
    }
    if (pOptions && pOptions->bMiscellaneousAskUserURL) {
        clsPluginQuestion oQuestion;
        oQuestion.QuestionType = clsPluginQuestion::kURL;
        oQuestion.Question = pOptions->sMiscellaneousAskUserURLQuestion;
        cQuestions.append(oQuestion);
    }
    if (pOptions && pOptions->cHTTPParameters) {
        const HTTPParameterList& cParameters = *pOptions->cHTTPParameters;
        // Questions number their parameter in 16 bits, as the plugin's do.
        const qsizetype iCount = std::min<qsizetype>(cParameters.size(), std::numeric_limits<qint16>::max());
        for (qsizetype p = 0; p < iCount; ++p) {
            const clsHTTPParameter& oParameter = *cParameters.at(p);
            if (!oParameter.bAsk)
                continue;
            clsPluginQuestion oQuestion;
            // Every type other than kGet counts as a POST parameter.
            oQuestion.QuestionType = oParameter.iType != clsHTTPParameter::kGet
                                         ? clsPluginQuestion::kPostParameter
                                         : clsPluginQuestion::kGetParameter;
            oQuestion.Answer = oParameter.sValue;
            // The cap above keeps p at or below 32767, so the cast keeps the index.
            oQuestion.URLParameterSequence = qint16(p);
            oQuestion.Question = oParameter.sDescription;
            oQuestion.QuestionName = oParameter.sName;
            cQuestions.append(oQuestion);
        }
    }
    for (const auto& oAlert : oPlugin.Alerts) {
        if (!oAlert->bAlertContains)
            continue;
        for (const auto& oWord : oAlert->cAlertContainsWords) {
            if (!oWord->bAsk)
                continue;
            clsPluginQuestion oQuestion;
            oQuestion.QuestionType = clsPluginQuestion::kContainsWord;
            oQuestion.Answer = oWord->sWord;
            oQuestion.Question = oWord->sQuestion;
            cQuestions.append(oQuestion);
        }
    }
    return cQuestions;
}

HTTPParameterList Parameters(const WizardPlugin& oPlugin)
{
    // Empty when there are no URL options or no parameter list.
    if (!oPlugin.URLOptions || !oPlugin.URLOptions->cHTTPParameters)
        return {};
    return *oPlugin.URLOptions->cHTTPParameters;
}

// The answer typed for a parameter question goes to the parameter it asks for.
void ApplyParameterAnswers(const HTTPParameterList& cParameters, const QList<clsPluginQuestion>& cQuestions,
                           const QStringList& cAnswers, qint16 iType)
{
    // Answers line up with questions by position: answer n belongs to question n. Only questions
    // of type iType are applied, so GET and POST answers are placed in separate passes.
    for (qsizetype n = 0; n < cQuestions.size() && n < cAnswers.size(); ++n) {
        const clsPluginQuestion& oQuestion = cQuestions.at(n);
        // The parameters may have changed while the questions were open.
        if (oQuestion.QuestionType == iType && oQuestion.URLParameterSequence < cParameters.size())
            cParameters.at(oQuestion.URLParameterSequence)->sPreviewValue = cAnswers.at(n);
    }
}

// Spaces become + in both the name and the value, and nothing else is changed. For example, name
// "my key" with value "a b" gives my+key=a+b.
QString Pair(const clsHTTPParameter& oParameter)
{
    QString sName = oParameter.sName;
    QString sValue = oParameter.sPreviewValue;
    return sName.replace(u' ', u'+') + u'=' + sValue.replace(u' ', u'+');
}

// Credentials start from the URL options' defaults, but only when bWithCredentials is set and
// authentication is on; answers then replace them. A URL answer replaces the whole base address.
// GET parameters are reset to their stored values, then overwritten by any answers, then appended:
// the first after ?, unless the address already holds one, and the rest after &. For example, base
// "page" with a=1 and b=2 gives page?a=1&b=2.
QString RequestURL(const WizardPlugin& oPlugin, const QList<clsPluginQuestion>& cQuestions,
                   const QStringList& cAnswers, bool bWithCredentials)
{
    const HTTPParameterList cParameters = Parameters(oPlugin);
    QString sUser;
    QString sPassword;
    if (const clsWizardURLOptions* pOptions = oPlugin.URLOptions.get()) {
        if (bWithCredentials && pOptions->bAuthenticationEnabled) {
            sUser = pOptions->sAuthenticationDefaultUsername;
            sPassword = pOptions->sAuthenticationDefaultPassword;
        }
        for (const auto& oParameter : cParameters) {
            if (oParameter->iType == clsHTTPParameter::kGet)
                oParameter->sPreviewValue = oParameter->sValue;
        }
    }
    QString sURL = oPlugin.sURL;
    for (qsizetype n = 0; n < cQuestions.size() && n < cAnswers.size(); ++n) {
        switch (cQuestions.at(n).QuestionType) {
        case clsPluginQuestion::kUserName:
            if (bWithCredentials)
                sUser = cAnswers.at(n);
            break;
        case clsPluginQuestion::kPassword:
            if (bWithCredentials)
                sPassword = cAnswers.at(n);
            break;
        case clsPluginQuestion::kURL:
            sURL = cAnswers.at(n);
            break;
        default:
            break;
        }
    }
    ApplyParameterAnswers(cParameters, cQuestions, cAnswers, clsPluginQuestion::kGetParameter);
    for (const auto& oParameter : cParameters) {
        if (oParameter->iType == clsHTTPParameter::kGet)
            sURL += (sURL.contains(u'?') ? u'&' : u'?') + Pair(*oParameter);
    }
    // Without credentials the address is returned as built; the URL test sends none.
    return bWithCredentials ? ComposeURL(sURL, sUser, sPassword, {}) : sURL;
}

// Follows the same reset-then-answer order as RequestURL, but for non-GET parameters, joined with
// & in list order. The result is empty when there are none, and FetchStatusCode then sends a GET.
QString PostBody(const WizardPlugin& oPlugin, const QList<clsPluginQuestion>& cQuestions,
                 const QStringList& cAnswers)
{
    const HTTPParameterList cParameters = Parameters(oPlugin);
    for (const auto& oParameter : cParameters) {
        if (oParameter->iType != clsHTTPParameter::kGet)
            oParameter->sPreviewValue = oParameter->sValue;
    }
    ApplyParameterAnswers(cParameters, cQuestions, cAnswers, clsPluginQuestion::kPostParameter);
    QStringList cPairs;
    for (const auto& oParameter : cParameters) {
        if (oParameter->iType != clsHTTPParameter::kGet)
            cPairs.append(Pair(*oParameter));
    }
    return cPairs.join(u'&');
}

// Builds the window as the plugin would show its alert. Each item's preview value is formatted by
// its strip-HTML and trim flags.
void ShowPreviewAlert(const WizardPlugin& oPlugin, QNetworkAccessManager& oTransfer, PopupPlacement& oPopups)
{
    std::unique_ptr<AlertWindowBase> oWindow =
        AlertWindowMaker(oTransfer, oPopups).MakeWindow(oPlugin.bSticky);
    if (!oPlugin.sVendor.isEmpty() || !oPlugin.sDescription.isEmpty())
        oWindow->SetTitle(oPlugin.sVendor + u" - " + oPlugin.sDescription);
    if (!oPlugin.sLogoURL.isEmpty())
        oWindow->SetLogo(oPlugin.sLogoURL);
    // Items without a condition never alert, but keep their place in the numbering.
    int iNumber = 0;
    for (const auto& oAlert : oPlugin.Alerts) {
        ++iNumber;
        if (!oAlert->bAlert && !oAlert->bAlertChange && !oAlert->bAlertChangeMinimum &&
            !oAlert->bAlertContains)
            continue;
        oWindow->AddItem(
            oAlert->sDescription,
            FormatText(oAlert->CurrentValueForPreviewOnly(), oAlert->bStripHTML, oAlert->bTrimWhitespace),
            iNumber);
    }
    oWindow->SetLastUpdate(QDateTime::currentDateTime());
    oWindow->TimeMultiplier = 1;
    // A try is no alert: not counted, not in the history, and it opens nothing when clicked.
    oWindow->DoNotCountAsDisplayedAlert = true;
    // Ownership of the window passes to StartAlertWindow.
    StartAlertWindow(std::move(oWindow));
}

} // namespace

// The object is parented to the application object, not the wizard, so it outlives the wizard's
// closing and goes with the program at the latest. The wizard's destroyed signal tells it that the
// wizard has gone.
clsPluginPreview::clsPluginPreview(frmWizard& oWizard)
    : QObject(QCoreApplication::instance()), pWizard(&oWizard)
{
    connect(&oWizard, &QObject::destroyed, this, &clsPluginPreview::WizardGone);
}

clsPluginPreview::~clsPluginPreview()
{
    // Only at the program's end can this go with the dialog still open.
    if (oInputForm && pInputFormWindow && !bFillingForm)
        oInputForm->Destroy();
}

void clsPluginPreview::DoPreview()
{
    bPreviewMode = true;
    Start();
}

void clsPluginPreview::DoDownloadHTML(QObject* pEditorWindow, WizardDownloadTarget* pEditor)
{
    bDownloadHTMLMode = true;
    pTargetWindow = pEditorWindow;
    pDownloadTarget = pEditor;
    Start();
}

void clsPluginPreview::DoTestURL(QObject* pDialogWindow, WizardTestURLTarget* pDialog)
{
    bTestURLMode = true;
    pTargetWindow = pDialogWindow;
    pTestTarget = pDialog;
    Start();
}

// Without a wizard there is nothing to try, but Finish still lets go of the object.
void clsPluginPreview::Start()
{
    if (!pWizard) {
        Finish();
        return;
    }
    const WizardPlugin oPlugin = pWizard->CurrentPlugin();
    cQuestions = BuildQuestions(oPlugin);
    // With no questions the action runs at once with no answers, so RequestURL and PostBody use
    // the stored values only.
    if (cQuestions.isEmpty()) {
        RunAction({});
        return;
    }

    QuestionsFormMaker oMaker(pWizard->Inet1());
    oInputForm = oMaker.CreateQuestionsForm();
    // pInputFormWindow watches the dialog as a QObject and becomes null once the dialog is
    // destroyed. Every Destroy call checks it first.
    pInputFormWindow = dynamic_cast<QObject*>(oInputForm);
    // Fetching the logo lets other events run; the dialog must not be taken
    // away while it is inside that.
    bFillingForm = true;
    oInputForm->SetTitle(oPlugin.sVendor + u" - " + oPlugin.sDescription);
    oInputForm->SetURL(oPlugin.sURL);
    oInputForm->SetLogo(oPlugin.sLogoURL);
    bFillingForm = false;
    // The wizard or the dialog went while the dialog was being filled. WizardGone left Finish to
    // this point in that case.
    if (bWizardGone || !pInputFormWindow) {
        Finish();
        return;
    }
    for (const clsPluginQuestion& oQuestion : std::as_const(cQuestions))
        oInputForm->AddQuestion(oQuestion.Question, oQuestion.Answer, oQuestion.IsPassword);
    // As owner, this object receives the dialog's results through its QuestionsOwner members.
    oInputForm->SetOwner(this);
    bInputFormActive = true;
    // Read-only: a try never saves answers or the do-not-ask-again choice.
    oInputForm->Initialize(false, true);
    oInputForm->Show();
}

void clsPluginPreview::OnInputFormOk()
{
    QStringList cAnswers;
    // Answers are read by a 1-based index, one for each question. If the dialog is already gone,
    // each answer is empty.
    for (int n = 1; n <= cQuestions.size(); ++n)
        cAnswers.append(oInputForm ? oInputForm->GetAnswer(n) : QString());
    // The action (a download may take half a minute) runs once the dialog's
    // own handler has returned and the dialog is gone.
    QMetaObject::invokeMethod(
        this, [this, cAnswers] { RunAction(cAnswers); }, Qt::QueuedConnection);
}

void clsPluginPreview::OnInputFormCancel()
{
    // These are taken before Finish, which schedules this object's deletion. The queued call runs
    // later, among the editor's own events, and checks first that the editor still exists.
    const QPointer<QObject> pTarget = pTargetWindow;
    WizardDownloadTarget* pDownload = bDownloadHTMLMode ? pDownloadTarget : nullptr;
    Finish();
    // Only the item editor waits for an answer: its buttons come back.
    if (pDownload && pTarget)
        QMetaObject::invokeMethod(
            pTarget.data(),
            [pTarget, pDownload] {
                if (pTarget)
                    pDownload->DownloadDocument_Cancel();
            },
            Qt::QueuedConnection);
}

void clsPluginPreview::RunAction(const QStringList& cAnswers)
{
    // Everything the action needs is taken now: the hand-off may wait for
    // the network, and the wizard, the target or this object may be gone
    // when it returns.
    const QPointer<frmWizard> pOwner = pWizard;
    const QPointer<QObject> pTarget = pTargetWindow;
    WizardDownloadTarget* pDownload = bDownloadHTMLMode ? pDownloadTarget : nullptr;
    WizardTestURLTarget* pTest = bTestURLMode ? pTestTarget : nullptr;
    const bool bPreview = bPreviewMode;
    const QList<clsPluginQuestion> cAsked = cQuestions;
    // From here on only the locals are used, because Finish has scheduled this object's deletion.
    Finish();

    if (!pOwner)
        return;
    // The plugin is read again from the wizard, so the action uses the wizard's state at this
    // moment, not the state when the questions were built.
    const WizardPlugin oPlugin = pOwner->CurrentPlugin();
    if (bPreview) {
        ShowPreviewAlert(oPlugin, pOwner->Inet1(), pOwner->Popups());
        return;
    }
    // A download or a test needs its target window to still exist.
    if (!pTarget)
        return;
    const QString sPost = PostBody(oPlugin, cAsked, cAnswers);
    // The download gets the credentials in its address; the test gets none.
    if (pDownload)
        pDownload->DownloadDocument_2(RequestURL(oPlugin, cAsked, cAnswers, true), sPost);
    else if (pTest)
        pTest->TestURL_2(RequestURL(oPlugin, cAsked, cAnswers, false), sPost);
}

void clsPluginPreview::WizardGone()
{
    // While the dialog is being filled, Finish is left to Start, which checks bWizardGone
    // afterwards.
    bWizardGone = true;
    if (!bFillingForm)
        Finish();
}

void clsPluginPreview::Finish()
{
    // Runs once: later calls from WizardGone, Cancel or RunAction do nothing.
    if (bFinished)
        return;
    bFinished = true;
    bInputFormActive = false;
    QuestionsForm* pForm = oInputForm;
    // Cleared before the dialog is destroyed, so that OnInputFormOk, if it is reached later, sees
    // no dialog and gives empty answers.
    oInputForm = nullptr;
    if (pForm && pInputFormWindow)
        pForm->Destroy();
    deleteLater();
}
