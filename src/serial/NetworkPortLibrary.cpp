/*
 * Decides call by call whether a port is a TCP connection held in open_ or belongs to the wrapped
 * serial library. sio_open makes that choice from the port's entry in the map; the later calls
 * just look the port up with find. Incoming bytes pass through collect, which leaves plain frame
 * bytes in `ready` for sio_read, whatever the framing. Failures are kept by port in errors_, which
 * lastError asks before the serial library.
 */
#include "serial/NetworkPortLibrary.h"

#include <algorithm>
#include <variant>

#include "client/NetAddress.h"
#include "client/TcpConnection.h"
#include "protocol/Mbap.h"
#include "protocol/Modbus.h"

// The state of one open network port. With Modbus TCP, received bytes wait in `pending` until an
// ADU is whole; otherwise they go straight to `ready`.
struct NetworkPortLibrary::Connection {
    Connection(client::TcpConnection connected, bool modbusTcp)
        : tcp(std::move(connected)), mbap(modbusTcp) {}
    client::TcpConnection tcp;
    bool mbap;
    long baud = 9600;                     // the rate of the line behind, as set; it times nothing here
    std::uint32_t writeTimeoutMs = 1000;  // as set: how long the server may take to take a frame
    std::uint16_t transaction = 0;
    ByteArray pending;  // Modbus TCP: bytes of a reply ADU not yet whole
    ByteArray ready;    // replies as RTU frames, not yet read
};

NetworkPortLibrary::NetworkPortLibrary(const PortMap& ports, SerialLibrary& serial)
    : ports_(ports), serial_(serial) {}

// Defined here because destroying open_ needs the complete Connection type, which the header only
// declares.
NetworkPortLibrary::~NetworkPortLibrary() = default;

NetworkPortLibrary::Connection* NetworkPortLibrary::find(int port) {
    const auto it = open_.find(port);
    return it == open_.end() ? nullptr : it->second.get();
}

int NetworkPortLibrary::fail(int port, PortError why, int result) {
    errors_[port] = why;
    return result;
}

int NetworkPortLibrary::sio_open(int port) {
    const auto entry = client::ParseNetAddress(ports_.device(port).toStdString());
    if (!entry) {  // a device, not a network address
        // An older network error for this port would otherwise hide the serial library's own in
        // lastError.
        errors_.erase(port);
        return serial_.sio_open(port);
    }
    // A second open is refused without touching the connection in use. A broken connection also
    // counts until sio_close removes it, so close before opening again.
    if (open_.count(port)) return fail(port, PortError::InUse, InUse);
    const auto* address = std::get_if<client::NetAddress>(&*entry);
    // The entry was recognised as a network one but holds no usable address, so it is not handed
    // to the serial library.
    if (!address) return fail(port, PortError::NoDevice, NoDevice);
    auto connected =
        client::TcpConnection::connect(address->host, address->port, client::Milliseconds(ConnectWaitMs));
    auto* tcp = std::get_if<client::TcpConnection>(&connected);
    if (!tcp) return fail(port, PortError::Unreachable, NoDevice);
    open_[port] =
        std::make_unique<Connection>(std::move(*tcp), address->framing == client::Framing::ModbusTcp);
    errors_[port] = PortError::None;
    return 0;
}

int NetworkPortLibrary::sio_close(int port) {
    if (!find(port)) return serial_.sio_close(port);
    open_.erase(port);
    return 0;
}

int NetworkPortLibrary::sio_ioctl(int port, int baud, int mode) {
    Connection* c = find(port);
    if (!c) return serial_.sio_ioctl(port, baud, mode);
    // The line behind is set at the server; the rate is kept for sio_getbaud.
    c->baud = baud;
    return 0;
}

// Flow control, DTR and RTS have no counterpart on a TCP connection: for a network port these
// calls report success and do nothing.
int NetworkPortLibrary::sio_flowctrl(int port, int mode) {
    return find(port) ? 0 : serial_.sio_flowctrl(port, mode);
}
int NetworkPortLibrary::sio_DTR(int port, int mode) { return find(port) ? 0 : serial_.sio_DTR(port, mode); }
int NetworkPortLibrary::sio_RTS(int port, int mode) { return find(port) ? 0 : serial_.sio_RTS(port, mode); }

long NetworkPortLibrary::sio_getbaud(int port) {
    const Connection* c = find(port);
    return c ? c->baud : serial_.sio_getbaud(port);
}

bool NetworkPortLibrary::collect(Connection& c) {
    ByteArray& into = c.mbap ? c.pending : c.ready;
    bool up = true;
    for (;;) {
        // A zero wait takes only what is already there. An empty array means nothing more for now,
        // any other result that the connection is gone; bytes taken before that are kept and still
        // unpacked below.
        auto received = c.tcp.receiveUpTo(4096, client::Milliseconds(0));
        const auto* bytes = std::get_if<ByteArray>(&received);
        up = bytes != nullptr;
        if (!up || bytes->empty()) break;
        into.insert(into.end(), bytes->begin(), bytes->end());
    }
    // Each whole ADU of the transaction last sent becomes the RTU frame it carries; others are dropped.
    for (std::optional<std::size_t> length;
         c.mbap && (length = modbus::MbapLength(c.pending)) && c.pending.size() >= *length;) {
        const auto end = c.pending.begin() + static_cast<long>(*length);
        // A late reply to an earlier request carries an older number and must not pass for the
        // answer to the current one.
        if (modbus::MbapTransaction(c.pending) == c.transaction)
            if (const auto frame = modbus::FrameOfMbap(ByteArray(c.pending.begin(), end)))
                c.ready.insert(c.ready.end(), frame->begin(), frame->end());
        // Erased whether used or dropped, so the loop moves on. With one and a half ADUs pending,
        // the first is handled and the half stays for the next call.
        c.pending.erase(c.pending.begin(), end);
    }
    return up;
}

int NetworkPortLibrary::sio_read(int port, std::uint8_t* buf, int len) {
    Connection* c = find(port);
    if (!c) return serial_.sio_read(port, buf, len);
    const bool up = collect(*c);
    // A negative len counts as 0. With 8 bytes ready and len 5, this call gives 5 and the next one
    // the other 3.
    const std::size_t n = std::min(c->ready.size(), static_cast<std::size_t>(std::max(len, 0)));
    std::copy_n(c->ready.begin(), n, buf);
    c->ready.erase(c->ready.begin(), c->ready.begin() + static_cast<long>(n));
    // A break is reported only once `ready` is empty, so replies that came before it are still
    // delivered.
    if (n == 0 && !up) return fail(port, PortError::Gone, Broken);
    return static_cast<int>(n);
}

int NetworkPortLibrary::sio_write(int port, const std::uint8_t* buf, int len) {
    Connection* c = find(port);
    if (!c) return serial_.sio_write(port, buf, len);
    // With Modbus TCP a caller must pass a whole frame in one call: anything shorter than 4 bytes
    // or with a wrong check is not sent, yet len is returned as if it were.
    const auto size = static_cast<std::size_t>(std::max(len, 0));
    // Over Modbus TCP only a whole frame, check included, is a request.
    if (c->mbap && (size < 4 || !modbus::HasValidCheck({buf, size}))) return len;
    // The number is raised before use, so the first request carries 1, and after 65535 comes 0.
    // collect compares replies with this same value.
    const ByteArray bytes =
        c->mbap ? modbus::MbapOf(ByteArray(buf, buf + size), ++c->transaction) : ByteArray(buf, buf + size);
    if (std::holds_alternative<client::NetProblem>(
            c->tcp.send(bytes, client::Milliseconds(c->writeTimeoutMs))))
        return fail(port, PortError::Gone, Broken);
    return len;
}

int NetworkPortLibrary::sio_SetWriteTimeouts(int port, std::uint32_t totalTimeoutMs) {
    Connection* c = find(port);
    if (!c) return serial_.sio_SetWriteTimeouts(port, totalTimeoutMs);
    c->writeTimeoutMs = totalTimeoutMs;
    return 0;
}

int NetworkPortLibrary::sio_GetWriteTimeouts(int port, std::uint32_t& totalTimeoutMs) {
    Connection* c = find(port);
    if (!c) return serial_.sio_GetWriteTimeouts(port, totalTimeoutMs);
    totalTimeoutMs = c->writeTimeoutMs;
    return 0;
}

PortError NetworkPortLibrary::lastError(int port) {
    const auto it = errors_.find(port);
    // An entry of PortError::None also counts: after a successful network open the serial library
    // is not asked.
    if (it != errors_.end()) return it->second;
    return serial_.lastError(port);
}
