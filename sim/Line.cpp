/*
 * Opens a serial line, configures it and moves bytes over it through non-blocking descriptors.
 * client_ tells the two kinds of line apart: it is the open client end of a pseudo-terminal, or -1
 * on a serial device. clients() turns inotify events into a count of open clients and drops
 * replies left behind; write() relies on it to stop sending once the last client has gone.
 * Failures to open or configure throw, while read() and write() report theirs in what they return.
 */
#include "Line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "LineSpeed.h"

namespace sim {

namespace {
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Raw eight-bit characters at the module's speed and stop bits, and its parity where the line takes one.
void configure(int fd, const CommSettings& settings, bool withParity, const std::string& path) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) fail(path + ": not a serial line");
    ::cfmakeraw(&t);
    // cfmakeraw leaves stop bits and hardware flow control alone, so they are cleared here before
    // the settings add their own.
    t.c_cflag &= ~(CSTOPB | PARENB | PARODD | CRTSCTS);
    // CLOCAL ignores the modem control lines; CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    // 1.5 stop bits cannot be set on a PC port; two come nearest.
    if (settings.stopBitsCode != 0) t.c_cflag |= CSTOPB;
    // Code 1 is odd parity, any other non-zero code even.
    if (withParity && settings.parityCode != 0)
        t.c_cflag |= settings.parityCode == 1 ? PARENB | PARODD : PARENB;
    // With a minimum of 1, an empty device gives EAGAIN; with 0 it could give 0 bytes, which
    // read() takes for the end of the line.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) fail(path + ": cannot set " + describeLine(settings));
    // The speed goes last: `t` still holds the speed read at the top, and tcsetattr after this
    // would put it back.
    if (!setLineSpeed(fd, baudRate(settings)))
        fail(path + ": cannot set " + std::to_string(baudRate(settings)) + " bit/s");
}

void makeLink(const std::string& link, const std::string& target) {
    struct stat status {};
    // lstat looks at the link itself, so a link whose target is gone is found too.
    if (::lstat(link.c_str(), &status) == 0) {
        // A link left by an earlier run is replaced; anything else is not ours to remove.
        if (!S_ISLNK(status.st_mode)) throw std::runtime_error(link + " exists and is not a symbolic link");
        if (::unlink(link.c_str()) != 0) fail("cannot replace " + link);
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) fail("cannot make the link " + link);
}

bool waitWritable(int fd) {
    pollfd p{fd, POLLOUT, 0};
    int n;
    while ((n = ::poll(&p, 1, 1000)) < 0 && errno == EINTR) {
    }
    return n > 0;
}

// Whole milliseconds until `due`, rounded up, at least 0.
int millisecondsUntil(std::chrono::steady_clock::time_point due) {
    // Rounded down, 0.3 ms left would become a poll of 0 ms and the byte would leave early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long>(0, left.count()));
}

// Carries on after partial writes and interruptions. A full line gets a second to make room; false
// can come after part of the data has gone.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitWritable(fd)) return false;
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}
}  // namespace

Line::Line(int fd, int client, std::string path, std::string link)
    : fd_(fd), client_(client), path_(std::move(path)), link_(std::move(link)) {}

// The source is left with -1 and an empty link, so its destructor closes nothing and keeps the
// link in place.
Line::Line(Line&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      client_(std::exchange(other.client_, -1)),
      clients_(std::exchange(other.clients_, -1)),
      openCount_(other.openCount_),
      device_(other.device_),
      path_(std::move(other.path_)),
      link_(std::exchange(other.link_, {})) {}

Line::~Line() {
    if (!link_.empty()) {
        char target[4096];
        // readlink adds no terminator, hence the explicit length. The link is removed only while
        // it still points to this line's device, not after another run has taken it over.
        const ssize_t n = ::readlink(link_.c_str(), target, sizeof target);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path_) ::unlink(link_.c_str());
    }
    if (clients_ >= 0) ::close(clients_);
    if (client_ >= 0) ::close(client_);
    if (fd_ >= 0) ::close(fd_);
}

Line Line::pty(const CommSettings& initial, const std::string& link) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) fail("cannot open a pseudo-terminal");
    char name[256];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        fail("cannot open a pseudo-terminal");
    }
    const int client = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // From here on `line` owns both descriptors, and a throw below closes them.
    Line line(master, client, name, "");
    if (client < 0) fail(std::string("cannot open ") + name);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    configure(client, initial, false, name);
    // Watching starts after the module's own open above, so that one is not counted as a client.
    line.watchClients();
    if (!link.empty()) {
        makeLink(link, name);
        line.link_ = link;
    }
    return line;
}

Line Line::device(const std::string& path, const CommSettings& initial) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail("cannot open " + path);
    // Constructed before follow(), which may throw, so that the descriptor is closed then.
    Line line(fd, -1, path, "");
    line.follow(initial);
    return line;
}

// The module holds the client end open itself, so a client's open or close shows nowhere on the line:
// the device's inode tells it.
void Line::watchClients() {
    clients_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (clients_ < 0 || ::inotify_add_watch(clients_, path_.c_str(), IN_OPEN | IN_CLOSE) < 0)
        fail(path_ + ": cannot watch for its clients");
}

Line::Clients Line::clients() {
    Clients seen;
    if (clients_ < 0) return seen;
    alignas(inotify_event) char events[4096];
    // One read may bring several events; reading goes on until the non-blocking descriptor has
    // none left.
    for (ssize_t n; (n = ::read(clients_, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->mask & IN_OPEN) ++openCount_;
            if (event->mask & IN_CLOSE) {
                // After an overflow has reset the count, closes can arrive for clients no longer
                // counted; the count stops at 0.
                openCount_ = std::max(0, openCount_ - 1);
                // A probe beside a client takes the count 1, 2, 1 and reports nothing; the
                // client's own close takes it to 0.
                seen.closed = seen.closed || openCount_ == 0;
            }
            if (event->mask & IN_Q_OVERFLOW) {  // events were lost: count no client, keep nothing unread
                openCount_ = 0;
                seen.closed = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    seen.anyOpen = openCount_ > 0;
    // `closed` and `anyOpen` can both be true, when a close and a new open came in the same look.
    if (seen.closed) {
        int unread = 0;
        if (::ioctl(client_, FIONREAD, &unread) == 0) seen.dropped = static_cast<std::size_t>(unread);
        ::tcflush(client_, TCIFLUSH);
    }
    return seen;
}

void Line::follow(const CommSettings& settings) {
    if (client_ >= 0) return;
    configure(fd_, settings, true, path_);
    // Kept only after configure() succeeded, so mismatch() compares with settings the device
    // really has.
    device_ = settings;
}

std::string Line::mismatch(const CommSettings& module) const {
    if (client_ < 0) {
        if (describeLine(module) == describeLine(device_)) return {};
        return "the device is at " + describeLine(device_) + ", the module at " + describeLine(module);
    }
    termios t{};
    const int speed = lineSpeed(client_);
    if (speed < 0 || ::tcgetattr(client_, &t) != 0) return "the client's settings cannot be read";
    const bool twoStopBits = (t.c_cflag & CSTOPB) != 0;
    // Any non-zero stop-bit code counts as two stop bits, just as configure() sets it.
    if (speed == baudRate(module) && twoStopBits == (module.stopBitsCode != 0)) return {};
    return "sent at " + std::to_string(speed) + " bit/s with " +
           (twoStopBits ? "2 stop bits" : "1 stop bit") + ", the module is at " + describeLine(module);
}

// Reads until nothing is waiting. Bytes that came before the end of the line are in `into` even
// when the result is false.
bool Line::read(Bytes& into) {
    std::uint8_t chunk[1024];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0)
            into.insert(into.end(), chunk, chunk + n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && errno == EAGAIN;
    }
}

Line::Sent Line::write(const Bytes& bytes, std::chrono::nanoseconds characterTime) {
    if (characterTime == characterTime.zero() || client_ < 0) {
        if (!writeAll(fd_, bytes.data(), bytes.size())) return Sent::Stuck;
        return clients().closed ? Sent::ClientClosed : Sent::All;
    }
    // Each byte leaves once the line has had the time to carry it, unless the client has gone meanwhile.
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Counted from the start, not from the previous byte, so delays do not add up: at 1 ms a
        // character the third byte is due at 3 ms.
        const auto due = start + characterTime * static_cast<long>(i + 1);
        pollfd p{clients_, POLLIN, 0};
        // The poll doubles as the sleep: 0 means the byte is due. clients() must read the events,
        // or the next poll would return at once.
        for (int n; (n = ::poll(&p, 1, millisecondsUntil(due))) != 0;)
            if (n > 0 && clients().closed) return Sent::ClientClosed;
        if (!writeAll(fd_, &bytes[i], 1)) return Sent::Stuck;
    }
    return clients().closed ? Sent::ClientClosed : Sent::All;
}

}  // namespace sim
