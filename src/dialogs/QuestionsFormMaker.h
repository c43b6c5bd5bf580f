#pragma once

#include "QuestionsForm.h"

class QNetworkAccessManager;

// Makes the real questions dialog for the plugins; the logo of each dialog is
// fetched through the program's transfer object.
class QuestionsFormMaker : public QuestionsFormFactory {
public:
    explicit QuestionsFormMaker(QNetworkAccessManager& oTransfer) : oTransfer(oTransfer) {}

    // A new hidden frmInput; it lives until its owner calls Destroy.
    QuestionsForm* CreateQuestionsForm() override;

private:
    QNetworkAccessManager& oTransfer;
};
