/*
 * Time jumps from one due tick to the next until the target is reached. The earliest timer is
 * looked up afresh after each tick, so a handler may start, stop or retime timers on the way.
 */
#include "support/FakeClock.h"

#include <algorithm>

void FakeClock::advance(std::int64_t ms) { run(ms, nullptr); }

void FakeClock::advanceIdle(std::int64_t ms, FakeTimer& idle) { run(ms, &idle); }

void FakeClock::run(std::int64_t ms, const FakeTimer* idle) {
    const std::int64_t target = now_ + ms;
    while (FakeTimer* timer = nextDue(target)) {
        now_ = timer->due_;
        if (timer == idle)
            timer->pass();
        else
            timer->fire();
    }
    now_ = target;
}

FakeTimer* FakeClock::nextDue(std::int64_t limit) const {
    FakeTimer* best = nullptr;
    for (FakeTimer* timer : timers_)
        if (timer->enabled_ && timer->due_ <= limit && (!best || timer->due_ < best->due_)) best = timer;
    return best;
}

FakeTimer::FakeTimer(FakeClock& clock, int intervalMs) : clock_(clock), interval_(intervalMs) {
    clock_.timers_.push_back(this);
}

FakeTimer::~FakeTimer() { std::erase(clock_.timers_, this); }

void FakeTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) due_ = clock_.now_ + period();
}

void FakeTimer::setInterval(int ms) {
    interval_ = ms;
    if (enabled_) due_ = clock_.now_ + period();
}

void FakeTimer::fire() {
    // Moves due_ on before the subscribers run, so a handler that calls setInterval decides the
    // next tick.
    pass();
    Tick.raise();
}

void FakeTimer::pass() {
    due_ += period();
    ++ticks_;
}
