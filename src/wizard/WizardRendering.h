#pragma once

// The wizard and pages that build their content with scripts: the item
// editor and the URL test read such a page through the program's renderer
// when the URL option says so, and the item editor spots a page that looks
// built that way as downloaded.

#include "modHttp.h"

#include <QString>
#include <optional>

class PageRenderer;
class QNetworkAccessManager;
class frmWizard;

// The plugin being written runs its page's scripts.
bool RendersPage(const frmWizard& oWizard);
// Ticks that option, in the record and in an open URL options dialog.
void TickRenderPage(frmWizard& oWizard);

// The page for the item editor: rendered when the option is ticked, else
// downloaded. Lets events run while it waits: the wizard may go meanwhile.
HttpResult FetchWizardPage(frmWizard& oWizard, const QString& sURL, const QString& sPOST);

// The HTTP status of the page as rendered (no credentials are given), or
// nothing when it cannot be told: the URL test of a page that runs its
// scripts. Lets events run while it waits.
std::optional<int> RenderedStatusCode(PageRenderer* pRenderer, const QString& sURL, const QString& sPOST);

// A page that holds a script and hardly any text outside its tags (under
// about 200 characters, the content of scripts, styles and templates not
// counted) is built by its scripts.
bool LooksScriptBuilt(const QString& sPage);
