/*
 * Checks the drift, fixing, failing and noise of Sensors at made-up time points, without waiting
 * for a real clock. at turns seconds into time points, courses samples the channels once a second,
 * and noisy repeats one channel's reading at a single moment. Objects built with equal or
 * different seeds are then compared, to show what depends on the seed and what a setting on one
 * channel does to the rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "Sensors.h"

namespace sim {
namespace {

const TimePoint Start{};

TimePoint at(double seconds) {
    return Start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The readings of every sensor, once a second; time only moves forward.
using Courses = std::array<std::vector<std::int16_t>, Sensors::Count>;
Courses courses(Sensors& sensors, int seconds) {
    Courses values;
    // Both ends are included: 200 seconds give 201 readings per channel.
    for (int s = 0; s <= seconds; ++s)
        for (int sensor = 0; sensor < Sensors::Count; ++sensor)
            values[sensor].push_back(sensors.reading(sensor, at(s)));
    return values;
}

TEST(Sensors, DriftSlowlyNearAPlausibleStart) {
    Sensors sensors(42, Start);
    const Courses all = courses(sensors, 3600);
    for (int sensor = 0; sensor < Sensors::Count; ++sensor) {
        const auto& values = all[sensor];
        // The own sensor starts in a band of its own, 300 to 349, the others between 200 and 299,
        // limits included.
        const int low = sensor == Sensors::Own ? 300 : 200, high = sensor == Sensors::Own ? 349 : 299;
        EXPECT_GE(values[0], low);
        EXPECT_LE(values[0], high);
        bool moved = false;
        for (std::size_t s = 1; s < values.size(); ++s) {
            // Two bounds at once: at most 2 from one second to the next, and at most 20 from the
            // first reading over the whole hour.
            EXPECT_LE(std::abs(values[s] - values[s - 1]), 2) << "sensor " << sensor << " at " << s << " s";
            EXPECT_LE(std::abs(values[s] - values[0]), 20) << "sensor " << sensor << " at " << s << " s";
            moved = moved || values[s] != values[0];
        }
        EXPECT_TRUE(moved) << "sensor " << sensor;
    }
}

TEST(Sensors, ReadingsDependOnSeedAndTimeOnly) {
    Sensors often(7, Start), seldom(7, Start), other(8, Start);
    // Read one every second, the other only at the end: the same course.
    courses(often, 99);
    // 100.5 s lies after the last sample at 99 s, so time still moves forward for the sensors read
    // often.
    for (int sensor = 0; sensor < Sensors::Count; ++sensor)
        EXPECT_EQ(often.reading(sensor, at(100.5)), seldom.reading(sensor, at(100.5))) << "sensor " << sensor;
    Sensors again(7, Start);
    EXPECT_NE(courses(again, 300), courses(other, 300));
}

TEST(Sensors, FixedSensorStaysAndLeavesTheOthersAlone) {
    // Equal seeds, so a difference in another channel could come only from fixing channel 2.
    Sensors fixed(3, Start), free(3, Start);
    fixed.fix(2, -32);
    const Courses withFixed = courses(fixed, 200), allFree = courses(free, 200);
    EXPECT_EQ(withFixed[2], std::vector<std::int16_t>(201, -32));
    for (int sensor : {0, 1, 3, 4, 5, 6, 7, Sensors::Own})
        EXPECT_EQ(withFixed[sensor], allFree[sensor]) << sensor;
}

TEST(Sensors, FailedSensorReadsTheFaultValueUntilMended) {
    Sensors sensors(3, Start);
    // Fixed before it fails: once mended, the sensor must show 315 again, so failing may not
    // overwrite the fixed value.
    sensors.fix(Sensors::Own, 315);
    sensors.setFailed(Sensors::Own, true);
    EXPECT_EQ(sensors.reading(Sensors::Own, at(1)), Sensors::FaultValue);
    EXPECT_TRUE(sensors.failed(Sensors::Own));
    sensors.setFailed(Sensors::Own, false);
    EXPECT_EQ(sensors.reading(Sensors::Own, at(2)), 315);
}

// Many readings of a fixed channel with noise, at one moment.
std::vector<std::int16_t> noisy(Sensors& sensors, int channel, int count) {
    std::vector<std::int16_t> values;
    for (int i = 0; i < count; ++i) values.push_back(sensors.reading(channel, at(5)));
    return values;
}

TEST(Sensors, NoiseSpreadsReadingsOverItsWholeRangeAndNoFurther) {
    Sensors sensors(5, Start);
    sensors.fix(0, 1000);
    sensors.setNoise(0, 3);
    const auto values = noisy(sensors, 0, 2000);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // 1000 with noise 3 can give 997 to 1003. Both ends must turn up among the 2000 readings, and
    // the mean must stay near the middle.
    EXPECT_EQ(*low, 997);
    EXPECT_EQ(*high, 1003);
    const double mean =
        std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    EXPECT_NEAR(mean, 1000.0, 0.3);
    // The other channels, fixed alike but without noise, keep their value.
    sensors.fix(1, 1000);
    EXPECT_EQ(noisy(sensors, 1, 50), std::vector<std::int16_t>(50, 1000));
}

TEST(Sensors, NoiseRepeatsWithTheSeedAndLeavesTheDriftAlone) {
    Sensors first(5, Start), again(5, Start), other(6, Start), quiet(5, Start);
    for (Sensors* s : {&first, &again, &other}) s->setNoise(0, 5);
    // Both objects are read equally often at the same moment, so their noise must agree reading by
    // reading, not just in its range.
    EXPECT_EQ(noisy(first, 0, 100), noisy(again, 0, 100));
    EXPECT_NE(noisy(first, 0, 100), noisy(other, 0, 100));
    // A drifting channel with noise stays within its noise of the same channel's course without.
    for (int s = 6; s < 300; ++s)
        EXPECT_LE(std::abs(first.reading(0, at(s)) - quiet.reading(0, at(s))), 5) << s << " s";
    // The fault value must come out exact, with no noise added to it.
    first.setFailed(0, true);
    EXPECT_EQ(first.reading(0, at(301)), Sensors::FaultValue);
}

}  // namespace
}  // namespace sim
