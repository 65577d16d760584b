#include "Ports.h"

#include <algorithm>

#ifdef _WIN32
#include <QSerialPortInfo>
#else
#include "serial/PortNumbering.h"
#include "serial/SettingsFile.h"
#include "serial/SystemPorts.h"
#endif

namespace ctl {

#ifdef _WIN32
// Port n is the system's COMn: the ports listed are those it has.
std::vector<PortEntry> NumberedPorts() {
    std::vector<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back(
            {info.portName().toStdString(), info.portName().toStdString(), info.description().toStdString()});
    return ports;
}

std::string DeviceOf(const std::string& port) { return port; }
#else
namespace {
// The window's settings store, whose [Ports] names ports.
constexpr const char* WindowStore = "tmx810-config";

// The window's numbering of the ports there are now.
PortNumbering systemNumbering() {
    PortNumbering numbering(
        PortNumbering::NamedPorts(SettingsFile::Read(SettingsFile::UserPath(WindowStore))),
        SystemPorts::Source());
    numbering.refresh();
    return numbering;
}
}  // namespace

std::vector<PortEntry> NumberedPorts() {
    const PortNumbering numbering = systemNumbering();
    const std::vector<int> absent = numbering.absent();
    std::vector<PortEntry> ports;
    for (int n = 1; n <= PortNumbering::LastPort; ++n) {
        const std::string device = numbering.device(n);
        if (device.empty()) continue;
        std::string description = SystemPorts::Description(device);
        if (numbering.isNamed(n)) {
            description += (description.empty() ? "" : "; ") + std::string("named in [Ports]");
            if (std::find(absent.begin(), absent.end(), n) != absent.end())
                description += " (not plugged in)";
        }
        ports.push_back({"COM" + std::to_string(n), device, description});
    }
    return ports;
}

std::string DeviceOf(const std::string& port) {
    const auto n = PortNumbering::NumberOf(port);
    return n ? systemNumbering().device(*n) : port;
}
#endif

}  // namespace ctl
