#pragma once

// The questions dialog as the engine sees it. QuestionsForm holds what the
// dialog was given and decides what Ok and Cancel do; the window (or a
// scripted stand-in in tests and orvane-check) supplies the view through the
// protected hooks.

#include <QList>
#include <QString>
#include <memory>

// Whoever opened the dialog: a plugin, or the wizard's preview.
class QuestionsOwner {
public:
    virtual ~QuestionsOwner() = default;
    virtual void SetInputFormActive(bool bActive) = 0;
    virtual void OnInputFormOk() = 0;
    virtual void OnInputFormCancel() = 0;
    virtual void SetNextUpdate() = 0;
    virtual void Reset() = 0;
    virtual void SaveDoNotAskAgain(bool bDoNotAskAgain) = 0;
    virtual void SaveInput() = 0;
};

class QuestionsForm {
public:
    struct Question {
        QString sText;
        QString sAnswer;
        bool bMasked = false;
    };

    virtual ~QuestionsForm() = default;

    // Filled by the opener in this order, then Initialize, then shown.
    virtual void SetTitle(const QString& sNewTitle) { sTitle = sNewTitle; }
    virtual void SetURL(const QString& sNewURL) { sURL = sNewURL; }
    virtual void SetDoNotAskAgain(bool bValue) { bDoNotAskAgainGiven = bValue; }
    virtual void SetLogo(const QString& sLoadFilename, const QString& sSaveFilename = {})
    {
        sLogoSource = sLoadFilename;
        sLogoSaveName = sSaveFilename;
    }
    virtual void AddQuestion(const QString& sText, const QString& sAnswer, bool bMasked)
    {
        cQuestions.append({sText, sAnswer, bMasked});
    }
    // Null when the owner has let go of the dialog (it is going away): the
    // buttons then tell nobody.
    void SetOwner(QuestionsOwner* pNewOwner) { pOwner = pNewOwner; }
    virtual void Initialize(bool bNewIsEdit = false, bool bNewReadOnly = false)
    {
        bIsEdit = bNewIsEdit;
        bReadOnly = bNewReadOnly;
        bInitialized = true;
    }
    virtual void Show() = 0;

    // 1-based, as the questions were added; the text the user left in the box.
    QString GetAnswer(int iQuestion) const;
    bool GetCancelled() const { return bCancelled; }
    // The owner is done with the dialog; the window closes for good.
    virtual void Destroy() = 0;

    // What "&Ok" and "&Cancel" do.
    void Ok();
    void Cancel();
    // "&Save...": asks first.
    void SaveAnswers();

    int QuestionCount() const { return int(cQuestions.size()); }
    const QList<Question>& Questions() const { return cQuestions; }
    QString Title() const { return sTitle; }
    QString URL() const { return sURL; }
    bool DoNotAskAgainGiven() const { return bDoNotAskAgainGiven; }
    bool IsEdit() const { return bIsEdit; }
    bool IsReadOnly() const { return bReadOnly; }
    // Initialised by whoever showed it; a dialog is shown once.
    bool IsInitialized() const { return bInitialized; }

    static QString SaveConfirmationText();

protected:
    // The view: the answer boxes, the check box, the confirmation, visibility.
    virtual QString AnswerText(int iIndex) const = 0; // 0-based
    virtual bool IsDoNotAskAgainTicked() const = 0;
    virtual bool ConfirmSave() = 0;
    virtual void HideView() = 0;
    virtual void ShowView() = 0;
    virtual void CloseView() = 0;

    QString sLogoSource;
    QString sLogoSaveName;

private:
    QuestionsOwner* pOwner = nullptr;
    QString sTitle;
    QString sURL;
    QList<Question> cQuestions;
    bool bDoNotAskAgainGiven = false;
    bool bIsEdit = false;
    bool bReadOnly = false;
    bool bCancelled = false;
    bool bInitialized = false;
};

class QuestionsFormFactory {
public:
    virtual ~QuestionsFormFactory() = default;
    // The dialog stays alive until its owner calls Destroy.
    virtual QuestionsForm* CreateQuestionsForm() = 0;
};
