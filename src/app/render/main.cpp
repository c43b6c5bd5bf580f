// orvane-render: renders pages for the program with Qt WebEngine, the only
// part of Orvane that loads it. The program starts it on demand with one end
// of a private socket and ends it by closing that socket.
//
//   orvane-render --socket FD --profile FOLDER [--no-sandbox]

#include "RenderServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstring>

int main(int argc, char* argv[])
{
    // The engine reads its switches from the environment before anything else.
    bool bNoSandbox = false;
    for (int i = 1; i < argc; ++i)
        bNoSandbox = bNoSandbox || std::strcmp(argv[i], "--no-sandbox") == 0;
    // No window is ever shown: pages are read, not looked at.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Pages without a window would otherwise have their timers slowed down
    // like a tab in the background, and settle late or seem settled early.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-background-timer-throttling --disable-renderer-backgrounding"
             " --disable-backgrounding-occluded-windows";
    // The engine refuses its sandbox to the superuser; the program passes
    // this only then, and says so in its log.
    if (bNoSandbox)
        flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-render"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders web pages for Orvane; started by Orvane itself."));
    const QCommandLineOption socketOption(QStringLiteral("socket"), QStringLiteral("The program's socket."),
                                          QStringLiteral("FD"));
    const QCommandLineOption profileOption(QStringLiteral("profile"),
                                           QStringLiteral("The folder of the browser's cookies and storage."),
                                           QStringLiteral("FOLDER"));
    const QCommandLineOption sandboxOption(QStringLiteral("no-sandbox"),
                                           QStringLiteral("Run the pages without the engine's sandbox."));
    parser.addOptions({socketOption, profileOption, sandboxOption});
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    bool bNumber = false;
    const int iSocket = parser.value(socketOption).toInt(&bNumber);
    const QString sProfile = parser.value(profileOption);
    if (!bNumber || iSocket < 0 || sProfile.isEmpty())
        return 2;
    RenderServer oServer(iSocket, sProfile);
    if (!oServer.IsConnected())
        return 2;
    return app.exec();
}
