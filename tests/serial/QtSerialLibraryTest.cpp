// The serial library against a real pseudo-terminal pair made by socat: our side opens link "a" through
// the library, the test plays the other end on link "b". Real time, generous bounds. No event loop runs
// in these tests, so everything the library reads it must fetch itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "serial/Global.h"
#include "serial/QtSerialLibrary.h"
#include "serial/cComm.h"
#include "support/FakeClock.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr int kPort = 1;     // link "a"
constexpr int kMissing = 2;  // a path where no device is
constexpr int kUnnamed = 3;  // a number with no device at all
// Upper bounds, not delays: a wait ends as soon as its condition holds, so the long values cost
// time only when something fails to arrive.
constexpr int kLinkWaitMs = 10000;
constexpr int kArrivalMs = 5000;
constexpr const char* kNoView =
    "our side cannot be opened a second time: QSerialPort holds it exclusively for all but root";

// The condition is tested before the deadline, so it is evaluated at least once, and one that came
// true during the last 5 ms sleep still counts. The sleep runs no event loop, so nothing is
// delivered to Qt objects while a test waits here.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs)) return false;
        QThread::msleep(5);
    }
    return true;
}

// Byte i is seed + 7 * i, cut to eight bits: pattern(3, 11) gives 11, 18, 25. As 7 and 256 share
// no factor, the values repeat only after 256 bytes, so a lost, doubled or swapped byte shows in a
// comparison.
Bytes pattern(std::size_t n, std::uint8_t seed = 0) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// A file descriptor on a device, closed with the object.
class Fd {
  public:
    // O_NONBLOCK makes a full line answer EAGAIN, which Peer::send relies on, and O_NOCTTY keeps
    // the terminal from becoming the test's controlling one. A failed open leaves -1 here for the
    // callers of get() to check.
    explicit Fd(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    // With a copy, two objects would close the same number, and the second close could hit a
    // descriptor opened since.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Both ends of socat's pair of pseudo-terminals, as links in a temporary directory of this test.
class PtyPair {
  public:
    PtyPair() { start(); }
    ~PtyPair() { kill(); }

    QString a() const { return dir_.filePath("a"); }
    QString b() const { return dir_.filePath("b"); }
    QString missing() const { return dir_.filePath("missing"); }

    // Starts socat and waits for both links; stale links of a killed socat are removed first.
    void start() {
        QFile::remove(a());
        QFile::remove(b());
        // Appending keeps the log of the first run when a test kills socat and starts it again.
        socat_.setStandardErrorFile(dir_.filePath("socat.log"), QIODevice::Append);
        // raw and echo=0 switch off the terminals' own translation, control characters and echo.
        // Without them the binary patterns, which hold values such as 3, 10 and 13, would not pass
        // unchanged.
        socat_.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + a(), "pty,raw,echo=0,link=" + b()});
        ASSERT_TRUE(socat_.waitForStarted()) << "socat did not start";
        // QFile::exists follows a link, so the wait ends when each link leads to a terminal that
        // is there, not merely when its name has appeared.
        ASSERT_TRUE(waitUntil([this] { return QFile::exists(a()) && QFile::exists(b()); }, kLinkWaitMs))
            << "socat made no links";
    }
    // May be called again, as the destructor does after a test that killed socat itself. SIGKILL
    // also ends a process that pause() has stopped, and waitForFinished() brings the QProcess back
    // to NotRunning, which start() needs.
    void kill() {
        if (socat_.state() == QProcess::NotRunning) return;
        socat_.kill();
        socat_.waitForFinished();
    }
    // A stopped socat still holds both terminals open but moves no bytes. Our side therefore sees
    // a line that is stuck, not one that is gone, which is what kill() gives.
    void pause() { ::kill(static_cast<pid_t>(socat_.processId()), SIGSTOP); }
    void resume() { ::kill(static_cast<pid_t>(socat_.processId()), SIGCONT); }

  private:
    QTemporaryDir dir_;
    QProcess socat_;
};

// The other end of the line: plain system calls on link "b".
class Peer {
  public:
    explicit Peer(const QString& path) : fd_(path) {}
    bool ok() const { return fd_.get() >= 0; }

    // The descriptor does not block, so a write may take only a part. The loop goes on from there
    // and, when the line is full, waits for room up to kArrivalMs before it fails the test.
    void send(const Bytes& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fd_.get(), bytes.data() + sent, bytes.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            ASSERT_EQ(errno, EAGAIN) << "peer write failed";
            pollfd pfd{fd_.get(), POLLOUT, 0};
            ASSERT_GT(::poll(&pfd, 1, kArrivalMs), 0) << "the line takes nothing";
        }
    }
    // Reads until `count` bytes came or the line has been quiet for `quietMs`.
    Bytes receive(std::size_t count, int quietMs = kArrivalMs) {
        Bytes got;
        std::uint8_t chunk[4096];
        pollfd pfd{fd_.get(), POLLIN, 0};
        while (got.size() < count && ::poll(&pfd, 1, quietMs) > 0) {
            const ssize_t n = ::read(fd_.get(), chunk, sizeof chunk);
            // poll() also reports a line that was hung up. Without this exit the loop would spin
            // on reads that bring nothing.
            if (n <= 0) break;
            got.insert(got.end(), chunk, chunk + n);
        }
        return got;
    }

  private:
    Fd fd_;
};

// The members are built in the order they are declared: the application object, socat with both
// links, the peer on "b", then the port map and the library that uses it. Each test starts with
// kPort open but with no line settings applied yet.
class OnPtyPair : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(peer->ok()) << "cannot open " << pty.b().toStdString();
        ASSERT_EQ(lib.sio_open(kPort), 0);
    }

    // Reads through the library until `count` bytes came; each read hands over at most its length.
    Bytes readFromLibrary(std::size_t count) {
        // Gives back what has come when the time runs out, so callers compare the whole result
        // instead of checking for success.
        Bytes got;
        std::uint8_t chunk[1024];
        waitUntil(
            [&] {
                const int n = lib.sio_read(kPort, chunk, sizeof chunk);
                EXPECT_LE(n, static_cast<int>(sizeof chunk));
                if (n > 0) got.insert(got.end(), chunk, chunk + n);
                // Zero means that nothing has come yet and the wait goes on. A negative count is
                // an error and ends the wait at once, with the bytes read so far.
                return n < 0 || got.size() >= count;
            },
            kArrivalMs);
        return got;
    }

    // A second descriptor on our own side, to see what the device holds: speed, frame, waiting input.
    // Null when it cannot be had: only root gets past the exclusive lock that QSerialPort puts on it.
    std::unique_ptr<Fd> viewOwnSide() const {
        auto view = std::make_unique<Fd>(pty.a());
        // A failed open becomes null here, and the tests that need the view then skip themselves
        // instead of failing.
        return view->get() >= 0 ? std::move(view) : nullptr;
    }

    // The two directions use different seeds, so our own bytes coming back could not pass for the
    // peer's. 3000 bytes are more than one 1024-byte read holds, so the way in takes at least
    // three reads.
    void expectBothWays() {
        const Bytes out = pattern(300);
        EXPECT_EQ(lib.sio_write(kPort, out.data(), static_cast<int>(out.size())), 300);
        EXPECT_EQ(peer->receive(out.size()), out);
        const Bytes in = pattern(3000, 11);
        peer->send(in);
        EXPECT_EQ(readFromLibrary(in.size()), in);
    }

    // QCoreApplication keeps references to argc and argv for its whole life, so they are members
    // declared before it, and argv ends with a null as main's does.
    int argc_ = 1;
    char name_[16] = "serial_qt_tests";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
    PtyPair pty;
    // Held by pointer because a restarted socat makes new terminals: a descriptor on the old one
    // is dead, and the peer has to be built again.
    std::unique_ptr<Peer> peer = std::make_unique<Peer>(pty.b());
    // kMissing has a path that leads nowhere, kUnnamed has no entry at all. The two take different
    // ways to the same refusal.
    PortMap ports{{{kPort, pty.a()}, {kMissing, pty.missing()}}, {}};
    QtSerialLibrary lib{ports};
};

TEST_F(OnPtyPair, BytesTravelBothWays) {
    ASSERT_EQ(lib.sio_ioctl(kPort, Global::BaudToCode(9600), LineMode::Bit8), 0);
    expectBothWays();
    std::uint8_t byte = 0;
    // An idle line reads as 0, not as an error; the negative answers are kept for ports that are
    // closed or gone.
    EXPECT_EQ(lib.sio_read(kPort, &byte, 1), 0) << "nothing more is waiting";
}

TEST_F(OnPtyPair, ReadHandsOverWhatTheSystemHoldsWithoutAnEventLoop) {
    const auto view = viewOwnSide();
    if (!view) GTEST_SKIP() << kNoView;
    const Bytes in = pattern(200, 5);
    peer->send(in);
    int waiting = 0;
    // Waits until the kernel's input queue holds all 200 bytes. Without this the single read below
    // could rightly find only the first part of them.
    ASSERT_TRUE(waitUntil(
        [&] {
            return ::ioctl(view->get(), FIONREAD, &waiting) == 0 && waiting == static_cast<int>(in.size());
        },
        kArrivalMs));

    Bytes got(1024);
    const int n = lib.sio_read(kPort, got.data(), static_cast<int>(got.size()));
    ASSERT_EQ(n, static_cast<int>(in.size())) << "one read takes all that waits";
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, in);
}

// The settings go in through the library and are read back through a second descriptor, so the
// test sees what the kernel holds and not what the library remembers.
TEST_F(OnPtyPair, LineSettingsReachTheDevice) {
    const auto view = viewOwnSide();
    if (!view) GTEST_SKIP() << kNoView;
    // Speed and stop bits both change from each row to the next, so a setting left over from the
    // row before would be noticed. The last row names no stop bits and expects one.
    const struct {
        int rate;
        int mode;
        speed_t speed;
        bool twoStopBits;
    } cases[] = {
        {9600, LineMode::Bit8 | LineMode::StopBits2, B9600, true},
        {115200, LineMode::Bit8 | LineMode::StopBits1, B115200, false},
        {300, LineMode::Bit8 | LineMode::StopBits2, B300, true},
        {921600, LineMode::Bit8, B921600, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(lib.sio_ioctl(kPort, Global::BaudToCode(c.rate), c.mode | LineMode::ParityNone), 0)
            << c.rate;
        termios t{};
        ASSERT_EQ(::tcgetattr(view->get(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), c.speed) << c.rate;
        EXPECT_EQ(::cfgetispeed(&t), c.speed) << c.rate;
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << c.rate;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.rate;
        EXPECT_EQ(t.c_cflag & PARENB, 0u) << c.rate;
        EXPECT_EQ(lib.sio_getbaud(kPort), c.rate);
    }

    // The flags of one row have to be cleared by the next: software flow control drops CRTSCTS,
    // and the closing 0 drops IXON and IXOFF.
    const struct {
        int mask;
        bool hardware, software;
    } flows[] = {{FlowMask::Hardware, true, false}, {FlowMask::Software, false, true}, {0, false, false}};
    for (const auto& f : flows) {
        ASSERT_EQ(lib.sio_flowctrl(kPort, f.mask), 0) << f.mask;
        termios t{};
        ASSERT_EQ(::tcgetattr(view->get(), &t), 0);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, f.hardware) << f.mask;
        // Software flow control counts only with both directions on: IXON obeys the other side's
        // stop character, IXOFF sends our own.
        EXPECT_EQ((t.c_iflag & IXON) != 0 && (t.c_iflag & IXOFF) != 0, f.software) << f.mask;
    }

    // A pseudo-terminal has no modem lines: there is nothing to set, and that is no failure.
    EXPECT_EQ(lib.sio_DTR(kPort, 1), 0);
    EXPECT_EQ(lib.sio_RTS(kPort, 1), 0);
}

// A rate code is an index into this table: 12 is 9600, 13 is 19200 and 19, the last, is 921600.
// sio_getbaud answers with the rate, not with the code.
TEST_F(OnPtyPair, EveryRateOfTheTableIsAppliedAndOtherSettingsAreRefused) {
    const int rates[] = {50,   75,   110,  134,   150,   300,   600,    1200,   1800,   2400,
                         4800, 7200, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    for (int code = 0; code < 20; ++code) {
        EXPECT_EQ(lib.sio_ioctl(kPort, code, LineMode::Bit8), 0) << code;
        EXPECT_EQ(lib.sio_getbaud(kPort), rates[code]) << code;
    }

    // Linux's pty driver forces eight data bits and no parity, so the last three rows ask for
    // something the device silently does not take. The library has to report that as a failure.
    // The rows before them are values that name no rate or no setting.
    const struct {
        const char* what;
        int baud, mode;
    } refused[] = {
        {"code below the table", -1, LineMode::Bit8},
        {"code past the table", 20, LineMode::Bit8},
        {"parity code 16", 12, LineMode::Bit8 | 16},
        {"bits outside the word", 12, LineMode::Bit8 | 32},
        {"even parity, which a pty cannot keep", 12, LineMode::Bit8 | LineMode::ParityEven},
        {"odd parity, which a pty cannot keep", 12, LineMode::Bit8 | LineMode::ParityOdd},
        {"seven data bits, which a pty cannot keep", 12, 2},
    };
    for (const auto& r : refused) EXPECT_NE(lib.sio_ioctl(kPort, r.baud, r.mode), 0) << r.what;
    // Hardware and software flow control are accepted one at a time but refused together, and so
    // is a mask that names neither.
    EXPECT_NE(lib.sio_flowctrl(kPort, FlowMask::Hardware | FlowMask::Software), 0);
    EXPECT_NE(lib.sio_flowctrl(kPort, 1), 0);

    ASSERT_EQ(lib.sio_ioctl(kPort, 12, LineMode::Bit8), 0) << "the port stays usable after refusals";
    expectBothWays();
}

TEST_F(OnPtyPair, PortsThatCannotOpenAreRefusedAndClosedPortsAnswerWithErrors) {
    EXPECT_NE(lib.sio_open(kMissing), 0) << "no device at the named path";
    EXPECT_NE(lib.sio_open(kUnnamed), 0) << "no device for the number";
    EXPECT_NE(lib.sio_open(kPort), 0) << "open already";
    // A second library object stands in for another program: the lock lies on the device, so it
    // also holds between two users in one process.
    QtSerialLibrary other{ports};
    EXPECT_NE(other.sio_open(kPort), 0) << "the device is locked by its first user";

    std::uint8_t buf[8] = {};
    std::uint32_t timeout = 0;
    // Neither port was ever opened. Reads, writes and the rate answer with a negative number, the
    // settings with a value other than 0, and no call may disturb the port that is open.
    for (int port : {kMissing, kUnnamed}) {
        EXPECT_LT(lib.sio_read(port, buf, sizeof buf), 0);
        EXPECT_LT(lib.sio_write(port, buf, sizeof buf), 0);
        EXPECT_NE(lib.sio_ioctl(port, 12, LineMode::Bit8), 0);
        EXPECT_NE(lib.sio_flowctrl(port, 0), 0);
        EXPECT_NE(lib.sio_DTR(port, 1), 0);
        EXPECT_NE(lib.sio_RTS(port, 1), 0);
        EXPECT_LT(lib.sio_getbaud(port), 0);
        EXPECT_NE(lib.sio_SetWriteTimeouts(port, 100), 0);
        EXPECT_NE(lib.sio_GetWriteTimeouts(port, timeout), 0);
        // Closing a port that is not open, even twice, has to pass without effect.
        lib.sio_close(port);
        lib.sio_close(port);
    }
    expectBothWays();  // the open port is untouched by all of it

    lib.sio_close(kPort);
    EXPECT_LT(lib.sio_read(kPort, buf, sizeof buf), 0);
    EXPECT_EQ(other.sio_open(kPort), 0) << "closing releases the device";
}

TEST_F(OnPtyPair, WriteTimeoutIsKeptPerPort) {
    std::uint32_t timeout = 0;
    ASSERT_EQ(lib.sio_GetWriteTimeouts(kPort, timeout), 0);
    EXPECT_EQ(timeout, QtSerialLibrary::DefaultWriteTimeoutMs);
    // Any value other than the default would do; 1707 is what the port object sets for a line at
    // 300 baud.
    ASSERT_EQ(lib.sio_SetWriteTimeouts(kPort, 1707), 0);
    ASSERT_EQ(lib.sio_GetWriteTimeouts(kPort, timeout), 0);
    EXPECT_EQ(timeout, 1707u);
}

// One mebibyte is far more than the system's buffers take while socat stands still, so the write
// has to run into its 300 ms timeout. A write cut short returns the count it got rid of, not an
// error.
TEST_F(OnPtyPair, WriteGivesUpWhenItsTimeoutHasPassedAndDropsWhatItDidNotWrite) {
    const Bytes big = pattern(1 << 20);
    ASSERT_EQ(lib.sio_SetWriteTimeouts(kPort, 300), 0);
    pty.pause();  // nobody drains the line: the system's buffers fill and stay full
    QElapsedTimer clock;
    clock.start();
    const int written = lib.sio_write(kPort, big.data(), static_cast<int>(big.size()));
    const qint64 elapsed = clock.elapsed();
    // socat has to run again before the peer can receive what was accepted before the timeout.
    pty.resume();
    EXPECT_GE(elapsed, 250) << "it waited for the timeout";
    EXPECT_LT(elapsed, 3000) << "it did not hang";
    EXPECT_GE(written, 0);
    EXPECT_LT(written, static_cast<int>(big.size()));

    const Bytes tail = {'E', 'N', 'D'};
    // How much arrives depends on the system's buffers, so the amount is not checked. It only has
    // to be out of the way before the tail is sent.
    peer->receive(big.size(), 500);  // whatever got through before the timeout
    ASSERT_EQ(lib.sio_write(kPort, tail.data(), 3), 3);
    // Asks for far more than three bytes, so that it listens for a full second of quiet and would
    // catch a late rest of the big write.
    const Bytes after = peer->receive(big.size(), 1000);
    EXPECT_EQ(after, tail) << "no rest of the cut frame follows later";
}

TEST_F(OnPtyPair, OtherEndGoneGivesErrorsWithoutHangingAndTheDeviceReopensWhenItIsBack) {
    ASSERT_EQ(lib.sio_ioctl(kPort, 12, LineMode::Bit8), 0);
    expectBothWays();

    // With socat dead the far sides of both terminals are closed, and the system hangs up our
    // side.
    pty.kill();
    std::uint8_t buf[64] = {};
    EXPECT_LT(lib.sio_read(kPort, buf, sizeof buf), 0);
    ASSERT_EQ(lib.sio_SetWriteTimeouts(kPort, 300), 0);
    QElapsedTimer clock;
    clock.start();
    // An error and a short count both pass: what matters is that the write does not claim success.
    EXPECT_NE(lib.sio_write(kPort, buf, sizeof buf), static_cast<int>(sizeof buf));
    EXPECT_LT(clock.elapsed(), 3000) << "a write to a vanished device does not hang";
    EXPECT_NE(lib.sio_ioctl(kPort, 12, LineMode::Bit8), 0);
    EXPECT_LT(lib.sio_read(kPort, buf, sizeof buf), 0) << "and stays failed";
    lib.sio_close(kPort);

    // The link names stay the same but lead to new terminals, so the peer is rebuilt and the
    // library, which kept its failed port until the close above, opens the path afresh.
    pty.start();
    peer = std::make_unique<Peer>(pty.b());
    ASSERT_TRUE(peer->ok());
    ASSERT_EQ(lib.sio_open(kPort), 0);
    ASSERT_EQ(lib.sio_ioctl(kPort, 12, LineMode::Bit8), 0);
    expectBothWays();
}

// The port object on the real library: its list, its open with DTR and RTS on, a frame each way.
TEST_F(OnPtyPair, ThePortObjectListsOpensAndUsesAPseudoTerminal) {
    // SetUp opened the port through this same library, which refuses a second open of it. The port
    // object could then neither list nor open it.
    lib.sio_close(kPort);
    FakeClock clock;
    FakeTimer poll{clock};
    cComm comm{lib, clock};
    comm.InitObject(poll);

    std::vector<std::int32_t> list;
    ASSERT_EQ(comm.GetComPortList(list), 1);
    EXPECT_EQ(list[0], kPort);
    // The refused open closes the port again, otherwise the next call would answer AlreadyOpen.
    EXPECT_EQ(comm.OpenComm(kPort, 9600, 0, 2), cComm::OpenFailed) << "a pty keeps no parity bit";
    ASSERT_EQ(comm.OpenComm(kPort, 9600, 1, 0), cComm::Opened);

    const ByteArray request = {0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02};
    comm.SendData(request);
    EXPECT_EQ(peer->receive(request.size()), request);
    const ByteArray reply = pattern(7, 1);
    peer->send(reply);
    // Two clocks run here: the bytes travel in real time, while each round moves the fake clock by
    // one poll interval to make the port object read. The wait is for the byte count, not for the
    // end of the frame.
    ASSERT_TRUE(waitUntil(
        [&] {
            clock.advance(cComm::PollIntervalMs);
            return comm.DataLen() == static_cast<int>(reply.size());
        },
        kArrivalMs));
    EXPECT_EQ(comm.GetData(), reply);
    comm.CloseComm();
}

// An adapter pulled out: the system hangs the device up, after which its reads find an end of file.
TEST_F(OnPtyPair, AHungUpDeviceGivesErrorsWithoutHanging) {
    const auto view = viewOwnSide();
    if (!view) GTEST_SKIP() << kNoView;
    // The hang-up goes through the second descriptor but strikes the terminal itself, so the
    // library's own descriptor is hung up as well.
    if (::ioctl(view->get(), TIOCVHANGUP) != 0) GTEST_SKIP() << "hanging up a device needs CAP_SYS_ADMIN";

    std::uint8_t buf[64] = {};
    // An end of file brings zero bytes, and zero from sio_read means a quiet line. The library has
    // to tell the two apart and answer with an error.
    EXPECT_LT(lib.sio_read(kPort, buf, sizeof buf), 0);
    EXPECT_NE(lib.sio_ioctl(kPort, 12, LineMode::Bit8), 0);
    EXPECT_NE(lib.sio_flowctrl(kPort, 0), 0);
    EXPECT_NE(lib.sio_DTR(kPort, 1), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_LT(lib.sio_write(kPort, buf, sizeof buf), 0);
    EXPECT_LT(clock.elapsed(), 3000);
    lib.sio_close(kPort);
}
}  // namespace

namespace {
// The reason is kept per port number, also for ports that never opened, and a later failure
// replaces it: kPort goes from None through RateRefused and SettingRefused to Gone.
TEST_F(OnPtyPair, EachFailureSaysWhy) {
    EXPECT_EQ(lib.lastError(kPort), PortError::None) << "opened";
    EXPECT_NE(lib.sio_open(kMissing), 0);
    EXPECT_EQ(lib.lastError(kMissing), PortError::NoDevice);
    EXPECT_NE(lib.sio_open(kUnnamed), 0);
    EXPECT_EQ(lib.lastError(kUnnamed), PortError::NoDevice);
    QtSerialLibrary other{ports};
    EXPECT_NE(other.sio_open(kPort), 0);
    EXPECT_EQ(other.lastError(kPort), PortError::InUse) << "another program holds it";

    EXPECT_NE(lib.sio_ioctl(kPort, 20, LineMode::Bit8), 0);
    EXPECT_EQ(lib.lastError(kPort), PortError::RateRefused);
    EXPECT_NE(lib.sio_ioctl(kPort, 12, LineMode::Bit8 | LineMode::ParityEven), 0);
    EXPECT_EQ(lib.lastError(kPort), PortError::SettingRefused) << "a pty keeps no parity bit";

    pty.kill();
    std::uint8_t buf[8] = {};
    // The loss is noticed by a call that touches the device, so the read has to come before the
    // question.
    EXPECT_LT(lib.sio_read(kPort, buf, sizeof buf), 0);
    EXPECT_EQ(lib.lastError(kPort), PortError::Gone);
}

TEST_F(OnPtyPair, ADeviceTheUserMayNotOpenSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens every device";
    // Permission bits are checked only when a device is opened; a port that stayed open would go
    // on working after the chmod.
    lib.sio_close(kPort);
    // Resolves link "a" to the terminal it leads to, whose mode is changed here and put back at
    // the end.
    const QString device = QFileInfo(pty.a()).canonicalFilePath();
    ASSERT_EQ(::chmod(QFile::encodeName(device).constData(), 0), 0);
    EXPECT_NE(lib.sio_open(kPort), 0);
    EXPECT_EQ(lib.lastError(kPort), PortError::NoPermission);
    ::chmod(QFile::encodeName(device).constData(), 0600);
}

// Bytes that reached the device while nobody had it open are stale: the open drops them.
TEST_F(OnPtyPair, OpeningDropsWhatTheDeviceHeld) {
    lib.sio_close(kPort);
    peer->send(pattern(100, 3));
    // Bytes that arrived only after the open would count as fresh and fail the check that nothing
    // is waiting.
    QThread::msleep(200);  // the stale bytes have reached our side
    ASSERT_EQ(lib.sio_open(kPort), 0);
    std::uint8_t buf[256] = {};
    EXPECT_EQ(lib.sio_read(kPort, buf, sizeof buf), 0);
    // Another seed than the stale bytes have, so leftovers could not pass for the new ones.
    const Bytes fresh = pattern(20, 9);
    peer->send(fresh);
    EXPECT_EQ(readFromLibrary(fresh.size()), fresh);
}

// A number with no device is looked up again when the system's devices have changed since.
TEST_F(OnPtyPair, ANumberWithoutADeviceIsLookedUpAgainWhenDevicesChanged) {
    lib.sio_close(kPort);
    QStringList found;
    qint64 generation = 0;
    int listings = 0;
    // The functions capture by reference, so the test changes the list and its generation later
    // and counts how often the list is asked for.
    PortMap map = PortMap::listing({}, {.list =
                                            [&] {
                                                ++listings;
                                                return found;
                                            },
                                        .idOf = {},
                                        .generation = [&] { return generation; }});
    QtSerialLibrary refreshing{map};
    EXPECT_NE(refreshing.sio_open(1), 0);
    EXPECT_NE(refreshing.sio_open(2), 0);
    EXPECT_EQ(listings, 1) << "listed once, then only when something changed";
    // The new device alone would not be noticed: the list is read again only when the generation
    // has moved as well.
    found << pty.a();
    ++generation;
    ASSERT_EQ(refreshing.sio_open(1), 0) << "the adapter plugged in after start";
    EXPECT_EQ(listings, 2);
}
}  // namespace

// A pseudo-terminal has no RS-485 mode: asked for, the line settings are refused and say why; the port
// still opens and is listed, and without the mode it works as before.
TEST_F(OnPtyPair, RS485ModeThatTheDeviceRefusesIsSaidAtTheLineSettings) {
    // The port is open already; the mode is asked for only when the line settings are applied, so
    // that is the call that fails.
    lib.setRs485(true);
    EXPECT_EQ(lib.sio_ioctl(kPort, Global::BaudToCode(9600), LineMode::Bit8), QtSerialLibrary::DeviceError);
    EXPECT_EQ(lib.lastError(kPort), PortError::Rs485Refused);
    lib.sio_close(kPort);
    EXPECT_EQ(lib.sio_open(kPort), 0) << "opening alone asks for no mode";
    lib.setRs485(false);
    ASSERT_EQ(lib.sio_ioctl(kPort, Global::BaudToCode(9600), LineMode::Bit8), 0);
    expectBothWays();
}
