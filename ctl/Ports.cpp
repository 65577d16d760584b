/*
 * Lists the ports under their COM numbers and turns such a number into the device to open. On
 * Windows both come straight from the system. Elsewhere systemNumbering combines the [Ports]
 * entries of the user's settings file with the ports the system has, and NumberedPorts and
 * DeviceOf both ask it. Nothing is kept between calls, so each one sees the settings and devices
 * of that moment.
 */
#include "Ports.h"

#include <algorithm>

#ifdef _WIN32
#include <QSerialPortInfo>
#else
#include "BuildSettings.h"
#include "serial/PortNumbering.h"
#include "serial/SettingsFile.h"
#include "serial/SystemPorts.h"
#endif

namespace ctl {

#ifdef _WIN32
// Port n is the system's COMn: the ports listed are those it has.
std::vector<PortEntry> NumberedPorts(std::vector<std::string>*) {
    // Name and device are the same here, and the caller's list of unused entries is left
    // untouched, as no settings are read.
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
constexpr const char* WindowStore = build::WindowProgram;

// The window's numbering of the ports there are now; the [Ports] entries it cannot use go to `unusable`.
PortNumbering systemNumbering(std::vector<PortNumbering::Unusable>* unusable = nullptr) {
    // `unusable` may be null, as it is when DeviceOf asks.
    PortNumbering numbering(
        PortNumbering::NamedPorts(SettingsFile::Read(SettingsFile::UserPath(WindowStore)), unusable),
        SystemPorts::Source());
    numbering.refresh();
    return numbering;
}

std::string wordsOf(PortNumbering::Problem problem) {
    switch (problem) {
        case PortNumbering::Problem::Section:
            return "the section is spelt [Ports]";
        case PortNumbering::Problem::Name:
            return "a port is named COM1 to COM" + std::to_string(PortNumbering::LastPort) +
                   ", without leading zeros";
        case PortNumbering::Problem::NoPath:
            return "it names no device";
        case PortNumbering::Problem::Tilde:
            return "a ~ is not expanded: write the whole path";
        // Leaves the switch for the shared return below, so the function ends in a return for
        // every value.
        case PortNumbering::Problem::RelativePath:
            break;
    }
    return "the device is a whole path, beginning with /";
}
}  // namespace

std::vector<PortEntry> NumberedPorts(std::vector<std::string>* unused) {
    std::vector<PortNumbering::Unusable> unusable;
    const PortNumbering numbering = systemNumbering(&unusable);
    if (unused)
        for (const auto& [entry, why] : unusable) unused->push_back(entry + " is not used: " + wordsOf(why));
    const std::vector<int> absent = numbering.absent();
    std::vector<PortEntry> ports;
    // Numbers may have gaps, so all are tried and those without a device skipped; the list comes
    // out in ascending order.
    for (int n = 1; n <= PortNumbering::LastPort; ++n) {
        const std::string device = numbering.device(n);
        if (device.empty()) continue;
        std::string description = SystemPorts::Description(device);
        // A named port stays listed while its device is absent, for example as "named in [Ports]
        // (not plugged in)".
        if (numbering.isNamed(n)) {
            description += (description.empty() ? "" : "; ") + std::string("named in [Ports]");
            if (std::find(absent.begin(), absent.end(), n) != absent.end())
                description += " (not plugged in)";
        }
        ports.push_back({PortNumbering::NameOf(n), device, description});
    }
    return ports;
}

// Text that is no COM name is returned as given, so a device path passes through. A COM number
// without a device gives an empty string.
std::string DeviceOf(const std::string& port) {
    const auto n = PortNumbering::NumberOf(port);
    return n ? systemNumbering().device(*n) : port;
}
#endif

}  // namespace ctl
