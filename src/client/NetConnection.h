// The connection of a network transport to its serial device server or gateway: made again at the
// first request after it broke, as a serial device that went away is opened again, and what broke it
// said with the address.
#pragma once
#include <memory>
#include <optional>
#include <variant>

#include "client/NetAddress.h"
#include "client/TcpConnection.h"
#include "client/Transport.h"

namespace client {

// What the network may add to a round trip, unless told otherwise.
inline constexpr Milliseconds DefaultNetLatency{100};
// How long a connection may take to be made, and the far end to take a request's bytes.
inline constexpr Milliseconds ConnectWait{3000};
inline constexpr Milliseconds SendWait{3000};

class NetConnection {
  public:
    // Connected to `address`, or why there is no connection.
    static std::variant<NetConnection, NetProblem> open(const NetAddress& address);

    // Makes the connection again when it has none; why it cannot be made.
    std::optional<NetProblem> ready();
    bool live() const { return tcp_.has_value(); }
    TcpConnection* operator->() { return &*tcp_; }
    void close() { tcp_.reset(); }
    // Closes the connection, broken for `why`; what the request met.
    LinkLost lost(const std::string& why);

  private:
    explicit NetConnection(const NetAddress& address) : address_(address) {}

    NetAddress address_;
    std::optional<TcpConnection> tcp_;
};

// A network transport of `Kind` connected to `address`, whose serial line behind runs at `line`, every
// wait lengthened by `latency`; or why there is no connection.
template <class Kind>
std::variant<std::unique_ptr<Kind>, NetProblem> Connect(const NetAddress& address, const LineSettings& line,
                                                        Milliseconds latency) {
    auto connection = NetConnection::open(address);
    if (auto* problem = std::get_if<NetProblem>(&connection)) return *problem;
    return std::make_unique<Kind>(std::move(std::get<NetConnection>(connection)), line, latency);
}

}  // namespace client
