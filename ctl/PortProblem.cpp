#include "PortProblem.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ctl {

#ifndef _WIN32
std::string WhyNotOpen(const std::string& device, QSerialPort::SerialPortError error,
                       const std::string& errorText) {
    struct stat info {};
    if (stat(device.c_str(), &info) != 0)
        return device + " does not exist (not plugged in, or another name?)";
    if (access(device.c_str(), R_OK | W_OK) != 0) {
        const group* owner = getgrgid(info.st_gid);
        const std::string name = owner ? owner->gr_name : std::to_string(info.st_gid);
        return "no permission to open " + device + ": it belongs to group " + name +
               "; join it with `sudo usermod -aG " + name + " $USER` and log in again";
    }
    if (error == QSerialPort::PermissionError || error == QSerialPort::ResourceError)
        return device + " is in use by another program";
    return device + " did not open: " + errorText;
}
#else
std::string WhyNotOpen(const std::string& device, QSerialPort::SerialPortError error,
                       const std::string& errorText) {
    if (error == QSerialPort::DeviceNotFoundError)
        return device + " does not exist (not plugged in, or another name?)";
    if (error == QSerialPort::PermissionError) return device + " is in use by another program";
    return device + " did not open: " + errorText;
}
#endif

}  // namespace ctl
