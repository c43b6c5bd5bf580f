/*
 * Computes zlib's CRC-32 of a file, read in 256 KiB pieces through CappedFileReader, or of bytes
 * in memory, as upper-case hexadecimal.
 */
#include "modCrc.h"

#include "CappedFile.h"
#include "DebugLog.h"

#include <zlib.h>

QString GetFileCRC32(const QString& sPath, qint64 lMaxBytes)
{
    // Taken piece by piece: the file is never held.
    CappedFileReader oFile(sPath, lMaxBytes);
    // A null buffer makes crc32_z return the starting value.
    uLong crc = crc32_z(0, nullptr, 0);
    qint64 lLength = 0;
    if (oFile.Status().IsRead()) {
        DebugLog(QStringLiteral("CRC32 %1 (%2 bytes)").arg(sPath).arg(oFile.Size()));
        QByteArray piece(256 * 1024, Qt::Uninitialized);
        qsizetype iRead;
        while ((iRead = oFile.ReadPiece(piece.data(), piece.size())) > 0) {
            crc =
                crc32_z(crc, reinterpret_cast<const Bytef*>(piece.constData()), static_cast<z_size_t>(iRead));
            lLength += iRead;
        }
        // A read failure midway gives an empty result, never the checksum of a prefix.
        if (iRead < 0)
            lLength = 0;
    }
    if (!oFile.Status().IsRead())
        DebugLog(QStringLiteral("CRC32 %1: %2").arg(sPath, oFile.Status().sError));
    // No leading zeros: a CRC of 0x0000ABCD comes out as "ABCD".
    const QString sResult = lLength > 0 ? QString::number(crc, 16).toUpper() : QString();
    DebugLog(QStringLiteral("CRC32 Complete (%1)").arg(sResult));
    return sResult;
}

QString GetCRC32(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    const uLong crc = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()),
                              static_cast<z_size_t>(data.size()));
    return QString::number(crc, 16).toUpper();
}
