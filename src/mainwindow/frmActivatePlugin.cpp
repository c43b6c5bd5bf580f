#include "frmActivatePlugin.h"

#include "OpenWindows.h"
#include "PluginLibrary.h"
#include "ScreenTwips.h"
#include "WindowFrame.h"
#include "modXPTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kDialogWidthTwips = 5400;
// The dialog grows for a long title up to this share of the work area.
constexpr double kWidestShare = 0.6;
// Room the status bar keeps beside its text.
constexpr int kStatusMarginTwips = 120;

} // namespace

frmActivatePlugin::frmActivatePlugin(PluginLibrary& oLibrary, QWidget* pOwner)
    : frmActivatePlugin(
          [&oLibrary](const QString& sPath, bool bSticky, bool bCopy, const QString& sCopy, bool bImporting) {
              oLibrary.ActivatePlugin(sPath, bSticky, bCopy, sCopy, bImporting);
          },
          pOwner)
{}

frmActivatePlugin::frmActivatePlugin(ActivateFunction fnActivate, QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      fnActivate(std::move(fnActivate)),
      lblWarning(
          new QLabel(QStringLiteral("Warning:  Never activate a plugin unless you trust the author, the "
                                    "source, and the URL displayed in the status bar below."),
                     this)),
      chkStickyUpdates(new QCheckBox(QStringLiteral("Display alerts as '&sticky'"), this)),
      chkCreateAsCopy(new QCheckBox(QStringLiteral("Create as copy, &named:"), this)),
      txtCopyName(new QLineEdit(QStringLiteral("Copy 1"), this)),
      cmdOk(new QPushButton(QStringLiteral("&Activate now"), this)),
      cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this)), statBar(new QStatusBar(this)),
      lblStatus(new QLabel(statBar))
{
    setObjectName(QStringLiteral("frmActivatePlugin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    setSizeGripEnabled(false);
    // No control box: the title bar only.
    KeepFixedFrame(this, false, false);

    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setTextFormat(Qt::PlainText);
    lblWarning->setWordWrap(true);
    chkStickyUpdates->setObjectName(QStringLiteral("chkStickyUpdates"));
    chkCreateAsCopy->setObjectName(QStringLiteral("chkCreateAsCopy"));
    txtCopyName->setObjectName(QStringLiteral("txtCopyName"));
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    statBar->setObjectName(QStringLiteral("statBar"));
    statBar->setSizeGripEnabled(false);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    statBar->addWidget(lblStatus, 1);

    const int iMargin = TwipsToPixelsX(120);
    auto* pBody = new QVBoxLayout();
    pBody->setContentsMargins(iMargin, iMargin, iMargin, 0);
    pBody->addWidget(lblWarning);
    pBody->addSpacing(TwipsToPixelsY(60));
    pBody->addWidget(chkStickyUpdates);
    auto* pCopyRow = new QHBoxLayout();
    pCopyRow->addWidget(chkCreateAsCopy);
    pCopyRow->addWidget(txtCopyName, 1);
    pBody->addLayout(pCopyRow);
    pBody->addSpacing(TwipsToPixelsY(60));
    auto* pButtons = new QHBoxLayout();
    pButtons->addStretch(1);
    pButtons->addWidget(cmdOk);
    pButtons->addWidget(cmdCancel);
    pBody->addLayout(pButtons);

    auto* pWindow = new QVBoxLayout(this);
    pWindow->setContentsMargins(0, 0, 0, 0);
    pWindow->addLayout(pBody);
    pWindow->addSpacing(TwipsToPixelsY(60));
    pWindow->addWidget(statBar);

    connect(cmdOk, &QPushButton::clicked, this, &frmActivatePlugin::ActivateNow);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    ApplyButtonTheme(this);

    // Fixed size: the status text is cut to this width.
    const int iWidth = TwipsToPixelsX(kDialogWidthTwips);
    setFixedSize(iWidth, pWindow->totalHeightForWidth(iWidth));
}

frmActivatePlugin::~frmActivatePlugin() = default;

void frmActivatePlugin::SetFilename(const QString& sNewFilename)
{
    sFilename = sNewFilename;
}

void frmActivatePlugin::SetImport(bool bNewImport)
{
    bImport = bNewImport;
}

void frmActivatePlugin::SetDuplicate(bool bDuplicate)
{
    // A duplicate is always a copy; otherwise the user may choose one.
    chkCreateAsCopy->setChecked(bDuplicate);
    chkCreateAsCopy->setEnabled(!bDuplicate);
}

void frmActivatePlugin::SetSticky(bool bSticky)
{
    chkStickyUpdates->setChecked(bSticky);
}

void frmActivatePlugin::SetTitle(const QString& sTitle)
{
    setWindowTitle(sTitle);
    // The title is the plugin's name: the dialog grows so that the title bar
    // shows it whole; one too long even then is told whole in a tool tip.
    const int lTitleWidth = TitleBarWidthTwips(sTitle);
    const int lWidest = int(WorkAreaTwips().width() * kWidestShare);
    const int lWidth = std::clamp(lTitleWidth, kDialogWidthTwips, std::max(lWidest, kDialogWidthTwips));
    const int iWidth = TwipsToPixelsX(lWidth);
    setFixedSize(iWidth, layout()->totalHeightForWidth(iWidth));
    setToolTip(lTitleWidth > lWidth ? sTitle : QString());
    // The status text is cut to the new width.
    SetStatusBarText(lblStatus->toolTip());
}

void frmActivatePlugin::SetStatusBarText(const QString& sText)
{
    const QFont oFont = lblStatus->font();
    const int lDialogWidth = PixelsToTwipsX(width());
    lblStatus->setText(ShortenText(sText, [&](const QString& sShown) {
        return TextWidthTwips(oFont, sShown) + kStatusMarginTwips <= lDialogWidth;
    }));
    lblStatus->setToolTip(sText);
}

void frmActivatePlugin::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (!bPlaced) {
        bPlaced = true;
        CentreOnOwner(this);
        txtCopyName->setCursorPosition(int(txtCopyName->text().size()));
    }
}

void frmActivatePlugin::ActivateNow()
{
    // Messages shown while activating run their own event loop; the dialog
    // must not start a second activation from there, nor be used after it
    // went away meanwhile.
    cmdOk->setEnabled(false);
    const QPointer<frmActivatePlugin> pAlive(this);
    if (fnActivate)
        fnActivate(sFilename, chkStickyUpdates->isChecked(), chkCreateAsCopy->isChecked(),
                   txtCopyName->text(), bImport);
    if (pAlive)
        close();
}

frmActivatePlugin* FindActivationDialog(const QString& sFilename)
{
    return FindOpenWindow<frmActivatePlugin>(
        [&sFilename](const frmActivatePlugin& oDialog) { return oDialog.GetFilename() == sFilename; });
}

frmActivatePlugin* OpenActivatePluginDialog(PluginLibrary& oLibrary, const QString& sFilename, bool bImport,
                                            bool bDuplicate, QWidget* pOwner)
{
    if (sFilename.trimmed().isEmpty())
        return nullptr;
    return RaiseOrCreate(FindActivationDialog(sFilename), [&]() -> frmActivatePlugin* {
        const PluginLibrary::ActivationOffer oOffer = oLibrary.PrepareActivation(sFilename);
        if (!oOffer.bOk)
            return nullptr;
        auto* pDialog = new frmActivatePlugin(oLibrary, pOwner);
        pDialog->SetFilename(sFilename);
        pDialog->SetImport(bImport);
        pDialog->SetDuplicate(bDuplicate);
        pDialog->SetSticky(oOffer.bSticky);
        pDialog->SetTitle(oOffer.sTitle);
        pDialog->SetStatusBarText(oOffer.sURL);
        // The user has just asked for it (from the file manager, the tree or
        // Import): it takes the focus, also from the main window that a
        // start shows just before it.
        BringToFront(pDialog);
        return pDialog;
    });
}
