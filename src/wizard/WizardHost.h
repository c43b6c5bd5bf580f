#pragma once

#include <QString>

// What the wizard needs of the program when it saves a plugin: the plugin
// library takes the new file, and its activation dialog may open for it.
class WizardHost {
public:
    virtual ~WizardHost() = default;
    // True when the file was loaded and listed.
    virtual bool LoadPlugin(const QString& sFilename, bool bActive) = 0;
    // Opens the activation dialog; it outlives the wizard, which closes
    // right after.
    virtual void OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate) = 0;
};
