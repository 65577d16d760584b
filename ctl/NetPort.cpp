/*
 * Connects to a module's network address and gives back either the transport or a text made of the
 * address, the problem and a hint.
 */
#include "NetPort.h"

#include "client/NetTransport.h"

namespace ctl {
namespace {
// A hint is added only where there is something to check at the other end; the remaining faults
// are listed rather than left to a default, and add nothing.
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
}  // namespace

std::variant<std::unique_ptr<client::Transport>, std::string> OpenNetPort(
    const Options& o, const client::NetAddress& address, const client::LineSettings& line,
    const client::StreamTransport::FrameTrace& trace) {
    const client::Milliseconds latency(o.latencyMs.value_or(client::DefaultNetLatency.count()));
    auto opened = client::NetTransport::open(address, line, latency);
    if (auto* problem = std::get_if<client::NetProblem>(&opened))
        return client::Describe(address) + ": " + problem->text + advice(problem->fault);
    auto& transport = std::get<0>(opened);
    // The transport reports a direction as a bool, which is turned into the Direction that the
    // caller's trace takes. The trace is captured by copy, because the callback outlives this
    // call. Without a trace no callback is set.
    if (trace)
        transport->trace([trace](bool sent, const ByteArray& frame) {
            using Direction = client::StreamTransport::Direction;
            trace(sent ? Direction::Sent : Direction::Received, frame);
        });
    return std::unique_ptr<client::Transport>(std::move(transport));
}

}  // namespace ctl
