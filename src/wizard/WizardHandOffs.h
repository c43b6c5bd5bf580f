#pragma once

// The windows that the preview hands a composed request to.

#include <QString>

// The item editor: downloads the page so that the user can mark text in it.
class WizardDownloadTarget {
public:
    virtual ~WizardDownloadTarget() = default;
    // Fetch sURL (a POST of sPOST when it is not empty) and show the page.
    virtual void DownloadDocument_2(const QString& sURL, const QString& sPOST) = 0;
    // The user cancelled the questions: nothing will be downloaded.
    virtual void DownloadDocument_Cancel() = 0;
};

// The URL options dialog: tests whether the address needs authentication.
class WizardTestURLTarget {
public:
    virtual ~WizardTestURLTarget() = default;
    // Request sURL (a POST of sPOST when it is not empty) without credentials.
    virtual void TestURL_2(const QString& sURL, const QString& sPOST) = 0;
};
