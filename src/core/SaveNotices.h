#pragma once

// A save that fails (a full disk, a folder that is not ours to write) is told
// to the user once for each kind of file, not once for each save, and never
// by a window that waits for an answer: saves happen in the middle of other
// work (an update pass, an alert being shown), which must go on. A kind is
// told of again only after a save of that kind has worked in between.

#include <QString>
#include <functional>

namespace SaveNotices {

enum class Kind { Configuration, PluginHealth, PluginValues };

// How a notice reaches the user; it must not wait for the user. Without one
// (orvane-check, tests) notices go to the log and to standard error.
void SetPresenter(std::function<void(const QString& sText)> fnPresent);
void Failed(Kind eKind, const QString& sText);
void Succeeded(Kind eKind);

} // namespace SaveNotices
