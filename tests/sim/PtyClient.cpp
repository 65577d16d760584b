/*
 * Writes raw frames to a non-blocking serial descriptor and gathers replies by polling until the
 * line falls quiet. The constructor opens the device and applies speed and stop bits through
 * setLine, which callers can use again to change them on the same open descriptor. ask chains send
 * and receive, and receive is receiveTimed with the time stamps dropped, so one poll loop decides
 * where a reply ends.
 */
#include "PtyClient.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

Frame withCrc(Frame frame) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : frame) {
        crc ^= byte;
        // The polynomial in reflected form: bits leave at the low end, and a set bit shifted out
        // triggers the XOR.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

PtyClient::PtyClient(const std::string& device, int baud, bool twoStopBits) {
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + device);
    setLine(baud, twoStopBits);
}

PtyClient::~PtyClient() { ::close(fd_); }

void PtyClient::setLine(int baud, bool twoStopBits) {
    speed_t speed;
    switch (baud) {
        case 1200:
            speed = B1200;
            break;
        case 9600:
            speed = B9600;
            break;
        case 19200:
            speed = B19200;
            break;
        case 38400:
            speed = B38400;
            break;
        default:
            throw std::invalid_argument("PtyClient: no speed constant for " + std::to_string(baud));
    }
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    // CLOCAL makes the line ignore modem control signals, and CREAD enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag = twoStopBits ? t.c_cflag | CSTOPB : t.c_cflag & ~CSTOPB;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) throw std::runtime_error("PtyClient: cannot set the line");
}

void PtyClient::send(const Frame& frame) {
    if (::write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
        throw std::runtime_error("PtyClient: short write");
}

std::vector<PtyClient::Timed> PtyClient::receiveTimed(Duration timeout, Duration silence) {
    std::vector<Timed> bytes;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        // With the defaults, a silent line costs 2000 ms, and a reply counts as complete 100 ms
        // after its last chunk.
        if (::poll(&p, 1, static_cast<int>((bytes.empty() ? timeout : silence).count())) <= 0) return bytes;
        std::uint8_t chunk[512];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        // One stamp for the whole chunk: bytes fetched by the same read share a time.
        const auto now = std::chrono::steady_clock::now();
        for (ssize_t i = 0; i < n; ++i) bytes.push_back({chunk[i], now});
    }
}

Frame PtyClient::receive(Duration timeout, Duration silence) {
    Frame frame;
    for (const Timed& t : receiveTimed(timeout, silence)) frame.push_back(t.byte);
    return frame;
}

Frame PtyClient::ask(const Frame& frame, Duration timeout) {
    send(frame);
    return receive(timeout);
}
