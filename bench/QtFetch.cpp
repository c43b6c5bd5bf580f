// Fetches N pages with Qt's network layer alone, so many at a time, and
// nothing else: what the pages cost before the program does anything with
// them. bench/run-pass prints it beside curl and orvane-check.
//
//   bench_qt_fetch BASE_URL N PARALLEL    (fetches BASE_URL0 .. BASE_URL<N-1>)

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextStream>
#include <functional>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        QTextStream(stderr) << "usage: bench_qt_fetch BASE_URL N PARALLEL\n";
        return 2;
    }
    const QString sBase = QString::fromLocal8Bit(argv[1]);
    const int iCount = QByteArray(argv[2]).toInt();
    const int iParallel = std::max(1, QByteArray(argv[3]).toInt());
    QNetworkAccessManager oTransfer;
    int iNext = 0;
    int iDone = 0;
    bool bFailed = false;
    std::function<void()> fnNext = [&] {
        if (iNext >= iCount)
            return;
        QNetworkReply* pReply = oTransfer.get(QNetworkRequest(QUrl(sBase + QString::number(iNext++))));
        QObject::connect(pReply, &QNetworkReply::finished, &app, [&, pReply] {
            bFailed = bFailed || pReply->error() != QNetworkReply::NoError || pReply->readAll().isEmpty();
            pReply->deleteLater();
            if (++iDone == iCount)
                QCoreApplication::quit();
            else
                fnNext();
        });
    };
    for (int i = 0; i < iParallel; ++i)
        fnNext();
    if (iCount > 0)
        app.exec();
    return bFailed ? 1 : 0;
}
