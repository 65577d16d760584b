// The client's clock on the system's steady and wall clocks.
#pragma once
#include <thread>

#include "client/Clock.h"

namespace client {

class SystemClock final : public Clock {
  public:
    Milliseconds now() const override {
        return std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
    std::chrono::system_clock::time_point wallTime() const override {
        return std::chrono::system_clock::now();
    }
    void sleepFor(Milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace client
