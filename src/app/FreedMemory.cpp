#include "app/FreedMemory.h"

#include <cstdint>  // first: it tells whether the C library is glibc
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

void ReturnFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

#if defined(__linux__)
namespace {
bool IsFontFile(std::string_view path) {
    for (std::string_view suffix : {".ttf", ".ttc", ".otf", ".otc"})
        if (path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix) return true;
    return false;
}
}  // namespace
#endif

void ReleaseFontPages() {
#if defined(__linux__)
    // A line of /proc/self/maps: start-end perms offset device inode path (which may hold spaces).
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::string perms, offset, device, inode, path;
        fields >> std::hex >> start >> dash >> end >> perms >> offset >> device >> inode >> std::ws;
        std::getline(fields, path);
        // Read-only and private: nothing in it was written, so its pages come back from the file as they
        // were.
        if (perms != "r--p" || !IsFontFile(path)) continue;
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
#endif
}
