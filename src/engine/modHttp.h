#pragma once

// Downloading pages and pictures, and building the addresses plugins fetch
// and open.

#include "HttpBasics.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QNetworkAccessManager;

// GET, or a form POST of sPostData (sent as UTF-8) when it is not empty.
// Only http and https addresses are fetched. Credentials in the URL's user
// information (percent-decoded) go out as HTTP Basic with the first request.
// Redirects are followed.
//
// The call waits in a local event loop, so timers, clicks and other engine
// calls run in the middle of it. Callers guard against re-entry: a second
// transfer must not be started on a transfer object that is still waiting.
// A transfer cut off by the deadline is aborted, and the transfer object is
// ready for the next request; what came of it is thrown away. A body that
// grows past kMaxBodyBytes is cut there: the rest is not read, the
// connection is closed, and the result is bFailed with what was kept.
//
// Every request of a transfer object waits for its place in the object's
// queue (TransferQueue: so many to one site, so many in all); a caller that
// waits goes before the downloads fetched ahead. The deadline counts from
// the moment the request goes out.
HttpResult FetchPage(QNetworkAccessManager& oTransfer, const QString& sURL, const QString& sPostData);
HttpBytesResult FetchBytes(QNetworkAccessManager& oTransfer, const QString& sURL,
                           const QByteArray& postData = {});
// The page as FetchPage gives it, from the bytes of a download.
HttpResult PageFromBytes(HttpBytesResult oBytes);

// Page text from bytes: a byte order mark, else the charset of the
// Content-Type header, else of a <meta> tag near the top, else UTF-8 when
// valid, else Windows-1252. Latin-1 and ASCII labels are read as
// Windows-1252, as browsers do. Line breaks are left as they are.
QString DecodePageText(const QByteArray& body, const QByteArray& contentType);

// scheme://user:password@host/path?existing&query
// The user information goes in only when the name or the password is not
// empty, and only into a URL that has "://"; characters that would end it
// early (":", "@", "/", "?", "#", "%" and the like) are percent-encoded.
// The query is trimmed and joined with "&" when the URL already has a "?".
// A plugin that is exiting does not call this at all.
QString ComposeURL(const QString& sURL, const QString& sUserName, const QString& sPassword,
                   const QString& sQuery);

// Opens the address in the user's web browser; an empty address does
// nothing. Plugins choose the addresses, so only web pages (http and https
// with a host) and mail (mailto) are opened; anything else (a local file, a
// program's own scheme) is refused with a message through the handler below,
// and so is an address for which no browser could be opened.
void LaunchInBrowser(const QString& sURL);

// Opens a page the program wrote itself (a local file) in the browser.
void OpenOwnPageInBrowser(const QString& sPath);

// Shows the browser's refusals and failures to the user (the program's
// message box). The call can come from within a click; the handler should
// not block it. Without one, they are only logged.
void SetBrowserMessageHandler(std::function<void(const QString& sMessage)> handler);

// Adds "app_version=1.0.171" to a link to the maker's web site.
QString AddAppVersion(const QString& sURL);

// Adds a random number n (1..100000), or "n=n" with bPair, to a web address
// so that caches along the way fetch it afresh. Anything without "://" (a
// local file) comes back unchanged.
QString AddCacheBuster(const QString& sURL, bool bPair);
