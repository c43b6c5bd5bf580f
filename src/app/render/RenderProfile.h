#pragma once

// The helper's one browser profile: Orvane's own cookies and storage in the
// given folder (so that a consent given once keeps working), no HTTP cache
// (every check sees the site as it is now), nothing a page could use to
// reach beyond the web, and in every page the watch that tells when the page
// has settled.

#include <QString>

class QObject;
class QWebEngineProfile;

// sProbe is the name under which each page's watch answers (RenderPage).
QWebEngineProfile* MakeRenderProfile(const QString& sFolder, const QString& sProbe, QObject* pParent);
