#pragma once

#include <QByteArray>
#include <QString>

// CRC-32 (as zlib and PNG compute it) of a whole file, in upper-case
// hexadecimal without leading zeros; empty when the file is missing, empty,
// unreadable, larger than lMaxBytes or not a regular file (a FIFO or a
// device would block or never end). Only ever compared for equality, never
// parsed back.
QString GetFileCRC32(const QString& sPath, qint64 lMaxBytes);
// The same of bytes in memory; empty for no bytes.
QString GetCRC32(const QByteArray& data);
