#pragma once

// Where the alerts of an update pass go: the scheduler and the health monitor
// hand every alert window they have filled to it, and the alert presenter of
// the program (alerts/AlertPresenter) takes it from there.

#include <memory>

class AlertWindow;

class AlertSink {
public:
    virtual ~AlertSink() = default;
    // The window was made by the engine's alert window factory, filled and
    // not started; the sink owns it from now on.
    virtual void PresentAlert(std::unique_ptr<AlertWindow> oWindow) = 0;
};
