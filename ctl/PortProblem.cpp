#include "PortProblem.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <dirent.h>
#include <fcntl.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>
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
// Calls `visit` with the directory's descriptor and each of its entries but . and .., until it returns
// false; nothing when the directory cannot be read. Descriptors relative to the directory spare the
// kernel a walk of /proc for each of the hundreds of entries.
template <class Visit>
void eachEntry(int at, const char* dir, Visit visit) {
    const int fd = ::openat(at, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(entries))
        if (entry->d_name[0] != '.' && !visit(::dirfd(entries), entry->d_name)) break;
    ::closedir(entries);
}

// The pty index of a master descriptor (/dev/ptmx), from its fdinfo; -1 when it has none.
long masterIndex(const std::string& fdInfo) {
    std::ifstream info(fdInfo);
    for (std::string key; info >> key;)
        if (key == "tty-index:") {
            long index = -1;
            info >> index;
            return index;
        }
    return -1;
}

// Whether process `pid` (its /proc directory open as `proc`) has `device` open and is not the far end
// of its pseudo-terminal (`pty`, the index of /dev/pts/N, or -1), which holds the master side.
bool holds(int proc, const char* pid, dev_t device, dev_t ptmx, long pty) {
    bool opened = false, master = false;
    const std::string fds = std::string(pid) + "/fd";
    eachEntry(proc, fds.c_str(), [&](int at, const char* fd) {
        struct stat target {};
        if (::fstatat(at, fd, &target, 0) != 0 || !S_ISCHR(target.st_mode)) return true;
        if (target.st_rdev == device) opened = true;
        if (pty >= 0 && target.st_rdev == ptmx &&
            masterIndex("/proc/" + std::string(pid) + "/fdinfo/" + fd) == pty)
            master = true;
        return !master;
    });
    return opened && !master;
}
}  // namespace

std::string OtherHolder(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {
    }, ptmx{};
    if (!::realpath(path.c_str(), resolved) || ::stat(resolved, &info) != 0 || !S_ISCHR(info.st_mode))
        return {};
    constexpr std::string_view Pts = "/dev/pts/";
    const bool isPty =
        std::string_view(resolved).substr(0, Pts.size()) == Pts && ::stat("/dev/ptmx", &ptmx) == 0;
    const long pty = isPty ? std::atol(resolved + Pts.size()) : -1;
    const std::string self = std::to_string(::getpid());
    // Another user's descriptors cannot be read but by root: only one's own processes are looked into.
    const uid_t user = ::getuid();
    std::string holder;
    eachEntry(AT_FDCWD, "/proc", [&](int proc, const char* pid) {
        struct stat owner {};
        if (pid == self || std::string_view(pid).find_first_not_of("0123456789") != std::string_view::npos ||
            ::fstatat(proc, pid, &owner, 0) != 0 || (user != 0 && owner.st_uid != user))
            return true;
        if (!holds(proc, pid, info.st_rdev, ptmx.st_rdev, pty)) return true;
        std::string name;
        std::getline(std::ifstream("/proc/" + std::string(pid) + "/comm"), name);
        holder = "pid " + std::string(pid) + " (" + name + ")";
        return false;
    });
    return holder;
}

#else
std::string OtherHolder(const std::string&) { return {}; }
#endif

}  // namespace ctl
