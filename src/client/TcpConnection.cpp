/*
 * Wraps one non-blocking stream socket behind a small set of names that stand for either Winsock
 * or POSIX calls, so the code below the #ifdef is the same on both. Connecting resolves the host
 * and tries its addresses in turn against one shared deadline. Since the socket never blocks,
 * waiting happens in poll, through waitFor. System error codes are turned into a NetProblem by
 * problemOf, while time-outs, an orderly close and an unknown host are recognised where they
 * occur. The object owns its socket: moving hands it on, and the destructor closes it.
 */
#include "client/TcpConnection.h"

#include <chrono>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace client {
namespace {
using Steady = std::chrono::steady_clock;

#ifdef _WIN32
using Native = SOCKET;
constexpr Native Invalid = INVALID_SOCKET;
int lastError() { return WSAGetLastError(); }
void closeSocket(Native s) { ::closesocket(s); }
int pollSockets(pollfd* fds, unsigned long n, int ms) { return ::WSAPoll(fds, n, ms); }
bool setNonBlocking(Native s) {
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
// Winsock reports a non-blocking connect under way with the same code as a call that would block.
constexpr int InProgress = WSAEWOULDBLOCK, WouldBlock = WSAEWOULDBLOCK, Interrupted = WSAEINTR;
constexpr int RefusedError = WSAECONNREFUSED, ResetError = WSAECONNRESET;
constexpr int NoRoute[] = {WSAEHOSTUNREACH, WSAENETUNREACH, WSAETIMEDOUT};
constexpr int SendFlags = 0;
// Winsock is started once for the process and left running.
bool startWinsock() {
    // The static keeps the first result, so a failed start is not tried again and later calls
    // return false too.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
#else
using Native = int;
constexpr Native Invalid = -1;
int lastError() { return errno; }
void closeSocket(Native s) { ::close(s); }
int pollSockets(pollfd* fds, nfds_t n, int ms) { return ::poll(fds, n, ms); }
bool setNonBlocking(Native s) { return ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK) == 0; }
constexpr int InProgress = EINPROGRESS, WouldBlock = EAGAIN, Interrupted = EINTR;
constexpr int RefusedError = ECONNREFUSED, ResetError = ECONNRESET;
constexpr int NoRoute[] = {EHOSTUNREACH, ENETUNREACH, ETIMEDOUT};
constexpr int SendFlags = MSG_NOSIGNAL;  // a broken connection is an error, not SIGPIPE
bool startWinsock() { return true; }
#endif

// The class holds the socket as an intptr_t, which keeps the platform's headers out of its own
// header; Invalid survives the conversion both ways.
Native native(std::intptr_t s) { return static_cast<Native>(s); }

NetProblem problemOf(int error) {
    if (error == RefusedError) return {NetFault::Refused, "connection refused"};
    if (error == ResetError) return {NetFault::Reset, "connection reset by the far end"};
    // These codes share one wording; a code that is not listed is also Unreachable but keeps the
    // system's own text.
    for (int e : NoRoute)
        if (error == e) return {NetFault::Unreachable, "host unreachable"};
    return {NetFault::Unreachable, std::strerror(error)};
}

// Waits up to `wait` for `events`, through signals; the events that came, 0 when none.
short waitFor(Native s, short events, Milliseconds wait) {
    // The end is fixed once, so a signal that interrupts the poll does not lengthen the wait.
    const auto until = Steady::now() + wait;
    for (;;) {
        pollfd p{};
        p.fd = s;
        p.events = events;
        const auto left = std::chrono::duration_cast<Milliseconds>(until - Steady::now());
        // A negative timeout would make poll wait without end, so a deadline already past becomes
        // 0, a single look.
        const int n = pollSockets(&p, 1, static_cast<int>(std::max(Milliseconds(0), left).count()));
        // The events can include POLLERR or POLLHUP, which poll reports unasked; the caller's next
        // socket call tells what happened.
        if (n >= 0) return n ? p.revents : 0;
        if (lastError() != Interrupted) return 0;
    }
}

int pendingError(Native s) {
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    return error;
}

// One attempt at one address; the socket, or the problem.
std::variant<Native, NetProblem> connectTo(const addrinfo& a, Steady::time_point until) {
    const Native s = ::socket(a.ai_family, a.ai_socktype, a.ai_protocol);
    if (s == Invalid) return problemOf(lastError());
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // Non-blocking mode has to come before connect, or connect itself could outlast the deadline.
    // "In progress" is the normal result here, not a failure.
    if (!setNonBlocking(s) ||
        (::connect(s, a.ai_addr, static_cast<socklen_t>(a.ai_addrlen)) != 0 && lastError() != InProgress)) {
        // Read before closing, because closing may overwrite the last error.
        const int error = lastError();
        closeSocket(s);
        return problemOf(error);
    }
    const auto left = std::chrono::duration_cast<Milliseconds>(until - Steady::now());
    if (!(waitFor(s, POLLOUT, left) & (POLLOUT | POLLERR | POLLHUP))) {
        closeSocket(s);
        return NetProblem{NetFault::TimedOut, "no connection within the time allowed"};
    }
    // A connect that failed wakes the poll as well as one that succeeded; SO_ERROR tells the two
    // apart, 0 meaning connected.
    if (const int error = pendingError(s)) {
        closeSocket(s);
        return problemOf(error);
    }
    return s;
}
}  // namespace

std::variant<TcpConnection, NetProblem> TcpConnection::connect(const std::string& host, std::uint16_t port,
                                                               Milliseconds wait) {
    if (!startWinsock()) return NetProblem{NetFault::Unreachable, "the network layer did not start"};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return NetProblem{NetFault::UnknownHost, "unknown host " + host};
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
    // One deadline covers the attempts together: with a wait of 3000 ms and a first address that
    // refuses after 200 ms, the second has about 2800 ms left.
    const auto until = Steady::now() + wait;
    NetProblem last{NetFault::Unreachable, "no address"};
    for (const addrinfo* a = found; a; a = a->ai_next) {
        auto attempt = connectTo(*a, until);
        if (auto* s = std::get_if<Native>(&attempt)) return TcpConnection(static_cast<std::intptr_t>(*s));
        // When no address connects, the caller gets the problem of the last one tried.
        last = std::get<NetProblem>(attempt);
    }
    return last;
}

TcpConnection::~TcpConnection() {
    if (native(socket_) != Invalid) closeSocket(native(socket_));
}

TcpConnection::TcpConnection(TcpConnection&& other) noexcept : socket_(other.socket_) {
    // Leaves the source without a socket, so that its destructor does not close the one just taken
    // over.
    other.socket_ = static_cast<std::intptr_t>(Invalid);
}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
    // The socket held until now goes to the source object and is closed when that one is
    // destroyed.
    std::swap(socket_, other.socket_);
    return *this;
}

std::variant<std::monostate, NetProblem> TcpConnection::send(const ByteArray& bytes, Milliseconds wait) {
    const Native s = native(socket_);
    const auto until = Steady::now() + wait;
    // One call may take only part of the bytes: if 5 of 8 are accepted, the next call starts at
    // offset 5 with 3 to go.
    for (std::size_t sent = 0; sent < bytes.size();) {
        const auto n = ::send(s, reinterpret_cast<const char*>(bytes.data() + sent),
                              static_cast<int>(bytes.size() - sent), SendFlags);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        const int error = lastError();
        if (error != WouldBlock && error != Interrupted) return problemOf(error);
        // The deadline is looked at only when the socket took nothing; as long as bytes are
        // accepted the loop goes on.
        const auto left = std::chrono::duration_cast<Milliseconds>(until - Steady::now());
        if (left <= Milliseconds(0) || !waitFor(s, POLLOUT, left))
            return NetProblem{NetFault::TimedOut, "the far end takes no more bytes"};
    }
    return std::monostate{};
}

std::variant<ByteArray, NetProblem> TcpConnection::receiveUpTo(std::size_t most, Milliseconds wait) {
    const Native s = native(socket_);
    if (!waitFor(s, POLLIN, wait)) return ByteArray{};
    // `most` must be at least 1: a recv of length 0 returns 0, which would be taken for a close by
    // the far end.
    ByteArray bytes(most);
    const auto n = ::recv(s, reinterpret_cast<char*>(bytes.data()), static_cast<int>(most), 0);
    if (n == 0) return NetProblem{NetFault::Closed, "connection closed by the far end"};
    if (n < 0) {
        const int error = lastError();
        // The poll can wake with nothing to read after all; that counts as no bytes, even if part
        // of the wait is left.
        if (error == WouldBlock || error == Interrupted) return ByteArray{};
        return problemOf(error);
    }
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}

void TcpConnection::discardInput() {
    const Native s = native(socket_);
    char chunk[512];
    // Reads until a poll with no wait finds nothing. A close met here is not reported: the next
    // receiveUpTo meets it again.
    while (waitFor(s, POLLIN, Milliseconds(0)) & POLLIN)
        if (::recv(s, chunk, sizeof chunk, 0) <= 0) return;
}

}  // namespace client
