// What a Linux serial driver can be asked beyond termios, for a real RS-485 line: low latency (a USB
// adapter otherwise holds received bytes up to its latency timer, 16 ms on FTDI chips), and the kernel's
// RS-485 mode, which raises RTS while a frame is sent for a transceiver without automatic direction
// control. Elsewhere, and on a device without them (a pseudo-terminal), both are refused.
#pragma once
#include <optional>
#include <string>

namespace serial {

// True when the driver took the request.
bool AskLowLatency(int fd);
// Nothing when the driver took RS-485 mode (RTS on while sending, off after; its own delays before and
// after a send kept); otherwise why not.
std::optional<std::string> UseRs485(int fd);

}  // namespace serial
