#pragma once

// "Check health" of an active plugin: whether it works, since when it does
// not, when it last worked and its recent checks, newest first. It shows
// what was known when it opened; it holds nothing of the plugin itself.

#include "PluginHealth.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class frmPluginHealth : public QDialog {
    Q_OBJECT

public:
    // pRecord null: the plugin has not been checked yet.
    frmPluginHealth(const QString& sTitle, const PluginHealthRecord* pRecord, QWidget* pOwner = nullptr);

    // The state line as the dialog shows it.
    static QString StateText(const PluginHealthRecord* pRecord);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QLabel* lblTitle;
    QLabel* lblState;
    QLabel* lblLastGood;
    QLabel* lblRecent;
    QTreeWidget* lstRecent;
    QPushButton* cmdClose;
};

// Opens the dialog for a plugin without blocking the program; the dialog
// deletes itself when it closes.
frmPluginHealth* ShowPluginHealth(const QString& sTitle, const PluginHealthRecord* pRecord, QWidget* pOwner);
