#include "LineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

namespace {
// Rates with a constant of their own, which every program reading the settings understands; any
// other rate is set as a number (BOTHER).
struct Standard {
    int rate;
    unsigned code;
};
constexpr Standard Standards[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
                                  {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

unsigned codeOf(int rate) {
    for (const Standard& s : Standards)
        if (s.rate == rate) return s.code;
    return BOTHER;
}
}  // namespace

int lineSpeed(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return -1;
    return static_cast<int>(settings.c_ospeed);
}

bool setLineSpeed(int fd, int bitsPerSecond) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return false;
    settings.c_cflag = (settings.c_cflag & ~(CBAUD | (CBAUD << IBSHIFT))) | codeOf(bitsPerSecond);
    settings.c_ispeed = settings.c_ospeed = static_cast<speed_t>(bitsPerSecond);
    return ::ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace sim
