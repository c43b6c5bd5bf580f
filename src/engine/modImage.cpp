#include "modImage.h"

#include "DebugLog.h"
#include "modConfiguration.h"
#include "modCrc.h"
#include "modHttp.h"
#include "modUtilities.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>

namespace {

// 96 dots per inch, written into every stored picture so that the bytes do
// not depend on the screen the program happens to run on.
constexpr int kStoredDotsPerMeter = 3780;

QImage ReadLocalPicture(const QString& sPath)
{
    // Cached copies are PNG whatever their extension, so the bytes decide.
    QImageReader oReader(sPath);
    oReader.setDecideFormatFromContent(true);
    QImage oPicture = oReader.read();
    if (oPicture.isNull()) {
        // A few formats carry no signature and can only be told by name.
        QImageReader oByName(sPath);
        oPicture = oByName.read();
    }
    return oPicture;
}

// The pixels alone, in one fixed layout. Text chunks, resolution, colour
// profile and the decoder's choice of pixel format all vary with where a
// picture came from; none of them may reach the stored bytes, or the logo
// check would see a change where the picture has none.
QImage CanonicalPicture(const QImage& oPicture)
{
    // Always with alpha, even for an opaque picture: the same pixels store
    // alike whether they came as a paletted GIF or an RGB or RGBA PNG.
    constexpr QImage::Format format = QImage::Format_ARGB32;
    QImage oConverted = oPicture.convertToFormat(format);
    if (oConverted.colorSpace().isValid() && oConverted.colorSpace() != QColorSpace(QColorSpace::SRgb))
        oConverted.convertToColorSpace(QColorSpace(QColorSpace::SRgb));

    // An image wrapped around the pixel buffer has none of the source's
    // metadata; copy() then gives it memory of its own.
    const QImage oBare(oConverted.constBits(), oConverted.width(), oConverted.height(),
                       oConverted.bytesPerLine(), format);
    QImage oCanonical = oBare.copy();
    oCanonical.setDotsPerMeterX(kStoredDotsPerMeter);
    oCanonical.setDotsPerMeterY(kStoredDotsPerMeter);
    return oCanonical;
}

// Written beside the target and renamed over it, so a reader (or a crash)
// never meets half a picture and an older copy survives a failed write.
bool StorePicture(const QImage& oPicture, const QString& sPath)
{
    QSaveFile oFile(sPath);
    if (!oFile.open(QIODevice::WriteOnly)) {
        DebugLog(QStringLiteral("Cannot write picture %1: %2").arg(sPath, oFile.errorString()));
        return false;
    }
    QImageWriter oWriter(&oFile, QByteArrayLiteral("png"));
    if (!oWriter.write(CanonicalPicture(oPicture))) {
        DebugLog(QStringLiteral("Cannot encode picture %1: %2").arg(sPath, oWriter.errorString()));
        oFile.cancelWriting();
        return false;
    }
    return oFile.commit();
}

} // namespace

QImage LoadPictureFromPath(QNetworkAccessManager& oTransfer, const QString& sPath)
{
    if (sPath.isEmpty())
        return {};
    if (!IsURL(sPath))
        return ReadLocalPicture(sPath);

    const QUrl url(sPath);
    if (url.isLocalFile())
        return ReadLocalPicture(url.toLocalFile());

    const HttpBytesResult result = FetchBytes(oTransfer, sPath);
    if (result.bUnreachable || result.bFailed || result.body.isEmpty())
        return {};
    // An error page is HTML and simply does not decode.
    return QImage::fromData(result.body);
}

QString ShowImage(QNetworkAccessManager& oTransfer, PictureBox& oBox, const QString& sLoadFilename,
                  const QString& sSaveFilename, bool bReturnCRC32)
{
    if (sSaveFilename.contains(u'/') || sSaveFilename.contains(u'\\'))
        return {};

    // Events run during a download and may change the caller's strings; work
    // on copies of our own.
    const QString sSource = sLoadFilename;
    const QString sCacheName = sSaveFilename;

    // Caches in between may hold an older logo, so the first two attempts ask
    // for a fresh copy; the plain address is the last resort for servers that
    // refuse unknown query items.
    QString sUsed;
    QImage oPicture;
    const QString cAttempts[] = {AddCacheBuster(sSource, false), AddCacheBuster(sSource, true), sSource};
    for (const QString& sAttempt : cAttempts) {
        // A local path is the same path three times over; reading it again
        // cannot give another answer.
        if (!sUsed.isNull() && sAttempt == sUsed)
            continue;
        sUsed = sAttempt;
        oPicture = LoadPictureFromPath(oTransfer, sUsed);
        if (!oPicture.isNull())
            break;
    }

    if (oPicture.isNull()) {
        DebugLog(QStringLiteral("No picture from %1").arg(MaskSecretsForLog(sSource)));
        oBox.ClearPicture();
    } else {
        oBox.SetPicture(oPicture);
    }

    QString sCachePath;
    if (!sCacheName.isEmpty()) {
        const QString sFolder = modConfiguration::GetImagesFolder();
        sCachePath = sFolder + sCacheName;
        const QImage oShown = oBox.Picture();
        if (!oShown.isNull()) {
            QDir().mkpath(sFolder);
            StorePicture(oShown, sCachePath);
        }
    }

    if (!bReturnCRC32)
        return {};
    // A failed load still answers with the older cached copy, if any: the
    // logo has not been seen to change.
    if (!sCachePath.isEmpty())
        return GetFileCRC32(sCachePath);
    if (!IsURL(sUsed))
        return GetFileCRC32(sUsed);

    const QImage oShown = oBox.Picture();
    if (oShown.isNull())
        return {};
    const QString sTempPath = MakeTempFilePath(QStringLiteral("dat"));
    QString sChecksum;
    if (StorePicture(oShown, sTempPath))
        sChecksum = GetFileCRC32(sTempPath);
    QFile::remove(sTempPath);
    return sChecksum;
}
