// Why a port did not open, in words that say what to do: the device is missing, another program holds
// it, or the user may not open it (with the group that may, and how to join it).
#pragma once
#include <string>

namespace ctl {

// What the serial layer reported when the port did not open.
enum class OpenFailure { Missing, InUse, Other };

std::string WhyNotOpen(const std::string& device, OpenFailure failure, const std::string& errorText);

}  // namespace ctl
