// Orvane: watches web pages from the tray and shows alerts.

#include "OrvaneProgram.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Qt would abort with its own message; say what to do instead.
bool HasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        QTextStream(stderr) << "Orvane is a desktop program and needs a graphical session.\n"
                            << "Start it from your desktop, or without one under a virtual display:\n"
                            << "  xvfb-run -a orvane\n";
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("orvane"));
    // The program lives in the tray: closing its windows does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    OrvaneProgram oProgram;
    switch (oProgram.Start(QApplication::arguments().mid(1))) {
    case OrvaneProgram::StartResult::HandedOver:
        return 0;
    case OrvaneProgram::StartResult::Failed:
        return 1;
    case OrvaneProgram::StartResult::Running:
        break;
    }
    return QApplication::exec();
}
