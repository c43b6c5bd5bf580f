// Values as the wizard writes them come back from the XML routines exactly
// as they were, whatever characters they hold.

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
};

void tst_modWizardXML::valuesReadBackUnchanged_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("markup") << "a&b<c>\"d\"'e'"
                            << "a&amp;b&lt;c&gt;&quot;d&quot;'e'";
    QTest::newRow("references stay text") << "&amp;"
                                          << "&amp;amp;";
    QTest::newRow("line breaks and tabs") << "a\r\nb\tc\rd\ne"
                                          << "a&#13;&#10;b&#9;c&#13;d&#10;e";
    // What XML 1.0 cannot hold in any form is left out.
    QTest::newRow("other control characters") << QStringLiteral("x\x01y\x1fz\x00") << "xyz";
    QTest::newRow("outside ASCII") << "é € 日本 𝄞"
                                   << "é € 日本 𝄞";
    QTest::newRow("blanks at the ends") << "  a  "
                                        << "  a  ";
}

void tst_modWizardXML::valuesReadBackUnchanged()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(EscapeXMLText(value), written);
    XmlDocument oDoc;
    const QString sText = EscapeXMLText(value);
    QVERIFY(LoadXMLText(oDoc, u"<a v=\"" + sText + u"\">" + sText + u"</a>"));
    QCOMPARE(GetXMLValue(oDoc, QStringLiteral("//a"), QStringLiteral("v")), RemoveNonXMLCharacters(value));
    QCOMPARE(GetXMLValue(oDoc, QStringLiteral("//a")), RemoveNonXMLCharacters(value));
}

void tst_modWizardXML::markersReadBackUnchanged_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("written");
    QTest::newRow("empty") << ""
                           << "<![CDATA[]]>";
    QTest::newRow("markup as it is") << "<a href=\"x?a&b\">"
                                     << "<![CDATA[<a href=\"x?a&b\">]]>";
    QTest::newRow("end of a section") << "x]]>y"
                                      << "<![CDATA[x]]]]><![CDATA[>y]]>";
    QTest::newRow("two ends") << "]]>]]>"
                              << "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>";
    QTest::newRow("three brackets") << "]]]>"
                                    << "<![CDATA[]]]]]><![CDATA[>]]>";
    QTest::newRow("brackets at the end") << "a]]"
                                         << "<![CDATA[a]]]]>";
    QTest::newRow("start of a section") << "<![CDATA["
                                        << "<![CDATA[<![CDATA[]]>";
    QTest::newRow("outside ASCII") << "日本𝄞"
                                   << "<![CDATA[日本𝄞]]>";
}

void tst_modWizardXML::markersReadBackUnchanged()
{
    QFETCH(QString, marker);
    QFETCH(QString, written);
    QCOMPARE(WizardCDATA(marker), written);
    XmlDocument oDoc;
    QVERIFY(LoadXMLText(oDoc, u"<data>\r\n\t\t" + WizardCDATA(marker) + u"\r\n\t</data>"));
    QCOMPARE(GetXMLValue(oDoc, QStringLiteral("//data")), marker);
}

QTEST_APPLESS_MAIN(tst_modWizardXML)
#include "tst_modWizardXML.moc"
