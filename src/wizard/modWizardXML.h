#pragma once

// The pieces of text from which the wizard writes a plugin document.

#include <QString>
#include <QStringView>

// A marker as one CDATA section. A "]]>" inside the marker would end the
// section: the section is closed after its "]]" and a new one begins with its
// ">", so that the marker reads back whole. What XML 1.0 cannot hold is
// left out.
QString WizardCDATA(QStringView sMarker);

// "True" or "False", as the wizard writes truth values.
QString WizardBoolean(bool bValue);
