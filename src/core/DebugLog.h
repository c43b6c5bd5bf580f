#pragma once

#include <QString>
#include <functional>

// The one-line trace log of the program. It is compiled into every build but
// only writes anything when the build switch DEBUG_BUILD is on.
inline constexpr bool kDebugBuild =
#ifdef DEBUG_BUILD
    true;
#else
    false;
#endif

// Receives each finished line ("date time: text"). The debug window installs
// one; without a sink the lines are dropped.
using DebugLogSink = std::function<void(const QString& sLine)>;

void DebugLog(const QString& sText);
void SetDebugLogSink(DebugLogSink sink);

// Texts that may hold a password (plugin documents, request addresses, stored
// plugin files) go through this before they reach the log.
QString MaskSecretsForLog(const QString& sText);

// Download counters of the debug window; only counted in a debug build.
struct DownloadCounters {
    qint64 lBytes = 0;
    qint64 lPages = 0;
};
void CountDownload(qint64 lBytes);
DownloadCounters GetDownloadCounters();
