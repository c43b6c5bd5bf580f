// Values as the wizard writes them come back from the XML routines exactly
// as they were, whatever characters they hold.

#include "WizardPlugin.h"
#include "modWizardXML.h"
#include "modXMLUtilities.h"

#include <QTest>

class tst_modWizardXML : public QObject {
    Q_OBJECT

private slots:
    void valuesReadBackUnchanged_data();
    void valuesReadBackUnchanged();
    void markersReadBackUnchanged_data();
    void markersReadBackUnchanged();
    void editKeepsWhatUnchangedPartsRemembered_data();
    void editKeepsWhatUnchangedPartsRemembered();
};

// Each row pairs a value with the exact text EscapeXMLText must give for it. Only &, <, > and "
// become entities, and ' stays as it is. CR, LF and tab become numeric references because a parser
// turns literal line breaks and tabs inside an attribute into spaces, while references to them
// survive.
void tst_modWizardXML::valuesReadBackUnchanged_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("markup") << "a&b<c>\"d\"'e'"
                            << "a&amp;b&lt;c&gt;&quot;d&quot;'e'";
    // Text that already looks like a reference is escaped again, so the five characters "&amp;"
    // read back as those five characters, not as "&".
    QTest::newRow("references stay text") << "&amp;"
                                          << "&amp;amp;";
    QTest::newRow("line breaks and tabs") << "a\r\nb\tc\rd\ne"
                                          << "a&#13;&#10;b&#9;c&#13;d&#10;e";
    // What XML 1.0 cannot hold in any form is left out.
    QTest::newRow("other control characters") << QStringLiteral("x\x01y\x1fz\x00") << "xyz";
    // Characters outside ASCII, including one beyond the BMP that QString holds as a surrogate
    // pair, pass through with no references.
    QTest::newRow("outside ASCII") << "é € 日本 𝄞"
                                   << "é € 日本 𝄞";
    QTest::newRow("blanks at the ends") << "  a  "
                                        << "  a  ";
}

// Writes the escaped value both into an attribute and into element content, then reads each back.
// The expected result is the value minus the characters XML cannot hold, since escaping dropped
// them.
void tst_modWizardXML::valuesReadBackUnchanged()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(EscapeXMLText(value), written);
    XmlDocument oDoc;
    const QString sText = EscapeXMLText(value);
    // The attribute is quoted with ", which is why " must be escaped and ' need not be.
    QVERIFY(LoadXMLText(oDoc, u"<a v=\"" + sText + u"\">" + sText + u"</a>"));
    QCOMPARE(GetXMLValue(oDoc, QStringLiteral("//a"), QStringLiteral("v")), RemoveNonXMLCharacters(value));
    QCOMPARE(GetXMLValue(oDoc, QStringLiteral("//a")), RemoveNonXMLCharacters(value));
}

// Each row pairs a marker with the exact CDATA text WizardCDATA must give for it.
void tst_modWizardXML::markersReadBackUnchanged_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("written");
    QTest::newRow("empty") << ""
                           << "<![CDATA[]]>";
    QTest::newRow("markup as it is") << "<a href=\"x?a&b\">"
                                     << "<![CDATA[<a href=\"x?a&b\">]]>";
    // A "]]>" inside the marker would end the section early, so the section is closed after "]]"
    // and a new one opens for ">". That gives "x]]" then ">y".
    QTest::newRow("end of a section") << "x]]>y"
                                      << "<![CDATA[x]]]]><![CDATA[>y]]>";
    QTest::newRow("two ends") << "]]>]]>"
                              << "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>";
    // The first section holds "]]]" and the second holds ">", read back together as "]]]>".
    QTest::newRow("three brackets") << "]]]>"
                                    << "<![CDATA[]]]]]><![CDATA[>]]>";
    // A trailing "]]" needs no split: in "a]]]]>" the first "]]>" is the final three characters,
    // so the content is "a]]".
    QTest::newRow("brackets at the end") << "a]]"
                                         << "<![CDATA[a]]]]>";
    QTest::newRow("start of a section") << "<![CDATA["
                                        << "<![CDATA[<![CDATA[]]>";
    QTest::newRow("outside ASCII") << "日本𝄞"
                                   << "<![CDATA[日本𝄞]]>";
}

// The sections sit between CRLF and tabs. The expected value is exactly the marker, so that
// surrounding whitespace must not show up in what GetXMLValue returns.
void tst_modWizardXML::markersReadBackUnchanged()
{
    QFETCH(QString, marker);
    QFETCH(QString, written);
    QCOMPARE(WizardCDATA(marker), written);
    XmlDocument oDoc;
    QVERIFY(LoadXMLText(oDoc, u"<data>\r\n\t\t" + WizardCDATA(marker) + u"\r\n\t</data>"));
    QCOMPARE(GetXMLValue(oDoc, QStringLiteral("//data")), marker);
}

namespace {

// Builds one data item. Its arguments go in unescaped, so each must already be valid text or XML.
// Two items that differ only in sEnd count as different items.
QString Item(const char* sName, const char* sEnd, const char* sRemembered = "")
{
    return QStringLiteral("<data always=\"False\" trimWhitespace=\"True\" ignoreHTML=\"True\">"
                          "<description>%1</description>"
                          "<dataStart occurrence=\"1\" included=\"False\"><![CDATA[<b>]]></dataStart>"
                          "<dataEnd occurrence=\"1\" included=\"False\"><![CDATA[%2]]></dataEnd>"
                          "<alertChange/>%3</data>")
        .arg(QLatin1String(sName), QLatin1String(sEnd), QLatin1String(sRemembered));
}

// Builds a whole plugin document, with the questions placed inside url. The logo gets a
// previousValue of "CRC" only when sRemembered is non-empty, so only the "before" document carries
// it. The five-argument arg() fills %1 to %5 in a single pass, so a % inside an inserted value is
// not read as a placeholder.
QString Plugin(const QString& sItems, const char* sLogo, const char* sQuestions, const char* sRemembered = "")
{
    return QStringLiteral(
               "<?xml version=\"1.0\"?><orvane><plugin><vendor>V</vendor><description>D</description>"
               "<url address=\"http://127.0.0.1/\">%1</url><logo src=\"%2\">%3</logo>"
               "<interval>60</interval>%4<sticky>false</sticky>%5</plugin></orvane>")
        .arg(QLatin1String(sQuestions), QLatin1String(sLogo),
             QLatin1String(*sRemembered ? "<previousValue>CRC</previousValue>" : ""), sItems,
             QLatin1String(sRemembered));
}

// What a document remembers, on one line.
QString Remembered(const XmlDocument& oDoc)
{
    // Each item adds description=previousValue/limitState, and a part that is missing gives an
    // empty field, for example "A=1/". Then come the logo value, the copy name and the do-not-ask
    // flag. Joining with spaces leaves a double or trailing space where one of these is empty.
    QStringList cParts;
    const int iItems = CountNodes(oDoc, QStringLiteral("//orvane/plugin/data"));
    for (int i = 0; i < iItems; ++i) {
        const auto oItem = GetXMLItemDocument(oDoc, QStringLiteral("//orvane/plugin/data"), i);
        cParts << GetXMLValue(*oItem, QStringLiteral("//data/description")) + u'=' +
                      GetXMLValue(*oItem, QStringLiteral("//data/previousValue")) + u'/' +
                      GetXMLValue(*oItem, QStringLiteral("//data/limitState"));
    }
    for (const char* sPath :
         {"//orvane/plugin/logo/previousValue", "//orvane/plugin/copyName", "//orvane/plugin/doNotAskAgain"})
        cParts << GetXMLValue(oDoc, QString::fromLatin1(sPath));
    return cParts.join(u' ');
}

} // namespace

// An edit keeps what the plugin remembered where the part did not change:
// an item by what it is, wherever it moved; the answers choice only while
// the questions are the same.
void tst_modWizardXML::editKeepsWhatUnchangedPartsRemembered_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("remembered");
    const char* sAsk = "<username ask=\"True\" description=\"Who?\"/>";
    const QString sA = Item("A", "</b>");
    const QString sB = Item("B", "</i>");
    QTest::newRow("unchanged") << Plugin(sA + sB, "logo.gif", sAsk)
                               << QStringLiteral("A=1/ B=2/above CRC Mine True");
    // Remembered values follow each item's content, not its position.
    QTest::newRow("items swapped") << Plugin(sB + sA, "logo.gif", sAsk)
                                   << QStringLiteral("B=2/above A=1/ CRC Mine True");
    // Changing only the end marker makes A a different item, so its value is lost and B keeps its
    // own.
    QTest::newRow("one item changed")
        << Plugin(Item("A", "</u>") + sB, "logo.gif", sAsk) << QStringLiteral("A=/ B=2/above CRC Mine True");
    QTest::newRow("a new item") << Plugin(sA + sB + Item("C", "</p>"), "logo.gif", sAsk)
                                << QStringLiteral("A=1/ B=2/above C=/ CRC Mine True");
    // A different logo source drops the logo's remembered value, which leaves two spaces in the
    // result.
    QTest::newRow("another logo") << Plugin(sA + sB, "other.gif", sAsk)
                                  << QStringLiteral("A=1/ B=2/above  Mine True");
    // Any change to the questions clears doNotAskAgain, while copyName is kept.
    QTest::newRow("a new question")
        << Plugin(sA + sB, "logo.gif",
                  "<username ask=\"True\" description=\"Who?\"/><password ask=\"True\"/>")
        << QStringLiteral("A=1/ B=2/above CRC Mine ");
}

// The "before" document remembers 1 for A, 2 and "above" for B, CRC for the logo, and a copy name
// and answers choice. KeepRememberedState carries what still applies into the edited document,
// which is the one then inspected.
void tst_modWizardXML::editKeepsWhatUnchangedPartsRemembered()
{
    QFETCH(QString, edited);
    QFETCH(QString, remembered);
    XmlDocument oBefore;
    QVERIFY(LoadXMLText(oBefore, Plugin(Item("A", "</b>", "<previousValue><![CDATA[1]]></previousValue>") +
                                            Item("B", "</i>",
                                                 "<previousValue><![CDATA[2]]></previousValue>"
                                                 "<limitState>above</limitState>"),
                                        "logo.gif", "<username ask=\"True\" description=\"Who?\"/>",
                                        "<copyName>Mine</copyName><doNotAskAgain>True</doNotAskAgain>")));
    XmlDocument oEdited;
    QVERIFY(LoadXMLText(oEdited, edited));
    KeepRememberedState(oBefore, oEdited);
    QCOMPARE(Remembered(oEdited), remembered);
}

// Runs the tests without creating a QApplication.
QTEST_APPLESS_MAIN(tst_modWizardXML)
#include "tst_modWizardXML.moc"
