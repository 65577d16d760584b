#include "client/NetConnection.h"

namespace client {

std::variant<NetConnection, NetProblem> NetConnection::open(const NetAddress& address) {
    NetConnection connection(address);
    if (auto problem = connection.ready()) return *problem;
    return connection;
}

std::optional<NetProblem> NetConnection::ready() {
    if (tcp_) return std::nullopt;
    auto tcp = TcpConnection::connect(address_.host, address_.port, ConnectWait);
    if (auto* problem = std::get_if<NetProblem>(&tcp)) return *problem;
    tcp_ = std::move(std::get<TcpConnection>(tcp));
    return std::nullopt;
}

LinkLost NetConnection::lost(const std::string& why) {
    close();
    return LinkLost{Describe(address_) + ": " + why};
}

}  // namespace client
