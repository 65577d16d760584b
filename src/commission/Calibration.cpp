#include "commission/Calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <numeric>

namespace commission {
namespace {
using namespace client;

// A channel's readings until stable: a mean, or the fault mark, or neither when the wait ran out.
struct Settled {
    std::optional<double> mean;
    bool fault = false;
};

Result<std::map<int, Settled>> settle(ModuleClient& module, Clock& clock, const std::vector<int>& channels,
                                      const Stability& s, const CalibrationProgress& progress) {
    std::map<int, Settled> settled;
    std::map<int, std::deque<Tenths>> recent;
    const Milliseconds until = clock.now() + s.within;
    for (;;) {
        auto read = module.temperatures();
        if (auto* failure = std::get_if<Failure>(&read)) return *failure;
        const auto& temperatures = std::get<PerChannel<Temperature>>(read);
        if (progress.reading) progress.reading(temperatures);
        for (int channel : channels) {
            if (settled.count(channel)) continue;
            if (!temperatures[channel]) {
                settled[channel].fault = true;
                continue;
            }
            auto& last = recent[channel];
            last.push_back(*temperatures[channel]);
            if (static_cast<int>(last.size()) > s.samples) last.pop_front();
            const auto [low, high] = std::minmax_element(last.begin(), last.end());
            if (static_cast<int>(last.size()) == s.samples && *high - *low <= s.spread)
                settled[channel].mean = std::accumulate(last.begin(), last.end(), 0.0) / s.samples;
        }
        if (settled.size() == channels.size() || clock.now() >= until) return settled;
        clock.sleepFor(s.interval);
    }
}

std::string degrees(double tenths) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", tenths / 10);
    return text;
}

std::string notStable(const Stability& s) {
    return "not " + std::to_string(s.samples) + " readings within " + DegreesText(s.spread) + " °C in " +
           std::to_string(s.within.count() / 1000.0)
               .substr(0, std::to_string(s.within.count() / 1000).size()) +
           " s";
}

// The new offset for a channel, or why there is none.
void correct(ChannelCalibration& c, const CalibrationPlan& plan) {
    const long correction = std::lround(c.reference - *c.before);
    const long offset = c.offsetBefore + correction;
    if (std::labs(correction) > plan.limit && !plan.force) {
        c.result = ChannelResult::Refused;
        c.detail = "a correction of " + DegreesText(static_cast<Tenths>(correction)) +
                   " °C is beyond the limit of " + DegreesText(plan.limit) +
                   " °C: check the type and the wiring, or force it";
    } else if (offset < MinOffset || offset > MaxOffset) {
        c.result = ChannelResult::Refused;
        c.detail = "the offset " + DegreesText(static_cast<Tenths>(offset)) +
                   " °C is outside the module's range, -12.8 to 12.7";
    } else {
        c.offsetAfter = static_cast<Tenths>(offset);
    }
}
}  // namespace

std::string ResultName(ChannelResult result) {
    switch (result) {
        case ChannelResult::Calibrated:
            return "calibrated";
        case ChannelResult::Fault:
            return "fault";
        case ChannelResult::NotStable:
            return "not-stable";
        case ChannelResult::Refused:
            return "refused";
        case ChannelResult::OffTarget:
            return "off-target";
        case ChannelResult::Failed:
            return "failed";
    }
    return "failed";
}

Result<std::vector<ChannelCalibration>> Calibrate(ModuleClient& module, Clock& clock,
                                                  const CalibrationPlan& plan,
                                                  const CalibrationProgress& progress) {
    const auto tell = [&](const ChannelCalibration& c, bool done) {
        if (progress.channel) progress.channel(c, done);
    };
    auto offsets = module.offsets();
    if (auto* failure = std::get_if<Failure>(&offsets)) return *failure;
    std::vector<int> channels;
    for (const auto& [channel, reference] : plan.references) channels.push_back(channel);
    auto before = settle(module, clock, channels, plan.stability, progress);
    if (auto* failure = std::get_if<Failure>(&before)) return *failure;

    std::vector<ChannelCalibration> calibrations;
    std::vector<int> written;
    for (const auto& [channel, reference] : plan.references) {
        ChannelCalibration c;
        c.channel = channel;
        c.reference = reference;
        c.offsetBefore = std::get<PerChannel<Tenths>>(offsets)[channel];
        const Settled& s = std::get<std::map<int, Settled>>(before)[channel];
        c.before = s.mean;
        if (s.fault) {
            c.result = ChannelResult::Fault;
            c.detail = "the sensor shows the fault mark: not calibrated";
        } else if (!s.mean) {
            c.result = ChannelResult::NotStable;
            c.detail = notStable(plan.stability);
        } else {
            correct(c, plan);
        }
        if (c.offsetAfter) {
            const auto write = module.write(
                {&registers::Offsets, channel, {static_cast<std::uint16_t>(*c.offsetAfter)}}, true);
            if (const auto* failure = std::get_if<Failure>(&write)) {
                c.detail = failure->text;
                c.offsetAfter.reset();
            } else {
                written.push_back(channel);
            }
        }
        calibrations.push_back(c);
        tell(c, !c.offsetAfter);
    }
    if (written.empty()) return calibrations;

    auto after = settle(module, clock, written, plan.stability, progress);
    for (ChannelCalibration& c : calibrations) {
        if (!c.offsetAfter) continue;
        if (const auto* failure = std::get_if<Failure>(&after)) {
            c.detail = "offset written and read back; the new reading failed: " + failure->text;
            tell(c, true);
            continue;
        }
        c.after = std::get<std::map<int, Settled>>(after)[c.channel].mean;
        // The new mean may miss by the spread the readings are allowed, and by a tenth at least.
        const double tolerance = std::max<double>(plan.stability.spread, 1);
        const bool onTarget = c.after && std::abs(*c.after - c.reference) <= tolerance;
        c.result = onTarget ? ChannelResult::Calibrated : ChannelResult::OffTarget;
        if (!onTarget)
            c.detail = c.after ? "the new reading " + degrees(*c.after) + " °C misses the reference"
                               : "no stable reading after the write: " + notStable(plan.stability);
        tell(c, true);
    }
    return calibrations;
}

}  // namespace commission
