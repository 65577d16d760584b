// A module behind the network, as a port names it: `tcp://HOST:PORT` for a serial server that carries
// the RTU frames as they are, `modbus-tcp://HOST:PORT` for a Modbus TCP gateway.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/ModuleValues.h"

namespace client {

enum class Framing {
    RtuOverTcp,  // the RTU frame, check included, on a TCP connection
    ModbusTcp,   // MBAP header, no check; the unit id is the station
};

struct NetAddress {
    Framing framing;
    std::string host;  // a name or an address; an IPv6 address without its brackets
    std::uint16_t port;
    bool operator==(const NetAddress&) const = default;
};

// Nothing when `text` names no network port (a device, COM3); the address, or why it is wrong, when it
// begins with tcp:// or modbus-tcp://.
std::optional<Entry<NetAddress>> ParseNetAddress(std::string_view text);

// "tcp://plc-7:4001", "modbus-tcp://[fd00::7]:502".
std::string Describe(const NetAddress& address);

}  // namespace client
