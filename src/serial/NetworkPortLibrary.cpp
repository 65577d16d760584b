#include "serial/NetworkPortLibrary.h"

#include <QUrl>
#include <algorithm>

#include "protocol/Mbap.h"
#include "protocol/Modbus.h"
#include "serial/PortNumbering.h"

bool IsNetworkPort(const QString& device) { return PortNumbering::IsNetworkPort(device.toStdString()); }

NetworkPortLibrary::NetworkPortLibrary(const PortMap& ports, SerialLibrary& serial)
    : ports_(ports), serial_(serial) {}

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
    const QString device = ports_.device(port);
    if (!IsNetworkPort(device)) {
        errors_.erase(port);
        return serial_.sio_open(port);
    }
    if (open_.count(port)) return fail(port, PortError::InUse, InUse);
    const QUrl url(device);
    if (url.host().isEmpty() || url.port() <= 0) return fail(port, PortError::NoDevice, NoDevice);
    auto c = std::make_unique<Connection>();
    c->mbap = url.scheme() == QLatin1String("modbus-tcp");
    c->socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
    if (!c->socket.waitForConnected(ConnectWaitMs)) return fail(port, PortError::Unreachable, NoDevice);
    c->socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    open_[port] = std::move(c);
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
    c.socket.waitForReadyRead(0);
    const QByteArray bytes = c.socket.readAll();
    ByteArray& into = c.mbap ? c.pending : c.ready;
    into.insert(into.end(), bytes.begin(), bytes.end());
    // Each whole ADU of the transaction last sent becomes the RTU frame it carries; others are dropped.
    for (std::optional<std::size_t> length;
         c.mbap && (length = modbus::MbapLength(c.pending)) && c.pending.size() >= *length;) {
        const auto end = c.pending.begin() + static_cast<long>(*length);
        if (modbus::MbapTransaction(c.pending) == c.transaction)
            if (const auto frame = modbus::FrameOfMbap(ByteArray(c.pending.begin(), end)))
                c.ready.insert(c.ready.end(), frame->begin(), frame->end());
        c.pending.erase(c.pending.begin(), end);
    }
    return c.socket.state() == QAbstractSocket::ConnectedState;
}

int NetworkPortLibrary::sio_read(int port, std::uint8_t* buf, int len) {
    Connection* c = find(port);
    if (!c) return serial_.sio_read(port, buf, len);
    const bool up = collect(*c);
    const std::size_t n = std::min(c->ready.size(), static_cast<std::size_t>(std::max(len, 0)));
    std::copy_n(c->ready.begin(), n, buf);
    c->ready.erase(c->ready.begin(), c->ready.begin() + static_cast<long>(n));
    if (n == 0 && !up) return fail(port, PortError::Gone, Broken);
    return static_cast<int>(n);
}

int NetworkPortLibrary::sio_write(int port, const std::uint8_t* buf, int len) {
    Connection* c = find(port);
    if (!c) return serial_.sio_write(port, buf, len);
    const auto size = static_cast<std::size_t>(std::max(len, 0));
    // Over Modbus TCP only a whole frame, check included, is a request.
    if (c->mbap && (size < 4 || !modbus::HasValidCheck(ByteArray(buf, buf + size)))) return len;
    const ByteArray bytes =
        c->mbap ? modbus::MbapOf(ByteArray(buf, buf + size), ++c->transaction) : ByteArray(buf, buf + size);
    c->socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (!c->socket.waitForBytesWritten(static_cast<int>(c->writeTimeoutMs)) ||
        c->socket.state() != QAbstractSocket::ConnectedState)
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
    if (it != errors_.end()) return it->second;
    return serial_.lastError(port);
}
