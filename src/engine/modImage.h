#pragma once

// Loading plugin logos, keeping local copies in the images folder, and the
// checksum that tells whether a logo has changed.

#include <QImage>
#include <QString>

class QNetworkAccessManager;

// Whatever shows one picture: the alert windows' logo box, or nothing at all
// when the engine runs without windows. A box that shows pictures on screen
// sizes itself to each picture it is given.
class PictureBox {
public:
    virtual ~PictureBox() = default;
    virtual void SetPicture(const QImage& oPicture) = 0;
    // Empties the box; it keeps its last size.
    virtual void ClearPicture() = 0;
    // The picture exactly as it was given, never a scaled copy: ShowImage
    // stores and checksums what this returns. A null image when empty.
    virtual QImage Picture() const = 0;
};

// A picture box without a window, for the engine's own use.
class HeadlessPictureBox : public PictureBox {
public:
    void SetPicture(const QImage& oPicture) override { oImage = oPicture; }
    void ClearPicture() override { oImage = QImage(); }
    QImage Picture() const override { return oImage; }

private:
    QImage oImage;
};

// A local path or file:// address is read from disk (a regular file only);
// any other web address is
// downloaded through the transfer object (30 s limit, events keep running).
// The picture format is told by the bytes, not by the name, because cached
// copies keep whatever extension the plugin chose. GIF, JPEG, PNG and BMP at
// least. A null image when nothing could be read or decoded.
QImage LoadPictureFromPath(QNetworkAccessManager& oTransfer, const QString& sPath);

// Shows the picture at sLoadFilename in the box: first with a cache-busting
// number appended, then with a number=number pair (some servers refuse a lone
// number), then the address as given; local paths are loaded as they are.
// When every attempt fails the box is emptied.
//
// When sSaveFilename is given, the picture is stored as PNG under the images
// folder with that name, whatever its extension, replacing any older copy; a
// name holding "/" or "\" could climb out of the folder, so the call then
// does nothing at all and returns "".
//
// With bReturnCRC32 the result is a checksum (GetFileCRC32): of the stored
// copy when there is a cache name (an older copy when this load failed); for
// a web address without a cache name, of the bytes the picture would be
// stored as; for a local path, of the file itself. The same picture always
// stores to the same bytes, so a logo that has not changed keeps its
// checksum. Otherwise the result is "".
//
// Only regular files are read from disk. A source that cannot be reached is
// not tried again in the same call.
//
// Events run during a download: the caller keeps the box alive until the call
// returns.
QString ShowImage(QNetworkAccessManager& oTransfer, PictureBox& oBox, const QString& sLoadFilename,
                  const QString& sSaveFilename, bool bReturnCRC32);
