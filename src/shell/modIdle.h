#pragma once

// How long the user has kept away from keyboard and mouse.

#include "modConfiguration.h"

#include <QtGlobal>
#include <memory>

// Where the time of the last input comes from: X11's screen saver
// extension, or nothing on desktops that cannot tell.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Milliseconds since the last keyboard or mouse input, or -1 when the
    // desktop cannot tell.
    virtual qint64 MillisecondsSinceLastInput() const = 0;
};

// The source of this desktop (the fallback knows nothing).
std::unique_ptr<IdleSource> CreateDesktopIdleSource();

class modIdle {
public:
    explicit modIdle(std::unique_ptr<IdleSource> oSource);

    // 0 switches the monitor off.
    void SetIdleSeconds(int lSeconds) { lIdleSeconds = lSeconds; }
    // The settings took effect: the threshold.
    void ApplySettings(const modConfiguration::Settings& oSettings) { SetIdleSeconds(oSettings.IdleSeconds); }
    int GetIdleSeconds() const { return lIdleSeconds; }
    // Idle for strictly longer than the threshold; never when it is 0 or
    // when the last input is unknown.
    bool IsIdle() const;
    // Whole seconds since the last input, or -1 when unknown.
    qint64 GetIdleTimeSeconds() const;

private:
    std::unique_ptr<IdleSource> oSource;
    int lIdleSeconds = 0;
};
