// What every command shares: ending with an exit code, values checked before the port opens, the port
// opened at the line of the options, records printed in the chosen format, Ctrl-C caught.
#pragma once
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "ExitCode.h"
#include "Options.h"
#include "Output.h"
#include "client/Clock.h"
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

// Where every record must arrive (standard output, the report): the first write or flush that fails is
// kept with the system's reason, and ends the command.
class Destination {
  public:
    Destination(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}
    std::ostream& stream() { return out_; }
    // False, the reason kept, once a write or flush has failed.
    bool ok();
    // Ends the command (OutputLost) when a write or flush has failed.
    void need();

  private:
    std::ostream& out_;
    std::string name_;
    std::optional<std::string> failure_;
};

inline constexpr const char* StandardOutput = "standard output";

// --baud, --parity, --stop-bits.
client::LineSettings lineOf(const Options& o);
// --station as one station, 0-247 (default 1).
std::uint8_t singleStation(const Options& o);
client::Milliseconds timeoutOf(const Options& o);
// When to look for another process that has the device open (PortProblem.h, OtherHolder): before the
// first request goes out; or, for a read, only when its reply did not come whole, since the look costs
// milliseconds of processor time on a machine with many open files and a read changes nothing.
enum class InUseCheck { BeforeSending, AfterAFailure };
// A port by its name (COM3, a device, tcp://, modbus-tcp://), open at `line`; or why it did not open.
std::variant<std::unique_ptr<client::Transport>, std::string> openPort(
    const Options& o, const std::string& port, const client::LineSettings& line,
    InUseCheck check = InUseCheck::BeforeSending);
// The one port of --port, open at `line`.
std::unique_ptr<client::Transport> openThePort(const Options& o, const client::LineSettings& line,
                                               InUseCheck check = InUseCheck::BeforeSending);
// The same, for a long command (watch, the bench line): reopened every 0.5 s while its device is gone,
// which is said on standard error.
std::unique_ptr<client::Transport> openLastingPort(const Options& o, const client::LineSettings& line,
                                                   client::Clock& clock);
// One record of the command's result, in the chosen format.
void print(const Options& o, const Record& record);
// Ctrl-C, SIGTERM (a service manager's stop) and SIGHUP (a closed terminal) set StopRequested.
void catchStop();

}  // namespace ctl
