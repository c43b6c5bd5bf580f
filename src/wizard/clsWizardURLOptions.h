#pragma once

#include "clsHTTPParameter.h"

#include <QList>
#include <QString>
#include <memory>

// The parameters are shared, not copied: the URL options dialog edits the
// record's own collection and its parameter dialog edits one parameter in
// place, and the preview notes the values it used in them.
using HTTPParameterList = QList<std::shared_ptr<clsHTTPParameter>>;

// The less common settings of the plugin's page request.
class clsWizardURLOptions {
public:
    QString sPluginURL; // the page address, as the wizard last handed it over
    bool bAuthenticationEnabled = false;
    QString sAuthenticationDefaultUsername;
    QString sAuthenticationDefaultPassword;
    bool bAuthenticationAskUsername = false;
    bool bAuthenticationAskPassword = false;
    QString sAuthenticationAskUsernameQuestion;
    QString sAuthenticationAskPasswordQuestion;
    std::shared_ptr<HTTPParameterList> cHTTPParameters; // none until there is a first parameter
    QString sClickURL;
    bool bMiscellaneousAlertTimeout = false;
    QString sMiscellaneousAlertTimeoutText;
    bool bMiscellaneousFinalUpdate = false;
    qint32 lMiscellaneousFinalUpdate = 0; // seconds since 1970 UTC
    bool bMiscellaneousAskUserURL = false;
    QString sMiscellaneousAskUserURLQuestion;
    // The page builds its content with scripts: it is read after a browser
    // engine has run them.
    bool bRenderPage = false;
};
