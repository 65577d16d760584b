/*
 * Checks Calibrate on a fake module: it reads temperatures until they settle, writes offsets that
 * bring the readings to their references, then reads again. Tests put sensor values in the fake's
 * temperature registers, and the fake adds the stored offset to a reading, so a written offset
 * shows in the next ones. Waiting runs on the fake clock and takes no real time. Temperatures,
 * offsets and references are in tenths of a degree.
 */
#include <gtest/gtest.h>

#include "client/FakeBus.h"
#include "commission/Calibration.h"

using namespace commission;

namespace {
class CalibrationTest : public ::testing::Test {
  protected:
    FakeClock clock;
    FakeClientClock clientClock{clock};
    FakeBus bus{clock};
    // A reference into the bus, so a fault set on it changes the module that answers `client`.
    FakeBus::Module& module = bus.add(1);
    client::ModuleClient client{bus, 1, client::Milliseconds(500)};

    // Sensor `channel` (from 0) measures `tenths`; the module holds `offset`.
    void sensor(int channel, Tenths tenths, Tenths offset = 0) {
        module.registers[registers::Temperatures.at(channel)] = static_cast<std::uint16_t>(tenths);
        module.registers[registers::Offsets.at(channel)] = static_cast<std::uint16_t>(offset);
    }
    Tenths offset(int channel) {
        // The register is unsigned: -7 is held as 65529, and the cast brings the sign back.
        return static_cast<Tenths>(module.registers[registers::Offsets.at(channel)]);
    }

    // For runs that must reach the channels: std::get throws if Calibrate ended with a Failure, so
    // a test that expects one calls Calibrate itself.
    std::vector<ChannelCalibration> calibrate(const CalibrationPlan& plan) {
        auto result = Calibrate(client, clientClock, plan);
        EXPECT_TRUE((std::holds_alternative<std::vector<ChannelCalibration>>(result)));
        return std::get<std::vector<ChannelCalibration>>(result);
    }
};
}  // namespace

TEST_F(CalibrationTest, NoisyChannelsAreBroughtToAnIceBathAndToABoilingPointFromTheirOffsets) {
    module.noise = 1;  // ±0.1 °C on every reading
    const struct {
        // The new offset is offsetBefore + reference - (sensor + offsetBefore). The old offset
        // drops out, which leaves reference - sensor: 0 - 3 = -3 in the third case.
        Tenths sensor, offsetBefore, reference, offsetAfter;
    } cases[] = {
        {7, 0, 0, -7},         // ice bath, reads 0.7
        {-4, 0, 0, 4},         // reads -0.4
        {3, -5, 0, -3},        // reads -0.2 with -0.5 held: the correction adds to it
        {992, 0, 1000, 8},     // calibrator at 100 °C
        {1013, 0, 1000, -13},  // the offset reaches -1.3
        {1003, -5, 1000, -3},  // reads 99.8 with -0.5 held: -0.3
    };
    CalibrationPlan plan;
    for (int i = 0; i < 6; ++i) {
        sensor(i, cases[i].sensor, cases[i].offsetBefore);
        plan.references[i] = cases[i].reference;
    }
    const auto results = calibrate(plan);
    ASSERT_EQ(results.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const ChannelCalibration& c = results[i];
        EXPECT_EQ(c.result, ChannelResult::Calibrated) << i;
        EXPECT_EQ(c.offsetBefore, cases[i].offsetBefore) << i;
        // The mean of noisy readings is within a tenth of the truth, so is the offset.
        EXPECT_NEAR(offset(i), cases[i].offsetAfter, 1) << i;
        EXPECT_EQ(c.offsetAfter, offset(i)) << i;
        EXPECT_NEAR(*c.before, cases[i].sensor + cases[i].offsetBefore, 1) << i;
        // Two errors add up here: the offset may be a tenth off, and the new readings have noise
        // of their own.
        EXPECT_NEAR(*c.after, cases[i].reference, 1.5) << i;
    }
    EXPECT_EQ(offset(6), 0);  // channels not asked for are left alone
}

TEST_F(CalibrationTest, ACorrectionBeyondTheLimitOrTheDocumentedOffsetsIsRefusedUnlessForced) {
    sensor(0, 1120);        // 12 °C off: a wrong type or wiring, more likely
    sensor(1, 1150, -100);  // reads 105.0 with -10.0 held: -15.0, outside the documented offsets
    CalibrationPlan plan;
    plan.references = {{0, 1000}, {1, 1000}};
    const auto refused = calibrate(plan);
    EXPECT_EQ(refused[0].result, ChannelResult::BeyondLimit);
    EXPECT_EQ(refused[0].correction, -120);
    EXPECT_EQ(refused[1].result, ChannelResult::OutsideDocumented);
    // The reading is 1150 - 100 = 1050, so the correction is just -50; its sum with the held -100
    // is what gets refused.
    EXPECT_EQ(refused[1].offsetBefore + refused[1].correction, -150);
    EXPECT_EQ(offset(0), 0);
    // Counts requests, since a register could not show a write of the value it already held.
    const auto writes = std::count_if(bus.requests.begin(), bus.requests.end(), [](const modbus::Request& r) {
        return r.function != modbus::Function::ReadHoldingRegisters;
    });
    EXPECT_EQ(writes, 0);

    // Forced, both are written: the register holds them.
    plan.force = true;
    // The first run wrote nothing, so this one starts from the same offsets and finds the same
    // corrections.
    const auto forced = calibrate(plan);
    EXPECT_EQ(forced[0].result, ChannelResult::Calibrated);
    EXPECT_EQ(offset(0), -120);
    EXPECT_EQ(forced[1].result, ChannelResult::Calibrated);
    EXPECT_EQ(offset(1), -150);
}

TEST_F(CalibrationTest, AFaultChannelIsReportedAndTheOthersCalibrated) {
    sensor(0, 5);
    // The fake passes this mark on without offset or noise, so it reaches the client intact.
    sensor(1, client::FaultMark);
    CalibrationPlan plan;
    plan.references = {{0, 0}, {1, 0}};
    const auto results = calibrate(plan);
    EXPECT_EQ(results[0].result, ChannelResult::Calibrated);
    EXPECT_EQ(results[1].result, ChannelResult::Fault);
    EXPECT_FALSE(results[1].before);
    EXPECT_EQ(offset(1), 0);
}

TEST_F(CalibrationTest, ReadingsThatNeverSettleEndAfterTheBoundedWaitWithNothingWritten) {
    // The noise comes from a generator with a fixed seed, so the readings repeat from one test run
    // to the next.
    module.noise = 10;  // ±1 °C
    sensor(0, 0);
    CalibrationPlan plan;
    plan.references = {{0, 0}};
    plan.stability.within = client::Milliseconds(20000);
    const auto results = calibrate(plan);
    EXPECT_EQ(results[0].result, ChannelResult::NotStable);
    // The wait must be used up in full, and overrun by less than 2 s.
    EXPECT_GE(clock.now(), 20000);
    EXPECT_LT(clock.now(), 22000);
    EXPECT_EQ(offset(0), 0);
}

TEST_F(CalibrationTest, AnOffsetThatIsNotReadBackOrDoesNotMoveTheReadingLeavesTheChannelUncalibrated) {
    // The first fault echoes the write but stores nothing, so the read-back differs. The second
    // stores the offset, which reads back right while the temperature stays at 20, so it takes the
    // new readings to reveal it.
    const struct {
        const char* name;
        std::function<void(FakeBus::Module&)> fault;
        ChannelResult result;
    } cases[] = {
        {"keeps its old offset", [](auto& m) { m.keepsOldValues = true; }, ChannelResult::Failed},
        {"readings ignore the offset", [](auto& m) { m.readingsIgnoreOffsets = true; },
         ChannelResult::OffTarget},
    };
    // Station 1 belongs to the fixture's module. Each case gets a station of its own, so the fault
    // of one cannot answer for the other.
    std::uint8_t station = 2;
    for (const auto& c : cases) {
        FakeBus::Module& m = bus.add(station);
        m.registers[registers::Temperatures.at(0)] = 20;
        c.fault(m);
        // The increment must come after bus.add(), so that this client talks to the module just
        // added.
        client::ModuleClient second{bus, station++, client::Milliseconds(500)};
        CalibrationPlan plan;
        plan.references = {{0, 0}};
        const auto results = std::get<std::vector<ChannelCalibration>>(Calibrate(second, clientClock, plan));
        EXPECT_EQ(results[0].result, c.result) << c.name;
        if (c.result == ChannelResult::Failed)
            EXPECT_EQ(results[0].failure->fault, client::Fault::ReadBackDiffers) << c.name;
        else
            EXPECT_EQ(results[0].after, 20) << c.name;
    }
}

TEST_F(CalibrationTest, AnOffsetWhoseWriteReplyWasLostIsReadBackAndReported) {
    sensor(0, 7);
    // The fake stores the value and then drops the reply: the client sees a timeout although the
    // offset has changed.
    module.losesWriteReplies = true;
    CalibrationPlan plan;
    plan.references = {{0, 0}};
    const auto results = calibrate(plan);
    EXPECT_EQ(results[0].result, ChannelResult::Failed);
    EXPECT_EQ(results[0].failure->fault, client::Fault::NoReply);
    EXPECT_EQ(results[0].attempted(), (ProfileValue{Key::Offset, 0, static_cast<std::uint16_t>(-7)}));
    ASSERT_TRUE(results[0].readBack);
    EXPECT_EQ(*results[0].readBack, std::vector<ProfileValue>{results[0].attempted()}) << "the write landed";
}

TEST_F(CalibrationTest, AModuleThatDoesNotAnswerEndsTheCalibration) {
    // One request is left unanswered and the next would get a reply, so the failure also shows
    // that the first is not repeated.
    module.silentFor = 1;
    CalibrationPlan plan;
    plan.references = {{0, 0}};
    const auto result = Calibrate(client, clientClock, plan);
    ASSERT_TRUE(std::holds_alternative<client::Failure>(result));
    EXPECT_EQ(std::get<client::Failure>(result).fault, client::Fault::NoReply);
}

TEST_F(CalibrationTest, ProgressTellsEveryReadingAndEachChannelOnceKnownThenWithItsResult) {
    sensor(0, 7);
    sensor(1, 1120);  // refused: its record is final before anything is written
    CalibrationPlan plan;
    plan.references = {{0, 0}, {1, 1000}};
    int readings = 0;
    std::vector<client::Milliseconds> left;
    // Holds copies, so the first record of channel 0 can still be checked as it stood before its
    // new reading.
    std::vector<std::pair<ChannelCalibration, bool>> told;
    const CalibrationProgress progress{
        [&](const client::PerChannel<client::Temperature>& t, client::Milliseconds wait) {
            ++readings;
            left.push_back(wait);
            // Channel 1 has no noise and keeps its offset of 0, so it shows 1120 before and after
            // channel 0 is written.
            EXPECT_EQ(t[1], 1120);
        },
        [&](const ChannelCalibration& c, bool done) { told.emplace_back(c, done); }};
    const auto result = Calibrate(client, clientClock, plan, progress);
    const auto& results = std::get<std::vector<ChannelCalibration>>(result);

    const auto temperatureReads =
        std::count_if(bus.requests.begin(), bus.requests.end(), [](const modbus::Request& r) {
            return r.function == modbus::Function::ReadHoldingRegisters &&
                   r.address == registers::Temperatures.address;
        });
    EXPECT_EQ(readings, temperatureReads);
    EXPECT_GE(readings, 2 * plan.stability.samples) << "before and after the write";
    // The wait left counts down from the longest wait, reading by reading.
    EXPECT_LE(left.front(), plan.stability.within);
    // The first reading must come before a full interval has gone by.
    EXPECT_GT(left.front(), plan.stability.within - plan.stability.interval);
    EXPECT_LT(left[1], left[0]);
    // Channel 0 is told twice, after its write and after its new readings; channel 1 once, with
    // its refusal.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].first.channel, 0);
    EXPECT_FALSE(told[0].second) << "written, its new reading still to come";
    EXPECT_EQ(told[0].first.offsetAfter, -7);
    EXPECT_FALSE(told[0].first.after);
    EXPECT_EQ(told[1].first.channel, 1);
    EXPECT_TRUE(told[1].second);
    EXPECT_EQ(told[1].first.result, ChannelResult::BeyondLimit);
    EXPECT_EQ(told[2].first.channel, 0);
    EXPECT_TRUE(told[2].second);
    EXPECT_EQ(told[2].first.result, ChannelResult::Calibrated);
    EXPECT_EQ(told[2].first.after, results[0].after);
}
