#include "SaveNotices.h"

#include "DebugLog.h"

#include <array>
#include <utility>

namespace SaveNotices {

namespace {

std::function<void(const QString&)> g_fnPresent;
// Which kinds the user has heard of since their last save that worked.
std::array<bool, 3> g_cTold{};

bool& Told(Kind eKind)
{
    return g_cTold[size_t(eKind)];
}

} // namespace

void SetPresenter(std::function<void(const QString&)> fnPresent)
{
    g_fnPresent = std::move(fnPresent);
}

void Failed(Kind eKind, const QString& sText)
{
    DebugLog(sText);
    if (std::exchange(Told(eKind), true))
        return;
    if (g_fnPresent)
        g_fnPresent(sText);
    else
        qWarning("%s", qUtf8Printable(sText));
}

void Succeeded(Kind eKind)
{
    Told(eKind) = false;
}

} // namespace SaveNotices
