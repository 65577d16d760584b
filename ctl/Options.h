// What the command line asks for, as given: numbers are checked for their range as they are parsed, the
// other values by the command that uses them; either way a wrong one is refused before the port opens.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Output.h"

namespace ctl {

struct Options {
    std::string command;                 // ports, read, ..., calibrate, serve
    std::string what = "all";            // read
    std::string setting;                 // set
    std::vector<std::string> values;     // set: [channel] value
    std::vector<std::string> ports;      // --port, repeated or separated by commas for scan
    std::optional<std::string> baud;     // a list for scan
    std::string parity = "none";         // a list for scan
    std::string stopBits = "1";          // a list for scan
    std::optional<std::string> station;  // default 1; a list for watch and scan (default 1-247)
    std::optional<int> timeoutMs;        // the default, or scan's own wait per probe, when not given
    std::optional<int> latencyMs;        // network ports: added to every wait (default 100)
    Format format = Format::Table;
    bool trace = false;
    std::string echo = "auto";  // auto, on or off
    bool rs485 = false;
    bool verify = true;
    double waitSeconds = 0;                 // reset-comm
    double intervalSeconds = 1;             // watch
    std::optional<int> count;               // watch
    std::optional<double> durationSeconds;  // watch
    bool any = false;                       // scan
    std::string profileAction;              // profile: save
    std::string file;                       // profile save, apply: the profile; serve: the plant
    bool restart = false;                   // set: restart and find the module at its new settings
    double findWithinSeconds = 5;           // apply, set --restart
    bool benchLine = false;                 // apply --line
    std::optional<std::string> report;      // apply --line: a .csv or .jsonl file appended to
    std::string reference;                  // calibrate: "T" or "1=0.0,2=100.0"
    int samples = 5;                        // calibrate
    double spread = 0.2;                    // calibrate, °C
    double withinSeconds = 60;              // calibrate
    double limit = 10;                      // calibrate, °C
    bool force = false;                     // set, apply, calibrate: beyond the documented offsets
};

inline constexpr int DefaultTimeoutMs = 500;

// Parses the arguments into `options`; an exit code when the program should end at once (after --help,
// --version or a bad argument, its text written).
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options);

}  // namespace ctl
