/*
 * Sets the low-latency flag of a serial driver on Linux, and reports false on other systems.
 */
#include "LowLatency.h"

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace ctl {

#ifdef __linux__
bool AskLowLatency(int fd) {
    serial_struct serial{};
    if (fd < 0 || ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
    if (serial.flags & ASYNC_LOW_LATENCY) return true;
    // Added to the settings just read, so the write back leaves the others as they were.
    serial.flags |= ASYNC_LOW_LATENCY;
    return ioctl(fd, TIOCSSERIAL, &serial) == 0;
}
#else
bool AskLowLatency(int) { return false; }
#endif

}  // namespace ctl
