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

struct Hit {
    std::string port;
    LineSettings line;
    std::uint8_t station;                     // that answered
    std::optional<std::uint16_t> identifier;  // nothing when its read failed
};

struct ScanStep {
    const std::string& port;
    const LineSettings& line;
    std::uint8_t station;
    int done;   // probes so far
    int total;  // probes of the whole plan
};

struct ScanTally {
    int probes = 0;
    int hits = 0;
    int badReplies = 0;                 // bytes that were no reply: often a module at another parity
    std::vector<std::string> problems;  // ports that did not open, settings a port does not take
};

// The wait for a probe's first byte: the silence that ends a frame plus the module's turnaround.
Milliseconds ProbeWait(const LineSettings& line);

// Runs the plan; `onHit` gets each module found as soon as it has answered, `onStep` each probe before it
// goes out. `stopRequested` is asked before each probe.
ScanTally Scan(PortOpener& ports, const ScanPlan& plan, const std::function<void(const Hit&)>& onHit,
               const std::function<void(const ScanStep&)>& onStep,
               const std::function<bool()>& stopRequested);

}  // namespace client
