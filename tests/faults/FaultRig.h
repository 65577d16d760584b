// The main window on the real serial library and the real Qt timers, facing a far end that a test
// controls: a socat pair of pseudo-terminals whose other end the test plays (LinePeer), or the virtual
// module. Real time with generous bounds. A 10 ms ticker (TickMeter) measures how long the window's
// thread is ever kept from its event loop.
#pragma once
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppContext.h"
#include "app/frmMain.h"
#include "platform/ByteArray.h"
#include "serial/SerialLibrary.h"
#include "support/RealContext.h"
#include "support/RecordingMessenger.h"

// The resident memory of this process, in KiB.
long residentKiB();
// Waits, with the event loop running, until done() or timeoutMs have passed.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// Lets the event loop run for ms.
void pause(int ms);

// The largest gap between the ticks of a 10 ms timer since it was made.
class TickMeter {
  public:
    TickMeter();
    qint64 largestGapMs() const { return largest_; }

  private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 largest_ = 0;
};

// Two linked pseudo-terminals made by socat, as links at the given paths. kill() is the adapter pulled
// out; start() plugs it in again.
class SocatLine {
  public:
    SocatLine(QString toolSide, QString peerSide);
    ~SocatLine();
    void start();
    void kill();

  private:
    QString toolSide_, peerSide_;
    QProcess socat_;
};

// The far end on the peer side of a SocatLine, on a thread of its own: it collects the tool's requests
// (a request ends after 30 ms of silence), answers each with what its responder returns, and sends
// whatever the test pushes. Every byte it read and wrote is kept.
class LinePeer {
  public:
    using Responder = std::function<ByteArray(const ByteArray& request)>;  // empty: no answer

    LinePeer(const QString& path, Responder responder);
    ~LinePeer();
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    bool ok() const { return fd_ >= 0; }
    void push(const ByteArray& bytes);
    // While on, it writes junk (no frame) as fast as the line takes it, besides its answers.
    void flood(bool on) { flooding_ = on; }
    std::size_t flooded() const { return flooded_; }
    std::vector<ByteArray> requests() const;
    // What it wrote, one entry per answer or push.
    std::vector<ByteArray> sent() const;
    // Nothing is left to write.
    bool drained() const;

  private:
    void run();

    int fd_ = -1;
    Responder responder_;
    mutable std::mutex mutex_;
    ByteArray outgoing_;
    std::vector<ByteArray> requests_, sent_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> flooding_{false};
    std::atomic<std::size_t> flooded_{0};
    std::thread thread_;
};

// The serial library as the window uses it, counting the bytes its reads hand over.
class TappedSerial final : public SerialLibrary {
  public:
    explicit TappedSerial(SerialLibrary& inner) : inner_(inner) {}
    std::size_t bytesRead() const { return bytesRead_; }
    // Milliseconds since a read last handed over bytes.
    qint64 quietMs() const { return lastRead_.elapsed(); }

    int sio_open(int port) override { return inner_.sio_open(port); }
    int sio_close(int port) override { return inner_.sio_close(port); }
    int sio_ioctl(int port, int baud, int mode) override { return inner_.sio_ioctl(port, baud, mode); }
    int sio_flowctrl(int port, int mode) override { return inner_.sio_flowctrl(port, mode); }
    int sio_DTR(int port, int mode) override { return inner_.sio_DTR(port, mode); }
    int sio_RTS(int port, int mode) override { return inner_.sio_RTS(port, mode); }
    long sio_getbaud(int port) override { return inner_.sio_getbaud(port); }
    int sio_read(int port, std::uint8_t* buf, int len) override;
    int sio_write(int port, const std::uint8_t* buf, int len) override {
        return inner_.sio_write(port, buf, len);
    }
    int sio_SetWriteTimeouts(int port, std::uint32_t ms) override {
        return inner_.sio_SetWriteTimeouts(port, ms);
    }
    int sio_GetWriteTimeouts(int port, std::uint32_t& ms) override {
        return inner_.sio_GetWriteTimeouts(port, ms);
    }
    PortError lastError(int port) override { return inner_.lastError(port); }

  private:
    SerialLibrary& inner_;
    std::size_t bytesRead_ = 0;
    QElapsedTimer lastRead_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

// The frames the monitor logged, in order.
struct Logged {
    std::vector<ByteArray> sent, received;
};
Logged loggedFrames(const std::string& monitor);

// The frames in the log of the virtual module: those it read ("rx") and those it wrote ("tx").
Logged simFrames(const std::string& log);

class FaultRig : public ::testing::Test {
  protected:
    FaultRig();
    ~FaultRig() override;

    // Port 1 (COM1, the only port) is this link; the far end makes it.
    QString toolSide() const { return dir_.filePath("tool"); }
    QString peerSide() const { return dir_.filePath("peer"); }

    // Loads the main window; its port scan finds COM1 only if the far end is there.
    frmMain& load();
    frmMain& window() { return *window_; }
    FormView& view() { return window_->view(); }
    void click(const char* button);
    // COM1 at 9600 bit/s, one stop bit, no parity, then "打开".
    void openCom1();
    Logged logged() const { return loggedFrames(window_->MonitorText()); }
    // The texts of boxes CH1 ... CH8.
    std::vector<std::string> channels() const;
    // Reports the largest tick gap of the fault as a test property and on standard output (read by
    // scripts/reliability), and holds it to a generous bound.
    void expectResponsive(const TickMeter& meter, qint64 boundMs = 1000);

    QTemporaryDir dir_;
    RealContext real{{{1, dir_.filePath("tool")}}};
    RecordingMessenger& messenger = real.messenger;
    TappedSerial serial{real.serial};
    AppContext context = real.context(serial, real.ticks);
    std::unique_ptr<frmMain> window_;
};

// A read of one register answered with `value`, from station 1.
ByteArray readReply(std::initializer_list<std::uint8_t> values);
