#pragma once

#include <QString>

// One word of an item's "contains" condition: a fixed word, or a question
// whose answer the user gives when the plugin runs.
class clsWizardAlertContainsWord {
public:
    QString sWord;     // the word, when it is fixed
    QString sQuestion; // the question, when the user supplies the word
    bool bAsk = false; // the user supplies the word at run time
    QString sDisplay;  // shown when the word is found
};
