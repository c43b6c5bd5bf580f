#include "DebugLog.h"
#include "TestHttpServer.h"
#include "modConfiguration.h"
#include "modCrc.h"
#include "modHttp.h"
#include "modImage.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A square of four flat quadrants. At the default size each quadrant fills
// whole JPEG blocks, so even JPEG keeps the colours nearly exact.
QImage MakePicture(int iSize = 32)
{
    QImage oPicture(iSize, iSize, QImage::Format_RGB32);
    QPainter oPainter(&oPicture);
    const int iHalf = iSize / 2;
    oPainter.fillRect(0, 0, iHalf, iHalf, QColor(220, 30, 30));
    oPainter.fillRect(iHalf, 0, iSize - iHalf, iHalf, QColor(30, 200, 30));
    oPainter.fillRect(0, iHalf, iHalf, iSize - iHalf, QColor(30, 30, 220));
    oPainter.fillRect(iHalf, iHalf, iSize - iHalf, iSize - iHalf, QColor(240, 240, 240));
    return oPicture;
}

QImage Solid(QImage::Format format, QColor color)
{
    QImage oPicture(1, 1, format);
    oPicture.fill(color);
    return oPicture;
}

QByteArray Encode(const QImage& oPicture, const char* pFormat)
{
    QByteArray bytes;
    QBuffer oBuffer(&bytes);
    oBuffer.open(QIODevice::WriteOnly);
    QImageWriter oWriter(&oBuffer, pFormat);
    oWriter.setQuality(100);
    return oWriter.write(oPicture) ? bytes : QByteArray();
}

// Qt reads GIF but cannot write it: one red pixel, by hand.
QByteArray RedPixelGif()
{
    static const unsigned char kGif[] = {
        'G',  'I',  'F',  '8',  '9',  'a',                          // signature
        0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,                   // 1x1, global table of 2 colours
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                         // red, blue
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, // image at 0,0 1x1
        0x02, 0x02, 0x44, 0x01, 0x00,                               // LZW: clear, index 0, end
        0x3B};
    return QByteArray(reinterpret_cast<const char*>(kGif), sizeof kGif);
}

bool WriteFile(const QString& sPath, const QByteArray& bytes)
{
    QFile oFile(sPath);
    return oFile.open(QIODevice::WriteOnly) && oFile.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& sPath)
{
    QFile oFile(sPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

// Equal sizes, and channels that differ on average by no more than the
// tolerance: JPEG blurs the edges between colours, but a wrong picture (other
// colours, mirrored, shifted) is far off.
bool SamePixels(const QImage& oActual, const QImage& oExpected, int iTolerance)
{
    if (oActual.size() != oExpected.size()) {
        qWarning() << "size" << oActual.size() << "expected" << oExpected.size();
        return false;
    }
    const QImage a = oActual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = oExpected.convertToFormat(QImage::Format_ARGB32);
    qint64 lDifference = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pe = e.pixel(x, y);
            lDifference += qAbs(qRed(pa) - qRed(pe)) + qAbs(qGreen(pa) - qGreen(pe)) +
                           qAbs(qBlue(pa) - qBlue(pe)) + qAbs(qAlpha(pa) - qAlpha(pe));
        }
    }
    const qint64 lChannels = 4LL * a.width() * a.height();
    if (lDifference > iTolerance * lChannels) {
        qWarning() << "mean difference per channel"
                   << static_cast<double>(lDifference) / static_cast<double>(lChannels);
        return false;
    }
    return true;
}

enum class ServerRule { AcceptAll, RefuseLoneNumber, RefuseNumbers };

} // namespace

class tst_modImage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsEachFormat_data();
    void loadsEachFormat();
    void webPictureIsCachedAndReadBack();
    void storedBytesDependOnPixelsOnly_data();
    void storedBytesDependOnPixelsOnly();
    void cacheNameLeavingTheFolderIsRefused_data();
    void cacheNameLeavingTheFolderIsRefused();
    void cacheBusterFallsBackForStrictServers_data();
    void cacheBusterFallsBackForStrictServers();
    void failedLoadEmptiesTheBox_data();
    void failedLoadEmptiesTheBox();
    void localSourceMustBeARegularFile_data();
    void localSourceMustBeARegularFile();
    void unreachableSourceIsTriedOnce_data();
    void unreachableSourceIsTriedOnce();

private:
    QString Serve(const QByteArray& path, const QByteArray& body);
    QString ImagesFolder() const { return modConfiguration::GetImagesFolder(); }

    QTemporaryDir oSandbox;
    QString sFiles;
    TestHttpServer oServer;
    QNetworkAccessManager oTransfer;
};

void tst_modImage::initTestCase()
{
    QVERIFY(oSandbox.isValid());
    // The tests empty the images and temporary folders; make sure both are
    // ours even when the binary is started by hand.
    const QString sRoot = oSandbox.path();
    for (const char* pName : {"data", "tmp", "files"})
        QVERIFY(QDir(sRoot).mkpath(QLatin1String(pName)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(sRoot + u"/data"));
    qputenv("TMPDIR", QFile::encodeName(sRoot + u"/tmp"));
    sFiles = sRoot + u"/files/";
    QVERIFY2(ImagesFolder().startsWith(sRoot + u"/data/"), qPrintable(ImagesFolder()));
    QVERIFY(ImagesFolder().endsWith(u'/'));
    QCOMPARE(QDir::tempPath(), sRoot + u"/tmp");
    QVERIFY(oServer.Listen());
}

void tst_modImage::init()
{
    QVERIFY(QDir(ImagesFolder()).removeRecursively());
    oServer.ClearRequests();
}

void tst_modImage::cleanup()
{
    // Every checksum of a web picture goes through a temporary file; none may
    // stay behind, whatever happened.
    const QStringList cLeft = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QVERIFY2(cLeft.isEmpty(), qPrintable(cLeft.join(u", ")));
}

QString tst_modImage::Serve(const QByteArray& path, const QByteArray& body)
{
    // A generic type: the picture's own bytes must tell what it is.
    oServer.SetPage(path, body, QByteArrayLiteral("application/octet-stream"));
    return oServer.Url(QString::fromLatin1(path));
}

void tst_modImage::loadsEachFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("sExtension");
    QTest::addColumn<QImage>("oExpected");
    QTest::addColumn<int>("iTolerance");

    const QImage oPicture = MakePicture();
    QTest::newRow("gif") << RedPixelGif() << QStringLiteral("gif") << Solid(QImage::Format_RGB32, Qt::red)
                         << 0;
    QTest::newRow("jpeg") << Encode(oPicture, "jpeg") << QStringLiteral("jpg") << oPicture << 4;
    QTest::newRow("png") << Encode(oPicture, "png") << QStringLiteral("png") << oPicture << 0;
    QTest::newRow("bmp") << Encode(oPicture, "bmp") << QStringLiteral("bmp") << oPicture << 0;
}

void tst_modImage::loadsEachFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, sExtension);
    QFETCH(QImage, oExpected);
    QFETCH(int, iTolerance);
    QVERIFY(!bytes.isEmpty());

    // A local file: shown, and its own bytes are the checksum.
    const QString sPath = sFiles + u"logo." + sExtension;
    QVERIFY(WriteFile(sPath, bytes));
    HeadlessPictureBox oBox;
    const QString sChecksum = ShowImage(oTransfer, oBox, sPath, QString(), true);
    QVERIFY(SamePixels(oBox.Picture(), oExpected, iTolerance));
    QVERIFY(!sChecksum.isEmpty());
    QCOMPARE(sChecksum, GetFileCRC32(sPath, kMaxBodyBytes));

    // The same file as a file:// address.
    HeadlessPictureBox oByUrl;
    ShowImage(oTransfer, oByUrl, QUrl::fromLocalFile(sPath).toString(), QString(), false);
    QVERIFY(SamePixels(oByUrl.Picture(), oExpected, iTolerance));

    // From the web, on the first attempt.
    const QString sUrl = Serve("/logo", bytes);
    HeadlessPictureBox oFromWeb;
    QVERIFY(!ShowImage(oTransfer, oFromWeb, sUrl, QString(), true).isEmpty());
    QVERIFY(SamePixels(oFromWeb.Picture(), oExpected, iTolerance));
    QCOMPARE(oServer.RequestCount("/logo"), 1);
}

void tst_modImage::webPictureIsCachedAndReadBack()
{
    const QImage oPicture = MakePicture(20);
    const QString sUrl = Serve("/logo", Encode(oPicture, "png"));
    QVERIFY(!QFileInfo::exists(ImagesFolder()));

    // The plugin names its copy after the original GIF logo; the copy is PNG
    // all the same, and the folder is made when missing.
    HeadlessPictureBox oBox;
    const QString sChecksum = ShowImage(oTransfer, oBox, sUrl, QStringLiteral("logo.gif"), true);
    const QString sStored = ImagesFolder() + u"logo.gif";
    QVERIFY(SamePixels(oBox.Picture(), oPicture, 0));
    QVERIFY(ReadFile(sStored).startsWith("\x89PNG\r\n\x1a\n"));
    QVERIFY(!sChecksum.isEmpty());
    QCOMPARE(sChecksum, GetFileCRC32(sStored, kMaxBodyBytes));

    // Loading the copy gives the picture and the checksum back.
    HeadlessPictureBox oFromCopy;
    QCOMPARE(ShowImage(oTransfer, oFromCopy, sStored, QString(), true), sChecksum);
    QVERIFY(SamePixels(oFromCopy.Picture(), oPicture, 0));

    // Without a cache name the checksum comes from a temporary copy, stored
    // the same way, so it agrees with the cached one.
    HeadlessPictureBox oUncached;
    QCOMPARE(ShowImage(oTransfer, oUncached, sUrl, QString(), true), sChecksum);

    // Storing does not depend on asking for the checksum.
    HeadlessPictureBox oQuiet;
    QCOMPARE(ShowImage(oTransfer, oQuiet, sUrl, QStringLiteral("quiet.png"), false), QString());
    QCOMPARE(ReadFile(ImagesFolder() + u"quiet.png"), ReadFile(sStored));
}

void tst_modImage::storedBytesDependOnPixelsOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Each one is a single red pixel, encoded differently.
    QTest::newRow("same png again") << Encode(Solid(QImage::Format_RGB32, Qt::red), "png");
    QTest::newRow("gif") << RedPixelGif();
    QTest::newRow("bmp") << Encode(Solid(QImage::Format_RGB32, Qt::red), "bmp");
    QTest::newRow("png with opaque alpha") << Encode(Solid(QImage::Format_ARGB32, Qt::red), "png");
    QImage oTagged = Solid(QImage::Format_RGB32, Qt::red);
    oTagged.setText(QStringLiteral("Comment"), QStringLiteral("saved 2024-05-01 10:00"));
    oTagged.setDotsPerMeterX(11811);
    oTagged.setDotsPerMeterY(11811);
    QTest::newRow("png with text and resolution") << Encode(oTagged, "png");
}

void tst_modImage::storedBytesDependOnPixelsOnly()
{
    QFETCH(QByteArray, bytes);

    HeadlessPictureBox oBox;
    const QString sReference =
        ShowImage(oTransfer, oBox, Serve("/reference", Encode(Solid(QImage::Format_RGB32, Qt::red), "png")),
                  QStringLiteral("reference.png"), true);
    QVERIFY(!sReference.isEmpty());
    const QByteArray reference = ReadFile(ImagesFolder() + u"reference.png");
    QVERIFY(!reference.contains("tIME"));

    // An older copy of another logo under the same name is replaced.
    const QString sStored = ImagesFolder() + u"logo.gif";
    QVERIFY(WriteFile(sStored, RedPixelGif() + "older"));
    QCOMPARE(ShowImage(oTransfer, oBox, Serve("/logo", bytes), QStringLiteral("logo.gif"), true), sReference);
    QCOMPARE(ReadFile(sStored), reference);
}

void tst_modImage::cacheNameLeavingTheFolderIsRefused_data()
{
    QTest::addColumn<QString>("sCacheName");
    QTest::newRow("backslash") << QStringLiteral("sub\\escaped.png");
    QTest::newRow("backslash to parent") << QStringLiteral("..\\escaped.png");
    QTest::newRow("slash to parent") << QStringLiteral("../escaped.png");
    QTest::newRow("absolute") << (sFiles + u"escaped.png");
}

void tst_modImage::cacheNameLeavingTheFolderIsRefused()
{
    QFETCH(QString, sCacheName);

    const QImage oOld = MakePicture(12);
    HeadlessPictureBox oBox;
    oBox.SetPicture(oOld);
    const QString sUrl = Serve("/logo", Encode(MakePicture(20), "png"));

    QCOMPARE(ShowImage(oTransfer, oBox, sUrl, sCacheName, true), QString());
    QCOMPARE(oBox.Picture(), oOld);
    QVERIFY(oServer.Requests().isEmpty());
    QVERIFY(!QFileInfo::exists(ImagesFolder()));
    QVERIFY(!QFileInfo::exists(ImagesFolder() + u"../escaped.png"));
    QVERIFY(!QFileInfo::exists(sFiles + u"escaped.png"));
}

void tst_modImage::cacheBusterFallsBackForStrictServers_data()
{
    QTest::addColumn<QString>("sPathAndQuery");
    QTest::addColumn<ServerRule>("rule");
    QTest::addColumn<QStringList>("cQueries"); // patterns, one per request, in order

    const QString sLone = QStringLiteral("\\d+");
    const QString sPair = QStringLiteral("(\\d+)=\\1");
    QTest::newRow("lone number accepted")
        << QStringLiteral("/logo") << ServerRule::AcceptAll << QStringList{sLone};
    QTest::newRow("added to an existing query")
        << QStringLiteral("/logo?id=3") << ServerRule::AcceptAll << QStringList{u"id=3&" + sLone};
    QTest::newRow("lone number refused, pair accepted")
        << QStringLiteral("/logo") << ServerRule::RefuseLoneNumber << QStringList{sLone, sPair};
    QTest::newRow("both refused, plain address served")
        << QStringLiteral("/logo") << ServerRule::RefuseNumbers << QStringList{sLone, sPair, QString()};
    QTest::newRow("both refused, plain address with its query")
        << QStringLiteral("/logo?id=3") << ServerRule::RefuseNumbers
        << QStringList{u"id=3&" + sLone, u"id=3&" + sPair, QStringLiteral("id=3")};
}

void tst_modImage::cacheBusterFallsBackForStrictServers()
{
    QFETCH(QString, sPathAndQuery);
    QFETCH(ServerRule, rule);
    QFETCH(QStringList, cQueries);

    const QImage oPicture = MakePicture();
    const QByteArray png = Encode(oPicture, "png");
    oServer.Route("/logo", [rule, png](const TestHttpServer::Request& request) {
        static const QRegularExpression lone(QStringLiteral("^\\d+$"));
        static const QRegularExpression pair(QStringLiteral("^(\\d+)=\\1$"));
        for (const QByteArray& item : request.query.split('&')) {
            const QString sItem = QString::fromLatin1(item);
            const bool bRefused = (rule != ServerRule::AcceptAll && lone.match(sItem).hasMatch()) ||
                                  (rule == ServerRule::RefuseNumbers && pair.match(sItem).hasMatch());
            if (bRefused) {
                TestHttpServer::Response refusal;
                refusal.status = 400;
                refusal.body = QByteArrayLiteral("<html><body>Unknown parameter</body></html>");
                return refusal;
            }
        }
        return TestHttpServer::Ok(png, QByteArrayLiteral("image/png"));
    });

    HeadlessPictureBox oBox;
    QVERIFY(!ShowImage(oTransfer, oBox, oServer.Url(sPathAndQuery), QString(), true).isEmpty());
    QVERIFY(SamePixels(oBox.Picture(), oPicture, 0));

    const QList<TestHttpServer::Request>& cSeen = oServer.Requests();
    QCOMPARE(cSeen.size(), cQueries.size());
    for (qsizetype i = 0; i < cSeen.size(); ++i) {
        const QRegularExpression expected(QRegularExpression::anchoredPattern(cQueries.at(i)));
        QVERIFY2(expected.match(QString::fromLatin1(cSeen.at(i).query)).hasMatch(),
                 cSeen.at(i).target.constData());
    }
}

void tst_modImage::failedLoadEmptiesTheBox_data()
{
    QTest::addColumn<QString>("sSource"); // "404", "closed", "missing", "text" for the kinds of source below
    QTest::addColumn<QString>("sCacheName");
    QTest::addColumn<bool>("bOlderCopy");

    QTest::newRow("web 404") << QStringLiteral("404") << QString() << false;
    QTest::newRow("web 404, older copy kept") << QStringLiteral("404") << QStringLiteral("logo.gif") << true;
    QTest::newRow("web 404, no older copy") << QStringLiteral("404") << QStringLiteral("logo.gif") << false;
    QTest::newRow("connection refused") << QStringLiteral("closed") << QString() << false;
    QTest::newRow("missing file") << QStringLiteral("missing") << QString() << false;
    QTest::newRow("missing file, older copy kept")
        << QStringLiteral("missing") << QStringLiteral("logo.gif") << true;
    QTest::newRow("file that is no picture") << QStringLiteral("text") << QString() << false;
}

void tst_modImage::failedLoadEmptiesTheBox()
{
    QFETCH(QString, sSource);
    QFETCH(QString, sCacheName);
    QFETCH(bool, bOlderCopy);

    QString sLoad;
    if (sSource == u"404") {
        sLoad = oServer.Url(QStringLiteral("/gone.gif"));
    } else if (sSource == u"closed") {
        // A port that was free a moment ago and is closed again.
        QTcpServer oClosed;
        QVERIFY(oClosed.listen(QHostAddress::LocalHost, 0));
        sLoad = QStringLiteral("http://127.0.0.1:%1/logo.gif").arg(oClosed.serverPort());
        oClosed.close();
    } else if (sSource == u"missing") {
        sLoad = sFiles + u"missing.gif";
    } else {
        sLoad = sFiles + u"notes.gif";
        QVERIFY(WriteFile(sLoad, QByteArrayLiteral("not a picture\r\n")));
    }

    const QString sStored = ImagesFolder() + sCacheName;
    const QByteArray older = Encode(MakePicture(), "png");
    if (bOlderCopy) {
        QVERIFY(QDir().mkpath(ImagesFolder()));
        QVERIFY(WriteFile(sStored, older));
    }

    HeadlessPictureBox oBox;
    oBox.SetPicture(MakePicture(12));
    const QString sChecksum = ShowImage(oTransfer, oBox, sLoad, sCacheName, true);
    QVERIFY(oBox.Picture().isNull());

    if (bOlderCopy) {
        // The logo is not seen to change while its server is down.
        QCOMPARE(ReadFile(sStored), older);
        QCOMPARE(sChecksum, GetFileCRC32(sStored, kMaxBodyBytes));
    } else if (sSource == u"text") {
        // A local source is checksummed as the file it is.
        QCOMPARE(sChecksum, GetFileCRC32(sLoad, kMaxBodyBytes));
        QVERIFY(!sChecksum.isEmpty());
    } else {
        QCOMPARE(sChecksum, QString());
        QVERIFY(sCacheName.isEmpty() || !QFileInfo::exists(sStored));
    }
}

// A FIFO (or any other special file) named as a logo would hold the program
// in open() until some writer comes along, /dev/zero would be read without
// end, and a file of gigabytes would be read whole: only regular files of
// at most the size of a download are read.
void tst_modImage::localSourceMustBeARegularFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("FIFO") << 0;
    QTest::newRow("link to /dev/zero") << 1;
    QTest::newRow("3 GiB, sparse") << 2;
}

void tst_modImage::localSourceMustBeARegularFile()
{
    QFETCH(int, kind);
    const QString sLogo = sFiles + u"logo.gif";
    QFile::remove(sLogo);
    const QByteArray logo = QFile::encodeName(sLogo);
    if (kind == 0) {
        QVERIFY(::mkfifo(logo.constData(), 0600) == 0);
    } else if (kind == 1) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), sLogo));
    } else {
        QFile oHuge(sLogo);
        QVERIFY(oHuge.open(QIODevice::WriteOnly));
        QVERIFY(oHuge.resize(qint64(3) << 30));
    }
    const auto remove = qScopeGuard([&] { QFile::remove(sLogo); });
    // Should a reader block in open(), a writer that comes and goes lets it
    // through, and counts that it had to.
    std::atomic<bool> bDone{false};
    std::atomic<int> iReadersLetThrough{0};
    std::thread oValve([&] {
        while (kind == 0 && !bDone) {
            const int fd = ::open(logo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++iReadersLetThrough;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    QElapsedTimer oClock;
    oClock.start();
    HeadlessPictureBox oBox;
    oBox.SetPicture(MakePicture(12));
    const QString sChecksum = ShowImage(oTransfer, oBox, sLogo, QString(), true);
    const QString sViaUrl =
        ShowImage(oTransfer, oBox, QUrl::fromLocalFile(sLogo).toString(), QString(), true);
    bDone = true;
    oValve.join();

    QCOMPARE(iReadersLetThrough.load(), 0);
    QVERIFY(oBox.Picture().isNull());
    QCOMPARE(sChecksum, QString());
    QCOMPARE(sViaUrl, QString());
    QVERIFY2(oClock.elapsed() < 10000, "nothing of it was read");
}

// A source that cannot be reached is not asked again in the same showing:
// each further attempt would only wait as long again.
void tst_modImage::unreachableSourceIsTriedOnce_data()
{
    QTest::addColumn<QString>("sKind");
    QTest::newRow("name not resolved") << QStringLiteral("invalid");
    // Takes the full deadline of one download; three attempts took 90 s.
    QTest::newRow("drips past the deadline") << QStringLiteral("drip");
}

void tst_modImage::unreachableSourceIsTriedOnce()
{
    QFETCH(QString, sKind);
    if (!kDebugBuild && sKind == u"invalid")
        QSKIP("counts the attempts in the debug log");
    QString sLoad;
    if (sKind == u"invalid") {
        // The reserved .invalid domain never resolves, without asking the network.
        sLoad = QStringLiteral("http://orvane-test.invalid/logo.gif");
    } else {
        oServer.Route("/drip.gif", [](const TestHttpServer::Request&) {
            TestHttpServer::Response response;
            response.stream = [](qint64) { return QByteArray("G"); };
            response.streamIntervalMs = 1000;
            return response;
        });
        sLoad = oServer.Url(QStringLiteral("/drip.gif"));
    }
    QStringList cLog;
    SetDebugLogSink([&cLog](const QString& sLine) {
        if (sLine.contains(QStringLiteral("FetchBytes: ")))
            cLog << sLine;
    });
    HeadlessPictureBox oBox;
    const QString sChecksum = ShowImage(oTransfer, oBox, sLoad, QString(), true);
    SetDebugLogSink({});

    QVERIFY(oBox.Picture().isNull());
    QCOMPARE(sChecksum, QString());
    if (kDebugBuild)
        QVERIFY2(cLog.size() == 1, qPrintable(cLog.join(u'\n')));
    if (sKind == u"drip")
        QCOMPARE(oServer.RequestCount("/drip.gif"), 1);
}

QTEST_GUILESS_MAIN(tst_modImage)
#include "tst_modImage.moc"
