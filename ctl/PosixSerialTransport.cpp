// The serial transport on Linux: the device through termios2 (any rate), without QtSerialPort. Its lock
// file is synced to disk when a port opens, which costs a one-shot command milliseconds on every run;
// here an exclusive flock keeps another tmx810ctl off the device, TIOCEXCL other programs, and a live lock
// file of another program (the window, a terminal program) says that the device is in use.
#ifdef __linux__
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "PortProblem.h"
#include "SerialTransport.h"
#include "serial/LineDriver.h"

namespace ctl {
namespace {
using Clock = std::chrono::steady_clock;
using client::Milliseconds;

constexpr Milliseconds WriteTimeout{1000};

// Rates with a constant of their own; any other is set as a number (BOTHER).
constexpr struct {
    int rate;
    unsigned code;
} Standards[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
                 {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

unsigned speedCode(int rate) {
    for (const auto& s : Standards)
        if (s.rate == rate) return s.code;
    return BOTHER;
}

// The lock file another program keeps for `device`, named as QtSerialPort and UUCP name it.
std::string lockFileOf(const std::string& device) {
    std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    std::replace(name.begin(), name.end(), '/', '_');
    return "/var/lock/LCK.." + name;
}

bool lockedByAnother(const std::string& device) {
    std::ifstream file(lockFileOf(device));
    long pid = 0;
    if (!(file >> pid) || pid <= 0 || pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

OpenFailure failureOf(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
            return OpenFailure::Missing;
        case EBUSY:
        case EWOULDBLOCK:
        case EACCES:
        case EPERM:
            return OpenFailure::InUse;
        default:
            return OpenFailure::Other;
    }
}

// Waits up to `wait` for `events` on `fd`, through signals, to the microsecond; the events that came, 0
// when none.
short waitFor(int fd, short events, std::chrono::microseconds wait) {
    const auto until = Clock::now() + wait;
    for (;;) {
        pollfd p{fd, events, 0};
        const auto left = std::max(Clock::duration(0), until - Clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{seconds.count(), static_cast<long>((left - seconds).count())};
        const int n = ::ppoll(&p, 1, &timeout, nullptr);
        if (n >= 0) return n ? p.revents : 0;
        if (errno != EINTR) return 0;
    }
}

class PosixSerialTransport final : public SerialTransport {
  public:
    PosixSerialTransport(int fd, const termios2& before) : fd_(fd), before_(before) {}
    ~PosixSerialTransport() override {
        ::ioctl(fd_, TCSETS2, &before_);
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    PosixSerialTransport(const PosixSerialTransport&) = delete;
    PosixSerialTransport& operator=(const PosixSerialTransport&) = delete;

    // Raw eight data bits at the line's rate, parity and stop bits, no flow control.
    bool setLine(const client::LineSettings& line) override {
        if (line.stopBits == client::StopBits::OneAndHalf) return false;
        termios2 t = before_;
        const bool parity = line.parity != client::Parity::None;
        t.c_iflag = parity ? INPCK : IGNPAR;
        t.c_oflag = 0;
        t.c_lflag = 0;
        t.c_cflag = CS8 | CREAD | CLOCAL | speedCode(line.baud) | (parity ? PARENB : 0) |
                    (line.parity == client::Parity::Odd ? PARODD : 0) |
                    (line.stopBits == client::StopBits::Two ? CSTOPB : 0);
        t.c_ispeed = t.c_ospeed = static_cast<speed_t>(line.baud);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::ioctl(fd_, TCSETS2, &t) != 0) return false;
        line_ = line;
        return true;
    }

    // Drops whatever the device holds.
    void discardInput() { ::ioctl(fd_, TCFLSH, TCIFLUSH); }

    // The modem lines a module's adapter may draw its power from; a pseudo-terminal has none.
    void raiseModemLines() {
        const int lines = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd_, TIOCMBIS, &lines);
    }
    int fd() const { return fd_; }

  private:
    bool send(const ByteArray& frame) override {
        const auto until = Clock::now() + WriteTimeout;
        for (std::size_t sent = 0; sent < frame.size();) {
            const ssize_t n = ::write(fd_, frame.data() + sent, frame.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return goneOn(std::strerror(errno));
            const auto left = std::chrono::duration_cast<Milliseconds>(until - Clock::now());
            if (left.count() <= 0 || !(waitFor(fd_, POLLOUT, left) & POLLOUT)) return false;
        }
        return true;
    }

    ByteArray receiveUpTo(std::size_t most, Micros wait) override {
        const short events = waitFor(fd_, POLLIN, wait);
        if (!(events & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return {};
        ByteArray bytes(most);
        const ssize_t n = ::read(fd_, bytes.data(), most);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            goneOn(n == 0 ? "hang-up" : std::strerror(errno));
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

    // An I/O error, a hang-up, the end of the file: the device has gone (unplugged, its far end closed).
    bool goneOn(const char* why) {
        gone_ = why;
        return false;
    }

    int fd_;
    termios2 before_;
};
}  // namespace

std::variant<std::unique_ptr<SerialTransport>, std::string> SerialTransport::open(
    const std::string& device, const client::LineSettings& line, bool rs485) {
    if (lockedByAnother(device)) return WhyNotOpen(device, OpenFailure::InUse, "");
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return WhyNotOpen(device, failureOf(errno), std::strerror(errno));
    termios2 before{};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0 ||
        ::ioctl(fd, TCGETS2, &before) != 0) {
        const int error = errno;
        ::close(fd);
        return WhyNotOpen(device, failureOf(error), std::strerror(error));
    }
    auto transport = std::make_unique<PosixSerialTransport>(fd, before);
    if (!transport->setLine(line)) return device + " does not take " + client::Describe(line);
    transport->raiseModemLines();
    if (rs485)
        if (const auto refused = serial::UseRs485(transport->fd())) return device + ": " + *refused;
    serial::AskLowLatency(transport->fd());
    // A pseudo-terminal keeps what was written to it before: none of that is a reply.
    transport->discardInput();
    return transport;
}

}  // namespace ctl
#endif
