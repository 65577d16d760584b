// The plant file of `serve`: read into lines with their defaults, and every mistake refused with its line.
#include <gtest/gtest.h>

#include "PlantConfig.h"

using client::Milliseconds;
using ctl::ParsePlant;
using ctl::Plant;
using ctl::PlantError;
using ctl::PlantLine;

TEST(PlantConfig, ReadsEveryLineWithItsSettingsAndDefaults) {
    const auto plant = ParsePlant(R"(# boiler house
[serve]
listen = 0.0.0.0:9900

[line boiler]
port = /dev/ttyUSB0   ; the RS-485 adapter
baud = 19200
parity = even
stop-bits = 2
stations = 1-3,7
interval = 2.5
timeout = 300

[line gateway]
port = modbus-tcp://192.168.1.21:502
stations = 4
latency = 250
)");
    // The reason is fetched only when the assertion fails; on a plant that was read, std::get
    // would throw.
    ASSERT_TRUE(std::holds_alternative<Plant>(plant)) << std::get<PlantError>(plant).reason;
    // 1-3,7 opens out to four stations, and 2.5 seconds become 2500 ms. The last three values are
    // the interval, the timeout and the latency, of which only the latency, 100 ms, is a default
    // here.
    const PlantLine boiler{
        "boiler",         "/dev/ttyUSB0",     {19200, client::Parity::Even, client::StopBits::Two},
        {1, 2, 3, 7},     Milliseconds(2500), Milliseconds(300),
        Milliseconds(100)};
    // Shows the other defaults: line settings untouched, a 1000 ms interval and a 500 ms timeout,
    // with only the latency taken from the file.
    const PlantLine gateway{
        "gateway",        "modbus-tcp://192.168.1.21:502", {}, {4}, Milliseconds(1000), Milliseconds(500),
        Milliseconds(250)};
    EXPECT_EQ(std::get<Plant>(plant), (Plant{"0.0.0.0:9900", {boiler, gateway}}));
}

TEST(PlantConfig, EveryMistakeIsRefusedWithItsLine) {
    const std::string line = "[line a]\nport = COM3\nstations = 1\n";
    const struct {
        std::string text;
        int line;
        std::string reason;
    } cases[] = {
        {line + "baud = 43000\n", 4, "baud rate: one of"},
        {line + "parity = mark\n", 4, "parity: none, odd or even"},
        {line + "stations = 0\n", 4, "stations: station 0 reaches whichever module answers"},
        {line + "stations = 1-300\n", 4, "station: 0 to 247"},
        {line + "interval = 0.01\n", 4, "interval: seconds from 0.1 to 3600, not '0.01'"},
        {line + "timeout = soon\n", 4, "timeout: ms from 0 to 60000, not 'soon'"},
        {line + "colour = red\n", 4, "unknown key 'colour'"},
        {line + "port = tcp://gateway\n", 4, "port: tcp://gateway: give the host and the port"},
        {line + "just words\n", 4, "expected KEY = VALUE"},
        {line + "[line a]\nport = COM4\nstations = 2\n", 4, "line a is given twice"},
        {line + "[lines]\n", 4, "unknown section [lines]"},
        {"port = COM3\n", 1, "'port' before any section"},
        {"[serve]\nlisten = 9810\n" + line, 2, "listen: HOST:PORT"},
        {"[line a]\nstations = 1\n", 1, "[line a] names no port"},
        {"[line a]\nport = COM3\n", 1, "[line a] names no stations"},
        {"# nothing\n", 0, "no [line NAME] to poll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto plant = ParsePlant(c.text);
        ASSERT_TRUE(std::holds_alternative<PlantError>(plant));
        const PlantError& error = std::get<PlantError>(plant);
        // A key that is missing has no line of its own, so the section's heading is named instead;
        // a file without any line section gives 0.
        EXPECT_EQ(error.line, c.line);
        // Compares only the beginning, so that a message may go on, for instance with the list of
        // allowed rates.
        EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << error.reason;
    }
}
