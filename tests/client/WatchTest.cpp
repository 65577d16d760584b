/*
 * Runs Watch against modules on a fake bus, with time kept by one fake clock, so that exact start
 * times can be expected without real waiting. The fixture's helper passes a plan on and stores
 * each sample with the moment it was asked for; the tests then compare samples, times and the
 * tally returned. Neither the clock nor the stored samples start afresh between two watches of one
 * test.
 */
#include <gtest/gtest.h>

#include "client/FakeBus.h"
#include "client/Watch.h"

using namespace client;

namespace {
class WatchTest : public ::testing::Test {
  protected:
    // Must stay above the client clock and the bus: both are built from it, and members are
    // initialised in the order they are declared.
    FakeClock clock;
    FakeClientClock clientClock{clock};
    FakeBus bus{clock};
    std::vector<Sample> samples;
    std::vector<std::int64_t> takenAt;  // fake clock ms at which each sample was asked for

    WatchTally watch(
        WatchPlan plan, std::function<bool()> stop = [] { return false; }) {
        return Watch(
            bus, clientClock, plan,
            [&](const Sample& s) {
                samples.push_back(s);
                // The sample's time less the present wall time is zero or negative: how long ago
                // it was asked for. A sample asked for at 1000 and handed over at 1052 gives -52,
                // and 1052 - 52 is 1000 again.
                const auto since = s.time - FakeClientClock(clock).wallTime();
                takenAt.push_back(clock.now() + std::chrono::duration_cast<Milliseconds>(since).count());
            },
            stop);
    }

    static bool failed(const Sample& s) { return std::holds_alternative<Failure>(s.result); }
};
}  // namespace

TEST_F(WatchTest, RoundsStartEveryIntervalAndAreStampedWhenAsked) {
    bus.add(1);
    const auto tally = watch({.stations = {1}, .interval = Milliseconds(1000), .rounds = 3});
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(takenAt, (std::vector<std::int64_t>{0, 1000, 2000}));
    EXPECT_EQ(std::get<Reading>(samples[0].result).module, Temperature(312));
    EXPECT_EQ((tally.at(1)), (StationTally{3, 0, 0, 0}));
}

TEST_F(WatchTest, IntervalZeroAsksAgainAsSoonAsTheReplyIsIn) {
    bus.add(1);
    watch({.stations = {1}, .interval = Milliseconds(0), .rounds = 4});
    ASSERT_EQ(takenAt.size(), 4u);
    // Per sample: a read of eight registers (8 + 21 characters) and of one (8 + 7) at 9600 bit/s.
    const std::int64_t perSample = takenAt[1] - takenAt[0];
    // Each frame's time is rounded up by itself: 8 characters take 8.3 ms and count as 9, 21 count
    // as 22, 7 count as 8. With the 2 in each sum that is 33 + 19 = 52 ms.
    EXPECT_EQ(perSample, (9 + 2 + 22) + (9 + 2 + 8));
    EXPECT_EQ(takenAt[3] - takenAt[2], perSample);
}

TEST_F(WatchTest, ADurationIsCoveredWholeAndNoRoundStartsAfterIt) {
    bus.add(1);
    watch({.stations = {1}, .interval = Milliseconds(1000), .duration = Milliseconds(5000)});
    // A round at 5000 would start just as the duration is over, so the one at 4000 is the last.
    EXPECT_EQ(takenAt, (std::vector<std::int64_t>{0, 1000, 2000, 3000, 4000}));
    EXPECT_EQ(clock.now(), 5000);  // the next watch starts where this one ends
}

TEST_F(WatchTest, AStopDuringTheRestOfTheDurationEndsTheWatchAtOnce) {
    bus.add(1);
    watch({.stations = {1}, .interval = Milliseconds(1000), .duration = Milliseconds(5000)},
          [&] { return clock.now() >= 4500; });
    // The stop turns true at 4500, after the fifth round's sample and before the duration ends at
    // 5000.
    EXPECT_EQ(samples.size(), 5u);
    EXPECT_LT(clock.now(), 4600);
}

TEST_F(WatchTest, AModuleThatStopsAnsweringGivesFailedSamplesAndTheWatchRecovers) {
    auto& module = bus.add(1);
    FakeTimer outage(clock, 2500);  // silent for the four requests after 2.5 s
    const auto connection = outage.Tick.subscribe([&] {
        module.silentFor = 2;
        // One outage only: the timer turns itself off at its first tick.
        outage.setEnabled(false);
    });
    outage.setEnabled(true);
    const auto tally =
        watch({.stations = {1}, .interval = Milliseconds(1000), .rounds = 6, .timeout = Milliseconds(200)});
    ASSERT_EQ(samples.size(), 6u);
    const std::vector<bool> failures{failed(samples[0]), failed(samples[1]), failed(samples[2]),
                                     failed(samples[3]), failed(samples[4]), failed(samples[5])};
    // The tick at 2500 falls between the rounds at 2000 and 3000, so the fourth and fifth samples
    // fail and the sixth, at 5000, is answered.
    EXPECT_EQ(failures, (std::vector<bool>{false, false, false, true, true, false}));
    EXPECT_EQ(std::get<Failure>(samples[3].result).text, "no reply from station 1 within 200 ms");
    EXPECT_EQ((tally.at(1)), (StationTally{6, 2, 0, 0}));
}

TEST_F(WatchTest, SeveralStationsEachHaveTheirSamplesAndTally) {
    bus.add(1);
    bus.add(5).breakCheck = true;
    bus.add(9).registers.erase(0x0005);  // refuses the module temperature
    const auto tally = watch({.stations = {1, 5, 9, 12},
                              .interval = Milliseconds(1000),
                              .rounds = 2,
                              .timeout = Milliseconds(100)});
    ASSERT_EQ(samples.size(), 8u);
    std::vector<int> order;
    for (const auto& s : samples) order.push_back(s.station);
    EXPECT_EQ(order, (std::vector<int>{1, 5, 9, 12, 1, 5, 9, 12}));
    // Two rounds give every station a first number of 2. The causes are then counted apart: no
    // reply in the second number (station 12, never added to the bus), a broken check in the
    // third, a refusal in the fourth.
    EXPECT_EQ((tally.at(1)), (StationTally{2, 0, 0, 0}));
    EXPECT_EQ((tally.at(5)), (StationTally{2, 0, 2, 0}));
    EXPECT_EQ((tally.at(9)), (StationTally{2, 0, 0, 2}));
    EXPECT_EQ((tally.at(12)), (StationTally{2, 2, 0, 0}));
    // A round slower than its interval would be followed at once; this one fits, so the next starts on time.
    EXPECT_EQ(takenAt[4], 1000);
}

TEST_F(WatchTest, AStopEndsTheWatchBetweenSamplesAndDuringThePause) {
    bus.add(1);
    bus.add(2);
    int asked = 0;
    // With neither rounds nor duration in the plan, it is the stop that ends this watch. It first
    // says true at its third call, when station 1 has its sample and station 2 has not been asked.
    watch({.stations = {1, 2}, .interval = Milliseconds(1000)},
          [&] { return ++asked > 2; });  // stops before the second station
    EXPECT_EQ(samples.size(), 1u);

    // The helper only appends, so the first watch's sample has to go before the next count.
    samples.clear();
    const auto start = clock.now();
    watch({.stations = {1}, .interval = Milliseconds(60000)}, [&] { return clock.now() - start > 1000; });
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_LT(clock.now() - start, 1100);  // the pause of a minute is cut short
}
