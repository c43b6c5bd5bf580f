// Until the tray program is built, `orvane` checks the plugin files it is given.

#include "PluginDocument.h"
#include "modXMLUtilities.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));

    QTextStream out(stdout);
    out << "Orvane " << ORVANE_VERSION << "\n"
        << "The tray program is not built yet; this build reads plugin files.\n"
        << "Give it .orv files to check that they load (plain files are stored enveloped).\n";

    int iStatus = 0;
    // Dropping the first argument, the program itself, leaves only the files. With none given,
    // nothing is checked and the exit status is 0.
    const QStringList args = app.arguments().mid(1);
    for (const QString& sPath : args) {
        XmlDocument oDoc;
        // A file that fails to load sets status 2, but the remaining files are still checked. A
        // later file that loads does not reset the status.
        if (!LoadXMLFromFile(oDoc, sPath)) {
            out << sPath << ": not a plugin file\n";
            iStatus = 2;
            continue;
        }
        out << sPath << ": " << GetXMLValue(oDoc, PluginPaths::kVendor) << " - "
            << GetXMLValue(oDoc, PluginPaths::kDescription) << " (" << CountNodes(oDoc, PluginPaths::kData)
            << " items, every " << GetXMLNumber(oDoc, PluginPaths::kInterval) << " s)\n";
    }
    return iStatus;
}
