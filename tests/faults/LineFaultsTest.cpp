// Faults on the line, from a far end the test plays on a socat pair: a module that stays silent, a flood
// of bytes larger than the receive buffer, replies that are wrong in each way a line can make them wrong,
// and a port that another program holds. In each the window stays responsive, shows no message, shows in
// its boxes only values that valid replies carried, and logs every frame it sent and every reply it took.
#include <QProcess>
#include <QTimer>
#include <ctime>
#include <random>

#include "faults/FaultRig.h"
#include "link/Module1.h"

namespace {
using Module1::WithCRC;

class OnSocat : public FaultRig {
  protected:
    void SetUp() override {
        line = std::make_unique<SocatLine>(toolSide(), peerSide());
        peer = std::make_unique<LinePeer>(peerSide(),
                                          [this](const ByteArray& request) { return answer(request); });
        ASSERT_TRUE(peer->ok());
        load();
        openCom1();
    }
    void TearDown() override {
        peer.reset();
        line.reset();
    }

    // The far end answers the n-th request (from 0) with replies[n], and the later ones with nothing.
    ByteArray answer(const ByteArray&) {
        std::lock_guard lock(repliesMutex);
        return answered < replies.size() ? replies[answered++] : ByteArray{};
    }
    void answerWith(std::vector<ByteArray> r) {
        std::lock_guard lock(repliesMutex);
        replies = std::move(r);
        answered = 0;
    }

    // The peer has seen `count` requests and the window has had time to take what came back.
    void awaitRequests(std::size_t count) {
        ASSERT_TRUE(waitFor([&] { return peer->requests().size() >= count; }))
            << "no request reached the line";
        ASSERT_TRUE(waitFor([&] { return peer->drained(); }, 10000));
        pause(800);  // frame gap, settle delay and more
    }

    // Every frame sent is one the peer read, in order; every reply taken is one the peer wrote and a
    // checked frame, in order.
    void expectMonitorMatchesTheLine() {
        const Logged monitor = logged();
        EXPECT_EQ(monitor.sent, peer->requests());
        std::vector<ByteArray> valid;
        for (const ByteArray& reply : peer->sent())
            if (Module1::CheckCRC(reply, reply.size())) valid.push_back(reply);
        EXPECT_EQ(monitor.received, valid);
    }

    std::unique_ptr<SocatLine> line;
    std::unique_ptr<LinePeer> peer;
    std::mutex repliesMutex;
    std::vector<ByteArray> replies;
    std::size_t answered = 0;
};

const std::vector<std::string> Blank(8, " ");

TEST_F(OnSocat, ASilentModuleLeavesTheBoxesBlankAndTheNextReplyIsShown) {
    TickMeter meter;
    click("Command12");  // 读取所有
    awaitRequests(1);
    pause(1000);
    EXPECT_EQ(channels(), Blank);
    expectResponsive(meter);

    answerWith({readReply(
        {0x00, 0xEB, 0x00, 0xEC, 0x00, 0xED, 0x00, 0xEE, 0x00, 0xEF, 0x00, 0xF0, 0x00, 0xF1, 0x00, 0xF2})});
    click("Command12");
    awaitRequests(2);
    EXPECT_EQ(channels(),
              (std::vector<std::string>{"23.5", "23.6", "23.7", "23.8", "23.9", "24", "24.1", "24.2"}));
    EXPECT_TRUE(messenger.shown.empty());
    expectMonitorMatchesTheLine();
}

// Bytes that are no frame and more of them than the receive buffer holds: all are dropped, nothing is
// decoded from them, and the next reply is taken whole.
TEST_F(OnSocat, AFloodLargerThanTheReceiveBufferIsDroppedAndTheNextReplyIsTaken) {
    std::mt19937 random(810);
    ByteArray flood(3 * cComm::RxBufferSize / 2);
    for (auto& byte : flood) byte = static_cast<std::uint8_t>(random());
    ASSERT_FALSE(Module1::CheckCRC(flood, flood.size()));
    answerWith({flood});

    TickMeter meter;
    click("Command12");
    awaitRequests(1);
    // The window has read every byte of it and the line has been quiet for longer than a settle delay.
    ASSERT_TRUE(waitFor([&] { return serial.bytesRead() >= flood.size() && serial.quietMs() > 500; }, 10000));
    EXPECT_EQ(serial.bytesRead(), flood.size());
    EXPECT_EQ(channels(), Blank);
    EXPECT_TRUE(logged().received.empty());
    expectResponsive(meter);

    const ByteArray good = readReply(
        {0x00, 0xFA, 0xFF, 0xFB, 0x00, 0x00, 0xF8, 0x00, 0x7F, 0xFF, 0x80, 0x00, 0xFF, 0xE0, 0x00, 0x05});
    answerWith({good});
    click("Command12");
    awaitRequests(2);
    EXPECT_EQ(channels(),
              (std::vector<std::string>{"25", "-0.5", "0", "错误", "3276.7", "-3276.8", "-3.2", "0.5"}));
    EXPECT_TRUE(messenger.shown.empty());
    expectMonitorMatchesTheLine();
}

// A far end that keeps sending for seconds: what the tool holds stays bounded (the line is held back
// instead), the window stays responsive, and a read right after the flood has its reply shown within a
// few reads. The first may lose its reply: the flood's last bytes and the reply can arrive without the
// silence that ends a burst.
TEST_F(OnSocat, ASustainedFloodLeavesMemoryBoundedAndTheReplyAfterItIsShown) {
    const ByteArray good = readReply(
        {0x00, 0xEB, 0x00, 0xEC, 0x00, 0xED, 0x00, 0xEE, 0x00, 0xEF, 0x00, 0xF0, 0x00, 0xF1, 0x00, 0xF2});
    const std::vector<std::string> shown = {"23.5", "23.6", "23.7", "23.8", "23.9", "24", "24.1", "24.2"};
    answerWith(std::vector<ByteArray>(5, good));
    const long before = residentKiB();
    ASSERT_GT(before, 0);
    TickMeter meter;
    peer->flood(true);
    long largest = before;
    for (int i = 0; i < 10; ++i) {
        pause(500);
        largest = std::max(largest, residentKiB());
    }
    peer->flood(false);
    RecordProperty("flooded_bytes", static_cast<int>(peer->flooded()));
    RecordProperty("resident_growth_kib", static_cast<int>(largest - before));
    EXPECT_GT(peer->flooded(), 1u << 20) << "the far end flooded";
    EXPECT_LT(largest - before, 32 * 1024) << "resident memory grew by " << largest - before << " KiB";

    int reads = 0;
    bool replyShown = false;
    while (!replyShown && reads < 5) {
        ++reads;
        click("Command12");
        replyShown = waitFor([&] { return channels() == shown; }, 1500);
    }
    RecordProperty("reads_until_shown", reads);
    EXPECT_TRUE(replyShown) << "no reply shown in " << reads << " reads after the flood";
    EXPECT_TRUE(logged().received.size() >= 1);
    EXPECT_TRUE(messenger.shown.empty());
    expectResponsive(meter);
}

// The serial library alone under a flood, read as the port object reads a line it does not drain: one
// chunk per 50 ms tick, with the event loop running in between. It holds no more than its read buffer
// (the far end is held back), so memory stays flat, and every read hands over a full chunk.
// Port 1 of the serial library, open on a socat line whose far end floods when asked.
class SerialLibraryFlood : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(peer.ok());
        ASSERT_EQ(library.sio_open(1), 0);
    }
    void TearDown() override { library.sio_close(1); }

    QTemporaryDir dir;
    SocatLine line{dir.filePath("tool"), dir.filePath("peer")};
    LinePeer peer{dir.filePath("peer"), {}};
    PortMap ports{{{1, dir.filePath("tool")}}, {}};
    QtSerialLibrary library{ports};
};

TEST_F(SerialLibraryFlood, HoldsNoMoreThanItsReadBufferWhenReadSlowerThanTheLineSends) {
    std::size_t read = 0;
    int shortReads = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        std::uint8_t chunk[cComm::ReadChunkSize];
        const int n = library.sio_read(1, chunk, sizeof chunk);
        if (n > 0) read += static_cast<std::size_t>(n);
        if (read > 0 && n != static_cast<int>(sizeof chunk)) ++shortReads;
    });
    const long before = residentKiB();
    peer.flood(true);
    tick.start(cComm::PollIntervalMs);
    long largest = before;
    for (int i = 0; i < 8; ++i) {
        pause(500);
        largest = std::max(largest, residentKiB());
    }
    peer.flood(false);
    tick.stop();
    RecordProperty("resident_growth_kib", static_cast<int>(largest - before));
    EXPECT_GT(read, 0u);
    EXPECT_LT(peer.flooded(), read + (256u << 10)) << "the far end is held back by what the line holds";
    EXPECT_LT(largest - before, 16 * 1024) << "resident memory grew by " << largest - before << " KiB";
    EXPECT_EQ(shortReads, 0);
}

// The CPU time the calling thread has used, in ms.
double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The serial library writes a frame while the far end floods and its read buffer is full: the frame
// goes out whole, and the write costs the calling thread no busy wait to its write timeout.
TEST_F(SerialLibraryFlood, WritesAFrameWhileItsReadBufferIsFull) {
    ASSERT_EQ(library.sio_ioctl(1, 12, LineMode::Bit8), 0);
    peer.flood(true);
    pause(500);  // the event loop fills the read buffer; nobody reads it

    const ByteArray frame = WithCRC({0x01, 0x03, 0x00, 0x28, 0x00, 0x08});
    const double cpuBefore = threadCpuMs();
    const int written = library.sio_write(1, frame.data(), static_cast<int>(frame.size()));
    const double cpuMs = threadCpuMs() - cpuBefore;
    peer.flood(false);
    RecordProperty("write_cpu_us", static_cast<int>(cpuMs * 1000));
    EXPECT_EQ(written, static_cast<int>(frame.size()));
    EXPECT_LT(cpuMs, 100) << "a write that waits spins no more than it must";
    // The line takes what the far end sent only as it is read, as the port object's polls read it: socat
    // passes the frame on once its own write towards the tool is no longer held up.
    EXPECT_TRUE(waitFor([&] {
        std::uint8_t chunk[cComm::ReadChunkSize];
        while (library.sio_read(1, chunk, sizeof chunk) > 0) {
        }
        return !peer.requests().empty();
    }));
    EXPECT_EQ(peer.requests(), std::vector<ByteArray>{frame});
}

// A read pressed while the far end floods goes out and is logged as sent, and costs the window's thread
// no busy wait.
TEST_F(OnSocat, AReadPressedDuringAFloodGoesOut) {
    peer->flood(true);
    pause(500);
    TickMeter meter;
    const double cpuBefore = threadCpuMs();
    click("Command12");
    const double cpuMs = threadCpuMs() - cpuBefore;
    pause(300);
    peer->flood(false);
    RecordProperty("send_cpu_us", static_cast<int>(cpuMs * 1000));
    EXPECT_LT(cpuMs, 100);
    ASSERT_TRUE(waitFor([&] { return !peer->requests().empty(); }));
    EXPECT_EQ(peer->requests(), logged().sent);
    EXPECT_EQ(window().MonitorText().find("发送失败"), std::string::npos);
    expectResponsive(meter);
}

// The adapter pulled out while the port is open and plugged in again: the monitor says both, the port is
// opened again by itself with the same settings, and the next read is answered and shown.
TEST_F(OnSocat, AnAdapterPulledOutAndPluggedInAgainIsReopenedByItself) {
    answerWith({readReply({0x00, 0xEB}), readReply({0x00, 0xF5})});
    click("Command8");
    ASSERT_TRUE(waitFor([&] { return view().text("CH1") == "23.5"; }));
    const std::string label = "COM1 (" + toolSide().toStdString() + ")";

    peer.reset();
    line->kill();
    ASSERT_TRUE(waitFor(
        [&] { return window().MonitorText().find("串口已断开: " + label + "\r\n") != std::string::npos; }));
    EXPECT_TRUE(window().oComm().PortOpen()) << "the panel stays open";

    line->start();
    peer =
        std::make_unique<LinePeer>(peerSide(), [this](const ByteArray& request) { return answer(request); });
    ASSERT_TRUE(peer->ok());
    ASSERT_TRUE(waitFor([&] {
        return window().MonitorText().find("串口已重新连接: " + label + "\r\n") != std::string::npos;
    }));
    click("Command8");
    EXPECT_TRUE(waitFor([&] { return view().text("CH1") == "24.5"; }));
    EXPECT_TRUE(messenger.shown.empty());
    EXPECT_FALSE(view().isEnabled("cmdOpenPort"));
    EXPECT_TRUE(view().isEnabled("cmdClosePort"));
}

// A reply that is wrong, then a good one to the same request again.
struct BadReply {
    const char* name;
    const char* button;
    ByteArray reply;
    std::vector<std::string> shown;  // CH1 ... CH8 after it
    friend void PrintTo(const BadReply& c, std::ostream* os) { *os << c.name; }
};

const ByteArray Good = readReply({0x00, 0xEB});
ByteArray withBadCheck(ByteArray frame) {
    frame.back() ^= 0x5A;
    return frame;
}
ByteArray firstBytes(const ByteArray& frame, std::size_t n) {
    return ByteArray(frame.begin(), frame.begin() + n);
}
std::vector<std::string> ch1(const std::string& text) {
    std::vector<std::string> texts(8, "");
    texts[0] = text;
    return texts;
}

class BadReplies : public OnSocat, public ::testing::WithParamInterface<BadReply> {};

TEST_P(BadReplies, ShowNoValueTheyDoNotCarryAndTheNextGoodReplyIsShown) {
    const BadReply& c = GetParam();
    // The boxes that the read does not blank keep what they showed: "" at start.
    const bool all = std::string(c.button) == "Command12";
    answerWith({c.reply, all ? readReply({0x00, 0xEB, 0x00, 0xEB, 0x00, 0xEB, 0x00, 0xEB, 0x00, 0xEB, 0x00,
                                          0xEB, 0x00, 0xEB, 0x00, 0xEB})
                             : Good});
    TickMeter meter;
    click(c.button);
    awaitRequests(1);
    EXPECT_EQ(channels(), c.shown);
    EXPECT_TRUE(messenger.shown.empty());
    expectResponsive(meter);

    click(c.button);
    awaitRequests(2);
    EXPECT_EQ(channels(), all ? std::vector<std::string>(8, "23.5") : ch1("23.5"));
    expectMonitorMatchesTheLine();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadReplies,
    ::testing::Values(
        BadReply{"WrongCheck", "Command8", withBadCheck(Good), ch1(" ")},
        // A station the request did not address answers: logged, not taken.
        BadReply{"AnotherStation", "Command8", WithCRC({0x07, 0x03, 0x02, 0x01, 0x00}), ch1(" ")},
        BadReply{"Exception", "Command8", WithCRC({0x01, 0x83, 0x02}), ch1(" ")},
        BadReply{"ExceptionToAReadOfEight", "Command12", WithCRC({0x01, 0x83, 0x02}), Blank},
        BadReply{"CutShort", "Command8", firstBytes(Good, 4), ch1(" ")},
        BadReply{"CutShortToAReadOfEight", "Command12",
                 firstBytes(readReply({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}), 12), Blank},
        // A checked reply that holds two of the eight values asked for: its byte count does not match.
        BadReply{"TwoValuesOfEight", "Command12", readReply({0x00, 0x0A, 0x00, 0x14}), Blank}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program has the port: the open fails, says so in the monitor and in no message box, and leaves
// the panel as after load; once the port is free, "打开" opens it.
TEST_F(FaultRig, APortHeldByAnotherProgramIsNotOpenedAndOpensOnceFree) {
    SocatLine line(toolSide(), peerSide());
    LinePeer peer(peerSide(), [](const ByteArray&) { return readReply({0x00, 0xEB}); });
    load();
    const std::string monitorBefore = window().MonitorText();
    QProcess holder;
    holder.start(TMX_PORT_HOLDER, {toolSide()});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the holder did not take the port";

    TickMeter meter;
    view().setListIndex("ComboPort", 0);
    view().setListIndex("Combt", 5);
    click("cmdOpenPort");
    pause(300);
    EXPECT_FALSE(window().oComm().PortOpen());
    // The panel as after load, so that another port or rate can be chosen, and one line says why.
    const std::pair<const char*, bool> panel[] = {{"ComboPort", true},     {"cmdOpenPort", true},
                                                  {"cmdClosePort", false}, {"Combt", true},
                                                  {"StopBit", true},       {"Parity", true}};
    for (const auto& [control, enabled] : panel) EXPECT_EQ(view().isEnabled(control), enabled) << control;
    EXPECT_TRUE(messenger.shown.empty());
    EXPECT_EQ(window().MonitorText(),
              monitorBefore + "打开失败: COM1 (" + toolSide().toStdString() + "): 已被占用\r\n");
    expectResponsive(meter);

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    click("cmdOpenPort");
    ASSERT_TRUE(window().oComm().PortOpen());
    view().setText("Slaveaddr", "1");
    click("Command8");
    EXPECT_TRUE(waitFor([&] { return view().text("CH1") == "23.5"; }));
    EXPECT_TRUE(messenger.shown.empty());
    EXPECT_EQ(logged().sent, peer.requests());
    EXPECT_EQ(logged().received, peer.sent());
}
}  // namespace
