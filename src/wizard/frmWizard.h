#pragma once

// The Plugin Wizard: a user who knows a little HTML describes a plugin in
// six steps (title, logo, page and interval, items, final choices) instead
// of writing XML. It owns the plugin being written while it is open, can
// load an existing plugin file, lets the user try the plugin at any step
// (Preview) and on Finish saves it into the library. There is one wizard at
// a time (Open).

#include "WizardHost.h"
#include "WizardPlugin.h"

#include <QDialog>
#include <QNetworkAccessManager>
#include <QStringList>
#include <functional>
#include <memory>

class LinkLabel;
class PageRenderer;
class MnemonicLabel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class PopupPlacement;
class WizardHost;

class frmWizard : public QDialog {
    Q_OBJECT

public:
    static constexpr int kStepCount = 6;

    explicit frmWizard(WizardHost& oHost);
    ~frmWizard() override;

    // The wizard that is open comes to the front; without one a new one opens.
    static frmWizard* Open(WizardHost& oHost);
    // The open wizard, or null.
    static frmWizard* Find();
    // "Edit…" of a plugin: the open wizard comes to the front as it is;
    // without one a new one opens with the plugin file loaded, and Finish
    // writes the plugin back in place of that file. Null when the file is
    // no plugin (the user is told).
    static frmWizard* OpenToEdit(WizardHost& oHost, const QString& sPath);
    // The file Finish writes back to; "" for a new plugin.
    QString EditedFile() const { return sEditedFile; }

    // For the item editor, the URL options and the preview.
    const QList<std::shared_ptr<clsWizardAlert>>& Alerts() const { return cAlerts; }
    std::shared_ptr<clsWizardURLOptions> URLOptions() const { return oURLOptions; }
    std::shared_ptr<clsWizardLogoOptions> LogoOptions() const { return oLogoOptions; }
    // Appends an item (a new one from the item editor, a copy, a loaded one)
    // and its list entry, and selects it.
    void AddAlert(std::shared_ptr<clsWizardAlert> oAlert);
    // An item was edited in place: every list entry shows its item anew.
    void DoneEditAlert();
    // The wizard's own transfer object, for the page download and the URL test.
    QNetworkAccessManager& Inet1() { return oInet1; }
    // Where the program's popups go, the preview's among them.
    PopupPlacement& Popups();
    // The program's renderer, for plugins that run their page's scripts.
    PageRenderer* Renderer() const { return oHost.Renderer(); }
    // The plugin as the boxes, check boxes and records hold it now.
    WizardPlugin CurrentPlugin() const;

    int CurrentStep() const;
    void ShowStep(int iStep);
    void Next();
    void Back();
    // Closes the item editor, the URL options and their dialogs, the logo
    // options and Find without saving.
    void CloseAdvancedDialogs();

    // Finish: checks, writes, hands the file to the library, activates and
    // publishes as chosen, and closes.
    void SaveWizardPlugin();
    bool ValidateTitle();
    // A free path in the non-active folder, or "" after telling the user.
    QString GetSaveFilename();
    QString GetIntervalSeconds() const;
    QString BuildPluginXML() const;

    // "Load existing plugin": asks for a file and fills the wizard from it.
    void LoadExistingPlugin();
    void Preview();
    void OpenTutorial();
    // The logo's "Advanced options".
    void OpenLogoOptions();
    // The URL's "Advanced options".
    void OpenURLOptions();
    // The URL options as the URL options dialog is opened on them: made on
    // first use (expiry a week ahead, click address the page), and told the
    // page address.
    std::shared_ptr<clsWizardURLOptions> PrepareURLOptions();

    // The number (0 to 9999) put in front of a taken file name or a logo's
    // file name; empty means the program's random generator.
    std::function<int()> RandomNumber;

public slots:
    // Escape, like "&Cancel", closes the wizard without saving.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // How much of the organisation and the description the title takes.
    static constexpr int kVendorMaxLength = 25;
    static constexpr int kDescriptionMaxLength = 75;
    // The panels are as wide as this, in twips.
    static constexpr int kPanelWidth = 6720;
    static QString NextCaption() { return QStringLiteral("&Next >"); }

    // The window (frmWizardWindow.cpp).
    void BuildWindow();
    QWidget* BuildIntroduction();
    QWidget* BuildTitleStep();
    QWidget* BuildLogoStep();
    QWidget* BuildURLStep();
    QWidget* BuildItemsStep();
    QWidget* BuildFinishedStep();
    QWidget* NewPanel(int iStep);

    void UpdateTitlePreview();
    void FixPageAddress();
    void UpdateAlertButtons();
    // The item editor that is open comes to the front; else one opens for
    // oAlert (a new item when null).
    void OpenAlertEditor(const std::shared_ptr<clsWizardAlert>& oAlert);
    void NewAlert();
    void EditAlert();
    void DuplicateAlert();
    void DeleteAlert();
    void ApplyLoadedPlugin(const WizardPlugin& oPlugin, const QString& sName);
    // Finish of an edit: the plugin goes back into its own file.
    void SaveEditedPlugin();
    void SaveFailed(const QString& sPath, const QString& sError);
    bool RefuseTitle(const QString& sMessage, QLineEdit* pBox);
    int DrawNumber() const;

    WizardHost& oHost;
    QNetworkAccessManager oInet1;
    QStringList sStepNames;
    QList<std::shared_ptr<clsWizardAlert>> cAlerts;
    std::shared_ptr<clsWizardURLOptions> oURLOptions;
    std::shared_ptr<clsWizardLogoOptions> oLogoOptions;
    bool bLoadedExisting = false;
    QString sEditedFile;
    bool bClosing = false;

    QLabel* lblStep;
    QLabel* lblStepName;
    QProgressBar* pgbStep;
    QList<QWidget*> cPanels;
    QPushButton* cmdCancel;
    QPushButton* cmdPreview;
    QPushButton* cmdBack;
    QPushButton* cmdNext;

    LinkLabel* lblTutorial;
    QLabel* imgLoadExisting;
    LinkLabel* lblLoadExisting;
    QLineEdit* txtVendor;
    QLineEdit* txtDescription;
    QLabel* lblTitleCaption;
    QLabel* lblTitlePreview;
    QLineEdit* txtLogoURL;
    QLineEdit* txtURL;
    QLineEdit* txtInterval;
    QButtonGroup* optInterval;
    QPushButton* cmdNew;
    QWidget* fraAlertList;
    QLabel* lblAlertCount;
    QComboBox* cboAlerts;
    QPushButton* cmdEdit;
    QPushButton* cmdDelete;
    QPushButton* cmdDuplicate;
    QCheckBox* chkActivateNow;
    QCheckBox* chkSticky;
    QCheckBox* chkPublish;
};
