// The commissioning results in the command line's words: where a module answers, what a profile file
// is refused for, the outcome of an apply, a failed write and a channel's calibration.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "commission/Apply.h"
#include "commission/Calibration.h"

namespace ctl {

// "station 5 at 19200 8N1", "station 0 (any) at 9600 8N1".
std::string AddressText(const commission::Address& address);
// "type1=J baud=19200".
std::string EntriesText(const std::vector<commission::ProfileValue>& values);
// Why a profile file is refused: "unknown key 'typo2' in [channels]".
std::string ProfileProblemText(const commission::ProfileError& error);
// A write that failed: refused, unanswered and read back, or read back otherwise.
std::string WriteFailureText(const client::Failure& failure,
                             const std::vector<commission::ProfileValue>& attempted,
                             const std::optional<std::vector<commission::ProfileValue>>& readBack);
// The outcome of an apply: "applied and verified; restarted and found at station 7 at 19200 8N1".
std::string ApplyText(const commission::ApplyReport& report);
// "calibrated", "fault", "not-stable", "refused" (each refusal), "off-target", "failed".
std::string ChannelResultName(commission::ChannelResult result);
// Why a channel was not calibrated; empty when it was.
std::string CalibrationText(const commission::ChannelCalibration& c, const commission::CalibrationPlan& plan);

}  // namespace ctl
