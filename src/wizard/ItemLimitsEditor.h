#pragma once

// The limits of an item in the item editor's conditions step: "when it goes
// above" and "when it goes below" a number, each with its own box, enabled
// while its check box is ticked.

#include <QWidget>

class clsWizardAlert;
class QCheckBox;
class QLineEdit;

class ItemLimitsEditor : public QWidget {
    Q_OBJECT

public:
    explicit ItemLimitsEditor(QWidget* pParent);

    void Load(const clsWizardAlert& oAlert);
    void Store(clsWizardAlert& oAlert) const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QCheckBox* chkAlertAbove;
    QLineEdit* txtAlertAbove;
    QCheckBox* chkAlertBelow;
    QLineEdit* txtAlertBelow;
};
