#pragma once

#include <QString>

// How the plugin treats its logo.
class clsWizardLogoOptions {
public:
    static constexpr qint16 kNoOption = 0;
    static constexpr qint16 kAlertChange = 1; // alert when the picture changes
    static constexpr qint16 kKeepCopy = 2;    // the picture never changes: keep a local copy

    qint16 iLogoAdvancedOption = kNoOption;
    QString sLogoSaveFilename; // the local copy's name in the images folder (kKeepCopy)
};
