// Ports as the window numbers them (COM<n>: the settings section [Ports] of tmx810-config, then the
// devices the system reports, by the numbering the window uses) or by a device path. On Windows COMn is
// the system's own port.
#pragma once
#include <string>
#include <vector>

namespace ctl {

struct PortEntry {
    std::string name;  // "COM3"
    std::string device;
    std::string description;
};

// The window's numbered ports now; each [Ports] entry that cannot be used, and why, goes to `unused`.
std::vector<PortEntry> NumberedPorts(std::vector<std::string>* unused = nullptr);

// The device of a --port entry: COM<n> (either case) through the window's numbering, anything else as
// given; empty when no device has that number.
std::string DeviceOf(const std::string& port);

}  // namespace ctl
