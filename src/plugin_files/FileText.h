#pragma once

#include <QByteArray>
#include <QString>

// Plugin files and pages without a declared character set: UTF-8 when the
// bytes are valid UTF-8, otherwise Windows-1252 (which every byte decodes in).
QString DecodeUtf8OrWindows1252(const QByteArray& bytes);
QString DecodeWindows1252(const QByteArray& bytes);
