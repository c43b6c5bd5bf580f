/*
 * Builds each questions dialog as a frmInput that shares the maker's transfer object.
 */
#include "QuestionsFormMaker.h"

#include "frmInput.h"

QuestionsForm* QuestionsFormMaker::CreateQuestionsForm()
{
    return new frmInput(oTransfer);
}
