/*
 * Composes plugin documents for engine tests from fixed XML templates, writes them to disk, and
 * casts an update's alert window to the recording kind. ItemXml's output is meant to be passed to
 * PluginXml as sItems.
 */
#include "EngineFixture.h"

#include "modXMLUtilities.h"

#include <QFile>

QString PluginXml(const QString& sUrl, const QString& sItems, const QString& sPlugin,
                  const QString& sUrlInside, int iInterval)
{
    // The four-argument arg fills %1 to %4 with the escaped URL, items, extra plugin elements and
    // url contents; the second arg call then fills %5, the lowest placeholder left, with the
    // interval.
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\r\n<orvane>\r\n <plugin>\r\n"
               "     <vendor>Acme</vendor>\r\n     <description>Stock price</description>\r\n"
               "     <url address=\"%1\">%4</url>\r\n     <logo src=\"\"/>\r\n"
               "     <interval>%5</interval>\r\n%2%3  <sticky>False</sticky>\r\n </plugin>\r\n</orvane>\r\n")
        .arg(EscapeXMLText(sUrl), sItems, sPlugin, sUrlInside)
        .arg(iInterval);
}

QString ItemXml(const QString& sDescription, const QString& sStart, const QString& sEnd,
                const QString& sRules, const QString& sAttributes)
{
    // An empty sAttributes means the default flags.
    const QString sAttrs =
        sAttributes.isEmpty()
            ? QStringLiteral("always=\"False\" trimWhitespace=\"True\" ignoreHTML = \"True\"")
            : sAttributes;
    // Start and end markers go into CDATA sections unescaped; only the description is escaped.
    return QStringLiteral(
               "<data %1>\r\n\t<description>%2</description>\r\n"
               "\t<dataStart occurrence=\"1\" included=\"False\">\r\n\t\t<![CDATA[%3]]>\r\n\t</dataStart>\r\n"
               "\t<dataEnd occurrence=\"1\" included=\"False\">\r\n\t\t<![CDATA[%4]]>\r\n\t</dataEnd>\r\n"
               "%5</data>\r\n")
        .arg(sAttrs, EscapeXMLText(sDescription), sStart, sEnd, sRules);
}

void WritePlugin(const QString& sPath, const QString& sXml)
{
    QFile file(sPath);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(sXml.toUtf8());
}

AlertRecord* AsRecord(const UpdateResult& oResult)
{
    // Null when there is no alert window or it is not an AlertRecord.
    return dynamic_cast<AlertRecord*>(oResult.oAlertWindow.get());
}
