#pragma once

// A test's own settings: while it lives, the settings in memory are a fresh
// set of defaults, and the ones before come back when it goes, whatever the
// test changed. The settings file is not touched by it.

#include "modConfiguration.h"

#include <utility>

class ScopedSettings {
public:
    ScopedSettings() : oBefore(std::exchange(modConfiguration::Current(), modConfiguration::Settings())) {}
    ~ScopedSettings() { modConfiguration::Current() = oBefore; }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    modConfiguration::Settings& Values() { return modConfiguration::Current(); }

private:
    modConfiguration::Settings oBefore;
};
