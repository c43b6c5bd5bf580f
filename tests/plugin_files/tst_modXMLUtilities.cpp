/*
 * Exercises the plugin file utilities through their public calls. ReadFile and WriteTextFile turn
 * bytes into text and back, with line ends and encodings fixed. LoadXMLFromFile and SaveXML move
 * whole plugin documents between memory and disk in plain or enveloped form, refusing bad input
 * without touching the file. GetXMLValue, SetXMLValue, CountNodes and GetXMLItemDocument read and
 * change values by path. The text cleaning helpers are checked against straightforward reference
 * versions. Every slot shares one temporary folder owned by the test object, and each uses its own
 * file name, or removes its file first when rows reuse a name.
 */
#include "DebugLog.h"
#include "FileSizeLimit.h"
#include "PluginDocument.h"
#include "StoredXml.h"
#include "modUtilities.h"
#include "modXMLUtilities.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// A plugin exactly as the wizard lays it out: indentation, CR LF line ends,
// and markers in CDATA sections on lines of their own.
const QByteArray kWizardLayout =
    "<?xml version=\"1.0\"?>\r\n"
    "<orvane>\r\n"
    " <plugin>\r\n"
    "     <vendor>Acme &amp; Sons</vendor>\r\n"
    "     <description>Price &lt;watch&gt; &quot;now&quot;</description>\r\n"
    "     <url address=\"http://127.0.0.1/p?a=1&amp;b=2\" ask=\"False\" description=\"Which page?\">\r\n"
    "           <username ask=\"True\" description=\"User?\">joe</username>\r\n"
    "         <password ask=\"True\" description=\"Password?\">pa55word</password>\r\n"
    "<parameter type=\"get\" name=\"q\" ask=\"False\" description=\"\">x y</parameter>\r\n"
    "<parameter type=\"post\" name=\"r\" ask=\"True\" description=\"R?\">2</parameter>\r\n"
    "     </url>\r\n"
    "       <clickurl address=\"http://127.0.0.1/click\"/>\r\n"
    "       <alertTimeout display=\"Down\"/>\r\n"
    "     <finalUpdate>2000000000</finalUpdate>\r\n"
    "     <logo src=\"http://127.0.0.1/logo.gif\" filename=\"acme.gif\">\r\n"
    "            <alertChange/>\r\n"
    "     </logo>\r\n"
    "     <interval>300</interval>\r\n"
    "<data always=\"True\" trimWhitespace=\"True\" ignoreHTML = \"False\" display=\"Now!\">\r\n"
    "\t<description>Price</description>\r\n"
    "\t<dataStart occurrence=\"1\" included=\"False\">\r\n"
    "\t\t<![CDATA[<b>Price:</b> ]]>\r\n"
    "\t</dataStart>\r\n"
    "\t<dataEnd occurrence=\"2\" included=\"True\">\r\n"
    "\t\t<![CDATA[ EUR<br>]]>\r\n"
    "\t</dataEnd>\r\n"
    "\t<alertChange min=\"5\"/>\r\n"
    "\t<alertChange/>\r\n"
    "\t<alertContains display=\"Sale\" ask=\"true\" description=\"Word?\">sale</alertContains>\r\n"
    "</data>\r\n"
    "<data always=\"False\" trimWhitespace=\"False\" ignoreHTML = \"True\">\r\n"
    "\t<description>Second</description>\r\n"
    "\t<dataStart occurrence=\"0\" included=\"False\">\r\n"
    "\t\t<![CDATA[]]>\r\n"
    "\t</dataStart>\r\n"
    "\t<dataEnd occurrence=\"0\" included=\"False\">\r\n"
    "\t\t<![CDATA[]]>\r\n"
    "\t</dataEnd>\r\n"
    "\t<alert/>\r\n"
    "</data>\r\n"
    "  <sticky>False</sticky>\r\n"
    " </plugin>\r\n"
    "</orvane>\r\n";

// The same plugin with no layout at all.
QByteArray CompactLayout()
{
    // Splitting on LF and trimming each piece drops the CR, the indentation and the CDATA-only
    // line breaks. Text inside a CDATA section, like the space after "Price:</b>", is not at a
    // line edge, so it survives. The blanks around "=" in ignoreHTML sit inside a line and stay
    // too.
    QByteArray compact;
    for (QByteArray line : kWizardLayout.split('\n'))
        compact += line.trimmed();
    return compact;
}

QByteArray ReadBytes(const QString& sPath)
{
    // A file that cannot be opened reads as empty bytes, so a missing file compares equal to an
    // empty QByteArray.
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& sPath, const QByteArray& bytes)
{
    // Returns void because QVERIFY and QCOMPARE return from the enclosing function on failure. The
    // failure is still recorded for the calling test.
    QFile file(sPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

XmlDocument Parse(const QByteArray& text)
{
    // The result of LoadXMLText is not checked here; the tests check the values read from the
    // document instead.
    XmlDocument oDoc;
    LoadXMLText(oDoc, QString::fromUtf8(text));
    return oDoc;
}

// A plugin whose vendor holds iDepth elements nested in each other around the text "x".
QString NestedVendor(int iDepth)
{
    // Each level adds "<a>" and "</a>", seven characters, and the extra 200 covers the fixed
    // parts. With orvane counted as level one, vendor is level three and the innermost a is level
    // iDepth + 3. For example, iDepth 2 gives <vendor><a><a>x</a></a></vendor>.
    QString sText = QStringLiteral("<orvane><plugin><vendor>");
    sText.reserve(sText.size() + iDepth * 7 + 200);
    for (int i = 0; i < iDepth; ++i)
        sText += u"<a>";
    sText += u'x';
    for (int i = 0; i < iDepth; ++i)
        sText += u"</a>";
    return sText + u"</vendor><description>d</description><interval>60</interval></plugin></orvane>";
}

} // namespace

class TestModXMLUtilities : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Every file a slot writes lives in the shared folder, which is removed with the test object.
    QString PathOf(const QString& name) const { return dir.filePath(name); }

private slots:
    void readFile_data()
    {
        // The rows show the reading rules of ReadFile. CR LF or a lone CR ends a line, and a lone
        // LF does not. Every line, the last included, comes back followed by CR LF, so "a\nb\n" is
        // a single line that gains one CR LF. An empty file gives empty text with no CR LF at all.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("lone CR ends a line") << QByteArray("a\rb") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("LF only is one line") << QByteArray("a\nb\n") << QStringLiteral("a\nb\n\r\n");
        QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb") << QStringLiteral("a\r\n\r\nb\r\n");
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")
                               << QStringLiteral("caf\u00e9 \u20ac \U0001F600\r\n");
        // Bytes that are not valid UTF-8 are read as Windows-1252: 0xE9 becomes é, 0x80 the euro
        // sign, and 0x93 and 0x94 the curly double quotes.
        QTest::newRow("Windows-1252")
            << QByteArray("caf\xe9 \x80 \x93q\x94") << QStringLiteral("caf\u00e9 \u20ac \u201cq\u201d\r\n");
    }
    void readFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString sPath = PathOf(QStringLiteral("read.txt"));
        WriteBytes(sPath, content);
        QCOMPARE(ReadFile(sPath), expected);
    }

    void readFileOfFoldersAndMissingFiles()
    {
        // A path ending in a separator names the folder itself, so both separator forms must give
        // empty text, like a missing file.
        QCOMPARE(ReadFile(dir.path() + u'/'), QString());
        QCOMPARE(ReadFile(dir.path() + u'\\'), QString());
        QCOMPARE(ReadFile(PathOf(QStringLiteral("missing.orv"))), QString());
    }

    void writeTextFileAppendsCrLfAsUtf8()
    {
        // The euro sign becomes the three UTF-8 bytes E2 82 AC, and WriteTextFile adds CR LF after
        // the text.
        const QString sPath = PathOf(QStringLiteral("write.txt"));
        QVERIFY(WriteTextFile(sPath, QStringLiteral("line \u20ac")));
        QCOMPARE(ReadBytes(sPath), QByteArray("line \xe2\x82\xac\r\n"));
    }

    // A write that fails half-way (a full disk) leaves the old file as it was.
    void failedWriteKeepsTheOldFile()
    {
        const QString sPath = PathOf(QStringLiteral("keep.orv"));
        WriteBytes(sPath, "old content");
        QString sError;
        {
            // The limit lives only inside this block, so it has ended before the file is read
            // back. Within it, the 10000-character write is expected to fail and fill sError.
            FileSizeLimit limit(64);
            QVERIFY(!WriteTextFile(sPath, QString(10000, u'x'), &sError));
        }
        QVERIFY(!sError.isEmpty());
        QCOMPARE(ReadBytes(sPath), QByteArray("old content"));
        // No other file whose name starts with keep.orv, hidden ones included, may be left beside
        // the original after the failed write.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("keep.orv*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("keep.orv")});
    }

    void envelopedFileLoadsWithoutBeingWritten()
    {
        const QString sPath = PathOf(QStringLiteral("enveloped.orv"));
        SaveXML(Parse(kWizardLayout), sPath);
        const QByteArray stored = ReadBytes(sPath);
        // The stored form sits between BEGIN and END lines, and the vendor text "Acme" must not
        // appear in its bytes.
        QVERIFY(stored.startsWith("----- BEGIN ORVANE PLUGIN -----\r\n"));
        QVERIFY(stored.endsWith("----- END ORVANE PLUGIN -----\r\n"));
        QVERIFY(!stored.contains("Acme"));

        QStringList log;
        // The sink captures the local list by reference, so it is cleared right after the load,
        // before the list goes out of scope.
        SetDebugLogSink([&](const QString& sLine) { log << sLine; });
        XmlDocument oDoc;
        QVERIFY(LoadXMLFromFile(oDoc, sPath));
        SetDebugLogSink({});
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kVendor), QStringLiteral("Acme & Sons"));
        // Loading an enveloped file must leave its bytes exactly as SaveXML wrote them.
        QCOMPARE(ReadBytes(sPath), stored);
        // Log lines are checked only when kDebugBuild is set.
        if (kDebugBuild) {
            QVERIFY(log.join(u'\n').contains(QStringLiteral("LoadXMLFromFile: Loaded - CrOp successful")));
            QVERIFY(!log.join(u'\n').contains(QStringLiteral("resaving")));
        }
    }

    // Loading only reads: a plain file keeps its bytes, and says it was
    // plain; whoever accepts it may store it enveloped, and then it loads as
    // such with the same content.
    void plainFileLoadsWithoutBeingWritten()
    {
        const QString sPath = PathOf(QStringLiteral("plain.orv"));
        WriteBytes(sPath, kWizardLayout);

        XmlDocument oDoc;
        // eForm starts as Enveloped, so reading Plain afterwards proves that LoadXMLFromFile wrote
        // the form.
        PluginFileForm eForm = PluginFileForm::Enveloped;
        QVERIFY(LoadXMLFromFile(oDoc, sPath, nullptr, &eForm));
        QCOMPARE(eForm, PluginFileForm::Plain);
        QCOMPARE(ReadBytes(sPath), kWizardLayout);
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kDescription), QStringLiteral("Price <watch> \"now\""));

        // Saving the plain document stores it enveloped, and the second load reports that form and
        // prints to the same XML text as the first.
        QVERIFY(SaveXML(oDoc, sPath));
        QVERIFY(ReadBytes(sPath).startsWith("----- BEGIN ORVANE PLUGIN -----\r\n"));
        XmlDocument oAgain;
        QVERIFY(LoadXMLFromFile(oAgain, sPath, nullptr, &eForm));
        QCOMPARE(eForm, PluginFileForm::Enveloped);
        QCOMPARE(XMLText(oAgain), XMLText(oDoc));
    }

    void notAPluginIsLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        // Each row is something LoadXMLFromFile must refuse. In the missing-file row, content is
        // empty because ReadBytes of a missing file also gives empty bytes.
        QTest::newRow("neither") << QByteArray("just some text\r\n") << true;
        QTest::newRow("broken XML") << QByteArray("<orvane><plugin></orvane>") << true;
        QTest::newRow("broken envelope")
            << QByteArray("----- BEGIN ORVANE PLUGIN -----\r\n!!!!\r\n----- END ORVANE PLUGIN -----\r\n")
            << true;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("missing file") << QByteArray() << false;
    }
    void notAPluginIsLeftUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString sPath = PathOf(QStringLiteral("neither.orv"));
        // All rows share one file name, so the file left by the previous row is removed first.
        QFile::remove(sPath);
        if (exists)
            WriteBytes(sPath, content);
        XmlDocument oDoc;
        // A stale child is added so that the failed load can be seen to clear the document.
        oDoc.append_child("stale");
        QVERIFY(!LoadXMLFromFile(oDoc, sPath));
        QVERIFY(!oDoc.first_child());
        QCOMPARE(QFile::exists(sPath), exists);
        QCOMPARE(ReadBytes(sPath), content);
    }

    // A save that fails (a full disk) says why and leaves the file as it was.
    void failedSaveKeepsTheFile()
    {
        const QString sPath = PathOf(QStringLiteral("stuck.orv"));
        WriteBytes(sPath, kWizardLayout);
        XmlDocument oDoc;
        QVERIFY(LoadXMLFromFile(oDoc, sPath));
        QString sError;
        {
            // 256 bytes is well below the size of kWizardLayout, so the save is expected to fail
            // inside this block.
            FileSizeLimit limit(256);
            QVERIFY(!SaveXML(oDoc, sPath, &sError));
        }
        QVERIFY(!sError.isEmpty());
        QVERIFY2(!sError.startsWith(u'2'), qPrintable(sError));
        // The file still holds the plain wizard bytes, so a failed save neither envelopes nor
        // shortens it.
        QCOMPARE(ReadBytes(sPath), kWizardLayout);
    }

    // The wizard's indentation and CDATA lines never become part of a value.
    void layoutsReadTheSame_data()
    {
        // An empty attribute reads the element's text, and index picks the nth match of the path.
        // Absent elements or attributes, a match past the last one, an empty element and a
        // malformed path all expect empty text. Entities and CDATA come back decoded, and markers
        // are read without the wizard's surrounding line breaks and tabs.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vendor") << PluginPaths::kVendor << QString() << 0 << QStringLiteral("Acme & Sons");
        QTest::newRow("url address") << PluginPaths::kUrl << QStringLiteral("address") << 0
                                     << QStringLiteral("http://127.0.0.1/p?a=1&b=2");
        QTest::newRow("password") << PluginPaths::kPassword << QString() << 0 << QStringLiteral("pa55word");
        QTest::newRow("second parameter")
            << PluginPaths::kParameter << QStringLiteral("name") << 1 << QStringLiteral("r");
        QTest::newRow("parameter value")
            << PluginPaths::kParameter << QString() << 0 << QStringLiteral("x y");
        QTest::newRow("no third parameter") << PluginPaths::kParameter << QString() << 2 << QString();
        QTest::newRow("absent element") << PluginPaths::kCopyName << QString() << 0 << QString();
        QTest::newRow("absent attribute") << PluginPaths::kUrl << QStringLiteral("missing") << 0 << QString();
        QTest::newRow("presence flag") << PluginPaths::kLogoAlertChange << QString() << 0 << QString();
        QTest::newRow("interval") << PluginPaths::kInterval << QString() << 0 << QStringLiteral("300");
        QTest::newRow("start marker") << QStringLiteral("//orvane/plugin/data/dataStart") << QString() << 0
                                      << QStringLiteral("<b>Price:</b> ");
        QTest::newRow("empty marker")
            << QStringLiteral("//orvane/plugin/data/dataStart") << QString() << 1 << QString();
        QTest::newRow("ignoreHTML with blanks")
            << PluginPaths::kData << QStringLiteral("ignoreHTML") << 1 << QStringLiteral("True");
        QTest::newRow("malformed path") << QStringLiteral("//orvane/plugin[") << QString() << 0 << QString();
    }
    void layoutsReadTheSame()
    {
        QFETCH(QString, path);
        QFETCH(QString, attribute);
        QFETCH(int, index);
        QFETCH(QString, expected);
        // Both layouts are parsed for every row, and each must give the same value.
        const XmlDocument oWizard = Parse(kWizardLayout);
        const XmlDocument oCompact = Parse(CompactLayout());
        QCOMPARE(GetXMLValue(oWizard, path, attribute, index), expected);
        QCOMPARE(GetXMLValue(oCompact, path, attribute, index), expected);
    }

    void countsAndItemDocuments()
    {
        XmlDocument oDoc = Parse(kWizardLayout);
        // A malformed path counts zero matches rather than failing.
        QCOMPARE(CountNodes(oDoc, PluginPaths::kData), 2);
        QCOMPARE(CountNodes(oDoc, PluginPaths::kVendor), 1);
        QCOMPARE(CountNodes(oDoc, PluginPaths::kCopyName), 0);
        QCOMPARE(CountNodes(oDoc, QStringLiteral("//[")), 0);

        // The item document holds a copy of the first data element, so item paths such as
        // kItemDataEnd resolve against it, and vendor, which lies outside that element, is not
        // found.
        std::unique_ptr<XmlDocument> oItem = GetXMLItemDocument(oDoc, PluginPaths::kData, 0);
        QVERIFY(oItem);
        QCOMPARE(GetXMLValue(*oItem, PluginPaths::kItemDataEnd), QStringLiteral(" EUR<br>"));
        // "occurrence" on the first dataEnd is "2", read as the number 2.0.
        QCOMPARE(GetXMLNumber(*oItem, PluginPaths::kItemDataEnd, QStringLiteral("occurrence")), 2.0);
        QCOMPARE(CountNodes(*oItem, PluginPaths::kItemAlertChange), 2);
        QCOMPARE(GetXMLValue(*oItem, PluginPaths::kItemAlertChange, QStringLiteral("min"), 0),
                 QStringLiteral("5"));
        QCOMPARE(CountNodes(*oItem, QStringLiteral("//vendor")), 0);

        // The item is a copy: changing it leaves the plugin alone.
        QVERIFY(SetXMLValue(*oItem, PluginPaths::kItemDescription, QStringLiteral("changed")));
        QCOMPARE(GetXMLValue(oDoc, QStringLiteral("//orvane/plugin/data/description")),
                 QStringLiteral("Price"));

        // There are only two data elements, so index 2 gives no item. A path that selects an
        // attribute also gives no item.
        QVERIFY(GetXMLItemDocument(oDoc, PluginPaths::kData, 2) == nullptr);
        QVERIFY(GetXMLItemDocument(oDoc, QStringLiteral("//orvane/plugin/url/@address"), 0) == nullptr);
    }

    void readingRules_data()
    {
        // index selects one of the eight v elements parsed below, and index 8 matches none. Only
        // "true", in any case and with blanks trimmed, reads as true, so "yes" and "1" are false.
        // A number is read from the leading digits, so "7 days" gives 7. "&H1F", after the entity
        // is decoded, is hexadecimal 1F, which is 16 + 15 = 31.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<double>("number");
        QTest::newRow("true with blanks and capitals") << 0 << true << 0.0;
        QTest::newRow("yes") << 1 << false << 0.0;
        QTest::newRow("1") << 2 << false << 1.0;
        QTest::newRow("empty") << 3 << false << 0.0;
        QTest::newRow("42 with blanks") << 4 << false << 42.0;
        QTest::newRow("7 days") << 5 << false << 7.0;
        QTest::newRow("hexadecimal") << 6 << false << 31.0;
        QTest::newRow("negative decimal") << 7 << false << -2.5;
        QTest::newRow("missing node") << 8 << false << 0.0;
    }
    void readingRules()
    {
        QFETCH(int, index);
        QFETCH(bool, boolean);
        QFETCH(double, number);
        const XmlDocument oDoc = Parse("<r><v> TrUe </v><v>yes</v><v>1</v><v/><v> 42 </v><v>7 days</v>"
                                       "<v>&amp;H1F</v><v>-2.5</v></r>");
        QCOMPARE(GetXMLBoolean(oDoc, QStringLiteral("//r/v"), {}, index), boolean);
        QCOMPARE(GetXMLNumber(oDoc, QStringLiteral("//r/v"), {}, index), number);
    }

    void setValueChangesOnlyWhatExists()
    {
        XmlDocument oDoc = Parse(kWizardLayout);
        // SetXMLValue never creates a missing element or attribute; it returns false and the
        // document gains nothing.
        QVERIFY(!SetXMLValue(oDoc, PluginPaths::kCopyName, QStringLiteral("Copy 2")));
        QCOMPARE(CountNodes(oDoc, PluginPaths::kCopyName), 0);
        QVERIFY(!SetXMLValue(oDoc, PluginPaths::kUrl, QStringLiteral("x"), QStringLiteral("nosuch")));
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kUrl, QStringLiteral("nosuch")), QString());

        // Setting the text of the second parameter leaves its name attribute as it was.
        QVERIFY(SetXMLValue(oDoc, PluginPaths::kParameter, QStringLiteral("new"), {}, 1));
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kParameter, {}, 1), QStringLiteral("new"));
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kParameter, QStringLiteral("name"), 1), QStringLiteral("r"));

        // An element holding a CDATA section ends up holding plain text.
        const QString sStart = QStringLiteral("//orvane/plugin/data/dataStart");
        QVERIFY(SetXMLValue(oDoc, sStart, QStringLiteral("<i>")));
        // The CDATA section is replaced by escaped text, which reads back as the same value while
        // keeping the attribute.
        QVERIFY(XMLText(oDoc).contains(QStringLiteral("&lt;i&gt;</dataStart>")));
        QCOMPARE(GetXMLValue(oDoc, sStart), QStringLiteral("<i>"));
        QCOMPARE(GetXMLValue(oDoc, sStart, QStringLiteral("occurrence")), QStringLiteral("1"));

        QVERIFY(SetXMLBoolean(oDoc, PluginPaths::kSticky, true));
        // SetXMLBoolean writes the lowercase word "true".
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kSticky), QStringLiteral("true"));
    }

    // Whatever a page or a user can type survives a save and a restart.
    void valuesSurviveSaveAndLoad_data()
    {
        QTest::addColumn<QString>("value");
        // Each row is a value that needs escaping, encoding or line-end handling to survive a save
        // and a reload unchanged.
        QTest::newRow("markup characters") << QStringLiteral("a & b < c > d \" e ' f");
        QTest::newRow("beyond Latin-1") << QStringLiteral("\u20ac \u00fc \u4e2d\u6587 \U0001F600");
        QTest::newRow("CDATA end inside") << QStringLiteral("x ]]> y <![CDATA[ z");
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo");
        QTest::newRow("CR LF and lone CR") << QStringLiteral("one\r\ntwo\rthree\n\r");
    }
    void valuesSurviveSaveAndLoad()
    {
        QFETCH(QString, value);
        const QString sPath = PathOf(QStringLiteral("roundtrip.orv"));
        XmlDocument oDoc = Parse(kWizardLayout);
        QVERIFY(SetXMLValue(oDoc, PluginPaths::kVendor, value));
        QVERIFY(SetXMLValue(oDoc, PluginPaths::kUrl, value, QStringLiteral("address")));
        // previousValue is built straight through pugixml as a CDATA node, so CDATA content is
        // round-tripped too. In the "CDATA end inside" row, that node holds "]]>", which the save
        // must still store so that it reads back whole.
        pugi::xml_node previous =
            oDoc.select_node("//orvane/plugin/data").node().append_child("previousValue");
        previous.append_child(pugi::node_cdata).set_value(value.toUtf8().constData());
        // The result of the save is not checked here; the load below shows whether it stored the
        // value.
        SaveXML(oDoc, sPath);

        XmlDocument oLoaded;
        QVERIFY(LoadXMLFromFile(oLoaded, sPath));
        QCOMPARE(GetXMLValue(oLoaded, PluginPaths::kVendor), value);
        QCOMPARE(GetXMLValue(oLoaded, PluginPaths::kUrl, QStringLiteral("address")), value);
        QCOMPARE(GetXMLValue(oLoaded, QStringLiteral("//orvane/plugin/data/previousValue")), value);
    }

    // What XML 1.0 cannot hold in any form is left out as it is written, and
    // the value in memory is the value in the file: a NUL does not cut the
    // rest off, and the stored file stays readable for a strict reader.
    void nonXmlCharactersAreLeftOut_data()
    {
        // kept is value without the characters XML 1.0 does not allow. Tab and LF stay, and a
        // proper surrogate pair such as the emoji stays while lone surrogates go.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kept");
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QStringLiteral("ab");
        QTest::newRow("control characters")
            << QStringLiteral("a\u0001b\u0008c\u001fd\te\nf") << QStringLiteral("abcd\te\nf");
        QTest::newRow("non-characters") << QStringLiteral("a\ufffeb\uffffc") << QStringLiteral("abc");
        QTest::newRow("unpaired surrogates") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") +
                                                    QChar(0xDC00) + QStringLiteral("\U0001F600")
                                             << QStringLiteral("ab\U0001F600");
    }
    void nonXmlCharactersAreLeftOut()
    {
        QFETCH(QString, value);
        QFETCH(QString, kept);
        const QString sPath = PathOf(QStringLiteral("controls.orv"));
        XmlDocument oDoc = Parse(kWizardLayout);
        QVERIFY(SetXMLValue(oDoc, PluginPaths::kVendor, value));
        QVERIFY(SetXMLValue(oDoc, PluginPaths::kUrl, value, QStringLiteral("address")));
        // The cleaning has already happened when the value is set, before any save, so memory and
        // file agree.
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kVendor), kept);
        SaveXML(oDoc, sPath);

        // An empty error from StrictReaderError means a strict XML reader accepts the stored file.
        QCOMPARE(StrictReaderError(sPath), QString());
        XmlDocument oLoaded;
        QVERIFY(LoadXMLFromFile(oLoaded, sPath));
        QCOMPARE(GetXMLValue(oLoaded, PluginPaths::kVendor), kept);
        QCOMPARE(GetXMLValue(oLoaded, PluginPaths::kUrl, QStringLiteral("address")), kept);
    }

    // A reference to a character XML cannot hold is left out like the
    // character would be, in text and in attributes alike: the rest of the
    // value stays (a NUL used to cut it off there), and the value saved and
    // read back is the same.
    void referencesToWhatXmlCannotHold_data()
    {
        // Numeric references to code points XML cannot hold are dropped, and so is a number too
        // large to fit any type, while the text around them stays. References to allowed
        // characters and the five named entities are decoded once, so "&amp;amp;" gives "&amp;".
        // Text that is not a complete reference is kept literally.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("value");
        QTest::newRow("NUL") << QStringLiteral("A&#0;B") << QStringLiteral("AB");
        QTest::newRow("NUL in hexadecimal") << QStringLiteral("A&#x0;B") << QStringLiteral("AB");
        QTest::newRow("control characters") << QStringLiteral("A&#1;B&#x1F;C") << QStringLiteral("ABC");
        QTest::newRow("surrogate") << QStringLiteral("A&#xD800;B") << QStringLiteral("AB");
        QTest::newRow("non-characters") << QStringLiteral("A&#xFFFE;B&#65535;C") << QStringLiteral("ABC");
        QTest::newRow("past the last character")
            << QStringLiteral("A&#1114112;B&#99999999999999999999;C") << QStringLiteral("ABC");
        QTest::newRow("characters") << QStringLiteral("&#65;&#x42;&#x1F600;&#9;&#10;&#13;")
                                    << QStringLiteral("AB\U0001F600\t\n\r");
        QTest::newRow("named") << QStringLiteral("&amp;&lt;&gt;&quot;&apos;&amp;amp;")
                               << QStringLiteral("&<>\"'&amp;");
        QTest::newRow("no references") << QStringLiteral("&foo; &#; &#x; &#12a; &am; &#12")
                                       << QStringLiteral("&foo; &#; &#x; &#12a; &am; &#12");
    }
    void referencesToWhatXmlCannotHold()
    {
        QFETCH(QString, written);
        QFETCH(QString, value);
        const QString sPath = PathOf(QStringLiteral("references.orv"));
        // QString::arg replaces every %1, so the same written text lands both in the vendor text
        // and in the address attribute.
        WriteBytes(sPath, QStringLiteral("<orvane><plugin><vendor>%1</vendor><description>d</description>"
                                         "<url address=\"%1\"/><interval>60</interval></plugin></orvane>")
                              .arg(written)
                              .toUtf8());
        XmlDocument oDoc;
        QVERIFY(LoadXMLFromFile(oDoc, sPath));
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kVendor), value);
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kUrl, QStringLiteral("address")), value);

        // Saving and reloading must give the same value, and the stored file must pass the strict
        // reader.
        QVERIFY(SaveXML(oDoc, sPath));
        QCOMPARE(StrictReaderError(sPath), QString());
        XmlDocument oLoaded;
        QVERIFY(LoadXMLFromFile(oLoaded, sPath));
        QCOMPARE(GetXMLValue(oLoaded, PluginPaths::kVendor), value);
        QCOMPARE(GetXMLValue(oLoaded, PluginPaths::kUrl, QStringLiteral("address")), value);
    }

    // A plugin that remembers whole pages is written and read in pieces: the
    // file is the stored form of the whole text, byte for byte, and reads
    // back to the same document.
    void largeDocumentStoredAsAWhole()
    {
        const QString sPath = PathOf(QStringLiteral("large.orv"));
        XmlDocument oDoc = Parse(kWizardLayout);
        // A fixed seed makes the 3,000,000-character value the same on every run.
        QRandomGenerator oRandom(77);
        QString sValue;
        sValue.reserve(3'000'000);
        const QString sChars = QStringLiteral("ab<>&]\r\n \u00e9\u20ac\U0001F600");
        while (sValue.size() < 3'000'000)
            sValue += sChars.mid(int(oRandom.bounded(sChars.size() - 1)), 1);
        pugi::xml_node previous =
            oDoc.select_node("//orvane/plugin/data").node().append_child("previousValue");
        previous.append_child(pugi::node_cdata).set_value(sValue.toUtf8().constData());
        QVERIFY(SaveXML(oDoc, sPath));

        // The expected bytes are MakeUnusable applied to the whole XML text at once, converted
        // with toLatin1 and followed by CR LF. Writing in pieces must therefore match a single
        // transform of the whole text.
        QString sWhole = XMLText(oDoc);
        MakeUnusable(sWhole);
        QCOMPARE(ReadBytes(sPath), sWhole.toLatin1() + "\r\n");
        XmlDocument oLoaded;
        QVERIFY(LoadXMLFromFile(oLoaded, sPath));
        // Comparing the printed text of both documents shows the large CDATA value read back
        // unchanged.
        QCOMPARE(XMLText(oLoaded), XMLText(oDoc));
    }

    // A file that is not a regular file is refused at once with the reason;
    // nothing waits for a FIFO or reads /dev/zero without end.
    void onlyRegularFilesAreRead()
    {
        const QString sFifo = PathOf(QStringLiteral("fifo.orv"));
        // A FIFO and a symbolic link to /dev/zero are both not regular files. Both must be refused
        // with the reason in sError, and ReadFile must give empty text for them.
        QVERIFY(::mkfifo(QFile::encodeName(sFifo).constData(), 0600) == 0);
        const QString sZero = PathOf(QStringLiteral("zero.orv"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), sZero));
        for (const QString& sPath : {sFifo, sZero}) {
            XmlDocument oDoc;
            QString sError;
            QVERIFY(!LoadXMLFromFile(oDoc, sPath, &sError));
            QVERIFY2(sError.contains(QStringLiteral("not a regular file")), qPrintable(sError));
            QCOMPARE(ReadFile(sPath), QString());
        }
    }

    // A file whose text between elements is white space once the characters
    // XML cannot hold are gone: the document read from it is the one its own
    // print reads back into, so that a save changes nothing at the next load.
    void cleanedDocumentIsItsOwnReload()
    {
        const QString sText =
            QStringLiteral("<orvane><plugin><vendor>\u0001 </vendor>\r\u0001\t<description>d"
                           "</description>\u0002<interval>60</interval></plugin></orvane>");
        XmlDocument oDoc;
        QVERIFY(LoadXMLText(oDoc, sText));
        XmlDocument oAgain;
        QVERIFY(LoadXMLText(oAgain, XMLText(oDoc)));
        QCOMPARE(XMLText(oAgain), XMLText(oDoc));
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kVendor), QString());
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kDescription), QStringLiteral("d"));
    }

    // Text is gathered without recursion; a document nested deeper than any
    // plugin is refused with the reason, however it is stored.
    void deepNesting_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("enveloped");
        QTest::addColumn<bool>("loads");
        // The innermost a sits at depth + 3, so the first row lands exactly on kMaxElementDepth
        // and the second one level past it. The 300,000-level rows are far beyond the limit, in
        // both stored forms.
        QTest::newRow("at the limit") << kMaxElementDepth - 3 << true << true;
        QTest::newRow("one level beyond") << kMaxElementDepth - 2 << true << false;
        QTest::newRow("300,000 levels") << 300000 << true << false;
        QTest::newRow("300,000 levels, plain") << 300000 << false << false;
    }
    void deepNesting()
    {
        QFETCH(int, depth);
        QFETCH(bool, enveloped);
        QFETCH(bool, loads);
        const QString sPath = PathOf(QStringLiteral("deep.orv"));
        QString sText = NestedVendor(depth);
        // MakeUnusable turns the text into its enveloped form before it is written, so the depth
        // check is exercised on both forms.
        if (enveloped)
            MakeUnusable(sText);
        QVERIFY(WriteTextFile(sPath, sText));
        const QByteArray before = ReadBytes(sPath);

        XmlDocument oDoc;
        QString sError;
        QCOMPARE(LoadXMLFromFile(oDoc, sPath, &sError), loads);
        if (loads) {
            QCOMPARE(GetXMLValue(oDoc, PluginPaths::kVendor), QStringLiteral("x"));
        } else {
            QVERIFY2(sError.contains(QStringLiteral("nested more than 1000 levels")), qPrintable(sError));
            // A refused load leaves the document empty and the file's bytes unchanged.
            QVERIFY(!oDoc.first_child());
            QCOMPARE(ReadBytes(sPath), before);
        }
    }

    // The stored form of a converted plain file is printed without layout, so
    // it grows with the file and not with the square of its depth; comments
    // and processing instructions stay where they were.
    void plainConversionKeepsTheContent()
    {
        const QString sPath = PathOf(QStringLiteral("nested-plain.orv"));
        QString sNested;
        // extra sits at level four, so the 900 n elements reach level 904, deep but within what
        // loads.
        for (int i = 0; i < 900; ++i)
            sNested += u"<n>";
        sNested += u"deep";
        for (int i = 0; i < 900; ++i)
            sNested += u"</n>";
        const QString sPlain =
            QStringLiteral("<?xml version=\"1.0\"?><!-- made by hand --><?orvane-note first?>"
                           "<orvane><plugin><!-- vendor follows --><vendor>Acme</vendor>"
                           "<description>d</description><interval>60</interval><extra>") +
            sNested + QStringLiteral("</extra><?orvane-note inside?></plugin></orvane>");
        WriteBytes(sPath, sPlain.toUtf8());

        XmlDocument oDoc;
        QVERIFY(LoadXMLFromFile(oDoc, sPath));
        QVERIFY(SaveXML(oDoc, sPath));
        QString sStored = ReadFile(sPath);
        MakeUsable(sStored);
        // The stored text may exceed the plain text by at most two characters, so any indentation
        // added per level fails here and the failure prints the actual size.
        QVERIFY2(sStored.size() <= sPlain.size() + 2, qPrintable(QString::number(sStored.size())));
        QCOMPARE(sStored, sPlain);
        XmlDocument oAgain;
        QVERIFY(LoadXMLFromFile(oAgain, sPath));
        QCOMPARE(GetXMLValue(oAgain, PluginPaths::kVendor), QStringLiteral("Acme"));
    }

    void windows1252PlainFileIsStoredAsUtf8()
    {
        const QString sPath = PathOf(QStringLiteral("latin.orv"));
        // The declared encoding makes bytes E9 and 80 read as é and the euro sign. After the save
        // stores the document as UTF-8, they must read the same again.
        WriteBytes(sPath,
                   "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<orvane><plugin><vendor>Caf\xe9 \x80"
                   "</vendor><description>d</description><interval>60</interval></plugin></orvane>\r\n");
        XmlDocument oDoc;
        QVERIFY(LoadXMLFromFile(oDoc, sPath));
        QCOMPARE(GetXMLValue(oDoc, PluginPaths::kVendor), QStringLiteral("Caf\u00e9 \u20ac"));
        QVERIFY(SaveXML(oDoc, sPath));
        XmlDocument oAgain;
        QVERIFY(LoadXMLFromFile(oAgain, sPath));
        QCOMPARE(GetXMLValue(oAgain, PluginPaths::kVendor), QStringLiteral("Caf\u00e9 \u20ac"));
    }

    void escapeAndCdataMarkers_data()
    {
        // EscapeXMLText escapes &, <, > and the double quote but leaves the apostrophe, and it
        // escapes an existing "&amp;" again. In the nested row, removing "<![CDATA[" from
        // "]<![CDATA[]>" leaves "]]>", which is then removed too, giving empty text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("withoutMarkers");
        QTest::newRow("plain") << QStringLiteral("it's") << QStringLiteral("it's") << QStringLiteral("it's");
        QTest::newRow("all four") << QStringLiteral("<a href=\"x\">&</a>")
                                  << QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;")
                                  << QStringLiteral("<a href=\"x\">&</a>");
        QTest::newRow("escaped twice")
            << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;") << QStringLiteral("&amp;");
        QTest::newRow("markers") << QStringLiteral("<![CDATA[a]]>b]]>")
                                 << QStringLiteral("&lt;![CDATA[a]]&gt;b]]&gt;") << QStringLiteral("ab");
        QTest::newRow("nested markers")
            << QStringLiteral("]<![CDATA[]>") << QStringLiteral("]&lt;![CDATA[]&gt;") << QString();
    }
    // The quick passes over pages agree with the plain reading of each rule,
    // on texts long enough to be passed over block by block and short ones,
    // with the rare characters everywhere, at block edges too.
    void pageCleaningAgreesWithThePlainRules()
    {
        // The reference rule turns CR LF, a lone CR and a lone LF each into one CR LF.
        const auto normalized = [](const QString& sText) {
            QString sOut;
            for (qsizetype i = 0; i < sText.size(); ++i) {
                if (sText[i] == u'\r' || sText[i] == u'\n') {
                    if (sText[i] == u'\r' && i + 1 < sText.size() && sText[i + 1] == u'\n')
                        ++i;
                    sOut += QStringLiteral("\r\n");
                } else {
                    sOut += sText[i];
                }
            }
            return sOut;
        };
        // Every opening marker is removed before any closing one, so a closing marker formed only
        // by that first removal also goes, as in the nested row.
        const auto withoutMarkers = [](QString sText) {
            sText.remove(QStringLiteral("<![CDATA["));
            sText.remove(QStringLiteral("]]>"));
            return sText;
        };
        // A high surrogate followed by a low one is copied as a pair. Any other code unit is kept
        // only if it is tab, LF, CR or lies in 0x20 to 0xD7FF or 0xE000 to 0xFFFD, so lone
        // surrogates, 0xFFFE, 0xFFFF and other controls are dropped.
        const auto xmlOnly = [](const QString& sText) {
            QString sOut;
            for (qsizetype i = 0; i < sText.size(); ++i) {
                const char16_t c = sText[i].unicode();
                if (QChar::isHighSurrogate(c) && i + 1 < sText.size() && sText[i + 1].isLowSurrogate()) {
                    sOut += sText.mid(i, 2);
                    ++i;
                } else if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                           (c >= 0xE000 && c <= 0xFFFD)) {
                    sOut += QChar(c);
                }
            }
            return sOut;
        };
        // Line ends, the characters and letters of the CDATA markers, a control character, a
        // non-character and the two kinds of surrogate are what the three rules react to. Mixing
        // them into runs of "a" forms partial and whole markers, pairs and lone surrogates at
        // random places.
        const QList<char16_t> cRare = {u'\r', u'\n', u'\t', u'[',    u']',   u'<',   u'!',   u'>',   u'C',
                                       u'D',  u'A',  u'T',  u'\x01', 0xFFFE, 0xD800, 0xDC00, 0xE000, 0x1F};
        // A fixed seed makes each of the 5000 cases repeatable, and a failing case is printed
        // percent-encoded so that it can be rebuilt.
        QRandomGenerator oRandom(20250602);
        for (int iRound = 0; iRound < 5000; ++iRound) {
            QString sText;
            // Lengths from 0 to 299 cover short texts as well as long ones. A rarity from 2 to 59
            // sets how often a rare character replaces "a", from about every other character to
            // about one in 59.
            const int iLength = int(oRandom.bounded(300));
            const int iRarity = int(oRandom.bounded(2, 60));
            for (int i = 0; i < iLength; ++i)
                sText += oRandom.bounded(iRarity) == 0 ? QChar(cRare.at(int(oRandom.bounded(cRare.size()))))
                                                       : QChar(u'a');
            const QByteArray sCase = sText.toUtf8().toPercentEncoding();
            QVERIFY2(NormalizeLineBreaks(sText) == normalized(sText), sCase.constData());
            QVERIFY2(RemoveCDATAMarkers(sText) == withoutMarkers(sText), sCase.constData());
            QVERIFY2(RemoveNonXMLCharacters(sText) == xmlOnly(sText), sCase.constData());
        }
    }

    void escapeAndCdataMarkers()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, withoutMarkers);
        // Each data row checks escaping and marker removal on the same input.
        QCOMPARE(EscapeXMLText(text), escaped);
        QCOMPARE(RemoveCDATAMarkers(text), withoutMarkers);
    }
};

QTEST_GUILESS_MAIN(TestModXMLUtilities)
#include "tst_modXMLUtilities.moc"
