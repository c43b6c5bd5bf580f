// One update cycle of a plugin with many items, against a page on
// 127.0.0.1: the items are selected once per cycle, so the time grows with
// the number of items and not with its square.

#include "BenchTiming.h"
#include "EngineFixture.h"
#include "TestHttpServer.h"
#include "modConfiguration.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

QString ManyItems(int iItems)
{
    QString sItems;
    for (int i = 0; i < iItems; ++i)
        sItems += ItemXml(QStringLiteral("Item %1").arg(i), QStringLiteral("<b>"), QStringLiteral("</b>"),
                          QStringLiteral("<alertChange/>"));
    return sItems;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    modConfiguration::Current().RememberPreviousValue = true;
    TestHttpServer oServer;
    if (!oServer.Listen())
        return 2;
    oServer.SetPage("/page", "<b>1</b>");
    QTemporaryDir oDir;

    bool bMet = true;
    for (const auto& [iItems, dTarget] : {std::pair{4000, 2.0}, std::pair{16000, 8.0}}) {
        EngineFixture f;
        const QString sPath = oDir.filePath(QStringLiteral("many%1.orv").arg(iItems));
        WritePlugin(sPath, PluginXml(oServer.Url(QStringLiteral("/page")), ManyItems(iItems)));
        clsPlugin oPlugin(f.oContext);
        if (!oPlugin.LoadPluginFromFile(sPath))
            return 2;
        // The first cycle remembers every value, in memory and in the file.
        UpdateResult oResult;
        bMet &= Measure(QStringLiteral("First update cycle, %1 items").arg(iItems), dTarget,
                        [&] { oResult = oPlugin.Update(true, false); });
        const AlertRecord* pAlert = AsRecord(oResult);
        if (!pAlert || pAlert->numberOfItems() != iItems)
            return 2;
    }
    return bMet ? 0 : 1;
}
