// Line-break normalisation and the other replacements of page text on long
// runs of what they replace: one pass over the text, however many matches it
// holds (Qt's replace moves the rest of the text for every batch of matches).

#include "BenchTiming.h"
#include "modFormatText.h"
#include "modUtilities.h"
#include "modXMLUtilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr qsizetype kBreaks = 16 * 1024 * 1024;
    bool bMet = true;

    for (const char cBreak : {'\n', '\r'}) {
        const QString sText(kBreaks, QLatin1Char(cBreak));
        QString sResult;
        bMet &=
            Measure(QStringLiteral("NormalizeLineBreaks, 16 Mi bare %1").arg(cBreak == '\n' ? u"LF" : u"CR"),
                    2.0, [&] { sResult = NormalizeLineBreaks(sText); });
        if (sResult.size() != 2 * kBreaks)
            return 2;
    }

    const QString sBreaks = QStringLiteral("\r\n").repeated(kBreaks);
    QString sSpaces;
    bMet &= Measure(QStringLiteral("LineBreaksToSpaces, 16 Mi CR LF"), 2.0,
                    [&] { sSpaces = LineBreaksToSpaces(sBreaks); });
    if (sSpaces.size() != kBreaks)
        return 2;
    const QString sReferences = QStringLiteral("&amp;lt;").repeated(kBreaks / 4);
    QString sDecoded;
    bMet &= Measure(QStringLiteral("DecodeEntities, 4 Mi \"&amp;lt;\""), 2.0,
                    [&] { sDecoded = DecodeEntities(sReferences); });
    if (sDecoded != QString(kBreaks / 4, u'<'))
        return 2;

    // A plugin file of lone CRs: every one ends a line and comes back as CR LF.
    QTemporaryDir oDir;
    const QString sPath = oDir.filePath(QStringLiteral("breaks.orv"));
    QFile oFile(sPath);
    if (!oFile.open(QIODevice::WriteOnly) || oFile.write(QByteArray(kBreaks, '\r')) != kBreaks)
        return 2;
    oFile.close();
    QString sRead;
    bMet &= Measure(QStringLiteral("ReadFile, 16 Mi lone CR"), 2.0, [&] { sRead = ReadFile(sPath); });
    if (sRead.size() != 2 * kBreaks)
        return 2;
    return bMet ? 0 : 1;
}
