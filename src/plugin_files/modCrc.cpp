#include "modCrc.h"

#include "DebugLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <zlib.h>

namespace {

// A logo may be large; let the windows breathe between the steps.
void LetEventsRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

QString GetFileCRC32(const QString& sPath)
{
    QFile file(sPath);
    QByteArray data;
    if (QFileInfo(sPath).isFile() && file.open(QIODevice::ReadOnly)) {
        const qint64 lLength = file.size();
        DebugLog(QStringLiteral("CRC32 %1 (%2 bytes)").arg(sPath).arg(lLength));
        LetEventsRun();
        if (lLength > 0)
            data = file.readAll();
        file.close();
        LetEventsRun();
    }

    const QString sResult = GetCRC32(data);
    if (!data.isEmpty())
        LetEventsRun();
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
