/*
 * Runs RunBenchLine against fake modules plugged in and out at set times, and checks the report of
 * each visit and the final tally. Clock, client clock and bus share one fake time. A test plugs
 * its modules first, then calls run(), which gathers reports until the plan's count or the stop
 * time ends the line. Modules are added at station 1 and the first one present answers, so their
 * time windows must not overlap.
 */
#include <gtest/gtest.h>

#include "client/FakeBus.h"
#include "commission/BenchLine.h"

using namespace commission;

namespace {
Profile profile(const std::string& text) {
    // std::get throws if the profile is refused, so a bad `text` ends the test here.
    return std::get<Profile>(ParseProfile("[tmx810-profile]\nversion = 1\n" + text));
}

class BenchLineTest : public ::testing::Test {
  protected:
    FakeClock clock;
    FakeClientClock clientClock{clock};
    FakeBus bus{clock};

    // A module at its factory settings, on the bench from `from` to `until` (clock ms).
    FakeBus::Module& plugged(std::uint16_t identifier, std::int64_t from, std::int64_t until) {
        FakeBus::Module& m = bus.add(1);
        m.registers[registers::Identifier.address] = identifier;
        FakeBus::plug(m, from, until);
        return m;
    }

    // The fake clock's ms at a wall time of the client's clock.
    std::int64_t onTheClock(std::chrono::system_clock::time_point time) const {
        // Wall time less the fake clock's ms is the wall time at clock 0, so a module found 1500
        // ms into the run gives 1500.
        const auto start = clientClock.wallTime() - std::chrono::milliseconds(clock.now());
        return std::chrono::duration_cast<std::chrono::milliseconds>(time - start).count();
    }

    std::vector<BenchModule> run(const Profile& p, const BenchPlan& plan, std::int64_t stopAt) {
        std::vector<BenchModule> modules;
        // The tally stays in the fixture, so a test can read it after run() has returned the
        // reports.
        tally = RunBenchLine(
            bus, clientClock, p, plan, [&](const BenchModule& m) { modules.push_back(m); },
            [&] { return clock.now() >= stopAt; });
        return modules;
    }
    BenchTally tally;
};
}  // namespace

TEST_F(BenchLineTest, ThreeModulesInTurnOneOfThemTwiceEachAppliedOncePerVisit) {
    FakeBus::Module& a = plugged(0xA, 1000, 10000);
    FakeBus::Module& b = plugged(0xB, 12000, 40000);  // stays long after its apply
    FakeBus::Module& c = plugged(0xC, 42000, 50000);
    FakeBus::Module& again = plugged(0xB, 52000, 60000);  // the same module plugged in again
    const std::vector<BenchModule> modules =
        run(profile("[channels]\ntype1 = J\noffset2 = 0.4\n"), {}, 70000);

    ASSERT_EQ(modules.size(), 4u);
    const std::uint16_t expected[] = {0xA, 0xB, 0xC, 0xB};
    const std::int64_t pluggedAt[] = {1000, 12000, 42000, 52000};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(modules[i].report.identifier, expected[i]) << i;
        EXPECT_TRUE(modules[i].report.ok()) << int(modules[i].report.outcome);
        // type1 is channel 0 and offset2 is channel 1; 0.4 °C is written as 4 tenths.
        EXPECT_EQ(modules[i].report.written,
                  (std::vector<ProfileValue>{{Key::Type, 0, 1}, {Key::Offset, 1, 4}}));
        // Found within one poll of being plugged in.
        EXPECT_GE(onTheClock(modules[i].time), pluggedAt[i]) << i;
        EXPECT_LT(onTheClock(modules[i].time), pluggedAt[i] + 1000) << i;
    }
    for (FakeBus::Module* m : {&a, &b, &c, &again}) EXPECT_EQ(m->registers[registers::Types.at(0)], 1);
    const auto writes = std::count_if(bus.requests.begin(), bus.requests.end(), [](const modbus::Request& r) {
        return r.function != modbus::Function::ReadHoldingRegisters;
    });
    // Two values a visit over four visits; a second apply to `b` during its 28 s on the bench
    // would raise the count.
    EXPECT_EQ(writes, 4 * 2);
}

TEST_F(BenchLineTest, AModuleReaddressedOnTheBenchIsKnownByItsNewIdentifierAtStationZero) {
    FakeBus::Module& m = plugged(0xA, 0, 30000);
    BenchPlan plan;
    plan.waitAt.station = modbus::AnyStation;
    const std::vector<BenchModule> modules = run(profile("[line]\nstation = 5\n"), plan, 30000);
    // The fake's restart turns identifier 10 into 10 * 31 + 7 = 317; a single report shows that
    // this was not taken for a second module.
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].report.where(), Whereabouts::AtNew) << int(modules[0].report.outcome);
    EXPECT_NE(modules[0].report.identifierNow, modules[0].report.identifier);
    EXPECT_EQ(m.station, 5);
}

TEST_F(BenchLineTest, AtStationZeroEachReportNamesTheModulesOwnStation) {
    FakeBus::Module& m = plugged(0xA, 0, 20000);
    m.station = 9;
    // The fake answers as m.station, while a read of this register gives what is stored, so both
    // must say 9.
    m.registers[registers::StationAddress.address] = 9;
    BenchPlan plan;
    plan.waitAt.station = modbus::AnyStation;
    plan.count = 1;
    const std::vector<BenchModule> modules = run(profile("[channels]\ntype1 = J\n"), plan, 20000);
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].report.at.station, 9);
}

TEST_F(BenchLineTest, EndsAfterTheCountAndReportsFailuresWithoutTryingThemAgain) {
    // The refusing module stays until 20000, long enough for another try to show in the tally.
    plugged(0xA, 0, 20000).refusesWritesTo = {registers::Types.address};
    plugged(0xB, 21000, 40000);
    BenchPlan plan;
    plan.count = 2;
    const std::vector<BenchModule> modules = run(profile("[channels]\ntype1 = J\n"), plan, 1000000);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_FALSE(modules[0].report.ok());
    EXPECT_EQ(modules[0].report.failure->fault, client::Fault::Exception);
    EXPECT_TRUE(modules[1].report.ok());
    EXPECT_LT(clock.now(), 22000);  // ended with the second module, not at the stop
    EXPECT_EQ(tally.attempts, 2);
    EXPECT_EQ(tally.applied, 1);
    EXPECT_EQ(tally.failed, 1);
}
