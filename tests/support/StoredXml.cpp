/*
 * Reads the file, passes it through MakeUsable, then reads it to the end so that any XML error
 * surfaces.
 */
#include "StoredXml.h"

#include "modXMLUtilities.h"

#include <QXmlStreamReader>

QString StrictReaderError(const QString& sPath)
{
    QString sText = ReadFile(sPath);
    MakeUsable(sText);
    QXmlStreamReader oReader(sText);
    while (!oReader.atEnd())
        oReader.readNext();
    return oReader.hasError() ? oReader.errorString() : QString();
}
