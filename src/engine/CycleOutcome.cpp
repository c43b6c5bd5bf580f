/*
 * Maps cycle outcomes to and from their text names through one shared table, so both directions
 * always agree.
 */
#include "CycleOutcome.h"

#include <array>
#include <utility>

namespace {

// NotRun has no entry, so its name comes back empty and no text maps back to it.
const std::array<std::pair<CycleOutcome, const char*>, 5> kNames{{
    {CycleOutcome::Ok, "ok"},
    {CycleOutcome::Unreachable, "unreachable"},
    {CycleOutcome::Failed, "failed"},
    {CycleOutcome::NotFound, "not-found"},
    {CycleOutcome::SomeNotFound, "some-not-found"},
}};

} // namespace

QString CycleOutcomeName(CycleOutcome eOutcome)
{
    for (const auto& [eKnown, szName] : kNames) {
        if (eKnown == eOutcome)
            return QString::fromLatin1(szName);
    }
    return {};
}

std::optional<CycleOutcome> CycleOutcomeFromName(const QString& sName)
{
    for (const auto& [eKnown, szName] : kNames) {
        if (sName == QLatin1StringView(szName))
            return eKnown;
    }
    return std::nullopt;
}
