// Orvane: watches web pages from the tray and shows alerts.

#include "OrvaneProgram.h"
#include "StartOptions.h"

#include <QApplication>
#include <QTextStream>
#include <vector>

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

QStringList ArgumentsOf(int argc, char* argv[])
{
    QStringList cArguments;
    for (int i = 1; i < argc; ++i)
        cArguments << QString::fromLocal8Bit(argv[i]);
    return cArguments;
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before anything else: no display needed, and a running
    // instance never hears of it.
    switch (FindEarlyOption(ArgumentsOf(argc, argv))) {
    case EarlyOption::Help:
        QTextStream(stdout) << HelpText();
        return 0;
    case EarlyOption::Version:
        QTextStream(stdout) << VersionText();
        return 0;
    case EarlyOption::None:
        break;
    }

    if (!HasDisplay()) {
        QTextStream(stderr) << "Orvane is a desktop program and needs a graphical session.\n"
                            << "Start it from your desktop, or without one under a virtual display:\n"
                            << "  xvfb-run -a orvane\n";
        return 2;
    }

    // The platform goes in as Qt's own -platform option rather than through
    // QT_QPA_PLATFORM, so that programs started from here (the browser) get
    // the session's own environment. Qt takes the option out of the arguments.
    std::vector<char*> cArgv(argv, argv + argc);
    QByteArray sProgramName = QByteArrayLiteral("orvane");
    if (cArgv.empty())
        cArgv.push_back(sProgramName.data());
    QByteArray sPlatformOption = QByteArrayLiteral("-platform");
    QByteArray sPlatform = PlatformForSession(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                              qgetenv("DISPLAY"), ArgumentsOf(argc, argv));
    if (!sPlatform.isEmpty())
        cArgv.insert(cArgv.begin() + 1, {sPlatformOption.data(), sPlatform.data()});
    cArgv.push_back(nullptr);
    int iArgc = int(cArgv.size()) - 1;

    QApplication app(iArgc, cArgv.data());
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
