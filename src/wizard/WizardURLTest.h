#pragma once

// The request behind the URL options' "&Test URL": does the address answer
// at all, and with which HTTP status? No credentials go with it, and only
// the answer's head is waited for; its body is never read.

#include <QString>
#include <optional>

class QNetworkAccessManager;

// The status of the answer (after redirects), or nothing when the address is
// not a web address, cannot be reached, or sends no HTTP answer within the
// time a page fetch may take. A POST of sPOST when it is not empty, else a
// GET. Waits in a local event loop: other events run meanwhile, and the
// transfer object may be destroyed during the wait (nothing then).
std::optional<int> FetchStatusCode(QNetworkAccessManager& oTransfer, const QString& sURL,
                                   const QString& sPOST);
