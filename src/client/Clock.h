// Time for the client's loops: a steady clock to schedule by, the wall clock to stamp samples with, and
// a pause. The command line runs on the system's clocks, tests on the fake clock.
#pragma once
#include <chrono>

#include "client/Line.h"

namespace client {

class Clock {
  public:
    virtual ~Clock() = default;
    // Steady time since some fixed moment.
    virtual Milliseconds now() const = 0;
    virtual std::chrono::system_clock::time_point wallTime() const = 0;
    virtual void sleepFor(Milliseconds duration) = 0;
};

}  // namespace client
