#pragma once

// What the program settles before it opens a window: the options it answers
// at once (without a display and without a running instance), and the
// window system it asks Qt for.

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class EarlyOption { None, Help, Version };

// cArguments without the program's own path. Any argument that is exactly
// one of the options answers it; everything else is a command line for the
// activation dialog, as it always was.
EarlyOption FindEarlyOption(const QStringList& cArguments);
QString HelpText();
QString VersionText();

// The popups place themselves at screen positions, which Wayland refuses to
// ordinary windows. In a Wayland session with XWayland at hand (both
// WAYLAND_DISPLAY and DISPLAY set) the program asks for the X11 platform
// ("xcb"), unless the user chose a platform (QT_QPA_PLATFORM, or -platform
// among the arguments). Empty: leave the choice to Qt.
QByteArray PlatformForSession(const QByteArray& sQtQpaPlatform, const QByteArray& sWaylandDisplay,
                              const QByteArray& sDisplay, const QStringList& cArguments);
