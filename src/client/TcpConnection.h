// A TCP connection to a serial server or a Modbus gateway: connect with a time limit, send, receive
// with a wait, and what the far end did when it went away. POSIX sockets, Winsock on Windows.
#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "client/Line.h"
#include "platform/ByteArray.h"

namespace client {

// Why a connection could not be made or broke.
enum class NetFault {
    Refused,      // nothing listens at that port
    Unreachable,  // no route, or the host is down
    UnknownHost,  // the name does not resolve
    TimedOut,     // the connection was not made in time
    Reset,        // the far end reset the connection
    Closed,       // the far end closed it
};

struct NetProblem {
    NetFault fault;
    std::string text;  // "connection refused", "unknown host plc-7"
};

class TcpConnection {
  public:
    // Connects to `host`:`port` within `wait`; without Nagle's delay, so a frame goes out at once.
    static std::variant<TcpConnection, NetProblem> connect(const std::string& host, std::uint16_t port,
                                                           Milliseconds wait);
    ~TcpConnection();
    TcpConnection(TcpConnection&& other) noexcept;
    TcpConnection& operator=(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Sends every byte within `wait`; the problem when the connection broke or the far end took no more
    // bytes in time (its window stayed shut: a server that hangs).
    std::variant<std::monostate, NetProblem> send(const ByteArray& bytes, Milliseconds wait);
    // Up to `most` bytes, waiting up to `wait` for the first; none when none came in time, the problem
    // when the connection broke.
    std::variant<ByteArray, NetProblem> receiveUpTo(std::size_t most, Milliseconds wait);
    // Drops what has arrived and was not read (a late reply to an earlier request).
    void discardInput();

  private:
    explicit TcpConnection(std::intptr_t socket) : socket_(socket) {}
    std::intptr_t socket_;
};

}  // namespace client
