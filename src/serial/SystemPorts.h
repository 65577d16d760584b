// The serial devices of the running system, without Qt: what the command line lists and numbers, and
// what the window's numbering asks besides its device list (by-id names, changes of /dev, groups).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "serial/PortNumbering.h"

namespace SystemPorts {
// The serial devices there are (/dev/ttyUSB0 ...): on Linux every tty with a device behind it, but a
// legacy 8250 port that the kernel lists without hardware; none elsewhere.
std::vector<std::string> Devices();
// The /dev/serial/by-id link that leads to `device`; empty when none does.
std::string ByIdLink(const std::string& device);
// Changes whenever /dev or /dev/serial/by-id changes.
std::int64_t Generation();
// The system's devices, their by-id names and the changes of /dev.
PortNumbering::Devices Source();
// What the system says of the adapter behind a device: product, maker and serial number; empty when
// it says nothing.
std::string Description(const std::string& device);
// The group that owns a device (dialout ...); empty where the system has no such thing.
std::string GroupOf(const std::string& device);
}  // namespace SystemPorts
