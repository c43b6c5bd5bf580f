/*
 * Settles what the program needs before it opens a window: it scans the arguments for a help or
 * version option, supplies the texts those options print, and picks the Qt platform for the
 * session. None of the functions keeps state, so they can be called in any order.
 */
#include "StartOptions.h"

EarlyOption FindEarlyOption(const QStringList& cArguments)
{
    // The first matching argument decides, so "-v --help" gives Version.
    for (const QString& sArgument : cArguments) {
        if (sArgument == u"--help" || sArgument == u"-h")
            return EarlyOption::Help;
        if (sArgument == u"--version" || sArgument == u"-v")
            return EarlyOption::Version;
    }
    return EarlyOption::None;
}

QString HelpText()
{
    return QStringLiteral("Usage: orvane [FILE.orv...]\n"
                          "Watches web pages from the tray and shows an alert when they change.\n"
                          "\n"
                          "Each plugin file given opens the dialog that activates it. When Orvane is\n"
                          "already running, the files go to it and this start ends; without files,\n"
                          "the running Orvane opens its main window.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     Show this help and end.\n"
                          "  -v, --version  Show the version and end.\n"
                          "\n"
                          "In a Wayland session Orvane runs through XWayland when it is available,\n"
                          "so that its alerts can appear above the tray; set QT_QPA_PLATFORM to\n"
                          "choose otherwise. Without a desktop, run it under a virtual display:\n"
                          "  xvfb-run -a orvane\n");
}

QString VersionText()
{
    // ORVANE_VERSION must expand to a string literal, since it is joined to the text at compile
    // time.
    return QStringLiteral("Orvane " ORVANE_VERSION "\n");
}

QByteArray PlatformForSession(const QByteArray& sQtQpaPlatform, const QByteArray& sWaylandDisplay,
                              const QByteArray& sDisplay, const QStringList& cArguments)
{
    // A platform the user set, or a session without both displays, leaves the choice to Qt.
    if (!sQtQpaPlatform.isEmpty() || sWaylandDisplay.isEmpty() || sDisplay.isEmpty())
        return QByteArray();
    for (const QString& sArgument : cArguments) {
        // Qt's own platform option, spelled with one dash or two, also counts as the user's
        // choice.
        if (sArgument == u"-platform" || sArgument == u"--platform")
            return QByteArray();
    }
    return QByteArrayLiteral("xcb");
}
