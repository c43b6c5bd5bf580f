#pragma once

#include <QUrl>
#include <functional>
#include <memory>

// Hands addresses to the user's web browser. The desktop's way differs by
// platform; one implementation each, chosen at build time, plus the tests'
// recorders.
class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    // Opens the address. When it turns out that no browser could be opened
    // for it, calls fnFailed: at once or later from the event loop.
    virtual void Open(const QUrl& oUrl, std::function<void()> fnFailed) = 0;
};

// The desktop's launcher on this platform.
std::unique_ptr<BrowserLauncher> CreateDesktopBrowserLauncher();

// The launcher LaunchInBrowser uses (the desktop's until another is set).
BrowserLauncher& CurrentBrowserLauncher();
// Puts a launcher in place and returns the one it replaces; an empty one
// brings back the desktop's.
std::unique_ptr<BrowserLauncher> SetBrowserLauncher(std::unique_ptr<BrowserLauncher> oLauncher);
