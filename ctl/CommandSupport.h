// What every command shares: ending with an exit code, values checked before the port opens, the port
// opened at the line of the options, records printed in the chosen format, Ctrl-C caught.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "ExitCode.h"
#include "Options.h"
#include "Output.h"
#include "client/ModuleValues.h"
#include "client/Transport.h"

namespace ctl {

// Ends a command with its exit code and what to tell the user.
struct Stop : std::runtime_error {
    Stop(ExitCode code, const std::string& text) : std::runtime_error(text), code(code) {}
    ExitCode code;
};

template <class T>
T need(client::Entry<T> entry) {
    if (auto* why = std::get_if<std::string>(&entry)) throw Stop(BadUsage, *why);
    return std::get<T>(std::move(entry));
}

template <class T>
T need(client::Result<T> result) {
    if (auto* failure = std::get_if<client::Failure>(&result))
        throw Stop(ExitCodeOf(failure->fault), failure->text);
    return std::get<T>(std::move(result));
}

// --baud, --parity, --stop-bits.
client::LineSettings lineOf(const Options& o);
// --station as one station, 0-247 (default 1).
std::uint8_t singleStation(const Options& o);
client::Milliseconds timeoutOf(const Options& o);
// A port by its name (COM3, a device, tcp://, modbus-tcp://), open at `line`; or why it did not open.
std::variant<std::unique_ptr<client::Transport>, std::string> openPort(const Options& o,
                                                                       const std::string& port,
                                                                       const client::LineSettings& line);
// The one port of --port, open at `line`.
std::unique_ptr<client::Transport> openThePort(const Options& o, const client::LineSettings& line);
// One record of the command's result, in the chosen format.
void print(const Options& o, const Record& record);
// Ctrl-C and SIGTERM set StopRequested.
void catchStop();

}  // namespace ctl
