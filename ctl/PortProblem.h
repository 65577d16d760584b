// Why a port did not open, in words that say what to do: the device is missing, another program holds
// it, or the user may not open it (with the group that may, and how to join it).
#pragma once
#include <string>

namespace ctl {

// What the serial layer reported when the port did not open.
enum class OpenFailure { Missing, InUse, Other };

std::string WhyNotOpen(const std::string& device, OpenFailure failure, const std::string& errorText);

// Another process that has `device` open ("pid 812 (minicom)"), found before the port is opened: without
// a lock of its own it would take the replies meant for this one. The far end of a pseudo-terminal (the
// process holding its master side) is not counted. Empty when there is none, and where the system cannot
// tell (anything but Linux, another user's process without the rights to look at it).
std::string OtherHolder(const std::string& device);

}  // namespace ctl
