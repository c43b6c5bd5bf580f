#pragma once

#include <QByteArray>
#include <QString>

// Plugin files and pages without a declared character set: UTF-8 when the
// bytes are valid UTF-8, otherwise Windows-1252 (which every byte decodes in).
QString DecodeUtf8OrWindows1252(const QByteArray& bytes);
QString DecodeWindows1252(const QByteArray& bytes);
// Whether the bytes are UTF-8 as DecodeUtf8OrWindows1252 takes it: no
// overlong forms, no surrogates, nothing past U+10FFFF, no cut sequence.
bool IsValidUtf8(const char* p, qsizetype iLength);

// The lines of a text file as ReadFile gives them: a line ends at CR or at
// CR LF (a lone LF is an ordinary character), and every line, the last one
// included, comes back followed by CR LF. The empty text stays empty. One
// pass, whatever the number of line ends.
QString EndLinesWithCrLf(const QString& sText);
