#pragma once

#include <QString>

// What a strict XML 1.0 reader (QXmlStreamReader) says of the plugin document
// stored in the file: the empty text when it reads it without complaint.
QString StrictReaderError(const QString& sPath);
