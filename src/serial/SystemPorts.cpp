/*
 * Finds the machine's serial devices and describes them from sysfs, /dev and the group database.
 * Source bundles the device list, the by-id lookup and the change stamp for the port numbering,
 * while Description and GroupOf each answer for one device. Paths are resolved with an error code,
 * so one that does not exist leads to an empty or zero result.
 */
#include "serial/SystemPorts.h"

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace SystemPorts {
namespace {
namespace fs = std::filesystem;
const fs::path ById = "/dev/serial/by-id";

std::int64_t changedAt(const fs::path& dir) {
    std::error_code error;
    const auto time = fs::last_write_time(dir, error);
    return error ? 0 : static_cast<std::int64_t>(time.time_since_epoch().count());
}

std::string firstLineOf(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

#ifdef __linux__
// An 8250 port of the platform bus answers TIOCGSERIAL with a type only when its hardware is there.
bool isRealPort(const std::string& device) {
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal. A port that this user may not open counts as not real.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct serial{};
    const bool real = ::ioctl(fd, TIOCGSERIAL, &serial) == 0 && serial.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}
#endif
}  // namespace

std::vector<std::string> Devices() {
    std::vector<std::string> devices;
#ifdef __linux__
    std::error_code error;
    for (const fs::directory_entry& tty : fs::directory_iterator("/sys/class/tty", error)) {
        // A tty without a device link, such as a virtual console, fails here and is skipped.
        const fs::path hardware = fs::canonical(tty.path() / "device", error);
        if (error) continue;
        const std::string device = "/dev/" + tty.path().filename().string();
        // If the driver link cannot be resolved, the path is empty, the port is not legacy and it
        // is listed without being opened.
        const bool legacy = hardware.string().find("/platform/") != std::string::npos &&
                            fs::canonical(hardware / "driver", error).filename() == "serial8250";
        if (!legacy || isRealPort(device)) devices.push_back(device);
    }
#endif
    return devices;
}

std::string ByIdLink(const std::string& device) {
    std::error_code error;
    const fs::path target = fs::canonical(device, error);
    if (error) return {};
    // Both sides are fully resolved, so device may itself be a link. A dangling link sets error
    // and is passed over.
    for (const fs::directory_entry& link : fs::directory_iterator(ById, error))
        if (fs::canonical(link.path(), error) == target && !error) return link.path().string();
    return {};
}

// The shift keeps two equal times from cancelling to 0 under the XOR. The result is only good for
// comparing with an earlier one; it has no order.
std::int64_t Generation() { return changedAt("/dev") ^ (changedAt(ById) << 1); }

PortNumbering::Devices Source() { return {.list = Devices, .idOf = ByIdLink, .generation = Generation}; }

std::string Description(const std::string& device) {
    std::error_code error;
    const fs::path name = fs::canonical(device, error).filename();
    // The USB device (or other bus device) above the tty holds product, manufacturer and serial.
    fs::path at = fs::canonical("/sys/class/tty" / name / "device", error);
    // Looks in the device's directory and up to three above it. For a ttyUSB0 under
    // 1-1/1-1:1.0/ttyUSB0, product is found at the third look, in 1-1. Attributes that are missing
    // or blank are left out of the text.
    for (int up = 0; !error && up < 4 && !at.empty(); ++up, at = at.parent_path()) {
        if (!fs::exists(at / "product", error)) continue;
        std::string text;
        for (const char* attribute : {"product", "manufacturer", "serial"})
            if (const std::string value = firstLineOf(at / attribute); !value.empty())
                text += (text.empty() ? "" : ", ") + value;
        return text;
    }
    return {};
}

std::string GroupOf(const std::string& device) {
#ifndef _WIN32
    struct stat s {};
    if (::stat(device.c_str(), &s) != 0) return {};
    const group* owner = ::getgrgid(s.st_gid);
    // A group id without an entry in the group database gives an empty name.
    return owner ? owner->gr_name : std::string();
#else
    (void)device;
    return {};
#endif
}

}  // namespace SystemPorts
