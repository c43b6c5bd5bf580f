#pragma once

#include "BrowserLauncher.h"

#include <QList>
#include <QUrl>

// Takes the browser's place while it lives: records every address handed to
// the browser, or acts as a desktop without any browser.
class BrowserRecorder {
public:
    BrowserRecorder();
    ~BrowserRecorder();
    BrowserRecorder(const BrowserRecorder&) = delete;
    BrowserRecorder& operator=(const BrowserRecorder&) = delete;

    QList<QUrl> cOpened;
    // Report every address as one no browser could be opened for.
    bool bNoBrowser = false;

private:
    std::unique_ptr<BrowserLauncher> oPrevious;
};
