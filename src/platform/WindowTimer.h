// A window timer: an enabled state and an interval in milliseconds. While enabled it ticks once per
// interval. Enabling a disabled timer, or setting the interval of an enabled one, starts the full
// interval anew; enabling an enabled timer changes nothing. Each tick reaches every subscriber of Tick,
// in the order they subscribed, even when an earlier subscriber disables the timer during the tick.
#pragma once
#include "platform/Event.h"

class WindowTimer {
  public:
    virtual ~WindowTimer() = default;

    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;

    void start() { setEnabled(true); }
    void stop() { setEnabled(false); }

    Event<> Tick;
};
