/*
 * Test support that joins the window to a far end over a pair of pseudo-terminals and turns both
 * sides' records into frames that can be compared. The links have to exist before a LinePeer opens
 * its end and before the window loads, because the peer tries its path only once and the window
 * scans for ports as it loads. From then on one peer thread does all reading and writing at the
 * far end, while the test thread reaches it through a mutex-guarded queue and a few atomics. The
 * parsers at the end read frames back out of monitor or log text.
 */
#include "faults/FaultRig.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <sstream>

#include "link/Module1.h"

bool waitFor(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

void pause(int ms) { QTest::qWait(ms); }

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // Ends on an empty result, which means end of file, since a blank line would still hold its
    // newline. From "VmRSS:   12345 kB" the tag is cut, the padding trimmed and the first word,
    // 12345, returned.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

TickMeter::TickMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    // restart() returns the time since the previous tick and begins the next gap. If the event
    // loop is blocked for 300 ms the tick comes late and about 300 is recorded; a gap still open
    // is not counted until its tick arrives.
    QObject::connect(&timer_, &QTimer::timeout, [this] { largest_ = std::max(largest_, since_.restart()); });
    since_.start();
    timer_.start();
}

int TappedSerial::sio_read(int port, std::uint8_t* buf, int len) {
    const int n = inner_.sio_read(port, buf, len);
    // Empty and failed reads leave the clock alone, so quietMs() measures silence on the line and
    // not the time since the last poll.
    if (n > 0) {
        bytesRead_ += static_cast<std::size_t>(n);
        lastRead_.restart();
    }
    return n;
}

SocatLine::SocatLine(QString toolSide, QString peerSide)
    : toolSide_(std::move(toolSide)), peerSide_(std::move(peerSide)) {
    start();
}

SocatLine::~SocatLine() { kill(); }

void SocatLine::start() {
    // Old links go first, so that the wait below is met by the ones this socat makes.
    QFile::remove(toolSide_);
    QFile::remove(peerSide_);
    // -T: should the test die before it can stop socat, socat ends itself once the line is idle.
    socat_.start("socat",
                 {"-T", "60", "pty,raw,echo=0,link=" + toolSide_, "pty,raw,echo=0,link=" + peerSide_});
    ASSERT_TRUE(socat_.waitForStarted()) << "socat did not start";
    // A started process has not necessarily made its links yet, and a LinePeer created right after
    // this opens its path without retrying.
    ASSERT_TRUE(waitFor([this] { return QFile::exists(toolSide_) && QFile::exists(peerSide_); }, 10000))
        << "socat made no links";
}

void SocatLine::kill() {
    // Makes a second call harmless, as when the destructor follows an explicit kill().
    if (socat_.state() == QProcess::NotRunning) return;
    socat_.kill();
    socat_.waitForFinished();
    // An adapter pulled out takes its device with it.
    QFile::remove(toolSide_);
    QFile::remove(peerSide_);
}

LinePeer::LinePeer(const QString& path, Responder responder)
    : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)),
      responder_(std::move(responder)) {
    // Started in the body, when every member that run() uses is initialised. If the open failed
    // there is no thread and ok() is false.
    if (fd_ >= 0) thread_ = std::thread(&LinePeer::run, this);
}

LinePeer::~LinePeer() {
    stop_ = true;
    // The thread must end before its descriptor is closed. It checks stop_ once a turn, and its
    // responder may still run until this join, so whatever the responder captures has to live that
    // long.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

void LinePeer::push(const ByteArray& bytes) {
    std::lock_guard lock(mutex_);
    outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
    // Recorded when queued, not when written; drained() tells when the bytes have gone out.
    sent_.push_back(bytes);
}

std::vector<ByteArray> LinePeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<ByteArray> LinePeer::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

bool LinePeer::drained() const {
    std::lock_guard lock(mutex_);
    return outgoing_.empty();
}

void LinePeer::run() {
    ByteArray request;
    int quietMs = 0;
    while (!stop_) {
        bool writing;
        {
            std::lock_guard lock(mutex_);
            // POLLOUT is requested only when there is something to write. An idle line is nearly
            // always writable, so poll would otherwise return at once and the loop would spin.
            writing = !outgoing_.empty() || flooding_;
        }
        pollfd pfd{fd_, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
        const int ready = ::poll(&pfd, 1, 10);
        if (ready > 0 && (pfd.revents & POLLIN)) {
            std::uint8_t chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                request.insert(request.end(), chunk, chunk + n);
                quietMs = 0;
            }
        } else if (ready == 0) {
            // Only a poll that times out counts as silence. Waking up to write neither adds to it
            // nor resets it, so a request is complete after three timeouts since its last byte.
            quietMs += 10;
        }
        if (ready > 0 && (pfd.revents & POLLOUT)) {
            std::lock_guard lock(mutex_);
            // Junk is written only while the queue is empty, so an answer that takes several
            // writes is not split by it. A short write keeps the remainder at the front for the
            // next turn, and a failed one keeps everything.
            if (!outgoing_.empty()) {
                const ssize_t n = ::write(fd_, outgoing_.data(), outgoing_.size());
                if (n > 0) outgoing_.erase(outgoing_.begin(), outgoing_.begin() + n);
            } else if (flooding_) {
                static const ByteArray junk(4096, 0xA5);  // 0xA5 ... never passes a frame check
                const ssize_t n = ::write(fd_, junk.data(), junk.size());
                if (n > 0) flooded_ += static_cast<std::size_t>(n);
            }
        }
        // After a hang-up poll returns immediately instead of waiting its 10 ms; the sleep stands
        // in for that wait until stop_ is set.
        if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pfd.revents & POLLIN))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the line is gone
        if (!request.empty() && quietMs >= 30) {
            // Called without the lock, because push() below takes the same non-recursive mutex and
            // a slow responder would hold up the test's queries.
            const ByteArray answer = responder_ ? responder_(request) : ByteArray{};
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            if (!answer.empty()) push(answer);
            request.clear();
        }
    }
}

namespace {
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Leaves the bare text of a line that ended in "\r\n", so that tags can be compared
        // exactly.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

ByteArray hexBytes(const std::string& text) {
    const auto bytes = Module1::GetByteArrForHexString(text, " ");
    EXPECT_TRUE(bytes) << "not a frame: " << text;
    return bytes.value_or(ByteArray{});
}
}  // namespace

Logged loggedFrames(const std::string& monitor) {
    Logged logged;
    const auto all = lines(monitor);
    // The hex stands on the line after its tag. Writing the bound as i + 1 copes with empty text
    // and skips a tag on the last line.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i] == "发送: ") logged.sent.push_back(hexBytes(all[i + 1]));
        if (all[i] == "接收: ") logged.received.push_back(hexBytes(all[i + 1]));
    }
    return logged;
}

Logged simFrames(const std::string& log) {
    Logged frames;
    for (const std::string& line : lines(log)) {
        // Directions are seen from the tool: what the module received, the tool sent.
        for (const auto& [tag, into] : {std::pair{std::string(" rx "), &frames.sent},
                                        std::pair{std::string(" tx "), &frames.received}}) {
            const auto at = line.find(tag);
            // Accepts a tag only if nothing but digits, dots and spaces precede it. In "12.5 rx 01
            // 03 -- note" the tag is found at 4 and the first other character is the r at 5, so it
            // counts, and the cut at " --" leaves "01 03".
            if (at == std::string::npos || line.find_first_not_of(" 0123456789.") != at + 1) continue;
            const std::string rest = line.substr(at + tag.size());
            into->push_back(hexBytes(rest.substr(0, rest.find(" --"))));
        }
    }
    return frames;
}

FaultRig::FaultRig() { EXPECT_TRUE(dir_.isValid()); }

FaultRig::~FaultRig() {
    // The pointer is null in a test that never called load().
    if (window_) window_->close();
    window_.reset();
}

frmMain& FaultRig::load() {
    window_ = std::make_unique<frmMain>(context);
    window_->show();
    return *window_;
}

void FaultRig::click(const char* button) { form::control<QPushButton>(window_.get(), button)->click(); }

void FaultRig::openCom1() {
    // Holds only if the far end existed when load() scanned the ports.
    ASSERT_EQ(view().listCount("ComboPort"), 1);
    view().setListIndex("ComboPort", 0);
    view().setListIndex("Combt", 5);  // 9600
    click("cmdOpenPort");
    ASSERT_TRUE(window_->oComm().PortOpen());
    view().setText("Slaveaddr", "1");
}

std::vector<std::string> FaultRig::channels() const {
    std::vector<std::string> texts;
    for (int n = 1; n <= 8; ++n) texts.push_back(window_->view().text("CH" + std::to_string(n)));
    return texts;
}

void FaultRig::expectResponsive(const TickMeter& meter, qint64 boundMs) {
    const qint64 gap = meter.largestGapMs();
    RecordProperty("largest_tick_gap_ms", static_cast<int>(gap));
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::printf("largest tick gap %s.%s: %lld ms\n", test->test_suite_name(), test->name(),
                static_cast<long long>(gap));
    std::fflush(stdout);
    EXPECT_LT(gap, boundMs) << "the window's thread was kept from its events";
}

ByteArray readReply(std::initializer_list<std::uint8_t> values) {
    // The third byte counts data bytes, not registers, so values must come as high and low pairs:
    // {0x00, 0xEB} gives 01 03 02 00 EB before the check is added, and the window shows 235 as
    // 23.5.
    ByteArray reply{0x01, 0x03, static_cast<std::uint8_t>(values.size())};
    reply.insert(reply.end(), values);
    return Module1::WithCRC(reply);
}
