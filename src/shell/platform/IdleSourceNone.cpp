#include "modIdle.h"

namespace {

// A desktop that cannot tell when the user last touched keyboard or mouse:
// the monitor never sees the user go away.
class UnknownIdleSource : public IdleSource {
public:
    qint64 MillisecondsSinceLastInput() const override { return -1; }
};

} // namespace

std::unique_ptr<IdleSource> CreateDesktopIdleSource()
{
    return std::make_unique<UnknownIdleSource>();
}
