#include "client/Watch.h"

#include <algorithm>

namespace client {
namespace {
// The longest pause between two looks at stopRequested.
constexpr Milliseconds StopLatency{50};

void count(StationTally& tally, const Sample& sample) {
    ++tally.samples;
    const auto* failure = std::get_if<Failure>(&sample.result);
    if (!failure) return;
    switch (failure->fault) {
        case Fault::NoReply:
            ++tally.timeouts;
            break;
        case Fault::BadReply:
            ++tally.badReplies;
            break;
        case Fault::Exception:
            ++tally.exceptions;
            break;
        case Fault::LinkLost:
            ++tally.linkLosses;
            break;
        case Fault::ReadBackDiffers:
            break;
    }
}

// Waits until `until`, looking at stopRequested now and then; false when asked to stop.
bool pauseUntil(Clock& clock, Milliseconds until, const std::function<bool()>& stopRequested) {
    for (Milliseconds now = clock.now(); now < until; now = clock.now()) {
        if (stopRequested()) return false;
        clock.sleepFor(std::min(until - now, StopLatency));
    }
    return !stopRequested();
}
}  // namespace

std::variant<Reading, Failure> TakeReading(ModuleClient& module) {
    auto temperatures = module.temperatures();
    if (auto* failure = std::get_if<Failure>(&temperatures)) return *failure;
    auto own = module.moduleTemperature();
    if (auto* failure = std::get_if<Failure>(&own)) return *failure;
    return Reading{std::get<0>(temperatures), std::get<0>(own)};
}

WatchTally Watch(Transport& line, Clock& clock, const WatchPlan& plan,
                 const std::function<void(const Sample&)>& onSample,
                 const std::function<bool()>& stopRequested) {
    WatchTally tally;
    const Milliseconds start = clock.now();
    const auto over = [&](Milliseconds at) { return plan.duration && at - start >= *plan.duration; };
    Milliseconds roundAt = start;
    for (int round = 0; !plan.rounds || round < *plan.rounds; ++round) {
        // The last round is the last that starts within the duration; the watch then waits out the rest,
        // so that watches run one after the other cover the time between them.
        if (over(roundAt)) {
            pauseUntil(clock, start + *plan.duration, stopRequested);
            break;
        }
        if (!pauseUntil(clock, roundAt, stopRequested)) break;
        for (std::uint8_t station : plan.stations) {
            if (stopRequested()) return tally;
            ModuleClient module(line, station, plan.timeout);
            const auto time = clock.wallTime();
            const Sample sample{time, station, TakeReading(module)};
            count(tally[station], sample);
            onSample(sample);
        }
        // A round that took longer than the interval is followed at once, without catching up.
        roundAt = std::max(roundAt + plan.interval, clock.now());
    }
    return tally;
}

}  // namespace client
