#include "PortProblem.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "serial/SystemPorts.h"

namespace ctl {

#ifndef _WIN32
std::string WhyNotOpen(const std::string& device, OpenFailure failure, const std::string& errorText) {
    struct stat info {};
    if (stat(device.c_str(), &info) != 0)
        return device + " does not exist (not plugged in, or another name?)";
    if (access(device.c_str(), R_OK | W_OK) != 0) {
        const std::string owner = SystemPorts::GroupOf(device);
        const std::string name = owner.empty() ? std::to_string(info.st_gid) : owner;
        return "no permission to open " + device + ": it belongs to group " + name +
               "; join it with `sudo usermod -aG " + name +
               " $USER` and log in again, or install the udev rule 70-tmx810-serial.rules (in the package) "
               "and plug the adapter in again";
    }
    if (failure == OpenFailure::InUse) return device + " is in use by another program";
    return device + " did not open: " + errorText;
}
#else
std::string WhyNotOpen(const std::string& device, OpenFailure failure, const std::string& errorText) {
    if (failure == OpenFailure::Missing) return device + " does not exist (not plugged in, or another name?)";
    if (failure == OpenFailure::InUse) return device + " is in use by another program";
    return device + " did not open: " + errorText;
}
#endif

}  // namespace ctl
