/*
 * Accepts TCP clients and cuts what they send into requests, in one of two framings: RTU frames
 * end with a silence, Modbus TCP requests by the length in their header. A round starts with
 * addTo(), which lists the descriptors to poll; service() then needs those same entries to read
 * into the clients' buffers, and requests() takes the complete requests out. A request carries its
 * client's descriptor, which send() uses for the reply.
 */
#include "NetListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace sim {
namespace {
constexpr std::size_t LongestFrame = 256;  // bytes of an RTU frame at most
constexpr std::size_t MbapHeader = 7;      // transaction, protocol, length, unit id
constexpr std::size_t LongestAdu = 260;

std::uint16_t wordAt(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// `address` must point into a sockaddr_storage, whose full size is passed on. The numeric flags
// keep a name lookup from holding up the caller.
std::string nameOf(const sockaddr* address) {
    char host[NI_MAXHOST], port[NI_MAXSERV];
    if (::getnameinfo(address, sizeof(sockaddr_storage), host, sizeof host, port, sizeof port,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    std::string name = host;
    // An IPv6 host has colons of its own; the brackets set the port apart.
    if (name.find(':') != std::string::npos) name = "[" + name + "]";
    name += ':';
    return name += port;
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}
}  // namespace

NetListener::NetListener(NetFraming framing, const std::string& hostPort) : framing_(framing) {
    // The last colon is the one before the port, since an IPv6 host holds colons too; its brackets
    // are taken off for getaddrinfo.
    const std::size_t colon = hostPort.rfind(':');
    std::string host = hostPort.substr(0, colon);
    if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
    const std::string port = hostPort.substr(colon + 1);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0)
        throw std::runtime_error(hostPort + ": " + ::gai_strerror(error));
    // Non-blocking, so that the loop in accept() ends when no connection is waiting. Only the
    // first address found is used.
    listener_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Lets a new run listen on the port while connections of the last one are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool bound = listener_ >= 0 && ::bind(listener_, found->ai_addr, found->ai_addrlen) == 0 &&
                       ::listen(listener_, 16) == 0;
    ::freeaddrinfo(found);
    if (!bound) fail("cannot listen at " + hostPort);
    // The address is asked back from the socket, because with port 0 the system chooses the port.
    sockaddr_storage self{};
    socklen_t size = sizeof self;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&self), &size);
    address_ = std::string(framing == NetFraming::RtuOverTcp ? "tcp://" : "modbus-tcp://") +
               nameOf(reinterpret_cast<sockaddr*>(&self));
}

NetListener::~NetListener() {
    for (const Client& c : clients_) ::close(c.fd);
    if (listener_ >= 0) ::close(listener_);
}

// service() relies on this order, the listener and then the clients as they stand in clients_, so
// the list must not change between the two calls.
void NetListener::addTo(std::vector<pollfd>& fds) const {
    fds.push_back({listener_, POLLIN, 0});
    for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});
}

std::vector<std::string> NetListener::service(const std::vector<pollfd>& fds, std::size_t first,
                                              TimePoint now) {
    std::vector<std::string> log;
    // Clients first, in the order addTo listed them; then the new ones, which were not polled.
    auto client = clients_.begin();
    // `first` is the listener's entry. The loop ends with the last client, so entries that others
    // added behind ours are left alone.
    for (std::size_t i = first + 1; i < fds.size() && client != clients_.end(); ++i) {
        if (fds[i].revents == 0 || read(*client, now)) {
            ++client;
            continue;
        }
        std::string gone = "client " + client->peer;
        gone += client->size ? " gone: its " + std::to_string(client->size) + " bytes dropped" : " gone";
        log.push_back(gone);
        ::close(client->fd);
        // erase() gives the next client while the loop moves to the next entry, so the two stay in
        // step.
        client = clients_.erase(client);
    }
    // New clients join last; added earlier, they would be matched with entries that are not
    // theirs.
    if (fds[first].revents != 0) accept(log);
    return log;
}

void NetListener::accept(std::vector<std::string>& log) {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd =
            ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        // Replies are small; without TCP_NODELAY the system may hold one back to join it with
        // later data.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        clients_.push_back({fd, nameOf(reinterpret_cast<sockaddr*>(&peer))});
        log.push_back("client " + clients_.back().peer + " connected");
    }
}

// False when the client has closed or failed. One call takes at most 512 bytes; the poll reports
// what remains again.
bool NetListener::read(Client& client, TimePoint now) {
    std::uint8_t chunk[512];
    const ssize_t n = ::recv(client.fd, chunk, sizeof chunk, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (n < 0) return true;
    // Over RTU a burst is kept up to one more byte than the longest frame: the rest is only counted.
    const std::size_t room = framing_ == NetFraming::RtuOverTcp
                                 ? LongestFrame + 1 - std::min(client.bytes.size(), LongestFrame + 1)
                                 : static_cast<std::size_t>(n);
    // With 200 bytes held and 100 arriving there is room for 57: `bytes` grows to 257 and `size`
    // to 300, which shows that the burst was too long.
    client.bytes.insert(client.bytes.end(), chunk, chunk + std::min(room, static_cast<std::size_t>(n)));
    client.size += static_cast<std::size_t>(n);
    // Any arrival starts the silence anew.
    client.last = now;
    return true;
}

std::optional<TimePoint> NetListener::nextFrameEnd(std::chrono::nanoseconds gap) const {
    std::optional<TimePoint> next;
    // Modbus TCP needs no clock, as its requests carry their length.
    if (framing_ != NetFraming::RtuOverTcp) return next;
    for (const Client& c : clients_)
        if (c.size && (!next || c.last + gap < *next)) next = c.last + gap;
    return next;
}

std::vector<NetRequest> NetListener::requests(TimePoint now, std::chrono::nanoseconds gap) {
    std::vector<NetRequest> complete;
    // A burst is complete once the silence has lasted `gap`, the same moment nextFrameEnd() gives:
    // with the last bytes at 10 ms and a gap of 4 ms, that is 14 ms.
    for (Client& c : clients_) {
        if (framing_ == NetFraming::ModbusTcp) {
            takeMbap(c, complete);
        } else if (c.size && now - c.last >= gap) {
            complete.push_back({c.fd, std::move(c.bytes), c.size});
            // A moved-from vector has no promised content, so it is emptied for the next burst.
            c.bytes = {};
            c.size = 0;
        }
    }
    return complete;
}

// Each whole ADU; one that no MBAP request can be (its protocol not 0, a length beyond any) ends the
// client's bytes, as a gateway would drop the connection's stream.
void NetListener::takeMbap(Client& c, std::vector<NetRequest>& into) {
    while (c.bytes.size() >= MbapHeader) {
        // The length field counts from the unit id on, after 6 bytes: a field of 6 means 12 bytes
        // in all, the header's 7 and a PDU of 5.
        const std::size_t length = 6 + wordAt(c.bytes, 4);
        // The lower limit leaves room for a function code, so a PDU handed on is not empty.
        if (wordAt(c.bytes, 2) != 0 || length < MbapHeader + 1 || length > LongestAdu) {
            c.bytes.clear();
            break;
        }
        // The rest has yet to arrive; what is here stays for the next round.
        if (c.bytes.size() < length) break;
        into.push_back({c.fd,
                        {},
                        length,
                        wordAt(c.bytes, 0),
                        c.bytes[6],
                        Bytes(c.bytes.begin() + MbapHeader, c.bytes.begin() + static_cast<long>(length))});
        // Removing the request brings the next to the front, so several that came in one read come
        // out in order.
        c.bytes.erase(c.bytes.begin(), c.bytes.begin() + static_cast<long>(length));
    }
    // Only the unfinished rest counts as pending, or nothing after the clear above.
    c.size = c.bytes.size();
}

bool NetListener::send(int client, const Bytes& bytes, std::chrono::nanoseconds onTheLine) {
    // TCP has no line speed, so over RTU the calling thread waits here for the time given before
    // it sends.
    if (framing_ == NetFraming::RtuOverTcp) std::this_thread::sleep_for(onTheLine);
    for (std::size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) sent += static_cast<std::size_t>(n);
        if (n <= 0) {
            pollfd p{client, POLLOUT, 0};
            // A client that makes no room within a second is given up; part of the reply may have
            // gone by then.
            if (::poll(&p, 1, 1000) <= 0) return false;
        }
    }
    return true;
}

}  // namespace sim
