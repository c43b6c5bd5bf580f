#pragma once

// What the wizard's dialogs share: a white window of the program's font
// that goes away when it closes, where closing it in any way (the window's
// own button, Escape, "&Cancel") is cancelling it, with the pale gradient
// behind the buttons at its foot. The controls they are built from are made
// the same way too.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class WizardDialog : public QDialog {
    Q_OBJECT

public:
    // sName is the object's name; lFootTop (twips) is where the foot's
    // gradient begins, or -1 for none.
    WizardDialog(QWidget* pOwner, Qt::WindowFlags eFlags, const QString& sName, const QString& sTitle,
                 int lFootTop);
    ~WizardDialog() override;

public slots:
    void reject() override;

protected:
    // "&Ok" (the default button, accept) and "&Cancel" (reject) at the right
    // of the foot of a window lClientWidth twips wide.
    void AddOkCancel(int lClientWidth);
    void closeEvent(QCloseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    // Where the foot begins, in pixels; below 0 for no foot.
    virtual int FootTop() const;

private:
    int lFootTop;
};

// The boxes and buttons of the wizard's windows, placed in twips.
QLineEdit* NewWizardBox(QWidget* pParent, const char* sName, int lLeft, int lTop, int lWidth);
// A button of the usual size; only the window's one default button takes Enter.
QPushButton* NewWizardButton(QWidget* pParent, const char* sName, const QString& sCaption, int lLeft,
                             int lTop);
// Gives the box the focus with the caret at its end, nothing selected; a box
// the user does not see is left alone, so that a tick set from a record does
// not pull the focus elsewhere.
void CaretToEnd(QLineEdit* pBox);
// A check box as wide as its caption (at most lWidth): only the caption and
// the box itself take clicks.
QCheckBox* NewWizardCheck(QWidget* pParent, const char* sName, const QString& sCaption, int lLeft, int lTop,
                          int lWidth);
// A click on pBox while it is switched off moves the focus to pSwitch, the
// tick that switches it on: the keys typed next must not go to the box that
// had the focus before.
void FocusSwitchOnDisabledClick(QWidget* pBox, QWidget* pSwitch);
