/*
 * Shows a non-blocking dialog that renames the copy of one active plugin, with at most one dialog
 * open per plugin ID. OpenRenameCopyDialog finds an open dialog through FindRenameDialog, or
 * creates one, calls Rename to fill in the title and copy name, and then shows it. showEvent
 * centres it on its owner once. Ok looks the plugin up again by ID and renames it only if the
 * lookup finds the same object, then closes. Every close deletes the dialog, which also removes it
 * from the open-window search.
 */
#include "frmRenameCopy.h"

#include "OpenWindows.h"
#include "PluginLibrary.h"
#include "ScreenTwips.h"
#include "WindowFrame.h"
#include "clsPlugin.h"
#include "modXPTheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDialogWidthTwips = 4800;
constexpr int kMarginTwips = 120;

} // namespace

// The children are created with this as their parent, so Qt deletes them along with the dialog.
frmRenameCopy::frmRenameCopy(PluginLibrary& oLibrary, QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), oLibrary(oLibrary),
      lblPlugin(new QLabel(QStringLiteral("Plugin:"), this)), lblOutPlugin(new QLabel(this)),
      lblRenameCopy(new QLabel(QStringLiteral("Rename copy:"), this)), txtCopyName(new QLineEdit(this)),
      cmdOk(new QPushButton(QStringLiteral("&Ok"), this)),
      cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmRenameCopy"));
    setWindowTitle(QStringLiteral("Rename copy"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    setSizeGripEnabled(false);
    // No control box: the title bar only.
    KeepFixedFrame(this, false, false);

    lblPlugin->setObjectName(QStringLiteral("lblPlugin"));
    lblOutPlugin->setObjectName(QStringLiteral("lblOutPlugin"));
    lblOutPlugin->setTextFormat(Qt::PlainText);
    // Measured and drawn in the same font, so the shortened title fits.
    lblOutPlugin->setFont(txtCopyName->font());
    lblRenameCopy->setObjectName(QStringLiteral("lblRenameCopy"));
    lblRenameCopy->setBuddy(txtCopyName);
    txtCopyName->setObjectName(QStringLiteral("txtCopyName"));
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);

    const int iWidth = TwipsToPixelsX(kDialogWidthTwips);
    const int iMargin = TwipsToPixelsX(kMarginTwips);
    // Fixed to the dialog width less both margins: 4800 - 240 = 4560 twips, in pixels. Rename
    // converts this back to twips to shorten the title.
    lblOutPlugin->setFixedWidth(iWidth - 2 * iMargin);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(iMargin, iMargin, iMargin, iMargin);
    pLayout->addWidget(lblPlugin);
    pLayout->addWidget(lblOutPlugin);
    pLayout->addSpacing(TwipsToPixelsY(60));
    auto* pCopyRow = new QHBoxLayout();
    pCopyRow->addWidget(lblRenameCopy);
    pCopyRow->addWidget(txtCopyName, 1);
    pLayout->addLayout(pCopyRow);
    pLayout->addSpacing(TwipsToPixelsY(60));
    auto* pButtons = new QHBoxLayout();
    pButtons->addStretch(1);
    pButtons->addWidget(cmdOk);
    pButtons->addWidget(cmdCancel);
    pLayout->addLayout(pButtons);

    connect(cmdOk, &QPushButton::clicked, this, &frmRenameCopy::Ok);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    ApplyButtonTheme(this);
    // The width is fixed and the height comes from the layout's hint, so the dialog cannot be
    // resized.
    setFixedSize(iWidth, pLayout->totalSizeHint().height());
}

frmRenameCopy::~frmRenameCopy() = default;

void frmRenameCopy::Rename(clsPlugin& oPlugin)
{
    pPlugin = &oPlugin;
    // FindRenameDialog matches on this ID, and Ok uses it to look the plugin up again.
    iPluginID = oPlugin.iPluginID;

    const QFont oFont = txtCopyName->font();
    const int lLabelWidth = PixelsToTwipsX(lblOutPlugin->width());
    // ShortenText keeps shortening the title until this test passes, that is, until its width in
    // twips fits the label. The tooltip below keeps the full title.
    lblOutPlugin->setText(ShortenText(oPlugin.GetTitle(), [&](const QString& sShown) {
        return TextWidthTwips(oFont, sShown) <= lLabelWidth;
    }));
    lblOutPlugin->setToolTip(oPlugin.GetTitle());

    txtCopyName->setText(oPlugin.GetCopyName());
    // Puts the cursor after the last character so typing extends the current name.
    txtCopyName->setCursorPosition(int(txtCopyName->text().size()));
}

void frmRenameCopy::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Centres only on the first show, so a dialog that is hidden and shown again keeps the place
    // the user moved it to.
    if (!bPlaced) {
        bPlaced = true;
        CentreOnOwner(this);
    }
}

void frmRenameCopy::Ok()
{
    // The plugin may have been deactivated (and destroyed) while the dialog
    // was open; then there is nothing left to rename.
    clsPlugin* pCurrent = oLibrary.GetPluginByID(iPluginID);
    // Both the ID and the address must match, so a missing plugin, or a different object found
    // under this ID, is left unrenamed; the dialog closes either way.
    if (pCurrent && pCurrent == pPlugin)
        pCurrent->RenameCopy(txtCopyName->text());
    close();
}

frmRenameCopy* FindRenameDialog(qint16 iPluginID)
{
    return FindOpenWindow<frmRenameCopy>(
        [iPluginID](const frmRenameCopy& oDialog) { return oDialog.iPluginID == iPluginID; });
}

frmRenameCopy* OpenRenameCopyDialog(PluginLibrary& oLibrary, clsPlugin& oPlugin, QWidget* pOwner)
{
    // An open dialog for this plugin ID is returned and raised; otherwise the lambda builds, fills
    // and shows a new one.
    return RaiseOrCreate(FindRenameDialog(oPlugin.iPluginID), [&] {
        auto* pDialog = new frmRenameCopy(oLibrary, pOwner);
        pDialog->Rename(oPlugin);
        pDialog->show();
        return pDialog;
    });
}
