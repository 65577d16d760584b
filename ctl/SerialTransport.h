// The client's transport on a serial port: the line's rules of client::StreamTransport over a device.
// On Linux the device is driven through termios directly (PosixSerialTransport.cpp), elsewhere through
// QtSerialPort (QtSerialTransport.cpp).
#pragma once
#include <memory>
#include <string>
#include <variant>

#include "client/StreamTransport.h"

namespace ctl {

class SerialTransport : public client::StreamTransport {
  public:
    // Opens `device` at `line`, input cleared, in the kernel's RS-485 mode when `rs485`; or says why it
    // did not open.
    static std::variant<std::unique_ptr<SerialTransport>, std::string> open(const std::string& device,
                                                                            const client::LineSettings& line,
                                                                            bool rs485);
};

}  // namespace ctl
