// The command line of tmx810-sim.
#pragma once
#include <bitset>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Module.h"
#include "NetListener.h"

namespace sim {

struct Options {
    std::string link;    // also make a symbolic link here to the pseudo-terminal
    std::string device;  // a serial device instead of a pseudo-terminal
    std::string listen;  // HOST:PORT: clients on the network instead of a line
    NetFraming framing = NetFraming::RtuOverTcp;
    std::vector<std::uint16_t> stations{1};  // one module at each, in increasing order
    ModuleSetup module;                      // every module's, its station aside
    std::optional<std::uint32_t> seed;
    std::array<std::optional<std::int16_t>, Sensors::Count> fixed;  // fixed readings, tenths
    std::array<std::int16_t, Sensors::Channels> noise{};            // spread either side, tenths
    std::bitset<Sensors::Count> failed;
    bool pacing = true;
    bool echo = false;     // hand each request back before its reply, as an echoing adapter
    int collideEvery = 0;  // every Nth request collides with another sender (0: none)
    bool quiet = false;
    bool commands = true;  // take commands on standard input
    bool help = false;
    bool version = false;
};

// A wrong option or value; its text says which and why.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parseOptions(std::span<const char* const> arguments);
std::string usage();

// A LIST of channel temperatures in °C, one for all eight channels or eight, as tenths; `what` names
// it in the error.
std::array<std::int16_t, Sensors::Channels> parseTemperatures(std::string_view what, std::string_view list);
// A LIST of noise spreads in °C as parseTemperatures, none below zero.
std::array<std::int16_t, Sensors::Channels> parseNoise(std::string_view what, std::string_view list);

// "1" to "8" for the channels, "module" for the module's own sensor; nullopt for anything else.
std::optional<int> parseSensor(std::string_view text);

}  // namespace sim
