// Line speed of a terminal as a number of bits per second, any rate included (Linux termios2).
// Its own file: the kernel's termios2 header cannot share a translation unit with <termios.h>.
#pragma once

namespace sim {
// -1 when the speed cannot be read.
int lineSpeed(int fd);
bool setLineSpeed(int fd, int bitsPerSecond);
}  // namespace sim
