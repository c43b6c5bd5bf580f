#pragma once

// How an update cycle that fetched its page went. The plugin's health is
// made of these, and orvane-check reports them.

#include <QString>
#include <optional>

enum class CycleOutcome {
    // The cycle did not fetch: not ready, or it opened the questions.
    NotRun,
    Ok,
    // The site did not answer: no host, no connection, no reply in time.
    Unreachable,
    // An answer came but it was an error or cut short, or the page could not
    // be processed.
    Failed,
    // Not one of the plugin's items was found on the page.
    NotFound,
    // Some of them were not found; the others were.
    SomeNotFound,
};

// "ok", "unreachable", "failed", "not-found", "some-not-found"; "" for NotRun.
QString CycleOutcomeName(CycleOutcome eOutcome);
// The outcome of a name CycleOutcomeName gives; nothing for any other text.
std::optional<CycleOutcome> CycleOutcomeFromName(const QString& sName);
