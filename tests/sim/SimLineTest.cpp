// tmx810-sim driven as a client on a serial line drives it: mbpoll and raw frames on its pseudo-terminal.
#include <BuildSettings.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "sim/PtyClient.h"
#include "support/SimProcess.h"

// POSIX leaves this declaration to the program. It hands the test's own environment, PATH
// included, to the spawned socat.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Modbus sends a register high byte first: 0x0258 goes out as 02 58.
std::uint8_t hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t lo(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Function 3, eight bytes with the CRC: read(1, 0x0028, 1) is 01 03 00 28 00 01 and two CRC bytes.
// The system calls in this file are written with a leading ::, which keeps ::read apart from this
// function.
Frame read(std::uint8_t station, std::uint16_t first, std::uint16_t count) {
    return withCrc({station, 0x03, hi(first), lo(first), hi(count), lo(count)});
}
// Function 6. A module that accepts the write answers with the same frame, so tests compare the
// reply with the request itself.
Frame writeOne(std::uint8_t station, std::uint16_t address, std::uint16_t value) {
    return withCrc({station, 0x06, hi(address), lo(address), hi(value), lo(value)});
}

// status is the exit code, or -1 when the command could not be started or was ended by a signal.
struct Outcome {
    int status;
    std::string output;
};

// Runs a shell command line, its standard error with its standard output.
Outcome run(const std::string& command) {
    Outcome result{-1, {}};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char chunk[1024];
    // Reads to the end of the output before pclose waits for the command, which could otherwise
    // block on a full pipe.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) result.output.append(chunk, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// mbpoll on the module's device: station 1, registers counted from 0, one poll; with values, a write
// (mbpoll takes 16-bit registers as unsigned).
Outcome mbpoll(const SimProcess& sim, const std::string& options, const std::string& writeValues = "") {
    // The values to write come last, after the device, and an empty string there leaves a plain
    // poll.
    return run("mbpoll -m rtu -b 9600 -P none -a 1 -0 -1 -o 1 " + options + " " + sim.device() + " " +
               writeValues);
}

// The values mbpoll printed, by register: "[40]: 	65504 (-32)" gives 40 -> -32.
std::map<int, int> values(const Outcome& polled) {
    std::map<int, int> found;
    // Group 3 is the signed value in brackets and may be absent; group 2, the plain number, is
    // used then. Output without a bracketed register number does not match and is skipped.
    const std::regex line(R"(\[(\d+)\]:\s+(-?\d+)(?: \((-?\d+)\))?)");
    for (std::sregex_iterator it(polled.output.begin(), polled.output.end(), line), end; it != end; ++it)
        found[std::stoi((*it)[1])] = std::stoi((*it)[(*it)[3].matched ? 3 : 2]);
    return found;
}

TEST(SimWithMbpoll, ReadsTheEightTemperatures) {
    // Registers hold tenths of a degree: 23.5 is read back as 235 and 1000.1 as 10001. Channel 1
    // is register 40, or 0x0028.
    SimProcess sim({"--temps", "23.5,-3.2,25,0,0.5,-0.5,100,1000.1"});
    const Outcome polled = mbpoll(sim, "-r 40 -c 8");
    ASSERT_EQ(polled.status, 0) << polled.output;
    EXPECT_EQ(values(polled),
              (std::map<int, int>{
                  {40, 235}, {41, -32}, {42, 250}, {43, 0}, {44, 5}, {45, -5}, {46, 1000}, {47, 10001}}));
}

TEST(SimWithMbpoll, TypeAndOffsetAreWrittenAndReadBackAndTheOffsetShowsInTheTemperature) {
    SimProcess sim({"--temps", "20"});
    ASSERT_EQ(mbpoll(sim, "-r 602", "6").status, 0);      // channel 3: E
    // 65521 is 65536 - 15, the unsigned form of -15 tenths.
    ASSERT_EQ(mbpoll(sim, "-r 502", "65521").status, 0);  // channel 3: -1.5 °C
    EXPECT_EQ(
        values(mbpoll(sim, "-r 600 -c 8")),
        (std::map<int, int>{{600, 0}, {601, 0}, {602, 6}, {603, 0}, {604, 0}, {605, 0}, {606, 0}, {607, 0}}));
    EXPECT_EQ(values(mbpoll(sim, "-r 502")), (std::map<int, int>{{502, -15}}));
    // Channel 3 is register 42: 200 - 15 = 185. Its neighbours show that the offset reaches no
    // other channel.
    EXPECT_EQ(values(mbpoll(sim, "-r 41 -c 3")), (std::map<int, int>{{41, 200}, {42, 185}, {43, 200}}));
    // Eight offsets at once (function 16).
    ASSERT_EQ(mbpoll(sim, "-r 500", "1 2 3 4 5 6 7 65528").status, 0);
    // The new offsets replace the old: channel 3 is at 200 + 3, no longer 185. 65528 stands for
    // -8, so channel 8 reads 192.
    EXPECT_EQ(values(mbpoll(sim, "-r 40 -c 8")),
              (std::map<int, int>{
                  {40, 201}, {41, 202}, {42, 203}, {43, 204}, {44, 205}, {45, 206}, {46, 207}, {47, 192}}));
}

TEST(SimWithMbpoll, RefusedValueIsAnExceptionAndChangesNothing) {
    SimProcess sim;
    const Outcome refused = mbpoll(sim, "-r 600", "8");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("Illegal data value"), std::string::npos) << refused.output;
    // The register still holds 0, so the refused 8 was not stored.
    EXPECT_EQ(values(mbpoll(sim, "-r 600")), (std::map<int, int>{{600, 0}}));
}

TEST(SimOnRawFrames, RequestToAddressZeroIsAnsweredFromTheModulesOwnAddress) {
    SimProcess sim({"--address", "17", "--baud", "19200"});
    PtyClient client(sim.device(), 19200);
    // The search probe: five registers from 0x0000 at station 0.
    const Frame probe{0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x84, 0x18};
    // Station 17 is 0x11. Ten data bytes carry registers 0 to 4: the address 17 is in register 1,
    // and the 6 in register 3 is the code for 19200 bit/s.
    EXPECT_EQ(client.ask(probe), withCrc({0x11, 0x03, 0x0A, 0, 0, 0, 17, 0, 0, 0, 6, 0, 0}));
    // The echo differs from the request in its station byte, 17 instead of 0, and so in its CRC
    // too.
    EXPECT_EQ(client.ask(writeOne(0, 0x0258, 2)), writeOne(17, 0x0258, 2));
}

TEST(SimOnRawFrames, OtherStationsGetNoReplyAndDoNotDisturbTheNextRequest) {
    SimProcess sim({"--temps", "21"});
    PtyClient client(sim.device(), 9600);
    // An empty frame means silence. The wait for it runs its full length, so tests that expect
    // none shorten the timeout.
    EXPECT_EQ(client.ask(read(2, 0x0028, 1), 500ms), Frame{});
    // 0x00D2 is 210, or 21.0 °C.
    EXPECT_EQ(client.ask(read(1, 0x0028, 1)), withCrc({0x01, 0x03, 0x02, 0x00, 0xD2}));
    EXPECT_TRUE(sim.waitForLog("no reply: for station 2"));
}

TEST(SimOnRawFrames, RegisterOutsideTheMapGetsException02) {
    SimProcess sim;
    PtyClient client(sim.device(), 9600);
    // An exception reply repeats the function with its top bit set, 0x03 becoming 0x83, followed
    // by the exception code.
    EXPECT_EQ(client.ask(read(1, 0x0100, 1)), withCrc({0x01, 0x83, 0x02}));
    // Register 0x0028 exists, but function 4 is refused with code 01, illegal function.
    EXPECT_EQ(client.ask(withCrc({0x01, 0x04, 0x00, 0x28, 0x00, 0x01})), withCrc({0x01, 0x84, 0x01}));
}

TEST(SimOnRawFrames, RequestItCannotParseGetsNoReplyButALogLine) {
    SimProcess sim;
    PtyClient client(sim.device(), 9600);
    Frame bad = read(1, 0x0028, 1);
    // Inverts the last CRC byte, 0x02 becoming the FD in the log line below.
    bad.back() ^= 0xFF;
    EXPECT_EQ(client.ask(bad, 500ms), Frame{});
    EXPECT_TRUE(sim.waitForLog("rx 01 03 00 28 00 01 04 FD -- no reply: Invalid CRC"));
    EXPECT_EQ(client.ask(Frame{0x01, 0x03, 0x00}, 500ms), Frame{});
    EXPECT_TRUE(sim.waitForLog("incomplete frame"));
    // A frame this long is logged by its size instead of byte by byte.
    EXPECT_EQ(client.ask(Frame(4000, 0x01), 500ms), Frame{});
    EXPECT_TRUE(sim.waitForLog("rx 4000 bytes, longer than any frame -- no reply"));
    // A good request is answered after the three bad ones, so nothing of them may be left in front
    // of it.
    EXPECT_EQ(client.ask(read(1, 0x0001, 1)), withCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
}

// module holds the simulator's arguments. An empty list means its defaults, which the Matching
// case shows to be 9600 bit/s with one stop bit.
struct LineCase {
    const char* name;
    std::vector<std::string> module;
    int clientBaud;
    bool clientTwoStopBits;
    bool answered;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the bytes
// of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SimLineSettings : public ::testing::TestWithParam<LineCase> {};

TEST_P(SimLineSettings, RequestIsAnsweredOnlyAtTheModulesSpeedAndStopBits) {
    const LineCase& c = GetParam();
    SimProcess sim(c.module);
    PtyClient client(sim.device(), c.clientBaud, c.clientTwoStopBits);
    // A pseudo-terminal carries bytes whatever speed is set on it, so silence on a mismatch comes
    // from the module comparing settings, not from garbled data.
    const Frame reply = client.ask(read(1, 0x0001, 1), 700ms);
    if (c.answered)
        EXPECT_EQ(reply, withCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
    else
        EXPECT_EQ(reply, Frame{});
}

// Each mismatch is tried in both directions, client ahead and module ahead. PtyClient sets no
// parity, so the last case has a client without parity answered by a module with even parity.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimLineSettings,
    ::testing::Values(LineCase{"Matching", {}, 9600, false, true},
                      LineCase{"FasterClient", {}, 19200, false, false},
                      LineCase{"SlowerClient", {"--baud", "19200"}, 9600, false, false},
                      LineCase{"ClientWithTwoStopBits", {}, 9600, true, false},
                      LineCase{"ModuleWithTwoStopBits", {"--stop-bits", "2"}, 9600, false, false},
                      LineCase{
                          "BothWithTwoStopBits", {"--stop-bits", "2", "--baud", "38400"}, 38400, true, true},
                      LineCase{"OneAndAHalfTakesTwo", {"--stop-bits", "1.5"}, 9600, true, true},
                      LineCase{"ParityIsNotSeenOnAPty", {"--parity", "even"}, 9600, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimOnRawFrames, RestartTakesTheNewLineSettingsAndStationIntoUse) {
    SimProcess sim;
    PtyClient client(sim.device(), 9600);
    // Station 9, speed code 6 for 19200 bit/s, and the stop bits register set to 2. setLine and
    // the last read below use these same values.
    for (const Frame& write : {writeOne(1, 0x0001, 9), writeOne(1, 0x0003, 6), writeOne(1, 0x0022, 2)})
        ASSERT_EQ(client.ask(write), write);
    // Stored, not yet in use.
    EXPECT_EQ(client.ask(read(1, 0x0000, 5)), withCrc({0x01, 0x03, 0x0A, 0, 0, 0, 9, 0, 0, 0, 6, 0, 0}));
    const Frame restart = writeOne(1, 0x0025, build::RestartCode);
    // The restart is still acknowledged by station 1 at the old speed.
    EXPECT_EQ(client.ask(restart), restart);
    EXPECT_EQ(client.ask(read(1, 0x0001, 1), 500ms), Frame{});
    // The client follows on its open descriptor; the device is not opened again.
    client.setLine(19200, true);
    EXPECT_EQ(client.ask(read(9, 0x0001, 1)), withCrc({0x09, 0x03, 0x02, 0x00, 0x09}));
}

TEST(SimOnRawFrames, CommunicationResetWithinTwoSecondsOfPowerUpIsApplied) {
    // Speed, address and stop bits all differ from the defaults, so the reads at the end can tell
    // that each was reset.
    SimProcess sim({"--baud", "19200", "--address", "7", "--stop-bits", "2"});
    PtyClient client(sim.device(), 19200, true);
    sim.powerCycle();  // the window opens now, whatever the start took
    const Frame reset = writeOne(7, 0x0109, build::ResetCode);
    // The acknowledgement still comes from station 7 at 19200 bit/s with two stop bits.
    EXPECT_EQ(client.ask(reset), reset);
    EXPECT_EQ(client.ask(read(7, 0x0001, 1), 500ms), Frame{});
    // The omitted argument also brings the client back to one stop bit.
    client.setLine(9600);
    // Back to address 1 and speed code 5, which is 9600 bit/s.
    EXPECT_EQ(client.ask(read(1, 0x0000, 5)), withCrc({0x01, 0x03, 0x0A, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0}));
    EXPECT_EQ(client.ask(read(1, 0x0022, 2)), withCrc({0x01, 0x03, 0x04, 0, 0, 0, 0}));
}

TEST(SimOnRawFrames, CommunicationResetLaterThanTwoSecondsIsIgnored) {
    const auto started = Clock::now();
    SimProcess sim({"--baud", "19200", "--address", "7"});
    PtyClient client(sim.device(), 19200);
    std::this_thread::sleep_until(started + 2500ms);
    // A write that takes effect is echoed, so the silence here already shows the refusal. The read
    // at the end confirms that station 7 is still at 19200 bit/s.
    EXPECT_EQ(client.ask(writeOne(0, 0x0109, build::ResetCode), 700ms), Frame{});
    EXPECT_TRUE(sim.waitForLog("communication reset ignored"));
    EXPECT_EQ(client.ask(read(7, 0x0001, 1)), withCrc({0x07, 0x03, 0x02, 0x00, 0x07}));
}

TEST(SimOnRawFrames, ChannelsFailAndMendOnCommand) {
    SimProcess sim({"--temps", "22.2", "--fail", "3"});
    PtyClient client(sim.device(), 9600);
    // Registers from 0x0029 are channels 2 to 4. 22.2 °C is 222, or 0x00DE, and a failed channel
    // reads 0xF800.
    EXPECT_EQ(client.ask(read(1, 0x0029, 3)),
              withCrc({0x01, 0x03, 0x06, 0x00, 0xDE, 0xF8, 0x00, 0x00, 0xDE}));
    sim.fail(2);
    sim.mend(3);
    EXPECT_EQ(client.ask(read(1, 0x0029, 3)),
              withCrc({0x01, 0x03, 0x06, 0xF8, 0x00, 0x00, 0xDE, 0x00, 0xDE}));
    sim.command("fail module");
    // Commands travel by standard input and requests by the device, two paths with no order
    // between them. The log line shows that the command was carried out before the read is sent.
    ASSERT_TRUE(sim.waitForLog("module sensor failed"));
    EXPECT_EQ(client.ask(read(1, 0x0005, 1)), withCrc({0x01, 0x03, 0x02, 0xF8, 0x00}));
}

// The registers a reply to a read carries, or nothing when the reply is not a regular one from `station`.
std::vector<int> registers(const Frame& reply, std::uint8_t station) {
    // A regular reply is station, function, byte count, data and two CRC bytes: 5 + 2 = 7 bytes
    // for one register. The size test comes first, because the tests after it index into the
    // frame.
    if (reply.size() < 5 || reply[0] != station || reply[1] != 0x03 || reply.size() != 5u + reply[2] ||
        withCrc(Frame(reply.begin(), reply.end() - 2)) != reply)
        return {};
    std::vector<int> values;
    // Stops before the CRC: of 7 bytes, i = 3 is taken, while i = 5 fails as 5 + 2 is not below 7.
    // The cast to 16 bits signed turns F8 00 into -2048.
    for (std::size_t i = 3; i + 2 < reply.size(); i += 2)
        values.push_back(static_cast<std::int16_t>(reply[i] << 8 | reply[i + 1]));
    return values;
}

// A command on the module's standard input, once the module has logged what it did.
void command(SimProcess& sim, const std::string& line, const std::string& logged) {
    // The log's length before the command is where the search starts, so an equal line from an
    // earlier command does not count. A failed assertion leaves only this helper, and the calling
    // test goes on.
    const std::size_t from = sim.log().size();
    sim.command(line);
    ASSERT_TRUE(sim.waitForLog(logged, std::chrono::milliseconds(5000), from)) << sim.log();
}

// Must match the --address list below.
const std::vector<std::uint8_t> Bus = {1, 5, 9};
// 20 °C with an offset of 1.5 makes an undisturbed channel read 215.
const std::vector<std::string> OnTheBus = {"--address", "1,5,9", "--temps",    "20",
                                           "--offsets", "1.5",   "--no-pacing"};

TEST(SimBus, EachStationAnswersOnlyItsOwnAddressWithItsOwnIdentifier) {
    SimProcess sim(OnTheBus);
    PtyClient client(sim.device(), 9600);
    std::set<int> identifiers;
    for (std::uint8_t station : Bus) {
        // Station address and identifier, each from the module at that station.
        EXPECT_EQ(registers(client.ask(read(station, 0x0001, 1)), station), std::vector<int>{station});
        const auto identifier = registers(client.ask(read(station, 0x0021, 1)), station);
        // Guards identifier[0]: registers returns an empty vector for a missing or irregular
        // reply.
        ASSERT_EQ(identifier.size(), 1u) << int{station};
        identifiers.insert(identifier[0]);
    }
    // The set drops duplicates, so three entries mean three different identifiers.
    EXPECT_EQ(identifiers.size(), 3u);
    // The numbers just above each station in use, and 247, the highest address Modbus allows.
    for (std::uint8_t silent : {2, 6, 10, 247})
        EXPECT_EQ(client.ask(read(silent, 0x0001, 1), 300ms), Frame{});
    EXPECT_TRUE(sim.waitForLog("no reply: for station 247"));
}

TEST(SimBus, StationZeroIsAnsweredOnceByTheLowestStationThatHearsIt) {
    SimProcess sim(OnTheBus);
    PtyClient client(sim.device(), 9600);
    // One reply, whole: a second module's would follow it within the silence that ends the receive.
    EXPECT_EQ(client.ask(read(0, 0x0001, 1)), withCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
    // A write to station 0 reaches that module alone.
    EXPECT_EQ(client.ask(writeOne(0, 0x0258, 2)), writeOne(1, 0x0258, 2));
    // Type 2 must show at station 1 and the untouched 0 at stations 5 and 9.
    for (std::uint8_t station : Bus)
        EXPECT_EQ(registers(client.ask(read(station, 0x0258, 1)), station),
                  std::vector<int>{station == 1 ? 2 : 0});
    // With station 1 off the line, 5 is the lowest that hears station 0.
    command(sim, "station 1 unplug", "station 1: unplugged");
    EXPECT_EQ(client.ask(read(0, 0x0001, 1)), withCrc({0x05, 0x03, 0x02, 0x00, 0x05}));
}

// commands is a flat list of pairs, a command and then the text to wait for. channels1to3 maps a
// station to the signed registers expected from it.
struct StationCommandCase {
    const char* name;
    std::vector<std::string> commands;  // each with what it logs
    std::map<std::uint8_t, std::vector<int>> channels1to3;
};

void PrintTo(const StationCommandCase& c, std::ostream* os) { *os << c.name; }

class SimBusCommands : public ::testing::TestWithParam<StationCommandCase> {};

// Readings carry each channel's offset of 1.5 °C; a failed channel reads -2048 whatever its offset.
TEST_P(SimBusCommands, ReachTheStationsTheyName) {
    const StationCommandCase& c = GetParam();
    SimProcess sim(OnTheBus);
    // Takes the list two entries at a time, and the bound keeps i + 1 inside it. Waiting for each
    // log line means that the readings below follow the last command.
    for (std::size_t i = 0; i + 1 < c.commands.size(); i += 2) command(sim, c.commands[i], c.commands[i + 1]);
    PtyClient client(sim.device(), 9600);
    for (const auto& [station, expected] : c.channels1to3)
        EXPECT_EQ(registers(client.ask(read(station, 0x0028, 3)), station), expected)
            << "station " << int{station};
}

// 0xF800 as registers returns it, sign included.
constexpr int Fault = -2048;

// Temperatures are given without the offset: 100 reads as 1015, 0 as 15, -1.5 as 0 and -300 as
// -2985. A wrong command has its complaint awaited like any other log line, before the readings
// show that nothing changed.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimBusCommands,
    ::testing::Values(
        StationCommandCase{"None", {}, {{1, {215, 215, 215}}, {5, {215, 215, 215}}, {9, {215, 215, 215}}}},
        StationCommandCase{"FailForAll",
                           {"fail 2", "all stations: channel 2 failed"},
                           {{1, {215, Fault, 215}}, {5, {215, Fault, 215}}, {9, {215, Fault, 215}}}},
        StationCommandCase{"FailOneStation",
                           {"station 5 fail 3", "station 5: channel 3 failed"},
                           {{1, {215, 215, 215}}, {5, {215, 215, Fault}}, {9, {215, 215, 215}}}},
        StationCommandCase{
            "MendOneStation",
            {"fail 1", "all stations: channel 1 failed", "station 9 mend 1", "station 9: channel 1 mended"},
            {{1, {Fault, 215, 215}}, {5, {Fault, 215, 215}}, {9, {215, 215, 215}}}},
        StationCommandCase{"TempsForAll",
                           {"temps 100", "all stations: channel temperatures 100"},
                           {{1, {1015, 1015, 1015}}, {5, {1015, 1015, 1015}}, {9, {1015, 1015, 1015}}}},
        StationCommandCase{"TempsPerChannelAtOneStation",
                           {"station 1 temps 0,-1.5,-300,0,0,0,0,0", "station 1: channel temperatures"},
                           {{1, {15, 0, -2985}}, {5, {215, 215, 215}}, {9, {215, 215, 215}}}},
        StationCommandCase{
            "WrongCommandsChangeNothing",
            {"station 5 temps 1,2", "give one value or eight", "station 4 fail 1", "no module at station 4",
             "fail 9", "'9' is no sensor", "station 5 fail", "unknown command"},
            {{1, {215, 215, 215}}, {5, {215, 215, 215}}, {9, {215, 215, 215}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimBus, AnUnpluggedStationIsSilentAndComesBackPoweredUp) {
    SimProcess sim(OnTheBus);
    PtyClient client(sim.device(), 9600);
    // Kept for comparison with the module's identifier after it has moved to station 6.
    const auto identifier = registers(client.ask(read(5, 0x0021, 1)), 5);
    // A new station written, not yet in use: it takes it at the power-up that plugging in is.
    ASSERT_EQ(client.ask(writeOne(5, 0x0001, 6)), writeOne(5, 0x0001, 6));
    command(sim, "station 5 unplug", "station 5: unplugged");
    EXPECT_EQ(client.ask(read(5, 0x0001, 1), 300ms), Frame{});
    EXPECT_TRUE(sim.waitForLog("no reply: station 5 is unplugged"));
    for (std::uint8_t station : {1, 9})
        EXPECT_EQ(registers(client.ask(read(station, 0x0001, 1)), station), std::vector<int>{station});
    // The awaited line is the power-up one that names station 6, which proves that the stored
    // address was taken up.
    command(sim, "station 5 plug", "power-up: 9600 bit/s 8N1, station 6");
    EXPECT_EQ(client.ask(read(5, 0x0001, 1), 300ms), Frame{});
    EXPECT_EQ(registers(client.ask(read(6, 0x0001, 1)), 6), std::vector<int>{6});
    // The identifier differs from the one read at station 5 although it is the same module.
    EXPECT_NE(registers(client.ask(read(6, 0x0021, 1)), 6), identifier);
    // Every module at once, then the line again.
    command(sim, "unplug", "all stations: unplugged");
    // Station 0 is answered by some module as long as one is plugged in, so silence here covers
    // all three.
    EXPECT_EQ(client.ask(read(0, 0x0001, 1), 300ms), Frame{});
    command(sim, "plug", "all stations: plugged in");
    for (std::uint8_t station : {1, 6, 9})
        EXPECT_EQ(registers(client.ask(read(station, 0x0001, 1)), station), std::vector<int>{station});
}

TEST(SimBus, OneStationPowerCyclesAloneIntoItsNewRate) {
    SimProcess sim(OnTheBus);
    PtyClient client(sim.device(), 9600);
    ASSERT_EQ(client.ask(writeOne(5, 0x0003, 6)),
              writeOne(5, 0x0003, 6));  // 19200 bit/s at the next power-up
    // Station 9 gets the same speed code but no power cycle yet. It must go on answering at 9600
    // bit/s until the restart at the end.
    ASSERT_EQ(client.ask(writeOne(9, 0x0003, 6)), writeOne(9, 0x0003, 6));
    command(sim, "station 5 power-cycle", "power-up: 19200 bit/s 8N1, station 5");
    // At the old rate: station 5 no longer, the others as before (9 not yet power-cycled).
    EXPECT_EQ(client.ask(read(5, 0x0003, 1), 300ms), Frame{});
    EXPECT_TRUE(
        sim.waitForLog("no reply: sent at 9600 bit/s with 1 stop bit, the module is at 19200 bit/s 8N1"));
    for (std::uint8_t station : {1, 9})
        EXPECT_EQ(registers(client.ask(read(station, 0x0001, 1)), station), std::vector<int>{station});
    EXPECT_EQ(client.ask(read(0, 0x0001, 1)), withCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
    // At the new rate: station 5 alone, also for station 0.
    client.setLine(19200);
    EXPECT_EQ(registers(client.ask(read(5, 0x0003, 1)), 5), std::vector<int>{6});
    EXPECT_EQ(client.ask(read(1, 0x0001, 1), 300ms), Frame{});
    // Station 1 is lower but still at 9600 bit/s, so 5 is the lowest that hears this request.
    EXPECT_EQ(client.ask(read(0, 0x0001, 1)), withCrc({0x05, 0x03, 0x02, 0x00, 0x05}));
    // The restart register works per station as well.
    const Frame restart = writeOne(9, 0x0025, build::RestartCode);
    // Station 9 still runs at 9600 bit/s, so the restart has to be sent at that speed, and the
    // client follows to 19200 afterwards.
    client.setLine(9600);
    ASSERT_EQ(client.ask(restart), restart);
    client.setLine(19200);
    EXPECT_EQ(registers(client.ask(read(9, 0x0001, 1)), 9), std::vector<int>{9});
}

TEST(SimBus, TwoModulesAtOneStationAnswerAtOnceAndTheirRepliesCollide) {
    SimProcess sim(OnTheBus);
    PtyClient client(sim.device(), 9600);
    // Makes the two modules differ: the later reads of 0x0258 bring 1 from this one and 0 from the
    // original station 9.
    ASSERT_EQ(client.ask(writeOne(5, 0x0258, 1)), writeOne(5, 0x0258, 1));  // channel 1: J
    // Takes effect at the power cycle below, which puts both modules at station 9.
    ASSERT_EQ(client.ask(writeOne(5, 0x0001, 9)), writeOne(5, 0x0001, 9));
    command(sim, "station 5 power-cycle", "power-up: 9600 bit/s 8N1, station 9");
    Frame collided = withCrc({0x09, 0x03, 0x02, 0x00, 0x01});
    const Frame other = withCrc({0x09, 0x03, 0x02, 0x00, 0x00});
    // Where two modules send together, a 0 bit from either wins, so the line carries the AND of
    // both frames. The data bytes 01 and 00 give 00, and the CRC bytes are merged in the same way.
    // The replies are equally long, so other[i] exists for each i.
    for (std::size_t i = 0; i < collided.size(); ++i) collided[i] &= other[i];
    EXPECT_EQ(client.ask(read(9, 0x0258, 1)), collided);
    EXPECT_TRUE(sim.waitForLog("collision: 2 modules answer at once"));
    // A command to station 9 reaches both; unplugged, one leaves the other alone on the line.
    command(sim, "station 9 fail 1", "station 9: channel 1 failed");
    // Both modules now send the same frame, and the AND of equal frames is that frame, so the
    // reply arrives whole.
    ASSERT_EQ(client.ask(read(9, 0x0028, 1)), withCrc({0x09, 0x03, 0x02, 0xF8, 0x00}));
    command(sim, "station 9 unplug", "station 9: unplugged");
    // Silence, because the command goes by station number and both modules carry 9.
    EXPECT_EQ(client.ask(read(9, 0x0258, 1), 300ms), Frame{});
}

// The readings of channels 1-8 at station 1, `count` times.
std::vector<std::vector<int>> readings(SimProcess& sim, int count) {
    PtyClient client(sim.device(), 9600);
    std::vector<std::vector<int>> all;
    // An unanswered or broken request adds an empty vector, so the result has count entries either
    // way.
    for (int i = 0; i < count; ++i) all.push_back(registers(client.ask(read(1, 0x0028, 8)), 1));
    return all;
}

TEST(SimNoise, ReadingsSpreadWithinTheNoiseAndRepeatWithTheSeed) {
    const std::vector<std::string> noisy = {"--temps", "0",   "--offsets",  "-0.5",
                                            "--noise", "0.3", "--no-pacing"};
    // Copies the shared arguments and appends the seed, so the three simulators differ in nothing
    // else.
    const auto with = [&](const char* seed) {
        std::vector<std::string> arguments = noisy;
        arguments.insert(arguments.end(), {"--seed", seed});
        return arguments;
    };
    SimProcess first(with("12")), again(with("12")), other(with("13"));
    const auto values = readings(first, 30);
    std::set<int> seen;
    for (const auto& sample : values) {
        // A lost reply would be an empty sample, which adds nothing to seen and would otherwise go
        // unnoticed.
        ASSERT_EQ(sample.size(), 8u);
        seen.insert(sample.begin(), sample.end());
    }
    // 0 °C with an offset of -0.5 is -5, and noise of 0.3 adds up to 3 either way: -8 to -2.
    // Equality asks for all seven values and nothing beyond them.
    EXPECT_EQ(seen, (std::set<int>{-8, -7, -6, -5, -4, -3, -2}));
    // Compared sample by sample, so the order of the readings must repeat too.
    EXPECT_EQ(readings(again, 30), values);
    EXPECT_NE(readings(other, 30), values);
}

TEST(SimNoise, TemperatureAndNoiseChangeOnStandardInput) {
    SimProcess sim({"--temps", "0", "--noise", "0.3", "--no-pacing"});
    command(sim, "temps 100", "channel temperatures 100");
    command(sim, "noise 0", "channel noise 0");
    // With the noise off, the 24 values are exactly 100.0 °C.
    EXPECT_EQ(readings(sim, 3), std::vector<std::vector<int>>(3, std::vector<int>(8, 1000)));
    // One value per channel: channel 8 alone gets noise, of 2 °C or 20 tenths.
    command(sim, "noise 0,0,0,0,0,0,0,2", "channel noise 0,0,0,0,0,0,0,2");
    std::set<int> last;
    for (const auto& sample : readings(sim, 30)) {
        EXPECT_EQ(std::vector<int>(sample.begin(), sample.begin() + 7), std::vector<int>(7, 1000));
        last.insert(sample.at(7));
    }
    EXPECT_GE(*last.begin(), 980);
    EXPECT_LE(*last.rbegin(), 1020);
    // Of the 41 values from 980 to 1020, more than five must occur. That proves spread without
    // asking for the extremes.
    EXPECT_GT(last.size(), 5u);
}

struct GoneCase {
    const char* name;
    std::vector<std::string> module;
    int baud;
    std::chrono::milliseconds closedAfter;  // from the request to the client's close
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class SimClientGone : public ::testing::TestWithParam<GoneCase> {};

// The module keeps the device open between clients: a reply to one that has gone must not wait there
// for the next, which would then run one reply behind.
TEST_P(SimClientGone, TheNextClientReadsOnlyItsOwnReply) {
    const GoneCase& c = GetParam();
    SimProcess sim(c.module);
    {
        // Lives only in this block: its destructor closes the device, which is how the client goes
        // away.
        PtyClient gone(sim.device(), c.baud);
        gone.send(read(1, 0x0028, 8));
        std::this_thread::sleep_for(c.closedAfter);
    }
    // The next client opens the device only after the module has noticed the close; otherwise the
    // two would overlap.
    EXPECT_TRUE(sim.waitForLog("client gone"));
    PtyClient next(sim.device(), c.baud);
    EXPECT_EQ(next.ask(read(1, 0x0001, 1)), withCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
}

// The three delays pick three moments: closed right after sending, closed with about half of the
// reply sent, and closed with the reply complete but not fetched. In the second, 120 ms less the
// 30 ms gap leaves 90 ms, time for some 10 of the 21 bytes.
INSTANTIATE_TEST_SUITE_P(Sim, SimClientGone,
                         ::testing::Values(GoneCase{"BeforeTheReply", {"--no-pacing"}, 9600, 0ms},
                                           // 21 bytes at 1200 bit/s take 175 ms, after a frame gap of 30 ms
                                           GoneCase{"InTheMiddleOfTheReply", {"--baud", "1200"}, 1200, 120ms},
                                           GoneCase{"WithTheReplyUnread", {"--no-pacing"}, 9600, 300ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another process that opens and closes the device while a reply is on its way (a probe, a second
// program) is not the client that uses it: the client gets its whole reply.
TEST(SimProbed, TheClientThatUsesTheDeviceKeepsTheReplyInFlight) {
    SimProcess sim({"--baud", "1200"});
    PtyClient client(sim.device(), 1200);
    client.send(read(1, 0x0028, 8));
    // 21 bytes at 1200 bit/s take 175 ms, after a frame gap of 30 ms: the probes come in the middle.
    std::this_thread::sleep_for(120ms);
    // A temporary, closed again at the end of each pass. It sets the same speed as the client, so
    // the line settings stay as they were.
    for (int probe = 0; probe < 3; ++probe) PtyClient{sim.device(), 1200};
    const Frame reply = client.receive();
    // Five bytes of framing and 16 of data. The CRC check below shows that none was lost or
    // altered on the way.
    ASSERT_EQ(reply.size(), 21u) << sim.log();
    EXPECT_EQ(withCrc(Frame(reply.begin(), reply.end() - 2)), reply);
    EXPECT_EQ(sim.log().find("client gone"), std::string::npos) << sim.log();
}

// With --echo each request comes back before its reply; --collide 2 clears a bit of every second one,
// which the module then hears as a broken frame.
TEST(SimEcho, EachRequestComesBackBeforeItsReplyAndACollisionIsHeardAsBroken) {
    // No --echo is given, yet the first answer already carries the echo: --collide brings it
    // along.
    SimProcess sim({"--collide", "2", "--no-pacing"});
    PtyClient client(sim.device(), 9600);
    const Frame request = read(1, 0x0001, 1);
    Frame expected = request;
    const Frame reply = withCrc({0x01, 0x03, 0x02, 0x00, 0x01});
    expected.insert(expected.end(), reply.begin(), reply.end());
    // Echo and reply arrive less than 100 ms apart, so one receive returns them joined.
    EXPECT_EQ(client.ask(request), expected);
    const Frame collided = client.ask(request);
    // As long as the request alone: an echo with a changed bit and no reply behind it.
    ASSERT_EQ(collided.size(), request.size());
    EXPECT_NE(collided, request);
    EXPECT_EQ(client.ask(request), expected);
    EXPECT_TRUE(sim.waitForLog("no reply: Invalid CRC"));
}

// First to last byte of the reply to a read of eight registers: 21 bytes.
Clock::duration replySpread(const std::vector<std::string>& arguments) {
    SimProcess sim(arguments);
    PtyClient client(sim.device(), 1200);
    // Sent without ask, whose result has no time stamps.
    client.send(read(1, 0x0028, 8));
    const auto bytes = client.receiveTimed();
    EXPECT_EQ(bytes.size(), 21u);
    // back and front need at least one byte. Without a reply the spread is zero, and the size
    // check above has already failed the test.
    return bytes.empty() ? Clock::duration{} : bytes.back().at - bytes.front().at;
}

TEST(SimTiming, ReplyBytesComeAtTheLineSpeed) {
    // 20 character times of 10 bits at 1200 bit/s after the first: 167 ms.
    EXPECT_GE(replySpread({"--baud", "1200"}), 150ms);
    // 100 ms lies clearly below the 167 ms of a paced reply, with room for delays of the machine.
    EXPECT_LT(replySpread({"--baud", "1200", "--no-pacing"}), 100ms);
}

// Two linked pseudo-terminals made by socat: the module takes one as its serial device, a client the other.
class SocatPair {
  public:
    SocatPair() {
        // The process number keeps test programs that run at the same time from sharing link
        // names.
        const std::string base = ::testing::TempDir() + "tmx810-socat-" + std::to_string(::getpid());
        deviceEnd = base + "-a";
        clientEnd = base + "-b";
        const std::string a = "pty,raw,echo=0,link=" + deviceEnd, b = "pty,raw,echo=0,link=" + clientEnd;
        // -T: should this test die before it can stop socat, socat ends itself once the line is idle.
        const char* argv[] = {"socat", "-T", "30", a.c_str(), b.c_str(), nullptr};
        // After a failed spawn the value of pid_ is unspecified, so it is set back to the one the
        // destructor skips.
        if (::posix_spawnp(&pid_, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        // socat makes its links some time after the spawn returns. The wait ends after 5 s without
        // an exception, so a test has to check ready itself.
        const auto deadline = Clock::now() + 5s;
        while (!ready() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    }
    ~SocatPair() {
        // kill with -1 would signal every process the user may signal. The waitpid reaps socat, so
        // no zombie remains.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // access follows links, so this holds only while both links exist and lead to a terminal that
    // is there.
    bool ready() const {
        return ::access(deviceEnd.c_str(), F_OK) == 0 && ::access(clientEnd.c_str(), F_OK) == 0;
    }
    std::string deviceEnd, clientEnd;

  private:
    pid_t pid_ = -1;
};

TEST(SimOnADevice, AnswersThereAndSetsTheDeviceToItsLineSettingsAtPowerUp) {
    // Declared before the simulator and so destroyed after it: the module is gone before its
    // device disappears.
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    SimProcess sim({"--device", pair.deviceEnd, "--temps", "30"});
    EXPECT_EQ(sim.device(), pair.deviceEnd);
    PtyClient client(pair.clientEnd, 9600);
    // 0x012C is 300, or 30.0 °C.
    EXPECT_EQ(client.ask(read(1, 0x0028, 1)), withCrc({0x01, 0x03, 0x02, 0x01, 0x2C}));
    // Asks stty from a separate process for the settings in force on the device itself, not for
    // what the module reports.
    const auto deviceLine = [&] { return run("stty -F " + pair.deviceEnd).output; };
    EXPECT_NE(deviceLine().find("speed 9600 baud"), std::string::npos) << deviceLine();
    // Speed code 7 is 38400 bit/s.
    const Frame toFast = writeOne(1, 0x0003, 7), restart = writeOne(1, 0x0025, build::RestartCode);
    ASSERT_EQ(client.ask(toFast), toFast);
    ASSERT_EQ(client.ask(restart), restart);
    // The restart is acknowledged before it is carried out, so the device is examined only after
    // the power-up line.
    ASSERT_TRUE(sim.waitForLog("power-up: 38400 bit/s 8N1"));
    EXPECT_NE(deviceLine().find("speed 38400 baud"), std::string::npos) << deviceLine();
}

TEST(SimProcessLife, ExitsCleanlyOnSignalsQuitAndTheEndOfItsInput) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // With --no-stdin the end of its input cannot be what ends the module, so the exit comes
        // from the signal.
        SimProcess sim({"--no-stdin"});
        ::kill(sim.pid(), signal);
        EXPECT_EQ(sim.waitForExit(5000ms), 0) << "signal " << signal;
    }
    SimProcess ended;
    ended.closeInput();
    EXPECT_EQ(ended.waitForExit(5000ms), 0);
    SimProcess quit;
    quit.command("quit");
    EXPECT_EQ(quit.waitForExit(5000ms), 0);
    SimProcess unbothered({"--no-stdin"});
    unbothered.closeInput();
    // nullopt means still running after 300 ms. With --no-stdin a closed input is no reason to
    // exit, so stop has to end the module.
    EXPECT_EQ(unbothered.waitForExit(300ms), std::nullopt);
    EXPECT_EQ(unbothered.stop(), 0);
}

TEST(SimProcessLife, ALineLongerThanAnyCommandIsRefusedAndTheNextCommandWorks) {
    SimProcess sim({"--temps", "22.2"});
    // 1 << 20 is 1048576. The long line and the next command go out together, so the module must
    // drop characters up to the line break and no further.
    sim.command(std::string(1 << 20, 'x') + "\nfail 2");
    EXPECT_TRUE(sim.waitForLog("a line of 1048576 characters is no command: ignored"));
    EXPECT_TRUE(sim.waitForLog("channel 2 failed"));
}

// tmx810-sim started as `tmx810-sim &` in an interactive shell: its standard input is the terminal of
// its session, whose foreground is another process group (the shell's).
class InTheBackground {
  public:
    // Builds two generations: the forked shell leads a new session, and its child becomes the
    // module. Three pipes bring back the module's output, its errors and its process number. The
    // constructor returns once the device name has been read or nothing more comes.
    InTheBackground() {
        terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[256] = {};
        // grantpt and unlockpt must succeed before the other side of the terminal can be opened by
        // name. A failure in the chain skips the rest and throws.
        if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0 ||
            ::ptsname_r(terminal_, name, sizeof name) != 0 || ::pipe2(output_, O_CLOEXEC) != 0 ||
            ::pipe2(errors_, O_CLOEXEC) != 0 || ::pipe2(pid_, O_CLOEXEC) != 0)
            throw std::runtime_error("InTheBackground: no terminal or pipes");
        const std::string program = SimProcess::binary();
        shell_ = ::fork();
        if (shell_ == 0) {
            // The shell: a session leader whose terminal this is, in the foreground of it.
            ::setsid();
            // Opened without O_NOCTTY by a session leader that has no terminal yet, which makes it
            // the controlling terminal, with the shell's group in the foreground.
            const int terminal = ::open(name, O_RDWR);
            // The child moves to a process group of its own, which puts it in the background of
            // that terminal. dup2 clears close-on-exec on descriptors 0 to 2, while the originals
            // close at the exec.
            const pid_t module = ::fork();
            if (module == 0) {
                ::setpgid(0, 0);
                ::dup2(terminal, 0);
                ::dup2(output_[1], 1);
                ::dup2(errors_[1], 2);
                ::execl(program.c_str(), program.c_str(), "--no-pacing", nullptr);
                ::_exit(127);
            }
            // The module is a grandchild of the test, which cannot learn its number from fork, so
            // it is sent through a pipe.
            [[maybe_unused]] const ssize_t n = ::write(pid_[1], &module, sizeof module);
            ::waitpid(module, nullptr, 0);
            ::_exit(0);
        }
        // While the test held a write end open, reading to the end of a pipe would never see that
        // end.
        for (int* pipe : {output_, errors_, pid_}) ::close(pipe[1]);
        // A short or failed read leaves -1, which the destructor does not signal.
        if (::read(pid_[0], &module_, sizeof module_) != sizeof module_) module_ = -1;
        char chunk[256];
        std::string device;
        // The device name is the first line of output and may come in pieces. The loop ends at the
        // line break, at the end of the output or after 5 s without any.
        for (ssize_t n; device.find('\n') == std::string::npos && (n = readFor(output_[0], chunk, 5000)) > 0;)
            device.append(chunk, static_cast<std::size_t>(n));
        // If no line break came, find returns npos and substr keeps whatever was read, possibly
        // nothing.
        device_ = device.substr(0, device.find('\n'));
    }
    ~InTheBackground() {
        // The shell waits for the module and exits after it, so the module is signalled first and
        // the shell is then reaped.
        if (module_ > 0) ::kill(module_, SIGTERM);
        if (shell_ > 0) ::waitpid(shell_, nullptr, 0);
        for (int fd : {terminal_, output_[0], errors_[0], pid_[0]}) ::close(fd);
    }
    const std::string& device() const { return device_; }
    // Types a line on its terminal.
    void type(const std::string& line) {
        // What is written to this side of the terminal arrives as keyboard input on the other.
        const std::string text = line + "\n";
        ASSERT_EQ(::write(terminal_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Its standard error, once it has exited.
    std::string stopAndReadErrors() {
        ::kill(module_, SIGTERM);
        // Keeps the destructor from signalling a process number that is no longer the module's.
        module_ = -1;
        std::string errors;
        char chunk[4096];
        // Reads until the last writer has closed the pipe, which takes the exit of both module and
        // shell, or until 5 s pass without output.
        for (ssize_t n; (n = readFor(errors_[0], chunk, 5000)) > 0;)
            errors.append(chunk, static_cast<std::size_t>(n));
        return errors;
    }

  private:
    static ssize_t readFor(int fd, char* into, int timeoutMs) {
        // Gives -1 on a timeout and 0 at the end of the pipe. It may write 256 bytes, so into must
        // have room for that many.
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0 ? ::read(fd, into, 256) : -1;
    }

    int terminal_ = -1;
    int output_[2] = {-1, -1}, errors_[2] = {-1, -1}, pid_[2] = {-1, -1};
    pid_t shell_ = -1, module_ = -1;
    std::string device_;
};

TEST(SimProcessLife, InTheBackgroundOfATerminalItAnswersWithoutReadingCommandsAndSaysSoOnce) {
    InTheBackground sim;
    ASSERT_FALSE(sim.device().empty());
    PtyClient client(sim.device(), 9600);
    EXPECT_EQ(client.ask(read(1, 0x0001, 1)), withCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
    sim.type("quit");  // not read: the module goes on
    // The module still answers after quit was typed, so the line was not carried out.
    EXPECT_EQ(client.ask(read(1, 0x0001, 1)), withCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
    const std::string errors = sim.stopAndReadErrors();
    const std::string note = "running in the background of a terminal: commands are not read";
    const auto first = errors.find(note);
    ASSERT_NE(first, std::string::npos) << errors;
    // A second search from just past the first match finds nothing: the note appears once.
    EXPECT_EQ(errors.find(note, first + 1), std::string::npos) << errors;
    EXPECT_EQ(errors.find("quit"), std::string::npos) << errors;
    // Signal 15 is the SIGTERM sent by stopAndReadErrors.
    EXPECT_NE(errors.find("signal 15: exit"), std::string::npos) << errors;
}

TEST(SimProcessLife, LinkPointsAtTheDeviceAndGoesAtExit) {
    const std::string link = ::testing::TempDir() + "tmx810-sim-link-" + std::to_string(::getpid());
    ASSERT_EQ(::symlink("/nowhere", link.c_str()), 0);  // a stale link from an earlier run is replaced
    {
        SimProcess sim({"--link", link});
        char target[256] = {};
        // readlink adds no terminating zero. The zeroed array and the size less one make sure that
        // there is one.
        ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target), sim.device());
        // The link must also work as a device name for a client.
        PtyClient client(link, 9600);
        EXPECT_EQ(client.ask(read(1, 0x0001, 1)), withCrc({0x01, 0x03, 0x02, 0x00, 0x01}));
    }
    struct stat status {};
    // lstat looks at the link itself. stat would fail as well with the link still there and only
    // its target gone.
    EXPECT_NE(::lstat(link.c_str(), &status), 0);
}

TEST(SimProcessLife, WrongOptionsExitWithStatus2AndSayWhy) {
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--baud 300", "--baud: '300' is not one of"},
        {"--verbose", "unknown option '--verbose'"},
        {"--temps 1,2", "--temps: give one value or eight"},
    };
    for (const auto& c : cases) {
        // run merges standard error into the output, so the message is found on whichever stream
        // it was written.
        const Outcome r = run(SimProcess::binary() + " " + c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    const Outcome missing = run(SimProcess::binary() + " --device /nonexistent/tty");
    // A device that cannot be opened gives status 1, which sets it apart from the 2 for wrong
    // options.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot open /nonexistent/tty"), std::string::npos) << missing.output;
}

}  // namespace
