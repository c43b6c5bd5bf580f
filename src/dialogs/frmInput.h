#pragma once

#include "QuestionsForm.h"

#include <QDialog>
#include <QList>

class PictureBoxWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QStatusBar;
class QTableWidget;

// The questions dialog: puts a plugin's questions to the user and lets the
// owner read the answers. What Ok, Cancel and Save decide lives in
// QuestionsForm; this class is only the window around it.
//
// The opener fills it (SetTitle, SetURL, SetDoNotAskAgain, SetLogo,
// AddQuestion, SetOwner), calls Initialize, then Show. The dialog is never
// deleted by closing it: it only hides, so that the owner can still read the
// answers, and goes away when the owner calls Destroy.
class frmInput : public QDialog, public QuestionsForm {
    Q_OBJECT

public:
    explicit frmInput(QNetworkAccessManager& oTransfer);
    ~frmInput() override;

    void SetTitle(const QString& sNewTitle) override;
    void SetURL(const QString& sNewURL) override;
    void SetDoNotAskAgain(bool bValue) override;
    void SetLogo(const QString& sLoadFilename, const QString& sSaveFilename = {}) override;
    void AddQuestion(const QString& sText, const QString& sAnswer, bool bMasked) override;
    void Initialize(bool bNewIsEdit = false, bool bNewReadOnly = false) override;
    void Show() override;
    void Destroy() override;

    // The dialog's width and height in twips, its frame included, as laid out.
    int WidthTwips() const { return lWidth; }
    int HeightTwips() const { return lHeight; }

    // The status bar text: shortened by four characters at a time, each time
    // ending in "...", until it fits the dialog's width with a margin of 120.
    static QString ShortenStatusText(const QString& sText, const QFont& oFont, int lDialogWidth);

public slots:
    // Escape: the same as "&Cancel".
    void reject() override;

protected:
    QString AnswerText(int iIndex) const override;
    bool IsDoNotAskAgainTicked() const override;
    bool ConfirmSave() override;
    void HideView() override;
    void ShowView() override;
    void CloseView() override;

    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    class HandlerScope;

    void LayoutDialog();
    void CentreOnScreen();
    void DoNotAskAgainToggled(bool bTicked);

    QNetworkAccessManager& oTransfer;
    PictureBoxWidget* picLogo;
    QLabel* lblInstruction;
    QTableWidget* grdQuestions;
    QList<QLineEdit*> txtAnswer;
    QCheckBox* chkDoNotAskAgain;
    QPushButton* cmdSave;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    QStatusBar* statBar;
    QLabel* lblStatus;

    int lWidth = 0;
    int lHeight = 0;
    bool bLaidOut = false;
    bool bActivated = false;
    bool bDestroying = false;
    // How many of our own handlers (buttons, Escape, close) are running: the
    // owner may call Destroy from inside them.
    int iHandlerDepth = 0;
};
