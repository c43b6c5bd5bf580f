/*
 * Holds one process-wide launcher in a function-local static, which is created lazily and can be
 * replaced.
 */
#include "BrowserLauncher.h"

namespace {

std::unique_ptr<BrowserLauncher>& Current()
{
    static std::unique_ptr<BrowserLauncher> oLauncher;
    return oLauncher;
}

} // namespace

BrowserLauncher& CurrentBrowserLauncher()
{
    // The slot is empty at start or after an empty replacement, so the desktop launcher is created
    // here.
    if (!Current())
        Current() = CreateDesktopBrowserLauncher();
    return *Current();
}

std::unique_ptr<BrowserLauncher> SetBrowserLauncher(std::unique_ptr<BrowserLauncher> oLauncher)
{
    std::unique_ptr<BrowserLauncher> oPrevious = std::move(Current());
    Current() = std::move(oLauncher);
    return oPrevious;
}
