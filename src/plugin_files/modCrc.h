#pragma once

#include <QString>

// CRC-32 (as zlib and PNG compute it) of a whole file, in upper-case
// hexadecimal without leading zeros; empty when the file is missing, empty or
// unreadable. Only ever compared for equality, never parsed back.
QString GetFileCRC32(const QString& sPath);
