#include "modIdle.h"

modIdle::modIdle(std::unique_ptr<IdleSource> oSource) : oSource(std::move(oSource))
{}

bool modIdle::IsIdle() const
{
    // A threshold of 0 switches the monitor off; a negative one would make
    // every moment idle, so it counts as off too.
    if (lIdleSeconds <= 0)
        return false;
    const qint64 lMilliseconds = oSource ? oSource->MillisecondsSinceLastInput() : -1;
    if (lMilliseconds < 0)
        return false;
    // Compared in milliseconds so that 1800.5 seconds already count as more
    // than 1800, while exactly 1800 do not.
    return lMilliseconds > qint64(lIdleSeconds) * 1000;
}

qint64 modIdle::GetIdleTimeSeconds() const
{
    const qint64 lMilliseconds = oSource ? oSource->MillisecondsSinceLastInput() : -1;
    return lMilliseconds < 0 ? -1 : lMilliseconds / 1000;
}
