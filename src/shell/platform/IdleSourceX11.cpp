#include "modIdle.h"

#include <QCoreApplication>
#include <QGuiApplication>

// Xlib's macros (None, Bool, Status...) clash with Qt's names, so its
// headers come after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

struct XFreeDeleter {
    void operator()(XScreenSaverInfo* pInfo) const { XFree(pInfo); }
};

// Asks the X server's screen saver extension how long the user has left
// keyboard and mouse alone. Only an application running on X (the xcb
// platform) has a display to ask; off screen, on Wayland without X, or on a
// server without the extension the answer is "cannot tell".
class X11IdleSource : public IdleSource {
public:
    qint64 MillisecondsSinceLastInput() const override
    {
        // qGuiApp would cast blindly; a plain QCoreApplication has no display.
        auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!pApp)
            return -1;
        auto* pX11 = pApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!pX11)
            return -1;
        Display* pDisplay = pX11->display();
        if (!pDisplay)
            return -1;
        int iEventBase = 0;
        int iErrorBase = 0;
        if (!XScreenSaverQueryExtension(pDisplay, &iEventBase, &iErrorBase))
            return -1;
        const std::unique_ptr<XScreenSaverInfo, XFreeDeleter> pInfo(XScreenSaverAllocInfo());
        if (!pInfo)
            return -1;
        if (!XScreenSaverQueryInfo(pDisplay, XDefaultRootWindow(pDisplay), pInfo.get()))
            return -1;
        return qint64(pInfo->idle);
    }
};

} // namespace

std::unique_ptr<IdleSource> CreateDesktopIdleSource()
{
    return std::make_unique<X11IdleSource>();
}
