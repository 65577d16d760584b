/*
 * Loads a profile into memory within fixed bounds, and tells whether a report already has content.
 * ProfileFileText checks the total size before the lines, so the search for a long line runs over
 * 1 MiB at most. Refusals leave as a Stop with BadUsage, which the caller has to let through or
 * catch.
 */
#include "Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "CommandSupport.h"

namespace ctl {
namespace {
Stop refusal(const std::string& path, const std::string& why) {
    return Stop(BadUsage, "cannot read the profile " + path + ": " + why + "; nothing was sent");
}

// Where the first line longer than the bound begins (its number from 1), or 0.
int overlongLine(const std::string& text) {
    int number = 1;
    // For "ab\n" from takes the values 0, 3 and 4: the empty rest after the last newline is looked
    // at once, then from passes the size and the loop ends.
    for (std::size_t from = 0; from <= text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        if (end - from > MostProfileLineBytes) return number;
        from = end + 1;
    }
    return 0;
}
}  // namespace

std::string ProfileFileText(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw refusal(path, std::strerror(errno));
    // One byte more than the bound is asked for, so a full buffer proves the file too large
    // without asking for its size, which a device could not tell.
    std::string text(MostProfileBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    if (std::ferror(file.get())) throw refusal(path, std::strerror(errno));
    if (text.size() > MostProfileBytes) throw refusal(path, "larger than 1 MiB, no profile");
    if (const int line = overlongLine(text))
        throw Stop(BadUsage, path + ":" + std::to_string(line) + ": a line longer than " +
                                 std::to_string(MostProfileLineBytes) + " bytes; nothing was sent");
    return text;
}

bool ReportGoesOn(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status) || fs::is_character_file(status)) return false;
    if (fs::is_directory(status)) throw Stop(BadUsage, "--report: " + path + " is a directory");
    if (!fs::is_regular_file(status))
        throw Stop(BadUsage, "--report: " + path + " is no file to append to (a FIFO or a socket)");
    // An empty file counts as new, and so does one whose size cannot be had.
    const auto size = fs::file_size(path, error);
    return !error && size > 0;
}

}  // namespace ctl
