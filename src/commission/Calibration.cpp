/*
 * Readings are awaited until they settle, a channel's mean is compared with its reference, and the
 * rounded difference is added to its offset register. settle runs twice: over the plan's channels
 * before the writes, then over the written ones to judge the new readings. The offsets are read
 * first, since a correction adds to the one in force. Between the two passes, a set offsetAfter
 * marks a channel as written and still to be checked.
 */
#include "commission/Calibration.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numeric>

#include "commission/Apply.h"

namespace commission {
namespace {
using namespace client;

// A channel's readings until stable: a mean, or the fault mark, or neither when the wait ran out.
struct Settled {
    std::optional<double> mean;
    bool fault = false;
};

// Keeps a window of the last readings per channel. A channel that has not settled when the wait
// ends gets no entry in the map, and a failed read gives up the whole wait. The channels must be
// distinct, since the end is seen by comparing counts.
Result<std::map<int, Settled>> settle(ModuleClient& module, Clock& clock, const std::vector<int>& channels,
                                      const Stability& s, const CalibrationProgress& progress) {
    std::map<int, Settled> settled;
    std::map<int, std::deque<Tenths>> recent;
    const Milliseconds until = clock.now() + s.within;
    for (;;) {
        auto read = module.temperatures();
        if (auto* failure = std::get_if<Failure>(&read)) return *failure;
        const auto& temperatures = std::get<PerChannel<Temperature>>(read);
        if (progress.reading) progress.reading(temperatures, std::max(until - clock.now(), Milliseconds(0)));
        for (int channel : channels) {
            // The first verdict stands: later readings neither move a mean nor turn it into a
            // fault.
            if (settled.count(channel)) continue;
            if (!temperatures[channel]) {
                settled[channel].fault = true;
                continue;
            }
            auto& last = recent[channel];
            last.push_back(*temperatures[channel]);
            if (static_cast<int>(last.size()) > s.samples) last.pop_front();
            const auto [low, high] = std::minmax_element(last.begin(), last.end());
            // With 5 samples and a spread of 2, the readings 201 203 202 202 201 settle: 203 - 201
            // = 2, mean 201.8. The window must be full, or a lone first reading would pass with a
            // spread of 0.
            if (static_cast<int>(last.size()) == s.samples && *high - *low <= s.spread)
                settled[channel].mean = std::accumulate(last.begin(), last.end(), 0.0) / s.samples;
        }
        // The clock is looked at after a reading, so that one is taken even with a wait of zero.
        if (settled.size() == channels.size() || clock.now() >= until) return settled;
        clock.sleepFor(s.interval);
    }
}

// The new offset for a channel, or why there is none.
void correct(ChannelCalibration& c, const CalibrationPlan& plan) {
    // Needs `before` to be set. A reference of 0 and a mean of 3.4 give -3, so an offset of 5
    // becomes 2. Stored ahead of the checks, so that a refused channel still shows it.
    c.correction = std::lround(c.reference - *c.before);
    const long offset = c.offsetBefore + c.correction;
    // `force` lifts the limit but not the register's range, which is tested before the cast to
    // Tenths could change the value.
    if (std::labs(c.correction) > plan.limit && !plan.force)
        c.result = ChannelResult::BeyondLimit;
    else if (offset < std::numeric_limits<Tenths>::min() || offset > std::numeric_limits<Tenths>::max())
        c.result = ChannelResult::OutsideRegister;
    else if (!OffsetAllowed(static_cast<Tenths>(offset), plan.force))
        c.result = ChannelResult::OutsideDocumented;
    else
        c.offsetAfter = static_cast<Tenths>(offset);
}
}  // namespace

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
        // A channel without an entry gets an empty Settled here, which then reads as NotStable.
        const Settled& s = std::get<std::map<int, Settled>>(before)[channel];
        c.before = s.mean;
        if (s.fault) {
            c.result = ChannelResult::Fault;
        } else if (!s.mean) {
            c.result = ChannelResult::NotStable;
        } else {
            correct(c, plan);
        }
        if (c.offsetAfter) {
            const auto outcome = WriteAndReadBack(
                module, {&registers::Offsets, channel, {static_cast<std::uint16_t>(*c.offsetAfter)}});
            if (outcome.failure) {
                c.result = ChannelResult::Failed;
                c.failure = outcome.failure;
                c.readBack = outcome.readBack;
                // Clearing it keeps the channel out of the second pass; attempted() still works
                // the value out from offsetBefore and correction.
                c.offsetAfter.reset();
            } else {
                written.push_back(channel);
            }
        }
        calibrations.push_back(c);
        // When not done, `result` still holds its initial Failed and says nothing yet.
        tell(c, !c.offsetAfter);
    }
    if (written.empty()) return calibrations;

    auto after = settle(module, clock, written, plan.stability, progress);
    for (ChannelCalibration& c : calibrations) {
        if (!c.offsetAfter) continue;
        // offsetAfter stays set here, which tells this failure from a failed write.
        if (const auto* failure = std::get_if<Failure>(&after)) {
            c.result = ChannelResult::Failed;
            c.failure = *failure;
            tell(c, true);
            continue;
        }
        c.after = std::get<std::map<int, Settled>>(after)[c.channel].mean;
        // The new mean may miss by the spread the readings are allowed, and by a tenth at least.
        const double tolerance = std::max<double>(plan.stability.spread, 1);
        const bool onTarget = c.after && std::abs(*c.after - c.reference) <= tolerance;
        c.result = onTarget ? ChannelResult::Calibrated : ChannelResult::OffTarget;
        tell(c, true);
    }
    return calibrations;
}

}  // namespace commission
