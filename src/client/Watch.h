// Temperatures of one or several stations, sampled in rounds every interval: each station's channels and
// its own sensor per round, a failure being a sample of its own. Ends after a number of rounds, a
// duration (whose last round is the last that starts within it, the watch ending when it is over), or
// when asked to stop; the tally per station says how it went.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "client/Clock.h"
#include "client/ModuleClient.h"

namespace client {

struct WatchPlan {
    std::vector<std::uint8_t> stations;
    Milliseconds interval{1000};  // between the starts of rounds; 0: one round after the other
    std::optional<int> rounds = std::nullopt;
    std::optional<Milliseconds> duration = std::nullopt;
    Milliseconds timeout{500};  // for each reply
};

struct Reading {
    PerChannel<Temperature> temperatures;
    Temperature module;
};

// One station's channels, then its own sensor; the first failure ends it.
std::variant<Reading, Failure> TakeReading(ModuleClient& module);

struct Sample {
    std::chrono::system_clock::time_point time;  // when the station was asked
    std::uint8_t station;
    std::variant<Reading, Failure> result;
};

struct StationTally {
    int samples = 0;  // failed ones included
    int timeouts = 0;
    int badReplies = 0;
    int exceptions = 0;
    int linkLosses = 0;  // the network connection broke or could not be made
    bool operator==(const StationTally&) const = default;
};
using WatchTally = std::map<std::uint8_t, StationTally>;

// Runs the plan, handing each sample to `onSample` as soon as it is taken. `stopRequested` is asked
// before each sample and while waiting for the next round.
WatchTally Watch(Transport& line, Clock& clock, const WatchPlan& plan,
                 const std::function<void(const Sample&)>& onSample,
                 const std::function<bool()>& stopRequested);

}  // namespace client
