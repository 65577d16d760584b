#include "client/RtuOverTcpTransport.h"

namespace client {

RtuOverTcpTransport::RtuOverTcpTransport(NetConnection connection, const LineSettings& line,
                                         Milliseconds latency)
    : connection_(std::move(connection)) {
    line_ = line;
    latency_ = latency;
}

bool RtuOverTcpTransport::setLine(const LineSettings& line) {
    line_ = line;
    return true;
}

bool RtuOverTcpTransport::prepare() {
    const auto problem = connection_.ready();
    if (problem) gone_ = problem->text;
    return !problem;
}

Answer RtuOverTcpTransport::wentAway(const std::string& why) { return connection_.lost(why); }

void RtuOverTcpTransport::broke(const NetProblem& problem) {
    gone_ = problem.text;
    connection_.close();
}

bool RtuOverTcpTransport::send(const ByteArray& frame) {
    if (!connection_.live()) return false;
    auto sent = connection_->send(frame, SendWait);
    if (auto* problem = std::get_if<NetProblem>(&sent)) broke(*problem);
    return connection_.live();
}

// A broken connection gives no bytes at once, so that the transaction ends without waiting.
ByteArray RtuOverTcpTransport::receiveUpTo(std::size_t most, Micros wait) {
    if (!connection_.live()) return {};
    auto bytes = connection_->receiveUpTo(most, std::chrono::ceil<Milliseconds>(wait));
    if (auto* problem = std::get_if<NetProblem>(&bytes)) {
        broke(*problem);
        return {};
    }
    return std::move(std::get<ByteArray>(bytes));
}

}  // namespace client
