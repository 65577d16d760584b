#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeClock.h"

namespace {
// Two running timers, every 30 and every 50 ms, whose ticks are logged as "f30", "s50" ...
struct TwoTimers : ::testing::Test {
    FakeClock clock;
    FakeTimer fast{clock, 30}, slow{clock, 50};
    std::vector<std::string> log;
    Connection a = fast.Tick.subscribe([this] { note('f'); });
    Connection b = slow.Tick.subscribe([this] { note('s'); });
    TwoTimers() {
        fast.start();
        slow.start();
    }
    void note(char timer) { log.push_back(timer + std::to_string(clock.now())); }
};
}  // namespace

TEST_F(TwoTimers, FiresDueTicksOfAllTimersInTimeOrder) {
    clock.advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"f30", "s50", "f60", "f90", "s100"}));
    EXPECT_EQ(clock.GetTickCount(), 100u);
}

TEST(FakeClock, DisableAndEnableRestartsTheFullInterval) {
    FakeClock clock;
    FakeTimer timer(clock, 300);
    timer.start();
    clock.advance(200);
    timer.stop();
    timer.start();
    clock.advance(299);
    EXPECT_EQ(timer.ticks(), 0);
    clock.advance(1);
    EXPECT_EQ(timer.ticks(), 1);
}

TEST(FakeClock, TickReachesLaterSubscribersAfterAnEarlierOneStopsTheTimer) {
    FakeClock clock;
    FakeTimer timer(clock, 10);
    int second = 0;
    auto a = timer.Tick.subscribe([&] { timer.stop(); });
    auto b = timer.Tick.subscribe([&] {
        ++second;
        timer.stop();
        timer.setInterval(20);
        timer.start();
    });
    timer.start();
    clock.advance(30);
    EXPECT_EQ(second, 2);  // at 10 and at 30: the re-arm of the second survives the first's stop
}

TEST_F(TwoTimers, AnIdleTimerKeepsItsPhaseWhileTheOthersFire) {
    clock.advanceIdle(100, fast);
    EXPECT_EQ(log, (std::vector<std::string>{"s50", "s100"}));
    EXPECT_EQ(fast.ticks(), 3);
    clock.advance(50);
    EXPECT_EQ(log, (std::vector<std::string>{"s50", "s100", "f120", "f150", "s150"}));
}

TEST(FakeClock, TickCounterWrapsAt32Bits) {
    FakeClock clock(0xFFFFFFF0u);
    clock.advance(0x20);
    EXPECT_EQ(clock.GetTickCount(), 0x10u);
}
