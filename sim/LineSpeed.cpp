#include "LineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

int lineSpeed(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return -1;
    return static_cast<int>(settings.c_ospeed);
}

bool setLineSpeed(int fd, int bitsPerSecond) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return false;
    settings.c_cflag = (settings.c_cflag & ~CBAUD) | BOTHER;
    settings.c_ispeed = settings.c_ospeed = static_cast<speed_t>(bitsPerSecond);
    return ::ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace sim
