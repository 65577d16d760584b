/*
 * Replaces the running process with a program located from its own executable's folder, and
 * returns an exit code only when execv fails.
 */
#include "HandOn.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace ctl {

int HandOn(const char* path, char** argv) {
    std::error_code unknown;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", unknown);
    const std::string program = (self.parent_path() / path).lexically_normal().string();
    ::execv(program.c_str(), argv);
    // Kept at once, because the output below may change errno.
    const int why = errno;
    std::cerr << "tmx810ctl: cannot start " << program << ": " << std::strerror(why) << std::endl;
    return why == ENOENT ? 127 : 126;
}

}  // namespace ctl
