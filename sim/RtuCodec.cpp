#include "RtuCodec.h"

#include <fcntl.h>
#include <modbus/modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sim {

namespace {
void check(bool ok, const char* what) {
    if (!ok) throw std::system_error(errno, std::generic_category(), what);
}

void sendAll(int fd, const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        check(n > 0 || errno == EINTR, "codec write");
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
}
}  // namespace

RtuCodec::RtuCodec() {
    check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends_) == 0, "socketpair");
    context_ = modbus_new_rtu("codec", 9600, 'N', 8, 1);
    check(context_ != nullptr, "modbus_new_rtu");
    modbus_set_socket(context_, ends_[0]);
    // Whole frames are written before libmodbus reads, so any wait means the frame is short.
    modbus_set_indication_timeout(context_, 0, 1000);
    modbus_set_byte_timeout(context_, 0, 1000);
}

RtuCodec::~RtuCodec() {
    modbus_free(context_);
    ::close(ends_[0]);
    ::close(ends_[1]);
}

Bytes RtuCodec::drain(int fd) {
    Bytes bytes;
    std::uint8_t chunk[512];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    return bytes;
}

RtuCodec::Request RtuCodec::parse(const Bytes& frame) {
    Request request;
    if (frame.size() > MODBUS_RTU_MAX_ADU_LENGTH) {
        request.error = std::to_string(frame.size()) + " bytes: longer than any frame";
        return request;
    }
    // libmodbus, having skipped a request to another station, takes the next frame for that station's
    // reply and skips it as well; so it always plays the station addressed. Which modules take the
    // request is for the bus to say.
    if (!frame.empty() && frame[0] != 0 && modbus_set_slave(context_, frame[0]) != 0) {
        request.error = "for station " + std::to_string(frame[0]) + ", which no module can have";
        return request;
    }
    sendAll(ends_[1], frame);
    std::uint8_t adu[MODBUS_MAX_ADU_LENGTH];
    const int length = modbus_receive(context_, adu);
    const int error = errno;
    const std::size_t rest = drain(ends_[0]).size();
    if (length < 0)
        request.error = error == ETIMEDOUT ? "incomplete frame" : modbus_strerror(error);
    else if (rest > 0)
        request.error = std::to_string(rest) + " bytes after the frame";
    else if (length < 4)
        request.error = "not a frame";
    else {
        request.station = adu[0];
        request.pdu.assign(adu + 1, adu + length - 2);
    }
    return request;
}

Bytes RtuCodec::frame(std::uint8_t station, const Bytes& pdu) {
    Bytes raw{station};
    raw.insert(raw.end(), pdu.begin(), pdu.end());
    check(modbus_send_raw_request(context_, raw.data(), static_cast<int>(raw.size())) > 0,
          "modbus_send_raw_request");
    return drain(ends_[1]);
}

}  // namespace sim
