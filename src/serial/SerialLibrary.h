// The serial library the port object works through: eleven sio_* operations on ports named by number,
// and why the last of them failed. Results follow the library's convention: 0 is success, anything else
// a failure, unless noted.
#pragma once
#include <cstdint>

// Why an operation on a port failed.
enum class PortError {
    None,
    NoDevice,        // no device behind the number, or not there now
    NoPermission,    // the user may not open the device
    InUse,           // another program (or this one) holds the device
    RateRefused,     // the device does not take the baud rate
    SettingRefused,  // the device does not take the parity, data or stop bits, or the flow control
    Gone,            // the open device failed or vanished
    Rs485Refused,    // RS-485 mode was asked for and the device has none (a pseudo-terminal, a USB adapter)
    Unreachable,     // a network port whose server did not take the connection
    Other,
};

class SerialLibrary {
  public:
    virtual ~SerialLibrary() = default;

    // 0 when the port was opened.
    virtual int sio_open(int port) = 0;
    // Harmless for a port that is not open.
    virtual int sio_close(int port) = 0;
    // baud: code of the baud-rate table; mode: parity | data bits | stop bits codes.
    virtual int sio_ioctl(int port, int baud, int mode) = 0;
    // mode: 3 for hardware (CTS/RTS), 12 for software (XON/XOFF) flow control, OR-ed; 0 none.
    virtual int sio_flowctrl(int port, int mode) = 0;
    virtual int sio_DTR(int port, int mode) = 0;
    virtual int sio_RTS(int port, int mode) = 0;
    // The port's current rate in bit/s.
    virtual long sio_getbaud(int port) = 0;
    // Returns at once: the number of bytes copied into buf (at most len), 0 or negative when none or on
    // error.
    virtual int sio_read(int port, std::uint8_t* buf, int len) = 0;
    // Returns once the bytes are written or the total write timeout has passed.
    virtual int sio_write(int port, const std::uint8_t* buf, int len) = 0;
    virtual int sio_SetWriteTimeouts(int port, std::uint32_t totalTimeoutMs) = 0;
    virtual int sio_GetWriteTimeouts(int port, std::uint32_t& totalTimeoutMs) = 0;

    // Why the last failing sio_open, line setting, read or write of the port failed; None after a
    // successful sio_open until the next failure.
    virtual PortError lastError(int port) = 0;
};

// Line-mode word codes of sio_ioctl.
namespace LineMode {
inline constexpr int Bit8 = 3;
inline constexpr int ParityNone = 0;
inline constexpr int ParityOdd = 8;
inline constexpr int ParityEven = 24;
inline constexpr int StopBits1 = 0;
inline constexpr int StopBits2 = 4;
inline constexpr int ParityMask = 24;
inline constexpr int StopMask = 4;
inline constexpr int DataMask = 3;
}  // namespace LineMode

namespace FlowMask {
inline constexpr int Hardware = 3;
inline constexpr int Software = 12;
}  // namespace FlowMask
