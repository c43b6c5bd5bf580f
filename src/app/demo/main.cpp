// orvane-demo-server: the demo pages the example plugins watch, served on
// this computer only.

#include "DemoServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// The address the example plugins name.
constexpr quint16 kDefaultPort = 47171;
// With 20 seconds, each page shows three different values a minute.
constexpr int kDefaultIntervalSeconds = 20;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the pages of Orvane's example plugins on 127.0.0.1, until it is stopped."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("The port to listen on; 0 takes any free port (default %1).").arg(kDefaultPort),
        QStringLiteral("port"), QString::number(kDefaultPort));
    const QCommandLineOption intervalOption(
        QStringLiteral("interval"),
        QStringLiteral("Seconds between two changes of the pages (default %1).").arg(kDefaultIntervalSeconds),
        QStringLiteral("seconds"), QString::number(kDefaultIntervalSeconds));
    parser.addOption(portOption);
    parser.addOption(intervalOption);
    // Handles --help, --version and unknown options itself and exits for them.
    parser.process(app);

    QTextStream err(stderr);
    bool bPortOk = false;
    // toUInt rejects signs and text; the 65535 check matters because the quint16 cast would turn
    // 70000 into 4464.
    const uint iPort = parser.value(portOption).toUInt(&bPortOk);
    bool bIntervalOk = false;
    const int iInterval = parser.value(intervalOption).toInt(&bIntervalOk);
    // Exit code 2 for bad arguments, and 1 when the port cannot be taken.
    if (!bPortOk || iPort > 65535 || !bIntervalOk || iInterval < 1 || iInterval > 86400) {
        err << "The port must be 0 to 65535 and the interval 1 to 86400 seconds.\n";
        return 2;
    }

    DemoServer oServer(iInterval);
    if (!oServer.Listen(quint16(iPort))) {
        err << "Cannot listen on 127.0.0.1:" << iPort << ": " << oServer.ErrorString() << '\n';
        return 1;
    }
    // Scripts read the address from this first line.
    QTextStream(stdout) << "Orvane demo pages at http://127.0.0.1:" << oServer.Port() << "/" << Qt::endl;
    // Runs until the process is stopped; the server lives on main's stack for that whole time.
    return QCoreApplication::exec();
}
