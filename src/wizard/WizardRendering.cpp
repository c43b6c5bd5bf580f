/*
 * Decides whether the wizard's page requests go through the program's renderer, and spots
 * downloaded pages that look built by scripts. RendersPage and TickRenderPage read and set the
 * render flag in the wizard's URL options record. FetchWizardPage passes that flag on to
 * FetchRequestedPage, while RenderedStatusCode always asks for rendering. LooksScriptBuilt scans
 * the markup once, counting visible non-space characters and skipping comments and the content of
 * hidden elements.
 */
#include "WizardRendering.h"

#include "PageRequest.h"
#include "frmWizard.h"
#include "frmWizardAdvancedURL.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <array>

namespace {

// The number of visible non-space characters at which a page counts as having real text. The scan
// returns false as soon as it reaches this many.
constexpr qsizetype kFewCharacters = 200;

// Elements whose content is not text the user sees.
const std::array<QLatin1String, 4> kHidden = {QLatin1String("script"), QLatin1String("style"),
                                              QLatin1String("noscript"), QLatin1String("template")};

} // namespace

bool RendersPage(const frmWizard& oWizard)
{
    const auto oOptions = oWizard.URLOptions();
    return oOptions && oOptions->bRenderPage;
}

void TickRenderPage(frmWizard& oWizard)
{
    oWizard.PrepareURLOptions()->bRenderPage = true;
    // The open dialog would write its own state back at "&Ok".
    const auto cOpen = oWizard.findChildren<frmWizardAdvancedURL*>(QString(), Qt::FindDirectChildrenOnly);
    for (frmWizardAdvancedURL* pDialog : cOpen)
        pDialog->SetRenderPage(true);
}

HttpResult FetchWizardPage(frmWizard& oWizard, const QString& sURL, const QString& sPOST)
{
    return FetchRequestedPage(oWizard.Inet1(), oWizard.Renderer(), {sURL, sPOST, RendersPage(oWizard)});
}

std::optional<int> RenderedStatusCode(PageRenderer* pRenderer, const QString& sURL, const QString& sPOST)
{
    // Rendering is always asked for here, so the transfer object FetchRequestedPage takes is a
    // throwaway local one.
    QNetworkAccessManager oUnused;
    const HttpResult oPage = FetchRequestedPage(oUnused, pRenderer, {sURL, sPOST, true});
    // An unreachable page, or a status of 0 or below, gives nothing rather than a number.
    if (oPage.bUnreachable || oPage.iStatus <= 0)
        return std::nullopt;
    return oPage.iStatus;
}

bool LooksScriptBuilt(const QString& sPage)
{
    bool bScript = false;
    qsizetype iText = 0;
    const qsizetype iSize = sPage.size();
    // Text outside tags counts toward the limit. Each tag is skipped whole, a comment up to its
    // -->, and a hidden element up to the > of its end tag.
    for (qsizetype i = 0; i < iSize;) {
        if (sPage.at(i) != u'<') {
            if (!sPage.at(i).isSpace() && ++iText >= kFewCharacters)
                return false;
            ++i;
            continue;
        }
        if (QStringView(sPage).mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype iEnd = sPage.indexOf(QLatin1String("-->"), i + 4);
            // A comment that never ends hides the rest of the page.
            i = iEnd < 0 ? iSize : iEnd + 3;
            continue;
        }
        const qsizetype iClose = sPage.indexOf(u'>', i);
        // A < with no closing > ends the scan, and what was seen before it decides the result.
        if (iClose < 0)
            break;
        const QStringView tag = QStringView(sPage).mid(i + 1, iClose - i - 1);
        i = iClose + 1;
        for (const QLatin1String& sHidden : kHidden) {
            if (!tag.startsWith(sHidden, Qt::CaseInsensitive))
                continue;
            const QStringView after = tag.mid(sHidden.size());
            // The name must end there. For example, <scripted> and <styles> do not match, while
            // <script>, <script src=x> and <script/> do.
            if (!after.isEmpty() && !after.front().isSpace() && after.front() != u'/')
                continue;
            bScript = bScript || sHidden == QLatin1String("script");
            // Its content up to its end tag is not text.
            const qsizetype iEnd = sPage.indexOf(u"</" + sHidden, i, Qt::CaseInsensitive);
            const qsizetype iEndClose = iEnd < 0 ? -1 : sPage.indexOf(u'>', iEnd);
            // A hidden element with no end tag, or an end tag with no >, hides the rest of the
            // page.
            i = iEndClose < 0 ? iSize : iEndClose + 1;
            break;
        }
    }
    return bScript;
}
