#include "modUtilitiesUi.h"

#include "DebugLog.h"
#include "modUtilities.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace {

const QString& ProductName()
{
    static const QString sName = QStringLiteral("Orvane");
    return sName;
}

} // namespace

void ShowMessage(const QString& sText, QWidget* pParent)
{
    QMessageBox box(QMessageBox::Information, ProductName(), sText, QMessageBox::Ok, pParent);
    box.setObjectName(QStringLiteral("orvaneMessageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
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
    QMessageBox box(QMessageBox::Question, ProductName(),
                    QStringLiteral("Are you sure you want to move '%1' to the trash?")
                        .arg(QFileInfo(sTrimmed).fileName()),
                    QMessageBox::Yes | QMessageBox::No, pParent);
    box.setObjectName(QStringLiteral("orvaneRecycleQuestion"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    if (box.exec() != QMessageBox::Yes)
        return false;

    return MoveFileToTrash(sTrimmed);
}
