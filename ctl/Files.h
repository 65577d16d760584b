// The files of the command line. A profile is read up to a bound: it is a few hundred bytes, so a file
// past 1 MiB or a line past 4 KiB (/dev/zero, a binary named by mistake) is refused before it fills
// memory. A report is appended to a file or a character device, never waited on as a FIFO would be.
#pragma once
#include <cstddef>
#include <string>

namespace ctl {

inline constexpr std::size_t MostProfileBytes = 1 << 20;
inline constexpr std::size_t MostProfileLineBytes = 4096;

// The file's text; a refusal (Stop, bad usage) naming the file, and its line, when it cannot be read or
// is past the bounds.
std::string ProfileFileText(const std::string& path);

// Whether the report already holds rows to go on under; a refusal (bad usage) when the path is a
// directory, a FIFO or a socket.
bool ReportGoesOn(const std::string& path);

}  // namespace ctl
