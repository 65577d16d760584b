// The command line of tmx810-sim.
#pragma once
#include <bitset>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "Module.h"

namespace sim {

struct Options {
    std::string link;    // also make a symbolic link here to the pseudo-terminal
    std::string device;  // a serial device instead of a pseudo-terminal
    ModuleSetup module;
    std::optional<std::uint32_t> seed;
    std::array<std::optional<std::int16_t>, Sensors::Count> fixed;  // fixed readings, tenths
    std::bitset<Sensors::Count> failed;
    bool pacing = true;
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

// "1" to "8" for the channels, "module" for the module's own sensor; nullopt for anything else.
std::optional<int> parseSensor(std::string_view text);

}  // namespace sim
