// The client's transport to a module behind the network: RTU frames on a TCP connection to a serial
// server, or Modbus TCP to a gateway. Every wait has the network's latency added to what the serial
// line behind it takes. A connection that breaks is made again at the next request, as a serial device
// that went away is opened again. Over RTU a request leaves only after the silence that ends a frame, as
// on the line itself.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "client/NetAddress.h"
#include "client/TcpConnection.h"
#include "client/Transport.h"

namespace client {

// What the network may add to a round trip, unless told otherwise.
inline constexpr Milliseconds DefaultNetLatency{100};
// How long a connection may take to be made.
inline constexpr Milliseconds ConnectWait{3000};

class NetTransport final : public Transport {
  public:
    // Each frame sent (true) and each reply taken (false), as it goes.
    using Trace = std::function<void(bool sent, const ByteArray&)>;

    // Connected to `address`, whose serial line behind runs at `line`; or why there is no connection.
    static std::variant<std::unique_ptr<NetTransport>, NetProblem> open(const NetAddress& address,
                                                                        const LineSettings& line,
                                                                        Milliseconds latency);

    // The line behind the server is set there, not from here: its settings only time the waits.
    bool setLine(const LineSettings& line) override;
    Answer transact(const modbus::Request& request, Milliseconds wait) override;

    void trace(Trace trace) { trace_ = std::move(trace); }

  private:
    NetTransport(const NetAddress& address, const LineSettings& line, Milliseconds latency,
                 TcpConnection connection);
    LinkLost lost(const NetProblem& problem);
    std::variant<ByteArray, NetProblem> receiveRtu(Milliseconds firstByteWait);
    std::variant<ByteArray, NetProblem> receiveMbap(Milliseconds wait, std::uint16_t transaction);

    NetAddress address_;
    LineSettings line_;
    Milliseconds latency_;
    std::optional<TcpConnection> connection_;
    std::uint16_t transaction_ = 0;
    // RTU over TCP: when the line behind last fell silent; a request leaves 3.5 characters after it.
    std::chrono::steady_clock::time_point lineQuietSince_{};
    Trace trace_;
};

}  // namespace client
