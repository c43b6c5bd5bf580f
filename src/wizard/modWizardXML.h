#pragma once

// The pieces of text from which the wizard writes a plugin document.

#include <QString>
#include <QStringView>

// A value as element text or attribute value: "&", "<", ">" and '"' become
// entity references. Control characters become character references, so that
// line breaks and tabs come back as they were (a parser turns them into
// blanks in attributes and CR LF into LF in text). U+0000 cannot be written
// in XML at all and is left out.
QString WizardXMLText(QStringView sText);

// A marker as one CDATA section. A "]]>" inside the marker would end the
// section: the section is closed after its "]]" and a new one begins with its
// ">", so that the marker reads back whole. U+0000 is left out.
QString WizardCDATA(QStringView sMarker);

// "True" or "False", as the wizard writes truth values.
QString WizardBoolean(bool bValue);
