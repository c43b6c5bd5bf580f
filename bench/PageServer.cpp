// A page server for the benchmarks, on 127.0.0.1 only: N pages on each of K
// sites (ports) with keep-alive, optional silent sites that accept and never
// answer, and an optional delay before every answer. "GET /bump" on any
// site changes the value on every page. With --scripted, the value is not in
// the page as sent: a script of the page puts it there.
//
//   bench_page_server --pages N [--sites K] [--silent S] [--delay MS] [--size BYTES] [--scripted]
//
// Prints "sites: PORT..." and "silent: PORT..." on one line each, then serves
// until it is killed.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

// Every site holds this by reference; main fills it from the command line before any site is made.
struct Settings {
    int iPages = 1000;
    int iDelayMs = 0;
    // The size a page aims at, in bytes; Page stops adding filler about 100 bytes short of it so
    // that the closing markup fits.
    qsizetype lPageSize = 50 * 1024;
    bool bScripted = false;
};

// One listening port on the loopback address. An answering site parses the requests of each
// connection; a silent site accepts connections but never reads them, so clients wait until they
// give up.
class Site : public QObject {
public:
    // Keeps references to the settings and to main's generation counter, so both must outlive the
    // site; a bump through any site changes what every site serves.
    Site(const Settings& oSettings, const int& iGeneration, bool bSilent)
        : oSettings(oSettings), iGeneration(iGeneration), bSilent(bSilent)
    {
        connect(&oServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* pSocket = oServer.nextPendingConnection()) {
                connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
                // Silent sites connect no readyRead handler, so their requests stay unread and
                // unanswered.
                if (!this->bSilent)
                    connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { OnReadyRead(pSocket); });
            }
        });
    }
    bool Listen() { return oServer.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return oServer.serverPort(); }
    // Set by main to raise the shared generation; while it is empty, /bump answers without
    // changing anything.
    std::function<void()> fnBump;

private:
    QByteArray Page(int iPage) const
    {
        // Filler first, so that the value sits well inside the page as on
        // a real site.
        QByteArray sPage =
            "<html><head><title>Page " + QByteArray::number(iPage) + "</title></head><body>\r\n";
        const QByteArray sLine =
            "<p class=\"filler\">Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\r\n";
        // With the default 51200 bytes, lines are added as long as the page plus one more line
        // stays below 51100 bytes.
        while (sPage.size() + sLine.size() < oSettings.lPageSize - 100)
            sPage += sLine;
        // The generation and the page number: page 17 reads "3-17" after two bumps, and every page
        // changes at once.
        const QByteArray value = QByteArray::number(iGeneration) + "-" + QByteArray::number(iPage);
        if (oSettings.bScripted)
            sPage += "<div id=\"slot\"></div><script>const s = document.createElement('span'); s.id = 'v';"
                     " s.textContent = '" +
                     value + "'; document.getElementById('slot').append(s);</script>\r\n</body></html>\r\n";
        else
            sPage += "<span id=\"v\">" + value + "</span>\r\n</body></html>\r\n";
        return sPage;
    }

    void OnReadyRead(QTcpSocket* pSocket)
    {
        // Each connection keeps its own buffer of bytes not yet parsed, so a request split over
        // reads, or several arriving in one read, are all handled.
        QByteArray& sBuffer = cBuffers[pSocket];
        sBuffer += pSocket->readAll();
        for (;;) {
            const qsizetype lEnd = sBuffer.indexOf("\r\n\r\n");
            if (lEnd < 0)
                return;
            const QByteArray sHead = sBuffer.left(lEnd);
            sBuffer.remove(0, lEnd + 4);
            // The path is the second word of the request line; a shorter request line gives an
            // empty path and a 404.
            const QList<QByteArray> cParts = sHead.left(sHead.indexOf('\r')).split(' ');
            const QByteArray sPath = cParts.value(1);
            // Searched in the lowercased head, so the header's name and value match whatever their
            // case.
            const bool bClose = sHead.toLower().contains("connection: close");
            QByteArray sBody;
            int iStatus = 200;
            if (sPath == "/bump") {
                if (fnBump)
                    fnBump();
                sBody = "bumped";
            } else if (sPath.startsWith("/page/")) {
                bool bOk = false;
                // "/page/" has six characters; a number that does not parse or lies outside 0 to
                // iPages-1 gives 404.
                const int iPage = sPath.mid(6).toInt(&bOk);
                if (bOk && iPage >= 0 && iPage < oSettings.iPages)
                    sBody = Page(iPage);
                else
                    iStatus = 404;
            } else {
                iStatus = 404;
            }
            // Content-Length lets the client keep the connection alive; "Connection: close" is
            // sent back only when the client asked for it.
            QByteArray sAnswer = "HTTP/1.1 " + QByteArray::number(iStatus) +
                                 (iStatus == 200 ? " OK" : " Not Found") +
                                 "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                 QByteArray::number(sBody.size()) + "\r\n" +
                                 (bClose ? "Connection: close\r\n" : "") + "\r\n" + sBody;
            if (oSettings.iDelayMs > 0) {
                // The socket may disconnect and delete itself during the delay, and the guard then
                // drops the late answer. The answer is captured by value because the loop goes on
                // to the next request.
                QPointer<QTcpSocket> pGuard(pSocket);
                QTimer::singleShot(oSettings.iDelayMs, this, [pGuard, sAnswer, bClose] {
                    if (!pGuard)
                        return;
                    pGuard->write(sAnswer);
                    if (bClose)
                        pGuard->disconnectFromHost();
                });
            } else {
                pSocket->write(sAnswer);
                if (bClose)
                    pSocket->disconnectFromHost();
            }
        }
    }

    const Settings& oSettings;
    const int& iGeneration;
    bool bSilent;
    QTcpServer oServer;
    QHash<QTcpSocket*, QByteArray> cBuffers;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser oParser;
    oParser.addHelpOption();
    const QCommandLineOption oPages(QStringLiteral("pages"), QStringLiteral("Pages per site."),
                                    QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption oSites(QStringLiteral("sites"), QStringLiteral("Answering sites."),
                                    QStringLiteral("K"), QStringLiteral("1"));
    const QCommandLineOption oSilent(QStringLiteral("silent"), QStringLiteral("Silent sites."),
                                     QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption oDelay(QStringLiteral("delay"), QStringLiteral("Delay of each answer."),
                                    QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption oSize(QStringLiteral("size"), QStringLiteral("Page size."),
                                   QStringLiteral("BYTES"), QStringLiteral("51200"));
    const QCommandLineOption oScripted(QStringLiteral("scripted"),
                                       QStringLiteral("The value is filled in by a script of the page."));
    oParser.addOptions({oPages, oSites, oSilent, oDelay, oSize, oScripted});
    oParser.process(app);

    Settings oSettings;
    oSettings.iPages = oParser.value(oPages).toInt();
    oSettings.iDelayMs = oParser.value(oDelay).toInt();
    oSettings.lPageSize = oParser.value(oSize).toLongLong();
    oSettings.bScripted = oParser.isSet(oScripted);
    // Lives for the whole of main, as each site's reference needs; it starts at 1, so pages read
    // "1-i" until the first bump.
    int iGeneration = 1;

    // Each Site stays at one address while the vector grows, which matters because its lambdas
    // capture this.
    std::vector<std::unique_ptr<Site>> cSites;
    QTextStream oOut(stdout);
    // Prints one labelled line of ports, each chosen by the system because sites listen on port 0.
    auto fnOpen = [&](int iCount, bool bSilent, const char* sLabel) {
        oOut << sLabel << ":";
        for (int i = 0; i < iCount; ++i) {
            cSites.push_back(std::make_unique<Site>(oSettings, iGeneration, bSilent));
            if (!cSites.back()->Listen())
                qFatal("cannot listen");
            cSites.back()->fnBump = [&iGeneration] { ++iGeneration; };
            oOut << " " << cSites.back()->Port();
        }
        oOut << "\n";
    };
    // Answering sites come first, so their ports make up the first line and the silent ones the
    // second.
    fnOpen(oParser.value(oSites).toInt(), false, "sites");
    fnOpen(oParser.value(oSilent).toInt(), true, "silent");
    // Flushed before the event loop, so a script reading standard output gets the ports at once.
    oOut.flush();
    return app.exec();
}
