#pragma once

// Tries the plugin being written before it exists as a file, from the
// wizard's state at that moment: shows an alert as the plugin would
// (DoPreview), or composes its request for the item editor to download
// (DoDownloadHTML) or for the URL options dialog to test (DoTestURL). When
// the plugin would ask the user questions, they are put first in the
// questions dialog, read-only, and the answers serve this one request.
//
// One object serves one action. Make it with new and call one Do... member:
// it lets go of itself when the action is done or the questions are
// cancelled, and never outlives the program. The wizard and the target
// window may close at any time meanwhile; the action then does nothing.

#include "QuestionsForm.h"
#include "WizardHandOffs.h"
#include "WizardPlugin.h"
#include "clsPluginQuestion.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class frmWizard;

class clsPluginPreview : public QObject, public QuestionsOwner {
    Q_OBJECT

public:
    explicit clsPluginPreview(frmWizard& oWizard);
    ~clsPluginPreview() override;

    void DoPreview();
    // pEditor is the item editor window; it implements WizardDownloadTarget.
    template <class Editor> void DoDownloadHTML(Editor* pEditor) { DoDownloadHTML(pEditor, pEditor); }
    void DoDownloadHTML(QObject* pEditorWindow, WizardDownloadTarget* pEditor);
    // pDialog is the URL options window; it implements WizardTestURLTarget.
    template <class Dialog> void DoTestURL(Dialog* pDialog) { DoTestURL(pDialog, pDialog); }
    void DoTestURL(QObject* pDialogWindow, WizardTestURLTarget* pDialog);

    bool bPreviewMode = false;
    bool bDownloadHTMLMode = false;
    bool bTestURLMode = false;
    bool bInputFormActive = false;

    // The questions built for this action, in the order asked.
    const QList<clsPluginQuestion>& Questions() const { return cQuestions; }

    // The questions dialog's owner.
    void SetInputFormActive(bool bActive) override { bInputFormActive = bActive; }
    void OnInputFormOk() override;
    void OnInputFormCancel() override;
    void SetNextUpdate() override {}
    void Reset() override {}
    void SaveDoNotAskAgain(bool) override {}
    void SaveInput() override {}

private:
    void Start();
    void RunAction(const QStringList& cAnswers);
    void WizardGone();
    // Closes the dialog and lets go of this object.
    void Finish();

    QPointer<frmWizard> pWizard;
    QPointer<QObject> pTargetWindow;
    WizardDownloadTarget* pDownloadTarget = nullptr;
    WizardTestURLTarget* pTestTarget = nullptr;
    QList<clsPluginQuestion> cQuestions;
    QuestionsForm* oInputForm = nullptr;
    QPointer<QObject> pInputFormWindow;
    bool bFillingForm = false;
    bool bWizardGone = false;
    bool bFinished = false;
};
