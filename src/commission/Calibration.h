// The calibration assistant: with the channels at a known temperature (an ice bath, a calibrator), each
// channel is read until it is stable, its offset corrected so that its mean meets the reference, written,
// read back and checked with a new reading. A correction too large to be plausible is refused: a wrong
// type or a wiring fault is the likelier cause; so is an offset outside the documented range. Forced,
// both are written, within what the register holds. The results are data: each front end words them.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/Clock.h"
#include "client/ModuleClient.h"
#include "commission/Profile.h"

namespace commission {

using client::Milliseconds;

struct Stability {
    int samples = 5;              // the last this many readings ...
    Tenths spread = 2;            // ... lie within this much of each other (0.2 °C)
    Milliseconds interval{1000};  // between readings
    Milliseconds within{60000};   // the longest wait for it
};

struct CalibrationPlan {
    std::map<int, Tenths> references;  // channel index (from 0) -> reference temperature
    Stability stability;
    Tenths limit = 100;  // the largest correction taken without `force` (10 °C)
    bool force = false;  // beyond the limit and the documented offsets too
};

enum class ChannelResult {
    Calibrated,
    Fault,              // the sensor shows the fault mark: not calibrated
    NotStable,          // no stable reading within the wait
    BeyondLimit,        // the correction is beyond the limit: refused unless forced
    OutsideDocumented,  // the new offset is outside the documented range: refused unless forced
    OutsideRegister,    // the new offset is beyond what the register holds: never written
    OffTarget,          // written and read back, but the new reading misses the reference (or none settled)
    Failed,             // a request failed: `failure`; after the write when `offsetAfter` is set, else
                        // the write, with `readBack`
};

struct ChannelCalibration {
    int channel = 0;  // index from 0
    Tenths reference = 0;
    ChannelResult result = ChannelResult::Failed;
    std::optional<double> before;  // mean reading, tenths
    Tenths offsetBefore = 0;
    std::optional<Tenths> offsetAfter;  // written
    std::optional<double> after;        // mean reading with the new offset
    long correction = 0;                // tenths, once the mean is known
    std::optional<client::Failure> failure;
    // After the write of the new offset failed, what the offset register holds when it could be read.
    std::optional<std::vector<ProfileValue>> readBack;
    // The new offset as the write that failed or the one taken: offsetBefore + correction.
    ProfileValue attempted() const {
        return {Key::Offset, channel, static_cast<std::uint16_t>(offsetBefore + correction)};
    }
};

// What a calibration tells while it runs, for a caller that shows it as it goes; either may be empty.
struct CalibrationProgress {
    // Every reading taken while waiting for stable readings, and how long the wait may still last.
    std::function<void(const client::PerChannel<client::Temperature>&, Milliseconds left)> reading;
    // A channel's record once its mean and new offset are known (`done` when nothing was written, so
    // that this is its result), then, for a channel written, again with its result.
    std::function<void(const ChannelCalibration&, bool done)> channel;
};

// Calibrates the channels of the plan, in channel order. A failure of the first reads ends it at once;
// later ones are reported on the channels they touch.
client::Result<std::vector<ChannelCalibration>> Calibrate(client::ModuleClient& module, client::Clock& clock,
                                                          const CalibrationPlan& plan,
                                                          const CalibrationProgress& progress = {});

}  // namespace commission
