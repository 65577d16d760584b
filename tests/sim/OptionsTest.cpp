#include <gtest/gtest.h>

#include "Options.h"

namespace sim {
namespace {

Options parse(std::vector<const char*> arguments) { return parseOptions(arguments); }

TEST(Options, DefaultsAreTheFactorySettings) {
    const Options o = parse({});
    EXPECT_EQ(o.module.comm, FactorySettings);
    EXPECT_EQ(o.module.types, (std::array<std::uint16_t, 8>{}));
    EXPECT_EQ(o.module.offsets, (std::array<std::int16_t, 8>{}));
    EXPECT_FALSE(o.seed);
    EXPECT_TRUE(o.failed.none());
    EXPECT_TRUE(o.pacing);
    EXPECT_TRUE(o.commands);
    EXPECT_FALSE(o.quiet);
    EXPECT_TRUE(o.device.empty());
    EXPECT_TRUE(o.link.empty());
}

TEST(Options, SetLineRegistersAndSensors) {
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
                             "--seed",
                             "4294967295",
                             "--no-pacing",
                             "--quiet",
                             "--no-stdin",
                             "--link",
                             "/tmp/x"});
    EXPECT_EQ(o.module.comm, (CommSettings{247, 11, 1, 2}));
    EXPECT_EQ(o.module.types, (std::array<std::uint16_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(o.module.offsets,
              (std::array<std::int16_t, 8>{-128, -128, -128, -128, -128, -128, -128, -128}));
    const std::array<std::optional<std::int16_t>, 9> fixed{235, -32, 250, 0, 5, -5, 32767, -32768, 310};
    EXPECT_EQ(o.fixed, fixed);
    EXPECT_EQ(o.failed.to_string(), "110000010");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_FALSE(o.pacing);
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.commands);
    EXPECT_EQ(o.link, "/tmp/x");
}

TEST(Options, EveryRateTheModuleRunsAtIsAccepted) {
    for (const char* rate : {"1200", "2400", "4800", "9600", "19200", "38400", "56000", "57600", "115200"})
        EXPECT_EQ(baudRate(parse({"--baud", rate}).module.comm), std::stoi(rate)) << rate;
}

TEST(Options, WrongOptionsAreRefusedWithAReason) {
    const struct {
        std::vector<const char*> arguments;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-b", "9600"}, "unknown option '-b'"},
        {{"--baud"}, "--baud needs a value"},
        {{"--quiet=1"}, "--quiet takes no value"},
        {{"--baud", "43000"}, "'43000' is not one of"},
        {{"--baud", "300"}, "'300' is not one of"},
        {{"--baud", "不支持"}, "is not one of"},
        {{"--parity", "mark"}, "none, odd or even"},
        {{"--stop-bits", "3"}, "1, 1.5 or 2"},
        {{"--address", "0"}, "1 to 247"},
        {{"--address", "248"}, "1 to 247"},
        {{"--address", "1x"}, "1 to 247"},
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
        {{"--link", "/tmp/x", "--device", "/dev/ttyS0"}, "--link goes with a pseudo-terminal"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.arguments);
            ADD_FAILURE() << "accepted: " << c.arguments[0];
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace sim
