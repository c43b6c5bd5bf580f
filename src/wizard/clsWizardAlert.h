#pragma once

#include "clsWizardAlertContainsWord.h"

#include <QList>
#include <QString>
#include <memory>

// One data item being written: where its value sits on the page, when it
// deserves an alert and how it is shown.
class clsWizardAlert {
public:
    QString sDescription;
    bool bDisplay = false; // show sDisplay instead of the value when the item alerts
    QString sDisplay;
    bool bStripHTML = false;
    bool bTrimWhitespace = false;
    bool bAlwaysItem = false;
    QString sDataStartHTML;
    qint32 lDataStartOccurrence = 0;
    bool bDataStartIncluded = false;
    QString sDataEndHTML;
    qint32 lDataEndOccurrence = 0;
    bool bDataEndIncluded = false;
    bool bAlert = false;
    bool bAlertChange = false;
    bool bAlertChangeMinimum = false;
    qint32 lAlertChangeMinimum = 0;
    // Alert when the number crosses above or below a limit.
    bool bAlertAbove = false;
    double dAlertAboveLimit = 0;
    bool bAlertBelow = false;
    double dAlertBelowLimit = 0;
    bool bAlertInterval = false;
    bool bAlertNextUpdate = false;
    bool bAlertContains = false;
    // Copies of an item share their word objects.
    QList<std::shared_ptr<clsWizardAlertContainsWord>> cAlertContainsWords;

    // A new record with every field and the sample value; its word list is a
    // new list of the same word objects.
    std::shared_ptr<clsWizardAlert> Clone() const;

    void SetCurrentValueForPreviewOnly(const QString& sCurrentValue);
    // What the preview shows as the item's value: a word's display text, the
    // display text, or the sample value.
    QString CurrentValueForPreviewOnly() const;

    // The item as it stands in the plugin document.
    QString CreateDataXML() const;

private:
    QString sSampleValue;
};
