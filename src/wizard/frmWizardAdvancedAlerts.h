#pragma once

// The item editor ("Add Alert" / "Edit Alert (...)"): the user marks the
// text to watch in the downloaded page with the mouse, then a block right
// before it and one right after it; the editor derives the markers and their
// occurrence numbers from the selections, asks for a description and the
// conditions, and hands the item to the wizard. No XML, no HTML tools.
//
// Every selection is taken in positions of the page text exactly as the
// download returned it (PageTextBox), and the occurrence numbers are counted
// the way the engine searches (MarkerSearch), so that the plugin finds the
// very text the user marked; the editor says so in step 4 when the blocks
// chosen would make it find something else.
//
// One editor at a time belongs to the wizard. It works on the wizard's own
// record when it edits an item; closing it any other way than by finishing
// discards the edits, except the words added or removed in step 5.

#include "WizardDialog.h"
#include "WizardHandOffs.h"
#include "clsWizardAlert.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

class PageTextBox;
class ScriptPageHint;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class frmFind;
class ItemLimitsEditor;
class frmWizard;

class frmWizardAdvancedAlerts : public WizardDialog, public WizardDownloadTarget {
    Q_OBJECT

public:
    static constexpr int kStepCount = 5;

    explicit frmWizardAdvancedAlerts(frmWizard& oOwner);
    ~frmWizardAdvancedAlerts() override;

    // Opens on step 1 for a new item (none given) or for the wizard's item.
    void Display(std::shared_ptr<clsWizardAlert> oEditAlert);

    // The page the preview composed: fetched and shown in step 1.
    void DownloadDocument_2(const QString& sURL, const QString& sPOST) override;
    // The questions were cancelled: nothing comes.
    void DownloadDocument_Cancel() override;

    void ShowItemStep(int n);
    int CurrentStep() const { return iCurrentStep; }
    bool IsEditMode() const { return bEditMode; }
    // The record the editor fills.
    std::shared_ptr<clsWizardAlert> Alert() const { return oAlert; }

    // The window's size limits, in pixels (0: no upper limit): steps 1 to 3
    // may grow, steps 4 and 5 keep the first size.
    int lMinWidth = 0;
    int lMinHeight = 0;
    int lMaxWidth = 0;
    int lMaxHeight = 0;

public slots:
    // Escape: the Find dialog closes when it is open, else the editor as
    // with "&Cancel".
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    int FootTop() const override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // The options of step 5, in list order, and the fields they stand for.
    struct Option {
        const char* sCaption;
        bool clsWizardAlert::*pField;
        bool bNewItem; // ticked for a new item
    };
    static const std::array<Option, 8> kOptions;
    // The window's first size, in twips.
    static constexpr int kClientWidth = 7920;
    static constexpr int kClientHeight = 5280;
    static QString NextCaption() { return QStringLiteral("&Next >"); }
    static QString FinishCaption() { return QStringLiteral("&Finish"); }
    static QString WordFound() { return QStringLiteral("Word found!"); }

    // The window (frmWizardAdvancedAlertsWindow.cpp).
    void BuildWindow();
    QWidget* NewPanel(int iStep);
    QFrame* NewExample(QWidget* pPanel, int iStep, const QString& sSelect);
    void BuildPageStep(int iStep);
    void BuildDescriptionStep();
    void BuildOptionsStep();
    void LayoutWindow();
    void ApplySizeLimits();

    void StartDownload();
    // The hint's button: the page is downloaded again, its scripts run.
    void RunPageScripts();
    void SetBusy(bool bBusy);
    // Whether one of the page boxes is still taking its text in.
    bool ShowingPage() const;
    // Cancel, Find and Next as the download and the page boxes allow.
    void UpdateButtons();
    void UpdateDefaultButton();
    void Back();
    void Next();
    void Finish();
    void OpenFind();

    void ComputeOccurrences();
    void CheckMarkers();
    void RestoreStep(int n);
    void NumberBoxLeft(QLineEdit* pBox);

    void AlertChangeMinimumTicked();
    void DisplayTicked();
    void AlertContainsTicked();
    void AskTicked();
    void AddWord();
    void RemoveWord();

    QPointer<frmWizard> pOwner;
    std::shared_ptr<clsWizardAlert> oAlert;
    bool bEditMode = false;
    int iCurrentStep = 1;
    QStringList asStepTitles;
    int lButtonBarOffset = 0;
    int lBackNextGap = 0;
    // Step 5's list of options in twips: the window's width it needs, and
    // how much taller it is than laid out (what follows it moves down by
    // that much).
    int lOptionsWindowWidth = 0;
    int lOptionsShift = 0;
    bool bDownloading = false;
    QPointer<frmFind> pFind;

    QWidget* fraTop = nullptr;
    QLabel* lblStepTitle = nullptr;
    QFrame* linTop = nullptr;
    QList<QWidget*> cPanels;
    QList<QFrame*> cExamples;
    QWidget* fraButtons = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;

    PageTextBox* txtPage = nullptr;
    ScriptPageHint* fraScriptHint = nullptr;
    PageTextBox* txtBefore = nullptr;
    PageTextBox* txtAfter = nullptr;
    QLabel* lblBeforeNote = nullptr;
    QLabel* lblAfterNote = nullptr;

    QLineEdit* txtDescription = nullptr;
    QCheckBox* chkAlertChange = nullptr;
    QCheckBox* chkAlertChangeMinimum = nullptr;
    QLineEdit* txtAlertChangeMinimum = nullptr;
    ItemLimitsEditor* fraLimits = nullptr;
    QWidget* fraOccurrences = nullptr;
    QLineEdit* txtDataStartOccurrence = nullptr;
    QLineEdit* txtDataEndOccurrence = nullptr;
    QLabel* lblMarkerWarning = nullptr;
    QCheckBox* chkAdvanced = nullptr;

    QListWidget* lstOptions = nullptr;
    QCheckBox* chkDisplay = nullptr;
    QLineEdit* txtDisplay = nullptr;
    QCheckBox* chkAlertContains = nullptr;
    QListWidget* lstWords = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QWidget* fraWordEntry = nullptr;
    QLabel* lblWord = nullptr;
    QLineEdit* txtWord = nullptr;
    QLineEdit* txtWordDisplay = nullptr;
    QCheckBox* chkAsk = nullptr;
};
