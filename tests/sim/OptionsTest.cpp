/*
 * Checks how command-line arguments become an `Options` value and which ones are refused. Each
 * test passes a list of arguments to `parse`, which hands them to `parseOptions`, then compares
 * the fields or the text of the `UsageError` it throws. Readable values end up in the module's own
 * units: temperatures in tenths of a degree, and line settings and sensor types as register codes.
 */
#include <gtest/gtest.h>

#include "Options.h"

namespace sim {
namespace {

// The list holds the options only, with no program name in front.
Options parse(std::vector<const char*> arguments) { return parseOptions(arguments); }

TEST(Options, DefaultsAreTheFactorySettings) {
    const Options o = parse({});
    EXPECT_EQ(o.module.comm, FactorySettings);
    EXPECT_EQ(o.stations, std::vector<std::uint16_t>{1});
    EXPECT_EQ(o.noise, (std::array<std::int16_t, 8>{}));
    EXPECT_EQ(o.module.types, (std::array<std::uint16_t, 8>{}));
    EXPECT_EQ(o.module.offsets, (std::array<std::int16_t, 8>{}));
    EXPECT_FALSE(o.seed);
    // No sensor starts as failed, neither the eight channels nor the module's own.
    EXPECT_TRUE(o.failed.none());
    EXPECT_TRUE(o.pacing);
    EXPECT_FALSE(o.echo);
    EXPECT_EQ(o.collideEvery, 0);
    EXPECT_TRUE(o.commands);
    EXPECT_FALSE(o.quiet);
    EXPECT_TRUE(o.device.empty());
    EXPECT_TRUE(o.link.empty());
}

TEST(Options, SetLineRegistersAndSensors) {
    // Options are mixed on purpose: a value may follow as the next argument or after an equals
    // sign, and a negative number such as "-12.8" must be taken as a value, not as an option.
    const Options o = parse({"--baud",
                             "115200",
                             "--parity=even",
                             "--stop-bits",
                             "1.5",
                             "--address",
                             "247",
                             "--types",
                             "k,J,R,S,T,E,B,n",
                             "--offsets",
                             "-12.8",
                             "--temps",
                             "23.5,-3.2,25,0,0.5,-0.5,3276.7,-3276.8",
                             "--module-temp",
                             "+31",
                             "--fail",
                             "2,module,8",
                             "--noise",
                             "0,0.3,0,0,0,0,0,12.5",
                             "--seed",
                             "4294967295",
                             "--no-pacing",
                             "--quiet",
                             "--no-stdin",
                             "--link",
                             "/tmp/x"});
    EXPECT_EQ(o.stations, std::vector<std::uint16_t>{247});
    // The station in `comm` stays at its default of 1; the addresses given are kept in `stations`.
    // 115200 is baud code 11, 1.5 stop bits code 1 and even parity code 2.
    EXPECT_EQ(o.module.comm, (CommSettings{1, 11, 1, 2}));
    // Tenths: 0.3 becomes 3 and 12.5 becomes 125.
    EXPECT_EQ(o.noise, (std::array<std::int16_t, 8>{0, 3, 0, 0, 0, 0, 0, 125}));
    // Type letters are taken in either case: "k" is 0 and "n" is 7.
    EXPECT_EQ(o.module.types, (std::array<std::uint16_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
    // A single value applies to all eight channels.
    EXPECT_EQ(o.module.offsets,
              (std::array<std::int16_t, 8>{-128, -128, -128, -128, -128, -128, -128, -128}));
    // The eight channels come first and the module's own sensor last, so "+31" lands at index 8 as
    // 310. 3276.7 and -3276.8 are the ends of the 16-bit range.
    const std::array<std::optional<std::int16_t>, 9> fixed{235, -32, 250, 0, 5, -5, 32767, -32768, 310};
    EXPECT_EQ(o.fixed, fixed);
    // `to_string` puts the highest bit first. From the left these are bit 8 for the module, bit 7
    // for channel 8 and bit 1 for channel 2.
    EXPECT_EQ(o.failed.to_string(), "110000010");
    // The largest 32-bit seed must pass without being cut or turned negative.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_FALSE(o.pacing);
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.commands);
    EXPECT_EQ(o.link, "/tmp/x");
}

TEST(Options, CollisionsComeWithAnEcho) {
    EXPECT_TRUE(parse({"--echo"}).echo);
    const Options o = parse({"--collide", "5"});
    // `--collide` switches the echo on by itself, without `--echo`.
    EXPECT_TRUE(o.echo);
    EXPECT_EQ(o.collideEvery, 5);
}

TEST(Options, ANetworkAddressTakesThePlaceOfTheLine) {
    // Three stations behind one address: a range works for the network as it does for a line.
    const Options tcp = parse({"--tcp", "127.0.0.1:5020", "--address", "1-3"});
    EXPECT_EQ(tcp.listen, "127.0.0.1:5020");
    EXPECT_EQ(tcp.framing, NetFraming::RtuOverTcp);
    EXPECT_EQ(tcp.stations.size(), 3u);
    // An IPv6 host stands in brackets, which keeps its colons apart from the one before the port.
    // Port 0 is accepted.
    const Options gateway = parse({"--modbus-tcp=[::1]:0"});
    EXPECT_EQ(gateway.listen, "[::1]:0");
    EXPECT_EQ(gateway.framing, NetFraming::ModbusTcp);
    EXPECT_TRUE(parse({}).listen.empty());
}

TEST(Options, EveryRateTheModuleRunsAtIsAccepted) {
    // The rate is turned into a code by the parser and back by `baudRate`, so a wrong entry on
    // either side shows.
    for (const char* rate : {"1200", "2400", "4800", "9600", "19200", "38400", "56000", "57600", "115200"})
        EXPECT_EQ(baudRate(parse({"--baud", rate}).module.comm), std::stoi(rate)) << rate;
}

TEST(Options, AddressListsAndRangesGiveEachStationOnceInOrder) {
    const struct {
        const char* list;
        std::vector<std::uint16_t> stations;
    } cases[] = {
        {"1,5,9", {1, 5, 9}},
        {"9,1-3", {1, 2, 3, 9}},
        {"246-247", {246, 247}},
        {"7-7", {7}},
    };
    // The result is sorted whatever the order given: "9,1-3" gives 1, 2, 3, 9. A range includes
    // both ends, so "7-7" is one station.
    for (const auto& c : cases) EXPECT_EQ(parse({"--address", c.list}).stations, c.stations) << c.list;
}

TEST(Options, WrongOptionsAreRefusedWithAReason) {
    // `says` is only a part of the message, so wording around it may change. The cases cover
    // unknown options, values out of range or malformed, wrong list lengths, and options that
    // exclude each other. "3276.8" is refused because 32768 tenths is one more than 16 signed bits
    // hold, and "1-3,2" because the range already contains station 2.
    const struct {
        std::vector<const char*> arguments;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-b", "9600"}, "unknown option '-b'"},
        {{"--baud"}, "--baud: 1 required TEXT missing"},
        {{"--quiet=1"}, "quiet was given a disallowed flag override"},
        {{"--baud", "43000"}, "'43000' is not one of"},
        {{"--baud", "300"}, "'300' is not one of"},
        {{"--baud", "不支持"}, "is not one of"},
        {{"--parity", "mark"}, "none, odd or even"},
        {{"--stop-bits", "3"}, "1, 1.5 or 2"},
        {{"--address", "0"}, "1 to 247"},
        {{"--address", "248"}, "1 to 247"},
        {{"--address", "1x"}, "1 to 247"},
        {{"--address", "5-3"}, "'5-3' is not a station address"},
        {{"--address", "1-"}, "'1-' is not"},
        {{"--address", "0-2"}, "'0-2' is not"},
        {{"--address", "1,,2"}, "'' is not"},
        {{"--address", "1-3,2"}, "station 2 is given twice"},
        {{"--noise", "-0.1"}, "'-0.1' is not a valid value"},
        {{"--noise", "1,2"}, "one value or eight"},
        {{"--types", "K,J"}, "one value or eight"},
        {{"--types", "X"}, "'X' is not a valid value"},
        {{"--offsets", "1.25"}, "'1.25' is not a valid value"},
        {{"--offsets", "3276.8"}, "not a valid value"},
        {{"--temps", "abc"}, "not a valid value"},
        {{"--temps", ""}, "not a valid value"},
        {{"--temps", "1,2,3,4,5,6,7,8,9"}, "not 9"},
        {{"--module-temp", "."}, "at most one decimal"},
        {{"--fail", "9"}, "1 to 8 or \"module\""},
        {{"--fail", "1,,2"}, "1 to 8"},
        {{"--seed", "-1"}, "a whole number"},
        {{"--collide", "0"}, "a whole number from 1 up"},
        {{"--collide", "x"}, "a whole number from 1 up"},
        {{"--echo=1"}, "echo was given a disallowed flag override"},
        {{"--link", "/tmp/x", "--device", "/dev/ttyS0"}, "--link goes with a pseudo-terminal"},
        {{"--tcp", "5020"}, "'5020' is not HOST:PORT"},
        {{"--tcp", ":5020"}, "is not HOST:PORT"},
        {{"--modbus-tcp", "127.0.0.1:70000"}, "is not HOST:PORT"},
        {{"--tcp", "127.0.0.1:0", "--modbus-tcp", "127.0.0.1:0"}, "give one of them, once"},
        {{"--modbus-tcp", "127.0.0.1:0", "--device", "/dev/ttyS0"}, "take the place of a line"},
        {{"--link", "/tmp/x", "--tcp", "127.0.0.1:0"}, "take the place of a line"},
    };
    for (const auto& c : cases) {
        // Reached when nothing was thrown, the failure below is recorded without ending the loop,
        // so the remaining cases still run. It prints the first argument, so every case needs at
        // least one.
        try {
            parse(c.arguments);
            ADD_FAILURE() << "accepted: " << c.arguments[0];
        } catch (const UsageError& error) {
            // Only `UsageError` is caught; an exception of an unrelated type would leave the loop
            // and fail the test. The full message is printed when the expected part is not in it.
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace sim
