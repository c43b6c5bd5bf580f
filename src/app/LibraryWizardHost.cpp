/*
 * Forwards each wizard request to the plugin library it was given, and takes the renderer from the
 * library's engine context. The owner of the activation dialog is held in a QPointer, so if the
 * owner window is destroyed, null is passed instead of a dangling pointer.
 */
#include "LibraryWizardHost.h"

#include "PluginLibrary.h"
#include "frmActivatePlugin.h"

LibraryWizardHost::LibraryWizardHost(PluginLibrary& oLibrary, PopupPlacement& oPopups, QWidget* pDialogOwner)
    : oLibrary(oLibrary), oPopups(oPopups), pDialogOwner(pDialogOwner)
{}

PageRenderer* LibraryWizardHost::Renderer() const
{
    return oLibrary.Context().pRenderer;
}

bool LibraryWizardHost::LoadPlugin(const QString& sFilename, bool bActive)
{
    return oLibrary.LoadPlugin(sFilename, bActive);
}

bool LibraryWizardHost::ReplacePlugin(const QString& sFilename, const XmlDocument& oDocument, QString& sWhy)
{
    return oLibrary.ReplacePlugin(sFilename, oDocument, sWhy);
}

void LibraryWizardHost::OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate)
{
    ::OpenActivatePluginDialog(oLibrary, sFilename, bImport, bDuplicate, pDialogOwner.data());
}
