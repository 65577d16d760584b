// The client's clock on the system's steady and wall clocks.
#pragma once
#include <thread>

#include "client/Clock.h"

namespace ctl {

class SystemClock final : public client::Clock {
  public:
    client::Milliseconds now() const override {
        return std::chrono::duration_cast<client::Milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    std::chrono::system_clock::time_point wallTime() const override {
        return std::chrono::system_clock::now();
    }
    void sleepFor(client::Milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace ctl
