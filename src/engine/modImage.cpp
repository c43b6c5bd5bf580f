#include "modImage.h"

#include "CappedFile.h"
#include "DebugLog.h"
#include "modConfiguration.h"
#include "modCrc.h"
#include "modHttp.h"
#include "modUtilities.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // A FIFO or a device named as a logo would block in open() or never
    // end; a file larger than any picture we would download is not read.
    const CappedRead oFile = ReadRegularFile(sPath, kMaxBodyBytes);
    if (!oFile.IsRead()) {
        DebugLog(QStringLiteral("Not read as a picture: %1: %2").arg(sPath, oFile.sError));
        return {};
    }
    // Cached copies are PNG whatever their extension, so the bytes decide.
    QBuffer oBytes;
    oBytes.setData(oFile.bytes);
    QImageReader oReader(&oBytes);
    oReader.setDecideFormatFromContent(true);
    QImage oPicture = oReader.read();
    if (oPicture.isNull()) {
        // A few formats carry no signature and can only be told by name.
        oBytes.seek(0);
        QImageReader oByName(&oBytes, QFileInfo(sPath).suffix().toLatin1());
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

// The bytes a picture is stored as; empty when it cannot be encoded.
QByteArray EncodePicture(const QImage& oPicture)
{
    QByteArray bytes;
    QBuffer oBuffer(&bytes);
    oBuffer.open(QIODevice::WriteOnly);
    QImageWriter oWriter(&oBuffer, QByteArrayLiteral("png"));
    if (!oWriter.write(CanonicalPicture(oPicture))) {
        DebugLog(QStringLiteral("Cannot encode picture: %1").arg(oWriter.errorString()));
        return {};
    }
    return bytes;
}

// Written beside the target and renamed over it, so a reader (or a crash)
// never meets half a picture and an older copy survives a failed write.
bool StorePicture(const QImage& oPicture, const QString& sPath)
{
    const QByteArray bytes = EncodePicture(oPicture);
    if (bytes.isEmpty())
        return false;
    QSaveFile oFile(sPath);
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(bytes) != bytes.size()) {
        DebugLog(QStringLiteral("Cannot write picture %1: %2").arg(sPath, oFile.errorString()));
        oFile.cancelWriting();
        return false;
    }
    return oFile.commit();
}

// A web address is downloaded, anything else read from disk. bUnreachable
// tells that the source could not be reached at all.
QImage LoadPicture(QNetworkAccessManager& oTransfer, const QString& sPath, bool& bUnreachable)
{
    bUnreachable = false;
    if (sPath.isEmpty())
        return {};
    if (!IsURL(sPath))
        return ReadLocalPicture(sPath);

    const QUrl url(sPath);
    if (url.isLocalFile())
        return ReadLocalPicture(url.toLocalFile());

    const HttpBytesResult result = FetchBytes(oTransfer, sPath);
    bUnreachable = result.bUnreachable;
    if (result.bUnreachable || result.bFailed || result.body.isEmpty())
        return {};
    // An error page is HTML and simply does not decode.
    return QImage::fromData(result.body);
}

} // namespace

QImage LoadPictureFromPath(QNetworkAccessManager& oTransfer, const QString& sPath)
{
    bool bUnreachable = false;
    return LoadPicture(oTransfer, sPath, bUnreachable);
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
        bool bUnreachable = false;
        oPicture = LoadPicture(oTransfer, sUsed, bUnreachable);
        // Another query item does not reach a site that cannot be reached;
        // each further attempt would only wait as long again.
        if (!oPicture.isNull() || bUnreachable)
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
        return GetFileCRC32(sCachePath, kMaxBodyBytes);
    if (!IsURL(sUsed))
        return GetFileCRC32(sUsed, kMaxBodyBytes);

    // The checksum of the bytes the picture would be stored as, taken in
    // memory: a temporary file would be left behind by a program killed
    // while it was there.
    const QImage oShown = oBox.Picture();
    if (oShown.isNull())
        return {};
    return GetCRC32(EncodePicture(oShown));
}
