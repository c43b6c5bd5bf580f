#pragma once

#include "WizardHost.h"

#include <QPointer>
#include <QWidget>

class PluginLibrary;

// The wizard's host over the program's plugin library: new plugins join it,
// and its activation dialogs open over the owner window (the main window);
// the preview's popups stack with the program's.
class LibraryWizardHost : public WizardHost {
public:
    LibraryWizardHost(PluginLibrary& oLibrary, PopupPlacement& oPopups, QWidget* pDialogOwner);

    PopupPlacement& Popups() override { return oPopups; }
    // The renderer of the library's engine.
    PageRenderer* Renderer() const override;
    bool LoadPlugin(const QString& sFilename, bool bActive) override;
    void OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate) override;
    bool ReplacePlugin(const QString& sFilename, const XmlDocument& oDocument, QString& sWhy) override;

private:
    PluginLibrary& oLibrary;
    PopupPlacement& oPopups;
    QPointer<QWidget> pDialogOwner;
};
