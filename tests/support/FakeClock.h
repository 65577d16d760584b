// A fake clock for tests: GetTickCount and every FakeTimer made on it move only with advance(ms),
// which fires each due tick of each enabled timer in time order (ties in creation order).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/TickCounter.h"
#include "platform/WindowTimer.h"

class FakeTimer;

class FakeClock final : public TickCounter {
  public:
    explicit FakeClock(std::uint32_t startTick = 0) : startTick_(startTick) {}
    std::uint32_t GetTickCount() const override { return static_cast<std::uint32_t>(startTick_ + now_); }

    // Moves time forward by ms, firing every tick that falls due on the way (one at the end included).
    void advance(std::int64_t ms);
    // As advance, but the ticks of idle fall due without reaching its subscribers: its phase and tick count
    // move on as if they had. For a timer whose ticks are known to do nothing meanwhile.
    void advanceIdle(std::int64_t ms, FakeTimer& idle);
    // Milliseconds since the clock was made.
    std::int64_t now() const { return now_; }

  private:
    friend class FakeTimer;
    FakeTimer* nextDue(std::int64_t limit) const;
    void run(std::int64_t ms, const FakeTimer* idle);

    std::uint32_t startTick_;
    std::int64_t now_ = 0;
    std::vector<FakeTimer*> timers_;
};

class FakeTimer final : public WindowTimer {
  public:
    explicit FakeTimer(FakeClock& clock, int intervalMs = 0);
    ~FakeTimer() override;

    void setEnabled(bool enabled) override;
    bool enabled() const override { return enabled_; }
    void setInterval(int ms) override;
    int interval() const override { return interval_; }

    // Time (clock ms) of the next tick while enabled.
    std::int64_t dueAt() const { return due_; }
    int ticks() const { return ticks_; }

  private:
    friend class FakeClock;
    void fire();
    void pass();  // a tick that reaches no subscriber
    int period() const { return interval_ > 0 ? interval_ : 1; }

    FakeClock& clock_;
    bool enabled_ = false;
    int interval_;
    std::int64_t due_ = 0;
    int ticks_ = 0;
};

// Runs a test's hook where the program would let pending events run.
class FakeEventLoop final : public EventLoop {
  public:
    void yield() override {
        ++yields;
        if (onYield) onYield();
    }
    int yields = 0;
    std::function<void()> onYield;
};
