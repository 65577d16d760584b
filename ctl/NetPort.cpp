#include "NetPort.h"

#include "client/ModbusTcpTransport.h"
#include "client/RtuOverTcpTransport.h"

namespace ctl {
namespace {
std::string advice(client::NetFault fault) {
    switch (fault) {
        case client::NetFault::Refused:
            return " (is the server running, and listening on that port?)";
        case client::NetFault::TimedOut:
            return " (" + std::to_string(client::ConnectWait.count()) +
                   " ms; is the host up, or does a firewall drop the connection?)";
        case client::NetFault::Unreachable:
        case client::NetFault::UnknownHost:
        case client::NetFault::Reset:
        case client::NetFault::Closed:
            break;
    }
    return "";
}

// The transport of `Kind` at the address, or why there is none; `setUp` given it once it is open.
template <class Kind, class SetUp>
std::variant<std::unique_ptr<client::Transport>, std::string> opened(const client::NetAddress& address,
                                                                     const client::LineSettings& line,
                                                                     client::Milliseconds latency,
                                                                     const SetUp& setUp) {
    auto transport = client::Connect<Kind>(address, line, latency);
    if (auto* problem = std::get_if<client::NetProblem>(&transport))
        return client::Describe(address) + ": " + problem->text + advice(problem->fault);
    setUp(*std::get<0>(transport));
    return std::unique_ptr<client::Transport>(std::move(std::get<0>(transport)));
}
}  // namespace

std::variant<std::unique_ptr<client::Transport>, std::string> OpenNetPort(
    const Options& o, const client::NetAddress& address, const client::LineSettings& line,
    const client::StreamTransport::FrameTrace& trace, const StreamSetup& setUp) {
    const client::Milliseconds latency(o.latencyMs.value_or(client::DefaultNetLatency.count()));
    if (address.framing == client::Framing::RtuOverTcp)
        return opened<client::RtuOverTcpTransport>(address, line, latency, setUp);
    return opened<client::ModbusTcpTransport>(address, line, latency, [&trace](auto& gateway) {
        if (trace)
            gateway.trace([trace](bool sent, const ByteArray& frame) {
                using Direction = client::StreamTransport::Direction;
                trace(sent ? Direction::Sent : Direction::Received, frame);
            });
    });
}

}  // namespace ctl
