#pragma once

// "Find": searches the page text of the item editor's current box, from one
// character after its selection on, ignoring case, and selects the next
// match there. It never wraps round: at the end it says so and closes. It
// floats above the editor without taking the focus from it when it opens,
// and moves below (or above) the selection when it would cover it.

#include "WizardDialog.h"

#include <QPointer>

class PageTextBox;
class QLineEdit;
class QPushButton;

class frmFind : public WizardDialog {
    Q_OBJECT

public:
    explicit frmFind(QWidget* pOwner);
    ~frmFind() override;

    // Shows the dialog for the box to search.
    void Display(PageTextBox* pSource);
    // "&Find Next".
    void FindNext();

private:
    void KeepClearOfSelection();

    QPointer<PageTextBox> txtSrc;
    QLineEdit* txtFind;
    QPushButton* cmdFindNext;
    QPushButton* cmdCancel;
};
