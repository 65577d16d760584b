// Modbus TCP to a gateway: the MBAP header before the PDU, no check, the unit id the station, and a
// reply found by its transaction number. The gateway takes each request whole and answers it whole, so
// there is no silence to keep and no echo; every wait has the network's latency added to what the
// serial line behind takes. A connection that breaks gives LinkLost and is made again at the next
// request.
#pragma once
#include <functional>
#include <memory>
#include <variant>

#include "client/NetConnection.h"

namespace client {

class ModbusTcpTransport final : public Transport {
  public:
    // Each frame sent (true) and each reply taken (false), as it goes.
    using Trace = std::function<void(bool sent, const ByteArray&)>;

    // On a connection (see Connect) to a server whose serial line runs at `line`.
    ModbusTcpTransport(NetConnection connection, const LineSettings& line, Milliseconds latency);

    // The line behind the gateway is set there, not from here: its settings only time the waits.
    bool setLine(const LineSettings& line) override;
    Answer transact(const modbus::Request& request, Milliseconds wait) override;

    void trace(Trace trace) { trace_ = std::move(trace); }

  private:
    std::variant<ByteArray, NetProblem> receive(Milliseconds wait, std::uint16_t transaction);

    NetConnection connection_;
    LineSettings line_;
    Milliseconds latency_;
    std::uint16_t transaction_ = 0;
    Trace trace_;
};

}  // namespace client
