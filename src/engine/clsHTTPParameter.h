#pragma once

#include <QString>

// One HTTP parameter of a plugin being written in the wizard.
class clsHTTPParameter {
public:
    static constexpr qint16 kGet = 0;  // written as "get"
    static constexpr qint16 kPost = 1; // written as "post"

    clsHTTPParameter();

    qint16 iParameterID; // 1..32767, drawn at creation; tells rows of the wizard's list apart
    qint16 iType = kGet;
    QString sName;
    QString sValue;
    bool bAsk = false;     // ask the user for the value at run time
    QString sDescription;  // the question shown when asking
    QString sPreviewValue; // the value the wizard's preview uses
};
