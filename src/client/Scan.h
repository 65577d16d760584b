// Looks for modules: every port, at every line setting, at every station, one short probe each. The wait
// for a probe's reply comes from the line's character time, so a bus of dead addresses goes by quickly.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/Line.h"
#include "client/Transport.h"

namespace client {

struct ScanPlan {
    std::vector<std::string> ports;
    std::vector<LineSettings> lines;
    // Stations to probe; {0} probes once for whichever module is on the line, as the window's search.
    std::vector<std::uint8_t> stations;
    std::optional<Milliseconds> wait =
        std::nullopt;  // for each probe's reply; ProbeWait of the line when not given
};

// What a station that answered showed.
enum class Seen {
    Module,     // a module: it answered the probe (its identifier, when that read worked)
    Exception,  // it answered the probe only with an exception, in `exception`
    BadReply,   // it answered the probe with bytes that are no reply (a bad check ...), in `why`
    Collision,  // it answered the probe, but its identifier came back broken, in `why`: two modules
                // at one station answer at once
};

struct Hit {
    std::string port;
    LineSettings line;
    std::uint8_t station;                     // that answered; the one probed when the reply was broken
    std::optional<std::uint16_t> identifier;  // nothing when its read failed
    Seen seen = Seen::Module;
    std::optional<std::uint8_t> exception = std::nullopt;
    std::optional<modbus::NotAReply> why = std::nullopt;
};

struct ScanStep {
    const std::string& port;
    const LineSettings& line;
    std::uint8_t station;
    int done;   // probes so far
    int total;  // probes of the whole plan
};

// A port the scan could not use: it did not open (`why`, in the opener's words), or it does not take the
// line settings `refused`.
struct ScanProblem {
    std::string port;
    std::string why;
    std::optional<LineSettings> refused;
    bool operator==(const ScanProblem&) const = default;
};

struct ScanTally {
    int probes = 0;
    int hits = 0;        // modules found
    int odd = 0;         // stations that answered, but not as a module does
    int badReplies = 0;  // bytes that were no reply: often a module at another parity
    std::vector<ScanProblem> problems;
};

// The wait for a probe's first byte: the silence that ends a frame plus the module's turnaround.
Milliseconds ProbeWait(const LineSettings& line);

// How long the plan takes when nothing answers: what a scan takes at most, modules' replies aside.
Milliseconds PlannedDuration(const ScanPlan& plan);

// Runs the plan; `onHit` gets each station that answered (a module, or what else it showed) as soon as
// it has answered, `onStep` each probe before it
// goes out. `stopRequested` is asked before each probe.
ScanTally Scan(PortOpener& ports, const ScanPlan& plan, const std::function<void(const Hit&)>& onHit,
               const std::function<void(const ScanStep&)>& onStep,
               const std::function<bool()>& stopRequested);

}  // namespace client
