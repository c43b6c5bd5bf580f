#include "WindowFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

// Xlib's macros (None, Bool, Status...) clash with Qt's names, so its
// headers come after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The fields and bits of _MOTIF_WM_HINTS.
constexpr unsigned long kHasFunctions = 1;
constexpr unsigned long kHasDecorations = 2;
constexpr unsigned long kFunctionResize = 2;
constexpr unsigned long kFunctionMove = 4;
constexpr unsigned long kFunctionMinimize = 8;
constexpr unsigned long kFunctionClose = 32;
constexpr unsigned long kDecorationBorder = 2;
constexpr unsigned long kDecorationResizeHandle = 4;
constexpr unsigned long kDecorationTitle = 8;
constexpr unsigned long kDecorationMenu = 16;
constexpr unsigned long kDecorationMinimize = 32;

// Writes the hints just before the window is mapped: Qt writes its own when
// it makes the native window (again, after a change of window flags), and
// the window manager reads them when the window appears.
class FixedFrameHints : public QObject {
public:
    FixedFrameHints(QWidget* pWindow, bool bMinimizeBox, bool bCloseBox, bool bResizable)
        : QObject(pWindow), bMinimizeBox(bMinimizeBox), bCloseBox(bCloseBox), bResizable(bResizable)
    {
        pWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Show)
            Write(static_cast<QWidget*>(pWatched));
        return false;
    }

private:
    void Write(QWidget* pWindow) const
    {
        // A plain QCoreApplication, or a desktop other than X, has no display.
        auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* pX11 = pApp ? pApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display* pDisplay = pX11 ? pX11->display() : nullptr;
        if (!pDisplay || !pWindow->isWindow())
            return;
        unsigned long lFunctions = kFunctionMove;
        unsigned long lDecorations = kDecorationBorder | kDecorationTitle;
        if (bResizable) {
            lFunctions |= kFunctionResize;
            lDecorations |= kDecorationResizeHandle;
        }
        if (bMinimizeBox) {
            lFunctions |= kFunctionMinimize;
            lDecorations |= kDecorationMinimize;
        }
        if (bCloseBox) {
            lFunctions |= kFunctionClose;
            // The close box sits with the window menu.
            lDecorations |= kDecorationMenu;
        }
        // Format 32 properties travel as longs in Xlib.
        long cHints[5] = {long(kHasFunctions | kHasDecorations), long(lFunctions), long(lDecorations), 0, 0};
        const Atom oHints = XInternAtom(pDisplay, "_MOTIF_WM_HINTS", False);
        XChangeProperty(pDisplay, static_cast<::Window>(pWindow->winId()), oHints, oHints, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(cHints), 5);
        XFlush(pDisplay);
    }

    bool bMinimizeBox;
    bool bCloseBox;
    bool bResizable;
};

} // namespace

void KeepFixedFrame(QWidget* pWindow, bool bMinimizeBox, bool bCloseBox)
{
    if (pWindow)
        new FixedFrameHints(pWindow, bMinimizeBox, bCloseBox, false);
}

void KeepResizableFrame(QWidget* pWindow, bool bMinimizeBox, bool bCloseBox)
{
    if (pWindow)
        new FixedFrameHints(pWindow, bMinimizeBox, bCloseBox, true);
}
