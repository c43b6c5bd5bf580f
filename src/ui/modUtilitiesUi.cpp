#include "modUtilitiesUi.h"

#include "DebugLog.h"
#include "modUtilities.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

const QString& ProductName()
{
    static const QString sName = QStringLiteral("Orvane");
    return sName;
}

// Runs a message box to its end and gives its button. The box lives on the
// heap and is watched: its parent can go while the box waits (the program
// ending from the tray, say), and takes the box with it; nothing is then
// deleted twice, and the answer is the escape button's.
QMessageBox::StandardButton RunBox(QMessageBox* pNewBox, QMessageBox::StandardButton eGone)
{
    QPointer<QMessageBox> pBox(pNewBox);
    pBox->setWindowModality(Qt::ApplicationModal);
    const int iAnswer = pBox->exec();
    if (!pBox)
        return eGone;
    delete pBox.data();
    return QMessageBox::StandardButton(iAnswer);
}

} // namespace

namespace {

QMessageBox* MessageBox(const QString& sText, QWidget* pParent)
{
    auto* pBox = new QMessageBox(QMessageBox::Information, ProductName(), sText, QMessageBox::Ok, pParent);
    pBox->setObjectName(QStringLiteral("orvaneMessageBox"));
    // Messages carry file names and addresses the user may want to copy.
    pBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return pBox;
}

} // namespace

void ShowMessage(const QString& sText, QWidget* pParent)
{
    RunBox(MessageBox(sText, pParent), QMessageBox::Ok);
}

void ShowNotice(const QString& sText, QWidget* pParent)
{
    QMessageBox* pBox = MessageBox(sText, pParent);
    pBox->setObjectName(QStringLiteral("orvaneNotice"));
    pBox->setWindowModality(Qt::NonModal);
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    pBox->show();
}

void SetWindowTopMost(QWidget* pWindow, bool bRemoveTopMost)
{
    if (!pWindow) {
        DebugLog(QStringLiteral("SetWindowTopMost: no window given"));
        return;
    }
    QWidget* pTop = pWindow->window();

    // The alert popups float above whatever the user works in; they must
    // never take the keyboard away from it.
    pTop->setAttribute(Qt::WA_ShowWithoutActivating);

    const bool bWantTopMost = !bRemoveTopMost;
    if (pTop->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != bWantTopMost) {
        // Changing a flag recreates the native window and hides it. Setting
        // the old geometry again marks it as placed by us, so that the window
        // manager maps it where it was instead of placing it anew.
        const bool bWasVisible = pTop->isVisible();
        const QRect geometry = pTop->geometry();
        pTop->setWindowFlag(Qt::WindowStaysOnTopHint, bWantTopMost);
        if (bWasVisible)
            pTop->setGeometry(geometry);
    }

    pTop->show();
    // Restacking is not activation: the window comes to the front of its
    // layer and the focus stays where it is.
    pTop->raise();
}

bool RecycleFile(const QString& sPath, QWidget* pParent)
{
    const QString sTrimmed = sPath.trimmed();
    if (sTrimmed.isEmpty() || !QFileInfo::exists(sTrimmed))
        return false;

    // The desktop's trash does not ask by itself, so we ask as the Windows
    // shell would; No is the default so that a stray Enter keeps the file.
    auto* pBox = new QMessageBox(QMessageBox::Question, ProductName(),
                                 QStringLiteral("Are you sure you want to move '%1' to the trash?")
                                     .arg(QFileInfo(sTrimmed).fileName()),
                                 QMessageBox::Yes | QMessageBox::No, pParent);
    pBox->setObjectName(QStringLiteral("orvaneRecycleQuestion"));
    pBox->setDefaultButton(QMessageBox::No);
    pBox->setEscapeButton(QMessageBox::No);
    if (RunBox(pBox, QMessageBox::No) != QMessageBox::Yes)
        return false;

    return MoveFileToTrash(sTrimmed);
}
