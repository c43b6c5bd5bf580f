#pragma once

// The plugin being written in the wizard, as plain data: what its boxes,
// check boxes and records hold. It is written into a plugin document in the
// wizard's fixed layout and read back from any plugin document.

#include "clsWizardAlert.h"
#include "clsWizardLogoOptions.h"
#include "clsWizardURLOptions.h"
#include "modXMLUtilities.h"

#include <QList>
#include <QString>
#include <memory>

struct WizardPlugin {
    // The units of the interval box, as the option buttons are numbered.
    static constexpr int kMinutes = 0;
    static constexpr int kHours = 1;
    static constexpr int kDays = 2;

    QString sVendor;
    QString sDescription;
    QString sLogoURL;
    QString sURL;
    QString sInterval = QStringLiteral("25");
    int iIntervalUnit = kMinutes;
    QList<std::shared_ptr<clsWizardAlert>> Alerts;
    // None until the user opens their dialog or a plugin is loaded; without
    // them the document carries none of the values they hold.
    std::shared_ptr<clsWizardURLOptions> URLOptions;
    std::shared_ptr<clsWizardLogoOptions> LogoOptions;
    bool bSticky = false;
};

// The whole document, every line ended by CR LF.
QString BuildPluginXML(const WizardPlugin& oPlugin);

// A plugin document as a readable plain document in the wizard's layout, to
// share or to keep in version control: what the wizard edits, with the
// interval to the second and the copy name, the answers flag and the
// versions the plugin holds. What the plugin remembered (the items' last
// values and where they stood against their limits, the logo's checksum)
// only with bWithValues. Empty when the document is no plugin.
QString ExportPluginXML(const XmlDocument& oDocument, bool bWithValues);

// The interval box in seconds, as decimal text: the number at the start of
// the box, at least 1, times the unit; whole seconds, at most 2^31 - 1.
QString GetIntervalSeconds(const QString& sInterval, int iUnit);

// Seconds as the interval box and its unit show them: days when they divide
// evenly (0 included), else hours when they divide evenly, else minutes.
struct IntervalBox {
    QString sInterval;
    int iUnit = WizardPlugin::kMinutes;
};
IntervalBox IntervalToBox(double dSeconds);

// Fills a fresh WizardPlugin from a plugin document; false when the document
// is not a plugin. lDefaultFinalUpdate is the expiry offered when the plugin
// has none (seconds since 1970 UTC).
bool ReadWizardPlugin(const XmlDocument& oDocument, WizardPlugin& oPlugin, qint32 lDefaultFinalUpdate);

// What a plugin remembered, carried from its document before an edit into
// the edited one: each item's last value and limit state where the item is
// unchanged (as the wizard writes it), the logo's checksum where the logo is
// the same, the copy name and the versions; the "do not ask again" choice
// only where the questions are the same, so that a new question is asked.
void KeepRememberedState(const XmlDocument& oBefore, XmlDocument& oEdited);
