#include "QuestionsForm.h"

QString QuestionsForm::GetAnswer(int iQuestion) const
{
    if (iQuestion < 1 || iQuestion > cQuestions.size())
        return {};
    return AnswerText(iQuestion - 1);
}

QString QuestionsForm::SaveConfirmationText()
{
    return QStringLiteral("Save this information to disk?\r\n\r\n"
                          "Any information entered so far will be saved\r\n"
                          "directly to the plugin file.\r\n\r\n"
                          "It is recommended that you do not save any\r\n"
                          "private data (such as a password) to this file.");
}

void QuestionsForm::SaveAnswers()
{
    if (ConfirmSave() && pOwner)
        pOwner->SaveInput();
}

void QuestionsForm::Ok()
{
    HideView();
    const bool bTicked = IsDoNotAskAgainTicked();
    if (bTicked) {
        // Not asking again only works with the answers on disk; without the
        // user's consent to that, go back to the dialog rather than leave the
        // plugin waiting behind a hidden window.
        if (!ConfirmSave()) {
            ShowView();
            return;
        }
        if (pOwner)
            pOwner->SaveInput();
    }
    if (pOwner) {
        if (bTicked != bDoNotAskAgainGiven)
            pOwner->SaveDoNotAskAgain(bTicked);
        pOwner->SetInputFormActive(false);
        pOwner->OnInputFormOk();
    }
    CloseView();
}

void QuestionsForm::Cancel()
{
    HideView();
    // Typed answers of a cancelled dialog are never applied, an edit included.
    bCancelled = true;
    if (pOwner) {
        if (!bIsEdit) {
            pOwner->SetNextUpdate();
            pOwner->Reset();
        }
        pOwner->OnInputFormCancel();
        pOwner->SetInputFormActive(false);
    }
    CloseView();
}
