#pragma once

#include <QString>

// One question put to the user, and where its answer goes.
class clsPluginQuestion {
public:
    enum Type : qint16 {
        kUserName = 0,
        kPassword = 1,
        kGetParameter = 2,
        kPostParameter = 3,
        kURL = 4,
        kContainsWord = 5,
        kMinimumChange = 6,
    };

    qint16 QuestionType = kUserName;
    QString QuestionName; // the parameter's name, for parameter questions
    QString Question;
    QString Answer; // the current value, offered as the default answer
    bool IsPassword = false;
    qint16 URLParameterSequence = 0; // which url/parameter element
    qint16 DataItemSequence = 0;     // which data element
    qint16 AlertItemSequence = 0;    // which alertContains or alertChange inside it
};
