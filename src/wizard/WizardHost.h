#pragma once

#include "modXMLUtilities.h"

#include <QString>

class PageRenderer;
class PopupPlacement;

// What the wizard needs of the program: the plugin library takes a new file
// when it saves a plugin, and its activation dialog may open for it; the
// preview's popup stacks with the program's; the program's renderer reads
// the pages of plugins that run their scripts.
class WizardHost {
public:
    virtual ~WizardHost() = default;
    virtual PopupPlacement& Popups() = 0;
    // None: such pages fail to download in the wizard.
    virtual PageRenderer* Renderer() const { return nullptr; }
    // True when the file was loaded and listed.
    virtual bool LoadPlugin(const QString& sFilename, bool bActive) = 0;
    // Opens the activation dialog; it outlives the wizard, which closes
    // right after.
    virtual void OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate) = 0;
    // An edited plugin takes the place of its file; false with sWhy when
    // the program cannot take it now.
    virtual bool ReplacePlugin(const QString& sFilename, const XmlDocument& oDocument, QString& sWhy)
    {
        Q_UNUSED(sFilename);
        Q_UNUSED(oDocument);
        sWhy = QStringLiteral("Plugins cannot be changed here.");
        return false;
    }
};
