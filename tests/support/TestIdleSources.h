#pragma once

// Idle sources for tests: the time since the user's last input is what the
// test says it is.

#include "modIdle.h"

// Follows a value the test changes as it goes.
class SettableIdleSource : public IdleSource {
public:
    explicit SettableIdleSource(qint64& lMilliseconds) : lMilliseconds(lMilliseconds) {}
    qint64 MillisecondsSinceLastInput() const override { return lMilliseconds; }

private:
    qint64& lMilliseconds;
};

// The user never touched keyboard or mouse as far as this source knows.
class UnknownIdleSource : public IdleSource {
public:
    qint64 MillisecondsSinceLastInput() const override { return -1; }
};
