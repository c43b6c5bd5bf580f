#pragma once

// What every download shares, the one that waits (modHttp) and the ones that
// do not (HttpTransfer): the limits, the results, the user-agent line and the
// addresses that are fetched at all.

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

class QUrl;

// The maker's web site: the user-agent line, the main window's links and the
// about box all point here.
inline constexpr char kMakerWebSite[] = "https://orvane.example/";

// The whole transfer may take this long, from start to last byte, redirects
// included.
inline constexpr int kFetchTimeoutMs = 30000;

// The most of a body a download keeps, pages and pictures alike, counted
// after decompression: far beyond any page or logo, and a bound on what a
// hostile or broken server can make the program hold.
inline constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;

// At most one flag is set. The HTTP status is not a failure: a server's error
// page is a page like any other.
struct HttpResult {
    QString sPageText;         // line breaks as CR LF; empty when unreachable, partial when failed
    bool bUnreachable = false; // time-out, name not resolved, host, network or connection unreachable
    bool bFailed = false; // any other transfer failure, a body over kMaxBodyBytes, or not an http(s) address
    int iStatus = 0;      // the HTTP status of the answer, 0 when none came
};

struct HttpBytesResult {
    QByteArray body;        // empty when unreachable; partial (at most kMaxBodyBytes) when failed
    QByteArray contentType; // the Content-Type header as sent
    bool bUnreachable = false;
    bool bFailed = false;
    int iStatus = 0;
};

// "Orvane/1.0.171 (from https://orvane.example/)"
QString UserAgent();

// Whether a transfer error means that the site could not be reached at all
// (bUnreachable), rather than a transfer that started and went wrong.
bool IsUnreachableError(QNetworkReply::NetworkError eError);

// An http or https address with a host: the only ones the program fetches.
bool IsWebAddress(const QUrl& oUrl);
