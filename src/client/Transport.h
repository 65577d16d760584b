// The one seam between the client logic and a serial line: put a request on the line and take what
// comes back. The serial port, a test's fake line and a shared window port each implement it.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "client/Line.h"
#include "platform/ByteArray.h"
#include "protocol/Modbus.h"

namespace client {

// No byte came back in time.
struct Timeout {
    bool operator==(const Timeout&) const = default;
};

// The connection to a module behind the network broke, or could not be made again.
struct LinkLost {
    std::string why;  // "tcp://10.0.0.7:4001: connection reset by the far end"
    bool operator==(const LinkLost&) const = default;
};

// What a request met: the reply's values, a named refusal, bytes that are no reply to it, silence, or
// a connection that is gone.
using Answer = std::variant<modbus::Values, modbus::Exception, modbus::NotAReply, Timeout, LinkLost>;

// The answer that a frame, check included, gives to the request; silence when there is no byte at all.
Answer AnswerOf(const modbus::Request& request, const ByteArray& frame);

class Transport {
  public:
    virtual ~Transport() = default;

    // Sets the line's speed, parity and stop bits; false when the port cannot take them.
    virtual bool setLine(const LineSettings& line) = 0;
    // Sends the request and waits for its reply: `wait` for the first byte after the request has gone
    // out, then up to the silence that ends a frame between bytes, until the reply's length has come.
    virtual Answer transact(const modbus::Request& request, Milliseconds wait) = 0;
};

// Opens ports by name for a scan over several of them.
class PortOpener {
  public:
    virtual ~PortOpener() = default;
    // The open port, or why it did not open.
    virtual std::variant<std::unique_ptr<Transport>, std::string> open(const std::string& port) = 0;
};

}  // namespace client
