/*
 * Checks which modules on a simulated bus take a request, how their identifiers stay apart and
 * what colliding replies put on the line. `at` builds module setups from line settings, a
 * predicate such as `at9600` gives the reason a module cannot hear the client, and `stations`
 * turns the module indices from `take` into station numbers for comparison. A change to
 * `bus[i].plugged` counts from the next `take` on, so the order of the steps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "Bus.h"

namespace sim {
namespace {

const TimePoint PowerOn{};

std::vector<ModuleSetup> at(const std::vector<CommSettings>& settings) {
    std::vector<ModuleSetup> setups;
    for (const CommSettings& comm : settings) {
        ModuleSetup setup;
        setup.comm = comm;
        // Modules at different stations get different seeds; two modules at one station share
        // theirs.
        setup.seed = comm.station;
        setups.push_back(setup);
    }
    return setups;
}

// A client at 9600 bit/s: modules at other speeds do not hear it.
std::string at9600(const CommSettings& module) { return baudRate(module) == 9600 ? "" : "deaf"; }

std::vector<std::uint16_t> stations(const Bus& bus, const Bus::Takers& takers) {
    std::vector<std::uint16_t> found;
    for (std::size_t module : takers.modules) found.push_back(bus[module].module.active().station);
    return found;
}

TEST(Bus, EachRequestIsTakenByTheModulesThatHearItAtItsStation) {
    const CommSettings fast{7, 6, 0, 0};  // 19200 bit/s
    Bus bus(at({{9, 5, 0, 0}, {1, 5, 0, 0}, fast, {5, 5, 0, 0}}), PowerOn);
    // Index 3 is station 5: indices follow the order of the setups, not the station numbers.
    bus[3].plugged = false;
    const struct {
        std::uint8_t station;
        std::vector<std::uint16_t> takers;
        const char* why;
    } cases[] = {
        {1, {1}, ""},
        {9, {9}, ""},
        {0, {1}, ""},  // the lowest station that hears it, whatever the order on the bus
        {2, {}, "for station 2"},
        {7, {}, "deaf"},
        {5, {}, "station 5 is unplugged"},
    };
    for (const auto& c : cases) {
        const Bus::Takers takers = bus.take(c.station, at9600);
        EXPECT_EQ(stations(bus, takers), c.takers) << int{c.station};
        EXPECT_EQ(takers.why, c.why) << int{c.station};
    }
    // Station 0 is taken by the lowest of those that hear it and are plugged in.
    bus[1].plugged = false;
    // Stations 1 and 5 are unplugged and 7 is deaf at 9600 bit/s, which leaves 9.
    EXPECT_EQ(stations(bus, bus.take(0, at9600)), std::vector<std::uint16_t>{9});
    bus[3].plugged = true;
    EXPECT_EQ(stations(bus, bus.take(0, at9600)), std::vector<std::uint16_t>{5});
    // This predicate turns no module away, so station 7 competes as well, and 5 is still lower.
    EXPECT_EQ(stations(bus, bus.take(0, [](const CommSettings&) { return ""; })),
              std::vector<std::uint16_t>{5});
    EXPECT_EQ(bus.take(0, [](const CommSettings&) { return "deaf"; }).why, "deaf");
}

TEST(Bus, ModulesAtOneStationAllTakeItsRequests) {
    Bus bus(at({{3, 5, 0, 0}, {4, 5, 0, 0}, {3, 5, 0, 0}}), PowerOn);
    EXPECT_EQ(bus.at(3), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(bus.take(3, at9600).modules, (std::vector<std::size_t>{0, 2}));
    // Station 0 picks a single module even when two share the lowest station: index 0, not index
    // 2.
    EXPECT_EQ(bus.take(0, at9600).modules, (std::vector<std::size_t>{0}));
}

TEST(Bus, IdentifiersStayDistinctThroughPowerCycles) {
    // Same seeds: each module would draw the same identifiers as the others.
    std::vector<ModuleSetup> setups = at({{1, 5, 0, 0}, {2, 5, 0, 0}, {3, 5, 0, 0}});
    for (ModuleSetup& setup : setups) setup.seed = 42;
    Bus bus(setups, PowerOn);
    for (int cycle = 0; cycle < 50; ++cycle) {
        std::set<std::uint16_t> identifiers;
        for (std::size_t i = 0; i < bus.size(); ++i) identifiers.insert(bus[i].module.identifier());
        ASSERT_EQ(identifiers.size(), bus.size()) << "cycle " << cycle;
        // Modules power up in turn, 0, 1, 2, 0 and so on. The one that draws anew has to avoid the
        // identifiers the other two still hold.
        bus.powerUp(static_cast<std::size_t>(cycle) % bus.size(), PowerOn);
    }
}

TEST(Bus, CollidingRepliesDriveTheLineToTheAndOfTheirBits) {
    EXPECT_EQ(Bus::collide({{0x09, 0x03, 0x02, 0x00, 0x01}}), (Bytes{0x09, 0x03, 0x02, 0x00, 0x01}));
    // 0xF3 & 0x3F is 0x33 and 0x0F & 0xF0 is 0x00. The shorter reply has ended by the fourth byte,
    // so 0x55 passes unchanged.
    EXPECT_EQ(Bus::collide({{0x09, 0xF3, 0x0F}, {0x09, 0x3F, 0xF0, 0x55}}), (Bytes{0x09, 0x33, 0x00, 0x55}));
}

}  // namespace
}  // namespace sim
