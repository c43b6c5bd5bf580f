// Platforms whose desktop answers at once whether it opened the address.

#include "BrowserLauncher.h"

#include <QDesktopServices>

namespace {

class DesktopBrowserLauncher : public BrowserLauncher {
public:
    void Open(const QUrl& oUrl, std::function<void()> fnFailed) override
    {
        if (!QDesktopServices::openUrl(oUrl))
            fnFailed();
    }
};

} // namespace

std::unique_ptr<BrowserLauncher> CreateDesktopBrowserLauncher()
{
    return std::make_unique<DesktopBrowserLauncher>();
}
