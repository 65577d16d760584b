#include <gtest/gtest.h>

#include "client/FakeBus.h"
#include "client/Scan.h"

using namespace client;

namespace {
class FakePorts final : public PortOpener {
  public:
    std::map<std::string, FakeBus*> buses;
    std::variant<std::unique_ptr<Transport>, std::string> open(const std::string& port) override {
        if (!buses.count(port)) return port + " does not exist";
        return std::unique_ptr<Transport>(new Borrowed(*buses[port]));
    }

  private:
    struct Borrowed final : Transport {
        explicit Borrowed(FakeBus& bus) : bus(bus) {}
        bool setLine(const LineSettings& line) override { return bus.setLine(line); }
        Answer transact(const modbus::Request& r, Milliseconds wait) override {
            return bus.transact(r, wait);
        }
        FakeBus& bus;
    };
};

std::vector<std::uint8_t> stations(int first, int last) {
    std::vector<std::uint8_t> all;
    for (int s = first; s <= last; ++s) all.push_back(static_cast<std::uint8_t>(s));
    return all;
}

class ScanTest : public ::testing::Test {
  protected:
    FakeClock clock;
    FakeBus com1{clock}, com2{clock};
    FakePorts ports;
    std::vector<Hit> hits;
    std::vector<int> steps;

    ScanTest() { ports.buses = {{"COM1", &com1}, {"COM2", &com2}}; }

    ScanTally scan(const ScanPlan& plan) {
        return Scan(
            ports, plan, [&](const Hit& h) { hits.push_back(h); },
            [&](const ScanStep& s) { steps.push_back(s.done); }, [] { return false; });
    }
};
}  // namespace

TEST_F(ScanTest, ProbeWaitComesFromTheCharacterTime) {
    EXPECT_EQ(ProbeWait({9600}), Milliseconds(24));
    EXPECT_EQ(ProbeWait({1200}), Milliseconds(50));
    EXPECT_EQ(ProbeWait({115200}), Milliseconds(21));
}

TEST_F(ScanTest, ABusOfDeadAddressesAt9600GoesByInWellUnderAMinute) {
    const auto tally = scan({.ports = {"COM1"}, .lines = {{9600}}, .stations = stations(1, 247)});
    EXPECT_EQ(tally.probes, 247);
    EXPECT_TRUE(hits.empty());
    // Each probe: its 8 characters on the line and the wait.
    EXPECT_EQ(clock.now(), 247 * (9 + 24));
    EXPECT_LT(clock.now(), 10000);
}

TEST_F(ScanTest, FindsEveryModuleAtItsOwnSettingsWithItsIdentifier) {
    com1.add(1);
    com1.add(5, {19200, Parity::None, StopBits::Two});
    com2.add(9, {1200});
    const std::vector<LineSettings> lines{{1200}, {9600}, {19200}, {19200, Parity::None, StopBits::Two}};
    const auto tally = scan({.ports = {"COM1", "COM2", "COM3"}, .lines = lines, .stations = stations(1, 10)});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].port, "COM1");
    EXPECT_EQ(hits[0].line, LineSettings{9600});
    EXPECT_EQ(hits[0].station, 1);
    EXPECT_EQ(hits[0].identifier, 0x1001);
    EXPECT_EQ(hits[1].station, 5);
    EXPECT_EQ(hits[1].line, (LineSettings{19200, Parity::None, StopBits::Two}));
    EXPECT_EQ(hits[2].port, "COM2");
    EXPECT_EQ(hits[2].station, 9);
    EXPECT_EQ(hits[2].line, LineSettings{1200});
    EXPECT_EQ(tally.probes, 2 * 4 * 10);
    EXPECT_EQ(tally.problems, (std::vector<ScanProblem>{{"COM3", "COM3 does not exist", std::nullopt}}));
    // Progress counts every probe of the plan, those of the port that did not open included.
    EXPECT_EQ(steps.size(), 80u);
    EXPECT_EQ(steps.back(), 79);
}

TEST_F(ScanTest, SettingsThePortRefusesAreSkippedAndSaid) {
    com1.add(1);
    com1.refusedParities = {Parity::Even};
    const auto tally =
        scan({.ports = {"COM1"}, .lines = {{9600, Parity::Even}, {9600}}, .stations = stations(1, 3)});
    EXPECT_EQ(tally.probes, 3);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(tally.problems, (std::vector<ScanProblem>{{"COM1", {}, LineSettings{9600, Parity::Even}}}));
}

TEST_F(ScanTest, AnyStationIsOneProbePerSettingAndNamesTheStationThatAnswered) {
    com1.add(17, {38400});
    const auto tally = scan({.ports = {"COM1"}, .lines = {{9600}, {38400}}, .stations = {0}});
    EXPECT_EQ(tally.probes, 2);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].station, 17);
    EXPECT_EQ(com1.requests[1], modbus::Read(0, 0x0000, 5));
    EXPECT_EQ(com1.requests[2], modbus::Read(17, 0x0021, 1));
}

TEST_F(ScanTest, AGivenWaitReplacesTheDerivedOne) {
    scan({.ports = {"COM1"}, .lines = {{9600}}, .stations = stations(1, 10), .wait = Milliseconds(100)});
    EXPECT_EQ(clock.now(), 10 * (9 + 100));
}

namespace {
// A port whose stations answer as the test says: each request by its station.
class ScriptedPorts final : public PortOpener {
  public:
    using Station = std::function<Answer(const modbus::Request&)>;
    std::map<std::uint8_t, Station> stations;

    std::variant<std::unique_ptr<Transport>, std::string> open(const std::string&) override {
        return std::unique_ptr<Transport>(new Port(stations));
    }

  private:
    struct Port final : Transport {
        explicit Port(const std::map<std::uint8_t, Station>& stations) : stations(stations) {}
        bool setLine(const LineSettings&) override { return true; }
        Answer transact(const modbus::Request& r, Milliseconds) override {
            const auto it = stations.find(r.station);
            return it == stations.end() ? Answer(Timeout{}) : it->second(r);
        }
        const std::map<std::uint8_t, Station>& stations;
    };
};
}  // namespace

TEST(ScanFindings, StationsThatAnswerButNotAsAModuleAreListedWithWhatTheyShowed) {
    ScriptedPorts ports;
    const auto module = [](std::uint16_t id) {
        return [id](const modbus::Request& r) {
            const std::uint16_t value = r.address == 0x0021 ? id : std::uint16_t{r.station};
            return Answer(modbus::Values{r.station, {value}});
        };
    };
    ports.stations[2] = module(0x1002);
    ports.stations[3] = [](const modbus::Request& r) { return Answer(modbus::Exception{r.station, 0x0B}); };
    ports.stations[4] = [](const modbus::Request&) { return Answer(modbus::NotAReply::BadCheck); };
    // Two modules at station 5: the probe reads their station address alike, their identifiers collide.
    ports.stations[5] = [](const modbus::Request& r) {
        if (r.address == 0x0021) return Answer(modbus::NotAReply::BadCheck);
        return Answer(modbus::Values{5, {5}});
    };
    std::vector<Hit> hits;
    const auto tally = Scan(
        ports, {.ports = {"COM1"}, .lines = {{9600}}, .stations = stations(1, 6)},
        [&](const Hit& h) { hits.push_back(h); }, [](const ScanStep&) {}, [] { return false; });
    const struct {
        std::uint8_t station;
        Seen seen;
        std::optional<std::uint16_t> identifier;
        std::optional<std::uint8_t> exception;
        std::optional<modbus::NotAReply> why;
    } expected[] = {
        {2, Seen::Module, 0x1002, {}, {}},
        {3, Seen::Exception, {}, 0x0B, {}},
        {4, Seen::BadReply, {}, {}, modbus::NotAReply::BadCheck},
        {5, Seen::Collision, {}, {}, modbus::NotAReply::BadCheck},
    };
    ASSERT_EQ(hits.size(), std::size(expected));
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].station, expected[i].station) << i;
        EXPECT_EQ(hits[i].seen, expected[i].seen) << i;
        EXPECT_EQ(hits[i].identifier, expected[i].identifier) << i;
        EXPECT_EQ(hits[i].exception, expected[i].exception) << i;
        EXPECT_EQ(hits[i].why, expected[i].why) << i;
        EXPECT_EQ(hits[i].port, "COM1") << i;
    }
    EXPECT_EQ(tally.hits, 1);
    EXPECT_EQ(tally.odd, 3);
}

// The time said before a scan is what it takes when nothing answers.
TEST_F(ScanTest, ThePlannedDurationIsWhatAScanOfSilenceTakes) {
    const ScanPlan plans[] = {
        {.ports = {"COM1"}, .lines = {{9600}}, .stations = stations(1, 247)},
        {.ports = {"COM1", "COM2"}, .lines = {{1200}, {19200, Parity::Even}, {115200}}, .stations = {0}},
        {.ports = {"COM2"}, .lines = {{4800}}, .stations = stations(1, 20), .wait = Milliseconds(100)},
    };
    for (const ScanPlan& plan : plans) {
        const std::int64_t start = clock.now();
        scan(plan);
        EXPECT_EQ(PlannedDuration(plan), Milliseconds(clock.now() - start)) << plan.lines.size();
    }
}
