#pragma once

// The pieces of text from which the wizard writes a plugin document.

#include <QString>
#include <QStringView>

// A value as element text or attribute value: "&", "<", ">" and '"' become
// entity references. Tabs and line breaks become character references, so
// that they come back as they were (a parser turns them into blanks in
// attributes and CR LF into LF in text). What XML 1.0 cannot hold in any form
// (the other control characters, U+FFFE, U+FFFF, unpaired surrogates) is left
// out, as every document the program stores leaves it out.
QString WizardXMLText(QStringView sText);

// A marker as one CDATA section. A "]]>" inside the marker would end the
// section: the section is closed after its "]]" and a new one begins with its
// ">", so that the marker reads back whole. What XML 1.0 cannot hold is
// left out.
QString WizardCDATA(QStringView sMarker);

// "True" or "False", as the wizard writes truth values.
QString WizardBoolean(bool bValue);
