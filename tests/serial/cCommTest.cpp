/*
 * Drives the port object cComm against a recorded fake library, with a fake clock and timer, so no
 * test waits in real time. A test puts bytes in with deliver(), advances the clock so that the 50
 * ms poll timer ticks, and then looks at the bytes collected and the events counted. The fake also
 * records the library calls in order and can be told to fail one of them or to lose a device. On
 * this rest the tests of opening, frame ends by silence, floods, lost devices and the removal of a
 * line's own echo. The object needs its timer through InitObject before a port is opened.
 */
#include <gtest/gtest.h>

#include <memory>

#include "protocol/Modbus.h"
#include "serial/cComm.h"
#include "support/FakeClock.h"
#include "support/FakeSerialLibrary.h"

using Call = FakeSerialLibrary::Call;

// Only ports 1, 3 and 7 can be opened in the fake. The start tick is a parameter so that a derived
// fixture can begin just before the counter wraps.
class PortObject : public ::testing::Test {
  protected:
    explicit PortObject(std::uint32_t startTick = 1000) : clock(startTick) {
        lib.openable = {1, 3, 7};
        comm.InitObject(poll);
        frameEnds = comm.OnComm.subscribe([this] { ++frames; });
    }

    // Clears the record after the open, so a test sees only the calls made from then on.
    void openAt9600() {
        ASSERT_EQ(comm.OpenComm(3, 9600, 0, 0), cComm::Opened);
        lib.clearRecord();
    }

    FakeSerialLibrary lib;
    FakeClock clock;
    FakeTimer poll{clock};
    cComm comm{lib, clock};
    int frames = 0;
    Connection frameEnds;
};

TEST_F(PortObject, StartsClosedWithItsDefaultSettingsAndAStoppedFiftyMsTimer) {
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_EQ(comm.DataLen(), 0);
    EXPECT_EQ(comm.PortNumber(), 1);
    EXPECT_EQ(comm.BaudCode(), 12);
    EXPECT_EQ(comm.FrameGap(), 100);
    EXPECT_FALSE(poll.enabled());
    EXPECT_EQ(poll.interval(), 50);
}

TEST_F(PortObject, OpenAppliesLineSettingsInOrderAndStartsPolling) {
    ASSERT_EQ(comm.OpenComm(3, 9600, 1, 2), cComm::Opened);
    // The lists are compared whole, so an extra, missing or reordered call fails too. The mode
    // word is 3 for eight data bits, plus 4 for two stop bits, plus 24 for even parity: 31.
    const std::vector<Call> expected = {
        {"sio_open", {3}},
        {"sio_ioctl", {3, 12, 31}},  // 8 data bits | two stop bits | even parity
        {"sio_flowctrl", {3, 0}},
        {"sio_DTR", {3, 1}},
        {"sio_RTS", {3, 1}},
        {"sio_getbaud", {3}},
        {"sio_SetWriteTimeouts", {3, 100}},
    };
    EXPECT_EQ(lib.calls, expected);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_TRUE(poll.enabled());
}

TEST_F(PortObject, LineModeWordCombinesParityAndStopBits) {
    // The mode is 3 + 4 * stop, plus 0, 8 or 24 for parity 0, 1 or 2. Stop 1 with parity 1 gives 3
    // + 4 + 8 = 15.
    const struct {
        int stop, parity, mode;
    } cases[] = {{0, 0, 3}, {0, 1, 11}, {0, 2, 27}, {1, 0, 7}, {1, 1, 15}, {1, 2, 31}};
    for (const auto& c : cases) {
        lib.clearRecord();
        ASSERT_EQ(comm.OpenComm(1, 19200, c.stop, c.parity), cComm::Opened);
        EXPECT_EQ(lib.callsNamed("sio_ioctl").at(0), (Call{"sio_ioctl", {1, 13, c.mode}}));
        // Without the close the next round would be answered with AlreadyOpen and make no calls.
        comm.CloseComm();
    }
}

TEST_F(PortObject, OpenWhileOpenReturnsTwoAndChangesNothing) {
    ASSERT_EQ(comm.OpenComm(3, 9600, 0, 0), cComm::Opened);
    lib.clearRecord();
    EXPECT_EQ(comm.OpenComm(7, 115200, 1, 2), cComm::AlreadyOpen);
    EXPECT_TRUE(lib.calls.empty());
    EXPECT_EQ(comm.PortNumber(), 3);
    EXPECT_EQ(comm.BaudCode(), 12);
    // The second call asked for other settings; none of them may replace those of the open port.
    EXPECT_EQ(comm.StopBitsCode(), 0);
    EXPECT_EQ(comm.ParityCode(), 0);
}

TEST_F(PortObject, RateWithoutCodeReturnsThreeWithoutTouchingTheLibrary) {
    for (int rate : {43000, 56000}) {
        lib.clearRecord();
        EXPECT_EQ(comm.OpenComm(7, rate, 1, 1), cComm::RateRefused) << rate;
        EXPECT_TRUE(lib.calls.empty());
        // Unlike an open on an open port, this refusal does store what was asked for: the port, -1
        // as the missing rate code, and the stop and parity bits of the mode word.
        EXPECT_EQ(comm.PortNumber(), 7);
        EXPECT_EQ(comm.BaudCode(), -1);
        EXPECT_EQ(comm.StopBitsCode(), 4);
        EXPECT_EQ(comm.ParityCode(), 8);
        EXPECT_FALSE(comm.PortOpen());
    }
}

TEST_F(PortObject, RefusedOpenOrSettingClosesThePortAndLeavesPollingStopped) {
    // The first round lets the open itself fail, through port 5; each later round opens port 3 and
    // lets one setting fail. Either way the last call has to be a close, or the device would stay
    // held.
    for (const char* failing : {"", "sio_ioctl", "sio_flowctrl", "sio_DTR", "sio_RTS"}) {
        lib.fails.clear();
        ASSERT_EQ(comm.OpenComm(3, 9600, 0, 0), cComm::Opened);
        comm.CloseComm();  // polling goes on after a close ...
        ASSERT_TRUE(poll.enabled());
        if (*failing) lib.fails[failing] = -5;
        const int port = *failing ? 3 : 5;  // port 5 cannot be opened at all
        lib.clearRecord();
        EXPECT_EQ(comm.OpenComm(port, 9600, 0, 0), cComm::OpenFailed) << failing;
        EXPECT_FALSE(poll.enabled()) << failing;  // ... and stops with a refused open
        EXPECT_FALSE(comm.PortOpen());
        EXPECT_EQ(lib.calls.back(), (Call{"sio_close", {port}})) << failing;
        EXPECT_TRUE(lib.open.empty());
    }
}

TEST_F(PortObject, SendDataScalesTheWriteTimeoutToTheRateAndRestoresIt) {
    // The timeout is 512000 / baud, rounded, but not below 512 ms: 300 baud gives 1706.7, so 1707,
    // while 9600 would give 53 and gets 512. A rate of 0 or less, which cannot be divided by
    // sensibly, also gets 512. The former 100 ms are put back after the write.
    const struct {
        long baud;
        std::uint32_t timeout;
    } cases[] = {{300, 1707}, {600, 853}, {1000, 512}, {9600, 512}, {0, 512}, {-1, 512}};
    openAt9600();
    for (const auto& c : cases) {
        lib.baud = c.baud;
        lib.writeTimeout = 100;
        lib.timeoutsSet.clear();
        ByteArray sent;
        auto watch = comm.OnSend.subscribe([&](const ByteArray& bytes) { sent = bytes; });
        const ByteArray frame{0x01, 0x03, 0x00, 0x28};
        comm.SendData(frame);
        EXPECT_EQ(lib.timeoutsSet, (std::vector<std::uint32_t>{c.timeout, 100})) << c.baud;
        EXPECT_EQ(lib.written.back(), frame);
        EXPECT_EQ(sent, frame);
    }
}

TEST_F(PortObject, FrameEndsOnTheFirstTickMoreThanTheGapAfterItsLastByte) {
    openAt9600();
    lib.deliver({0x01, 0x03});
    clock.advance(50);  // tick that collects
    EXPECT_EQ(comm.DataLen(), 2);
    clock.advance(100);  // 100 ms of silence: not more than the gap
    EXPECT_EQ(frames, 0);
    clock.advance(50);  // 150 ms
    EXPECT_EQ(frames, 1);
    // Further silence ends no second frame: the end is said once per burst.
    clock.advance(500);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(comm.GetData(), (ByteArray{0x01, 0x03}));
}

TEST_F(PortObject, BurstsWithinTheGapFormOneFrameAndALaterBurstAppends) {
    openAt9600();
    lib.deliver({0x01});
    clock.advance(50);
    clock.advance(50);  // a silent tick in between: 50 ms
    lib.deliver({0x02});
    clock.advance(50);
    // The second byte was collected at 150 ms. At 250 ms the silence is just 100 ms, so the frame
    // ends with the tick at 300 ms.
    clock.advance(150);
    EXPECT_EQ(frames, 1);
    lib.deliver({0x03});  // not taken yet: joins the earlier bytes
    // One tick to collect the byte and three more to get past the gap.
    clock.advance(200);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(comm.GetData(), (ByteArray{0x01, 0x02, 0x03}));
}

// With nothing collected the answer is still one byte, the first of the buffer: 0x00 at the start,
// later whatever the last frame left there, here 0x7A. A caller has to ask DataLen() first to know
// whether the byte means anything.
TEST_F(PortObject, GetDataWithNothingCollectedGivesTheFirstByteOfTheBuffer) {
    EXPECT_EQ(comm.GetData(), (ByteArray{0x00}));
    openAt9600();
    lib.deliver({0x7A, 0x01});
    clock.advance(250);
    EXPECT_EQ(comm.GetData(), (ByteArray{0x7A, 0x01}));
    EXPECT_EQ(comm.GetData(), (ByteArray{0x7A}));
    EXPECT_EQ(comm.DataLen(), 0);
}

// The timer runs on after a close, and that is what still ends the frame that was under way.
TEST_F(PortObject, CloseDuringAFrameStillEndsItAndKeepsTheBytes) {
    openAt9600();
    lib.deliver({0x11, 0x22});
    clock.advance(50);
    comm.CloseComm();
    EXPECT_TRUE(poll.enabled());
    clock.advance(200);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(comm.GetData(), (ByteArray{0x11, 0x22}));
}

// A negative result is an error code and must not be used as a length. As no byte was collected,
// no frame ends either.
TEST_F(PortObject, ReadErrorsAddNothing) {
    openAt9600();
    lib.readError = -3;
    lib.deliver({0x01});
    clock.advance(500);
    EXPECT_EQ(comm.DataLen(), 0);
    EXPECT_EQ(frames, 0);
}

// The two bytes and 19 chunks make 19458; the 20th chunk would make 20482, more than the 20480
// that fit. From there on the whole burst is lost, and it counts as over only after a silence
// longer than the gap.
TEST_F(PortObject, FloodBeyondTheBufferIsDroppedUntilTheLineIsSilent) {
    openAt9600();
    lib.deliver({0xAB, 0xCD});
    clock.advance(50);
    // 21 chunks of 1024 bytes, one per tick, with no pause: more than the 20480 bytes of the buffer.
    for (int i = 0; i < 21; ++i) {
        lib.deliver(ByteArray(1024, static_cast<std::uint8_t>(i)));
        clock.advance(50);
    }
    clock.advance(50);
    EXPECT_EQ(comm.DataLen(), 0);  // nothing of the flood, nor the bytes before it, is kept
    lib.deliver({0xEE});           // still within the gap of the flood's last byte: dropped too
    clock.advance(50);
    clock.advance(150);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(comm.DataLen(), 0);

    lib.deliver({0x01, 0x03, 0x02});  // after silence the next frame is collected whole
    clock.advance(50);
    clock.advance(150);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(comm.GetData(), (ByteArray{0x01, 0x03, 0x02}));
}

// 20 * 1024 is exactly 20480: a full buffer is not yet an overflow.
TEST_F(PortObject, BufferFillsToExactlyItsSizeWithoutDropping) {
    openAt9600();
    for (int i = 0; i < 20; ++i) {
        lib.deliver(ByteArray(1024, 0x55));
        clock.advance(50);
    }
    clock.advance(150);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(comm.GetData().size(), 20480u);
}

// The list has 100 places whatever it held before: the ports found come first, in rising order,
// and zeros fill the rest. The return value says how many are real. Each number is tried by
// opening it, so each has to be closed again.
TEST_F(PortObject, PortListHoldsTheOpenableNumbersAndClosesEveryNumberTried) {
    std::vector<std::int32_t> list;
    EXPECT_EQ(comm.GetComPortList(list), 3);
    std::vector<std::int32_t> expected(100, 0);
    expected[0] = 1, expected[1] = 3, expected[2] = 7;
    EXPECT_EQ(list, expected);
    EXPECT_EQ(lib.callsNamed("sio_close").size(), 100u);
    EXPECT_TRUE(lib.open.empty());

    // The same list is handed in again, so entries of the first call that were not cleared would
    // show.
    lib.openable.clear();
    EXPECT_EQ(comm.GetComPortList(list), 0);
    EXPECT_EQ(list, std::vector<std::int32_t>(100, 0));
}

TEST_F(PortObject, DestructionStopsPollingAndClosesThePort) {
    FakeTimer timer(clock);
    auto other = std::make_unique<cComm>(lib, clock);
    other->InitObject(timer);
    ASSERT_EQ(other->OpenComm(7, 9600, 0, 0), cComm::Opened);
    lib.clearRecord();
    other.reset();
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(lib.calls, (std::vector<Call>{{"sio_close", {7}}}));
    // A subscription left behind would let the next tick call into the destroyed object.
    EXPECT_EQ(timer.Tick.subscriberCount(), 0u);
}

class PortObjectAcrossTheWrap : public PortObject {
  protected:
    // Starts at 0xFFFFFFC3, so the first tick falls on 0xFFFFFFF5 and the counter passes zero 11
    // ms later. 100 ms after that tick it reads 0x59, and only an unsigned 32-bit difference still
    // gives 100.
    PortObjectAcrossTheWrap() : PortObject(0xFFFFFFFFu - 60) {}
};

TEST_F(PortObjectAcrossTheWrap, FrameEndsOnTimeWhenTheTickCounterWraps) {
    openAt9600();
    lib.deliver({0x01});
    clock.advance(50);   // collected at 0xFFFFFFF5 - 50 + 50 ...
    clock.advance(100);  // ... the counter wraps in between
    EXPECT_EQ(frames, 0);
    clock.advance(50);
    EXPECT_EQ(frames, 1);
}

// A flood queued in the library far beyond the buffer: once the burst is being dropped, what waits is
// drained within a few ticks, and the first frame after the gap is taken whole.
TEST_F(PortObject, ADroppedFloodIsDrainedWithinAFewTicksAndTheNextFrameIsTaken) {
    // The first 20 chunks fill the buffer exactly and the 21st overflows it. That leaves 1979
    // chunks for eight ticks, so a tick that is dropping has to read hundreds of them and not just
    // one.
    openAt9600();
    for (int i = 0; i < 2000; ++i) lib.deliver(ByteArray(1024, 0x5A));  // 2 MB waiting at once
    // 21 ticks fill the buffer to overflowing; the rest goes in the next eight.
    for (int tick = 0; tick < 21 + 8; ++tick) clock.advance(cComm::PollIntervalMs);
    EXPECT_TRUE(lib.incoming.empty()) << "at 1024 bytes per tick this takes 100 s";
    EXPECT_EQ(comm.DataLen(), 0);

    // Until the gap has passed, a new frame would still belong to the flood and be dropped with
    // it.
    clock.advance(150);  // the gap after the flood
    lib.deliver({0x01, 0x03, 0x02, 0x00, 0xEB});
    clock.advance(50);
    clock.advance(150);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(comm.GetData(), (ByteArray{0x01, 0x03, 0x02, 0x00, 0xEB}));
}

// The other side of the fast draining above: as long as the bytes are kept, a tick makes one read
// of at most 1024 bytes, and the other four chunks wait for the next ticks.
TEST_F(PortObject, NormalReceptionReadsOneChunkPerTick) {
    openAt9600();
    for (int i = 0; i < 5; ++i) lib.deliver(ByteArray(1024, 0x11));
    clock.advance(cComm::PollIntervalMs);
    EXPECT_EQ(lib.callsNamed("sio_read").size(), 1u);
    EXPECT_EQ(comm.DataLen(), 1024);
}

TEST_F(PortObject, SendDataSaysWhetherEveryByteWasWritten) {
    openAt9600();
    const ByteArray frame{0x01, 0x03, 0x00, 0x28};
    EXPECT_TRUE(comm.SendData(frame));
    // The fake now answers 2 for a frame of four bytes. A short count makes SendData fail but
    // leaves the device in place; only a negative answer, as below, marks it as lost.
    lib.fails["sio_write"] = 2;  // cut short by the write timeout
    EXPECT_FALSE(comm.SendData(frame));
    EXPECT_FALSE(comm.DeviceLost()) << "a slow line is no lost device";
    lib.fails["sio_write"] = -5;
    EXPECT_FALSE(comm.SendData(frame));
    EXPECT_TRUE(comm.DeviceLost());
}

// The device of the open port vanishes and comes back: said once each way, reopened with the same settings
// every ReopenEveryTicks ticks, and the port object stays open throughout.
class LostDevice : public PortObject {
  protected:
    LostDevice() {
        lost = comm.OnLost.subscribe([this] { ++losses; });
        back = comm.OnBack.subscribe([this] { ++returns; });
    }
    // Advances one poll interval at a time, so n is the number of polls.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) clock.advance(cComm::PollIntervalMs);
    }
    int losses = 0, returns = 0;
    Connection lost, back;
};

TEST_F(LostDevice, IsSaidOnceAndReopenedWithTheSameSettingsWhenItIsBack) {
    // Settings other than the defaults, so a reopening that fell back on defaults would be
    // noticed.
    ASSERT_EQ(comm.OpenComm(3, 19200, 1, 1), cComm::Opened);
    const auto opened = lib.callsNamed("sio_ioctl");
    lib.unplug(3);
    tick();
    EXPECT_EQ(losses, 1);
    EXPECT_TRUE(comm.DeviceLost());
    EXPECT_EQ(comm.LastError(), PortError::Gone);
    tick(3 * cComm::ReopenEveryTicks);
    EXPECT_EQ(losses, 1) << "said once";
    EXPECT_EQ(returns, 0);
    // A lost device does not close the port object; only CloseComm does, so its users need not
    // open it again.
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(lib.callsNamed("sio_open").size(), 4u) << "the first open and one attempt per 500 ms";

    lib.plugIn(3);
    lib.clearRecord();
    tick(cComm::ReopenEveryTicks);
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(comm.DeviceLost());
    EXPECT_EQ(lib.callsNamed("sio_ioctl"), opened);
    lib.deliver({0x01, 0x02});
    // The first tick collects the two bytes, the other three make 150 ms of silence and end the
    // frame.
    tick(4);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(comm.GetData(), (ByteArray{0x01, 0x02}));
}

TEST_F(LostDevice, AWriteToAVanishedDeviceFailsAndIsTheFirstToSaySo) {
    openAt9600();
    lib.unplug(3);
    EXPECT_FALSE(comm.SendData({0x01, 0x03}));
    // The loss is said within SendData itself, before any poll. The poll that follows finds the
    // same loss and must not say it again.
    EXPECT_EQ(losses, 1);
    tick();
    EXPECT_EQ(losses, 1);
    EXPECT_TRUE(lib.written.empty());
}

TEST_F(LostDevice, ClosingEndsTheAttemptsAndAReadOnAClosedPortIsNoLoss) {
    openAt9600();
    lib.unplug(3);
    tick();
    comm.CloseComm();
    // Closing forgets the loss, so the device that comes back below is neither reopened nor
    // reported.
    EXPECT_FALSE(comm.DeviceLost());
    lib.plugIn(3);
    lib.clearRecord();
    tick(3 * cComm::ReopenEveryTicks);
    EXPECT_TRUE(lib.callsNamed("sio_open").empty());
    EXPECT_EQ(returns, 0);
    EXPECT_FALSE(comm.PortOpen());

    // The poll timer still ticks after a close, but a failing read counts as a loss only while the
    // port is open.
    lib.unplug(3);
    tick(2);
    EXPECT_EQ(losses, 1) << "the closed port's failing reads are no news";
}

// Collected() can be asked again and again and takes nothing away, before or after the frame's
// end, while GetData() empties the buffer.
TEST_F(PortObject, CollectedShowsTheBytesSoFarAndLeavesThemForGetData) {
    openAt9600();
    EXPECT_EQ(comm.Collected(), ByteArray{});
    lib.deliver({0x01, 0x03});
    clock.advance(50);
    EXPECT_EQ(comm.Collected(), (ByteArray{0x01, 0x03})) << "before the frame has ended";
    EXPECT_EQ(frames, 0);
    lib.deliver({0x02});
    clock.advance(50);
    EXPECT_EQ(comm.Collected(), (ByteArray{0x01, 0x03, 0x02}));
    EXPECT_EQ(comm.GetData(), (ByteArray{0x01, 0x03, 0x02}));
    EXPECT_EQ(comm.Collected(), ByteArray{});
}

TEST_F(PortObject, SetLineChangesTheOpenPortsSettingsOrKeepsThemWhenRefused) {
    EXPECT_FALSE(comm.SetLine(19200, 0, 0)) << "closed";
    EXPECT_TRUE(lib.calls.empty());
    openAt9600();
    // On an open port only the settings are sent, without closing it, so polling goes on.
    ASSERT_TRUE(comm.SetLine(19200, 1, 2));
    EXPECT_EQ(lib.callsNamed("sio_ioctl"), (std::vector<Call>{{"sio_ioctl", {3, 13, 31}}}));
    EXPECT_EQ(comm.BaudCode(), 13);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_TRUE(poll.enabled());

    lib.clearRecord();
    EXPECT_FALSE(comm.SetLine(43000, 0, 0)) << "a rate without a code";
    // The codes change only after success: 13 stays, where OpenComm with such a rate would have
    // stored -1.
    EXPECT_EQ(comm.BaudCode(), 13);
    lib.clearRecord();
    // Here the rate has a code and the library itself refuses. All three settings have to stay
    // those of the last SetLine that worked.
    lib.fails = {{"sio_ioctl", -1}};
    EXPECT_FALSE(comm.SetLine(9600, 0, 1)) << "a port that does not take them";
    EXPECT_EQ(comm.BaudCode(), 13);
    EXPECT_EQ(comm.ParityCode(), LineMode::ParityEven);
    EXPECT_EQ(comm.StopBitsCode(), LineMode::StopBits2);
}

namespace {
// A read's request and reply differ from the third byte on, 0x00 against 0x02, so an echo can be
// told from a reply. For a write the bytes alone cannot tell.
const ByteArray ReadRequest = modbus::WithCheck({0x01, 0x03, 0x00, 0x28, 0x00, 0x01});
const ByteArray ReadReply = modbus::WithCheck({0x01, 0x03, 0x02, 0x00, 0xD7});
// A single write's reply is its request.
const ByteArray WriteRequest = modbus::WithCheck({0x01, 0x06, 0x01, 0xF4, 0x00, 0x0F});

ByteArray joined(ByteArray a, const ByteArray& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EchoCase {
    // Becomes part of the test's name, so it may hold only letters and digits and has to differ
    // from the others.
    const char* name;
    modbus::EchoMode mode;
    ByteArray request;
    std::vector<ByteArray> arriving;  // one chunk per poll
    ByteArray frame;                  // collected at the frame's end; none: no frame end at all
    // Counted over both rounds of a case: an echoing line is reported once, not with each
    // exchange.
    int echoesSaid;
};
}  // namespace

class PortObjectEcho : public PortObject, public ::testing::WithParamInterface<EchoCase> {};

// Every chunk on its own poll, then silence: what the consumers of the port are handed.
TEST_P(PortObjectEcho, TheEchoIsDroppedBeforeTheBytesAreCollected) {
    const EchoCase& c = GetParam();
    comm.SetEcho(c.mode);
    openAt9600();
    int said = 0;
    const Connection echo = comm.OnEcho.subscribe([&] { ++said; });
    // The second round shows that the echo is still removed once the line is known to have one.
    // `frames` starts anew in each round, `said` does not.
    for (int round = 0; round < 2; ++round) {
        frames = 0;
        ASSERT_TRUE(comm.SendData(c.request));
        for (const ByteArray& chunk : c.arriving) {
            lib.deliver(chunk);
            clock.advance(50);
        }
        clock.advance(200);
        EXPECT_EQ(frames, c.frame.empty() ? 0 : 1) << c.name;
        // GetData() gives one leftover byte when nothing was collected, so the length is asked
        // first.
        EXPECT_EQ(comm.DataLen() > 0 ? comm.GetData() : ByteArray{}, c.frame) << c.name;
    }
    EXPECT_EQ(said, c.echoesSaid) << c.name;
}

// Two of the cases begin alike: after a write the same bytes arrive, and only a second copy shows
// that the first was the echo. When silence follows instead, the first copy was the reply and is
// handed over. The cut echo arrives as three bytes, then the rest joined to the reply, so the
// match has to carry on across polls.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortObjectEcho,
    ::testing::Values(
        EchoCase{
            "AutoEchoingRead", modbus::EchoMode::Auto, ReadRequest, {ReadRequest, ReadReply}, ReadReply, 1},
        EchoCase{"AutoEchoAndReplyInOneChunk",
                 modbus::EchoMode::Auto,
                 ReadRequest,
                 {joined(ReadRequest, ReadReply)},
                 ReadReply,
                 1},
        EchoCase{"AutoEchoCutAcrossPolls",
                 modbus::EchoMode::Auto,
                 ReadRequest,
                 {ByteArray(ReadRequest.begin(), ReadRequest.begin() + 3),
                  joined(ByteArray(ReadRequest.begin() + 3, ReadRequest.end()), ReadReply)},
                 ReadReply,
                 1},
        EchoCase{"AutoEchoingWrite",
                 modbus::EchoMode::Auto,
                 WriteRequest,
                 {WriteRequest, WriteRequest},
                 WriteRequest,
                 1},
        EchoCase{
            "AutoWriteWithoutEcho", modbus::EchoMode::Auto, WriteRequest, {WriteRequest}, WriteRequest, 0},
        EchoCase{"AutoReadWithoutEcho", modbus::EchoMode::Auto, ReadRequest, {ReadReply}, ReadReply, 0},
        EchoCase{"OnEchoWithoutReply", modbus::EchoMode::On, ReadRequest, {ReadRequest}, {}, 1},
        EchoCase{"OffKeepsEveryByte",
                 modbus::EchoMode::Off,
                 ReadRequest,
                 {ReadRequest, ReadReply},
                 joined(ReadRequest, ReadReply),
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortObject, AnEchoThatDiffersIsSaidAndItsFrameDroppedUntilTheLineIsSilent) {
    comm.SetEcho(modbus::EchoMode::On);
    openAt9600();
    int collisions = 0;
    const Connection collision = comm.OnCollision.subscribe([&] { ++collisions; });
    ByteArray collided = ReadRequest;
    // 0x28 & 0x27 is 0x20, so the echo differs from the request in its fourth byte only.
    collided[3] &= 0x27;  // another sender's dominant zeros
    ASSERT_TRUE(comm.SendData(ReadRequest));
    lib.deliver(collided);
    clock.advance(50);
    // The reply itself is intact, but it comes within the gap of the spoiled echo and is dropped
    // with it.
    lib.deliver(ReadReply);
    clock.advance(50);
    clock.advance(200);
    EXPECT_EQ(collisions, 1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(comm.DataLen(), 0);
    // The next exchange is taken again.
    ASSERT_TRUE(comm.SendData(ReadRequest));
    lib.deliver(joined(ReadRequest, ReadReply));
    clock.advance(250);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(comm.GetData(), ReadReply);
}

// Once a checked reply came without an echo, a single write's reply is collected as soon as it comes.
TEST_F(PortObject, ALineThatShowedNoEchoHoldsNothingBack) {
    openAt9600();
    ASSERT_TRUE(comm.SendData(WriteRequest));
    lib.deliver(WriteRequest);
    clock.advance(50);
    EXPECT_EQ(comm.Collected(), ByteArray{}) << "it may still be the echo";
    // Silence settles it: no second copy came, so the bytes held back were the reply and are
    // handed over.
    clock.advance(200);
    EXPECT_EQ(comm.GetData(), WriteRequest);
    // A read's reply cannot be its own echo, so this exchange proves that the line has none. From
    // then on a write's reply need not be held back.
    ASSERT_TRUE(comm.SendData(ReadRequest));
    lib.deliver(ReadReply);
    clock.advance(250);
    EXPECT_EQ(comm.GetData(), ReadReply);
    ASSERT_TRUE(comm.SendData(WriteRequest));
    lib.deliver(WriteRequest);
    clock.advance(50);
    EXPECT_EQ(comm.Collected(), WriteRequest);
}
