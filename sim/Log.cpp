/*
 * Formats bytes as hex text and writes to standard error; the quiet flag holds back line() but not
 * error().
 */
#include "Log.h"

#include <cstdio>

namespace sim {

std::string hex(const Bytes& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

void Log::line(TimePoint at, const std::string& text) const {
    if (quiet_) return;
    // An event 1.5 s after start_ is stamped 1.500, right-aligned in nine columns.
    const double seconds = std::chrono::duration<double>(at - start_).count();
    std::fprintf(stderr, "%9.3f %s\n", seconds, text.c_str());
}

void Log::error(const std::string& text) const { std::fprintf(stderr, "tmx810-sim: %s\n", text.c_str()); }

}  // namespace sim
