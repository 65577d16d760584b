/*
 * Reads the driver's current settings with ioctl, changes only the flags concerned and writes the
 * whole structure back, so its other settings survive.
 */
#include "serial/LineDriver.h"

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#endif

namespace serial {

#ifdef __linux__
bool AskLowLatency(int fd) {
    serial_struct serial{};
    if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
    // A port already in this mode needs no write.
    if (serial.flags & ASYNC_LOW_LATENCY) return true;
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

std::optional<std::string> UseRs485(int fd) {
    serial_rs485 rs485{};
    if (::ioctl(fd, TIOCGRS485, &rs485) != 0)
        return std::string("the driver has no RS-485 mode (") + std::strerror(errno) + ")";
    rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    // With these cleared, RTS drops once the frame is out and the receiver is off while sending,
    // so the port does not read back its own frame.
    rs485.flags &= ~static_cast<__u32>(SER_RS485_RTS_AFTER_SEND | SER_RS485_RX_DURING_TX);
    if (::ioctl(fd, TIOCSRS485, &rs485) != 0)
        return std::string("the driver refused RS-485 mode (") + std::strerror(errno) + ")";
    return std::nullopt;
}
#else
bool AskLowLatency(int) { return false; }
std::optional<std::string> UseRs485(int) { return "RS-485 mode is set by the driver on this system"; }
#endif

}  // namespace serial
