#include "PortProblem.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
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

#ifdef __linux__
namespace {
namespace fs = std::filesystem;

// The index of a pseudo-terminal's slave device (/dev/pts/N), from its device number; -1 for any other.
long ptyIndex(dev_t device) {
    constexpr unsigned FirstSlaveMajor = 136, LastSlaveMajor = 143;  // Unix98 pty slaves
    const unsigned major = ::major(device);
    if (major < FirstSlaveMajor || major > LastSlaveMajor) return -1;
    return static_cast<long>((major - FirstSlaveMajor) * 256 + ::minor(device));
}

// The pty index of a master descriptor (/dev/ptmx) of a process; -1 when it is none.
long masterIndex(const fs::path& fdInfo) {
    std::ifstream info(fdInfo);
    for (std::string key; info >> key;)
        if (key == "tty-index:") {
            long index = -1;
            info >> index;
            return index;
        }
    return -1;
}

struct Holding {
    bool device = false;  // has the device itself open
    bool master = false;  // has the master side of the device's pseudo-terminal open
};

Holding holdingOf(const fs::path& process, dev_t device, long pty) {
    Holding holding;
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator(process / "fd", error)) {
        struct stat target {};
        if (::stat(fd.path().c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) continue;
        if (target.st_rdev == device) holding.device = true;
        if (pty >= 0 && masterIndex(process / "fdinfo" / fd.path().filename()) == pty) holding.master = true;
    }
    return holding;
}
}  // namespace

std::string OtherHolder(const std::string& device) {
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return {};
    const long pty = ptyIndex(info.st_rdev);
    const std::string self = std::to_string(::getpid());
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const Holding holding = holdingOf(process.path(), info.st_rdev, pty);
        if (!holding.device || holding.master) continue;
        std::string name;
        std::getline(std::ifstream(process.path() / "comm"), name);
        return "pid " + pid + " (" + name + ")";
    }
    return {};
}
#else
std::string OtherHolder(const std::string&) { return {}; }
#endif

}  // namespace ctl
