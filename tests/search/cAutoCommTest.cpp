/*
 * Runs the port search on a fake clock and compares all it reports, with the time of each event,
 * against logs worked out by hand. Most tests set which ports open and what the module answers,
 * call start(), move the clock on and compare. The first probe comes 300 ms after the start and
 * each later one 10 ms after the previous has ended; a frame end leads 300 ms later to RecvData
 * and EndDetect. A change to one wait therefore shifts the expected times that follow it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "search/SearchRig.h"
#include "search/cAutoComm.h"

namespace {
// The rates at which an open port gets a probe, the first eight of BaudList(). 56000 has no code
// in Global, so the search leaves the port there and does not reach 57600 and 115200.
const std::vector<std::int32_t> ProbedRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

std::string probe(std::int32_t port, std::int32_t rate) {
    return std::to_string(port) + " " + std::to_string(rate);
}
Happening started(std::int64_t at, std::int32_t port, std::int32_t rate) {
    return {at, "start " + probe(port, rate)};
}
Happening ended(std::int64_t at, std::int32_t port, std::int32_t rate, bool ok) {
    return {at, "end " + probe(port, rate) + (ok ? " ok" : " timeout")};
}
// The probes of ports that do not open, each at 300 bit/s, 10 ms apart from `at` on; returns the time
// after the last.
std::int64_t failedPorts(std::vector<Happening>& log, std::int64_t at, int first, int last) {
    // A port that does not open is given up in the tick that tried it, so both records carry one
    // time. From 300, ports 1 to 16 fill 300 to 450 and 460 is returned.
    for (int port = first; port <= last; ++port, at += 10) {
        log.push_back(started(at, port, 300));
        log.push_back(ended(at, port, 300, false));
    }
    return at;
}
}  // namespace

// The rig is a base and so is built before the members: the window's handler is on Timer1 before
// InitComm hands the timer to an engine.
class SearchEngine : public ::testing::Test, protected SearchRig {
  protected:
    SearchEngine() {
        frameEnds = comm.OnComm.subscribe([this] { note("frame end"); });
        listen();
    }

    // The connections belong to the present engine only, so a test that replaces it has to call
    // this again.
    void listen() {
        subscriptions.push_back(engine->StartDetect.subscribe([this](std::int32_t port, std::int32_t rate) {
            log.push_back(started(clock.now(), port, rate));
        }));
        subscriptions.push_back(
            engine->EndDetect.subscribe([this](std::int32_t port, std::int32_t rate, bool ok) {
                log.push_back(ended(clock.now(), port, rate, ok));
            }));
        // The flag passed by reference decides whether the search goes on after an answer. With
        // goOn at 1 the first reply sets it and the second leaves it alone, which ends the search.
        subscriptions.push_back(engine->RecvData.subscribe([this](ByteArray& outData, bool& isContinue) {
            note("recv");
            received.push_back(outData);
            if (goOn == 0) return;  // leaves isContinue as the engine gave it
            isContinue = true;
            --goOn;
        }));
        subscriptions.push_back(engine->AllOK.subscribe([this] { note("AllOK"); }));
    }

    // InitComm has to come first, since StartAutoDetect does nothing without it.
    void start() {
        engine->InitComm(comm, Timer1, Probe);
        engine->StartAutoDetect();
    }

    void note(const std::string& what) { log.push_back({clock.now(), what}); }

    std::unique_ptr<cAutoComm> engine = std::make_unique<cAutoComm>(loop);
    std::vector<Connection> subscriptions;
    Connection frameEnds;
    std::vector<Happening> log;
    std::vector<ByteArray> received;
    int goOn = 0;  // how many replies the RecvData subscriber asks to search on after
};

TEST_F(SearchEngine, StartsIdleWithElevenRatesAndDoesNothingWithoutInitComm) {
    EXPECT_EQ(engine->DetectState(), 0);
    EXPECT_EQ(engine->ComPort(), 0);
    EXPECT_EQ(engine->BaudList(), (std::vector<std::int32_t>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400,
                                                             56000, 57600, 115200}));
    engine->StartAutoDetect();
    clock.advance(5000);
    EXPECT_FALSE(Timer1.enabled());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(lib.calls.empty());
}

TEST_F(SearchEngine, InitCommClosesThePortAndParksTheTimerUntilTheStart) {
    lib.openable = {3};
    ASSERT_EQ(comm.OpenComm(3, 9600, 0, 0), cComm::Opened);
    Timer1.setInterval(50);
    Timer1.start();
    engine->InitComm(comm, Timer1, Probe);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_FALSE(Timer1.enabled());
    EXPECT_EQ(Timer1.interval(), 300);
    EXPECT_EQ(engine->DetectState(), 0);

    // Drops the sio_open made by OpenComm above, so that the check below sees only calls made
    // after InitComm.
    lib.clearRecord();
    clock.advance(5000);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(lib.callsNamed("sio_open").empty());
}

TEST_F(SearchEngine, SixteenPortsThatDoNotOpenEndWithAllOKAndPort17) {
    start();
    clock.advance(20000);

    std::vector<Happening> expected;
    // Sixteen ticks try one port each, and the tick at 460 finds none left and raises AllOK. Hence
    // the 17 window ticks below, and a ComPort() one past the last port.
    const std::int64_t done = failedPorts(expected, 300, 1, 16);
    expected.push_back({done, "AllOK"});
    EXPECT_EQ(log, expected);
    EXPECT_EQ(engine->ComPort(), 17);
    // The window's handler ran first on every tick, stopping the timer; the engine re-armed it after.
    EXPECT_EQ(windowTicks, 17);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_FALSE(Timer1.enabled());
    EXPECT_EQ(Timer1.interval(), 10);
}

TEST_F(SearchEngine, AnOpenablePortWithoutModuleIsProbedUpTo38400ThenRefuses56000) {
    lib.openable = {1};
    start();
    clock.advance(100000);

    // These are the ReplyWaitMs values for the eight probe bytes with 200 ms added: 1200 + 200 at
    // 300 bit/s, 150 + 200 at 2400, and from 4800 on the minimum of 100 + 200.
    const std::vector<int> waits = {1400, 800, 500, 350, 300, 300, 300, 300};
    std::vector<Happening> expected;
    std::int64_t at = 300;
    for (std::size_t i = 0; i < ProbedRates.size(); ++i) {
        expected.push_back(started(at, 1, ProbedRates[i]));
        expected.push_back(ended(at + waits[i], 1, ProbedRates[i], false));
        at += waits[i] + 10;
    }
    // 56000 is announced but has no code, so it ends in the tick it started in. That is at 4630,
    // and port 2 follows at 4640.
    expected.push_back(started(at, 1, 56000));
    expected.push_back(ended(at, 1, 56000, false));
    const std::int64_t done = failedPorts(expected, at + 10, 2, 16);
    expected.push_back({done, "AllOK"});
    EXPECT_EQ(log, expected);

    // Each of the eight probes went out whole, at the rate announced, one stop bit and no parity.
    EXPECT_EQ(lib.written, std::vector<ByteArray>(8, Probe));
    std::vector<long> codes;
    for (const auto& call : lib.callsNamed("sio_ioctl")) {
        codes.push_back(call.args[1]);
        EXPECT_EQ(call.args[2], LineMode::Bit8);
    }
    EXPECT_EQ(codes, (std::vector<long>{5, 6, 7, 9, 10, 12, 13, 14}));
    EXPECT_FALSE(comm.PortOpen());
}

TEST_F(SearchEngine, AnswerWithinTheWaitEndsTheSearchWithAllItsBytes) {
    lib.openable = {2};
    // Nine of the reply's fifteen bytes still count as an answer, and they reach RecvData joined
    // in one array.
    module.answerOn(2, {1200}, {{0x00, 0x03, 0x0A, 0x00, 0x01}, {0x00, 0x02, 0x00, 0x03}});
    start();
    clock.advance(100000);

    // The frame end at 2780 falls within the 500 ms wait of the probe sent at 2530. It arms the
    // timer anew with 300 ms, hence the events at 3080 rather than a timeout at 3030.
    const std::vector<Happening> expected = {
        started(300, 1, 300),
        ended(300, 1, 300, false),
        started(310, 2, 300),
        ended(1710, 2, 300, false),
        started(1720, 2, 600),
        ended(2520, 2, 600, false),
        started(2530, 2, 1200),
        {2780, "frame end"},  // two chunks read at 2580 and 2630, then more than 100 ms of silence
        {3080, "recv"},
        ended(3080, 2, 1200, true),
        {3080, "AllOK"},
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(received, (std::vector<ByteArray>{{0x00, 0x03, 0x0A, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03}}));
    EXPECT_EQ(engine->ComPort(), 2);
    EXPECT_EQ(engine->Baudrate(), 1200);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_FALSE(Timer1.enabled());
    EXPECT_EQ(Timer1.interval(), 300);
}

TEST_F(SearchEngine, ContinueAfterAnAnswerProbesTheNextRateOfThePort) {
    lib.openable = {2};
    module.answerOn(2, {600, 1200});
    goOn = 1;  // on after the first answer only
    start();
    clock.advance(100000);

    // The answer at 600 bit/s is reported like any other, but AllOK is held back and the next rate
    // starts 10 ms later.
    const std::vector<Happening> tail = {
        {2220, "recv"}, ended(2220, 2, 600, true),  started(2230, 2, 1200), {2430, "frame end"},
        {2730, "recv"}, ended(2730, 2, 1200, true), {2730, "AllOK"},
    };
    // Has to be an ASSERT: with a log shorter than tail, the iterator below would point before its
    // beginning.
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(std::vector<Happening>(log.end() - tail.size(), log.end()), tail);
    EXPECT_EQ(received, (std::vector<ByteArray>{Reply, Reply}));
    EXPECT_EQ(engine->ComPort(), 2);
    EXPECT_EQ(engine->Baudrate(), 1200);
}

TEST_F(SearchEngine, AFrameEndAfterTheWaitCountsForTheProbeThenRunning) {
    lib.openable = {1};
    // A slow module: its reply trickles in over the polls at 3440, 3490, 3540 and 3590, and the line is
    // not silent long enough before the 300 ms wait runs out at 3690.
    std::vector<ByteArray> chunks;
    for (std::size_t at = 0; at < Reply.size(); at += 4)
        chunks.emplace_back(Reply.begin() + at, Reply.begin() + std::min(at + 4, Reply.size()));
    module.answerOn(1, {4800}, chunks);
    start();
    clock.advance(3750);
    // At 3690 the line has been silent for just 100 ms, which does not end the frame, so the 4800
    // probe times out and 9600 starts at 3700. The frame end at 3750 finds that probe waiting and
    // gives it state 3 and a new wait of 300 ms.
    EXPECT_EQ(log.back(), (Happening{3750, "frame end"}));
    EXPECT_EQ(engine->DetectState(), 3);
    EXPECT_EQ(Timer1.dueAt(), 4050);

    clock.advance(100000);
    const std::vector<Happening> tail = {
        started(3390, 1, 4800), ended(3690, 1, 4800, false), started(3700, 1, 9600), {3750, "frame end"},
        {4050, "recv"},         ended(4050, 1, 9600, true),  {4050, "AllOK"},
    };
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(std::vector<Happening>(log.end() - tail.size(), log.end()), tail);
    EXPECT_EQ(received, std::vector<ByteArray>{Reply});
    EXPECT_EQ(engine->Baudrate(), 9600);
}

// A module that answers a probe at once, with the 15-byte reply read on the first poll after the probe:
// the port object ends the frame 200 ms after the probe started, within the wait at every rate, so the
// probe that drew the answer is the one reported.
namespace {
struct AnswerAtOnce {
    std::int32_t rate;
    std::int64_t probeAt;  // when port 2's probe at that rate starts (port 1 does not open)
};
void PrintTo(const AnswerAtOnce& c, std::ostream* os) { *os << c.rate << " bit/s"; }
}  // namespace

class SearchEngineAnsweredAtOnce : public SearchEngine, public ::testing::WithParamInterface<AnswerAtOnce> {};

TEST_P(SearchEngineAnsweredAtOnce, ReportsTheRateOfTheProbeThatDrewTheAnswer) {
    const auto [rate, at] = GetParam();
    lib.openable = {2};
    module.answerOn(2, {rate});
    start();
    clock.advance(100000);

    // The first 200 ms are 50 until the poll that reads the reply and 150 until a poll finds more
    // than 100 ms of silence. The other 300 are the wait that the frame end starts.
    const std::vector<Happening> tail = {
        started(at, 2, rate),           {at + 200, "frame end"}, {at + 500, "recv"},
        ended(at + 500, 2, rate, true), {at + 500, "AllOK"},
    };
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(std::vector<Happening>(log.end() - tail.size(), log.end()), tail);
    EXPECT_EQ(received, std::vector<ByteArray>{Reply});
    EXPECT_EQ(engine->ComPort(), 2);
    EXPECT_EQ(engine->Baudrate(), rate);
}

// The start times add up the waits of the rates before, plus 10 ms each: 310 + 1410 + 810 puts the
// 1200 bit/s probe at 2530.
INSTANTIATE_TEST_SUITE_P(Rates, SearchEngineAnsweredAtOnce,
                         ::testing::Values(AnswerAtOnce{300, 310}, AnswerAtOnce{1200, 2530},
                                           AnswerAtOnce{2400, 3040}, AnswerAtOnce{9600, 3710},
                                           AnswerAtOnce{38400, 4330}),
                         [](const auto& info) { return std::to_string(info.param.rate); });

// An answer needs no minimum length and no valid checksum. The byte is read at 350, and the frame
// ends at 500.
TEST_F(SearchEngine, OneStrayByteIsAnAnswer) {
    lib.openable = {1};
    module.answerOn(1, {300}, {{0x7F}});
    start();
    clock.advance(100000);

    const std::vector<Happening> expected = {
        started(300, 1, 300), {500, "frame end"}, {800, "recv"}, ended(800, 1, 300, true), {800, "AllOK"},
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(received, (std::vector<ByteArray>{{0x7F}}));
}

TEST_F(SearchEngine, BytesEndedBeforeTheFirstProbeAreDroppedAndTheSearchGoesOn) {
    lib.openable = {1};
    ASSERT_EQ(comm.OpenComm(1, 9600, 0, 0), cComm::Opened);
    lib.deliver({0xAA, 0xBB});
    // The poll at 50 reads both bytes before InitComm closes the port. Their frame end still
    // comes, at 200, while the search waits in state 1 for its first probe.
    clock.advance(50);  // collected; the line then stays silent
    module.answerOn(1, {300});
    start();

    clock.advance(150);
    EXPECT_EQ(log, (std::vector<Happening>{{200, "frame end"}}));
    EXPECT_EQ(engine->DetectState(), 1);
    EXPECT_EQ(Timer1.dueAt(), 350);  // the first probe keeps its time

    clock.advance(100000);
    EXPECT_EQ(log.at(1), started(350, 1, 300));
    EXPECT_EQ(received, std::vector<ByteArray>{Reply});
}

// Raising OnComm in the first yield plays a frame end that arrives while a tick is at work. By
// itself it would set state 3 and 300 ms. The rest of the tick then sets its own values: state 2
// and the 1400 ms wait if the port opened, state 1 and the 10 ms step if not.
TEST(SearchEngineYields, AFrameEndDuringAYieldIsOverwrittenByTheRestOfTheTick) {
    const struct {
        bool opens;
        int yields, state, interval;
    } cases[] = {{true, 2, 2, 1400}, {false, 1, 1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        SearchRig rig;
        cAutoComm search(rig.loop);
        if (c.opens) rig.lib.openable = {1};
        rig.loop.onYield = [&] {
            if (rig.loop.yields == 1) rig.comm.OnComm.raise();
        };
        search.InitComm(rig.comm, rig.Timer1, Probe);
        search.StartAutoDetect();
        rig.clock.advance(300);
        EXPECT_EQ(rig.loop.yields, c.yields);
        EXPECT_EQ(search.DetectState(), c.state);
        EXPECT_EQ(rig.Timer1.interval(), c.interval);
        EXPECT_TRUE(rig.Timer1.enabled());
    }
}

TEST_F(SearchEngine, ReleasedFromInsideAllOKItsTickTouchesNothingMore) {
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        engine = std::make_unique<cAutoComm>(loop);
        listen();
        log.clear();
        lib.openable = {1};
        // Ports are probed from 1 on, so 0 keeps the module silent. The second round thus reaches
        // AllOK by running out of ports, the first by an answer.
        module.answerOn(answered ? 1 : 0, {300});
        // Subscribed after listen(), so AllOK is in the log before the engine is destroyed inside
        // its own event. Once that call returns, the engine's tick may not use its members.
        auto release = engine->AllOK.subscribe([this] { engine.reset(); });
        start();
        clock.advance(100000);

        EXPECT_EQ(engine, nullptr);
        EXPECT_EQ(log.back().what, "AllOK");
        EXPECT_EQ(Timer1.Tick.subscriberCount(), 1u);  // the window's own handler only
        EXPECT_EQ(comm.OnComm.subscriberCount(), 1u);  // this test's frame-end record only
        const std::size_t seen = log.size();
        // Fires both sources that the engine had subscribed to. The window's handler stops Timer1
        // at its first tick and logs nothing.
        Timer1.start();
        comm.OnComm.raise();
        clock.advance(5000);
        EXPECT_EQ(log.size(), seen + 1);  // the frame end just raised, nothing of the engine
    }
}

TEST_F(SearchEngine, DestroyedDuringAYieldItsTickEndsThere) {
    lib.openable = {1};
    // The first yield comes after StartDetect and before the probe is written, so the start is all
    // that gets logged. The window's handler has already stopped Timer1, and no engine is left to
    // arm it again.
    loop.onYield = [this] { engine.reset(); };
    start();
    clock.advance(100000);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(log, (std::vector<Happening>{started(300, 1, 300)}));
    EXPECT_TRUE(lib.written.empty());
    EXPECT_FALSE(Timer1.enabled());
    EXPECT_EQ(Timer1.Tick.subscriberCount(), 1u);
}

// For 8 bytes at 300 bit/s, 80 bits take 266.7 ms; times 4.5 that is 1200, and the delay of 150
// makes 1350. The cases at 112.5 and 113.5 are both needed: together they rule out rounding halves
// always up or always down.
TEST(ReplyWait, TenBitTimesPerByteTimesFourAndAHalfRoundedHalfToEvenAtLeast100ThenTheFrameEndDelay) {
    const struct {
        std::size_t bytes;
        std::int32_t rate;
        int frameEndDelay, ms;
    } cases[] = {
        {8, 300, 150, 1350},   {8, 600, 150, 750},    {8, 1200, 150, 450}, {8, 2400, 150, 300},
        {8, 4800, 150, 250},   {8, 115200, 150, 250}, {8, 300, 0, 1200},   {8, 2400, 0, 150},
        {8, 4800, 0, 100},     {8, 4800, 30, 130},  // the delay is added after the minimum
        {3, 1200, 0, 112},                          // 112.5: down to even
        {227, 90000, 0, 114},                       // 113.5: up to even
        {1, 300, 0, 150},      {5, 2400, 0, 100},   // 93.75: raised to 100
        {100, 9600, 150, 619},                      // 468.75
    };
    for (const auto& c : cases)
        EXPECT_EQ(cAutoComm::ReplyWaitMs(c.bytes, c.rate, c.frameEndDelay), c.ms)
            << c.bytes << "@" << c.rate << "+" << c.frameEndDelay;
}

// A module that starts its reply `turnaroundMs` after the probe has left the line and sends it at the
// line's speed, one byte every ten bit times.
class PacedModule {
  public:
    PacedModule(SearchRig& rig, std::int32_t rate, double turnaroundMs) : rig_(rig), rate_(rate) {
        sends_ = rig.comm.OnSend.subscribe([this, turnaroundMs](const ByteArray& probe) {
            if (rig_.comm.BaudCode() != Global::BaudToCode(rate_)) return;
            // At 2400 bit/s with a turnaround of 60 ms the reply starts 33.3 + 60 = 93.3 ms after
            // the send, and its fifteenth byte is complete at 155.8 ms.
            replyStart_ = static_cast<double>(rig_.clock.now()) + charMs() * probe.size() + turnaroundMs;
            next_ = 0;
        });
        ticks_ = byteClock_.Tick.subscribe([this] { deliverDue(); });
        byteClock_.start();
    }

  private:
    double charMs() const { return 10000.0 / rate_; }
    void deliverDue() {
        // A byte has arrived only when its ten bits are over, hence next_ + 1. A negative
        // replyStart_ means that no probe at this rate has come yet.
        while (replyStart_ >= 0 && next_ < Reply.size() &&
               replyStart_ + charMs() * (next_ + 1) <= static_cast<double>(rig_.clock.now()))
            arrive(Reply[next_++]);
    }
    // Bytes that arrive between two polls wait together in the driver's queue, as one read's worth.
    void arrive(std::uint8_t byte) {
        // Opens an empty chunk if the last one has been read; otherwise the byte joins the chunk
        // that is still waiting.
        if (rig_.lib.incoming.empty()) rig_.lib.deliver({});
        rig_.lib.incoming.back().push_back(byte);
    }

    SearchRig& rig_;
    std::int32_t rate_;
    double replyStart_ = -1;
    std::size_t next_ = 0;
    // Has to stay below rig_, which its initializer uses: members are built in the order of their
    // declaration.
    FakeTimer byteClock_{rig_.clock, 1};
    Connection sends_, ticks_;
};

TEST(SearchEngineTiming, AModuleThatAnswersAfterItsTurnaroundIsFoundAtTheRateItAnswersAt) {
    for (const std::int32_t rate : {2400, 4800}) {
        for (const int turnaroundMs : {0, 30, 60}) {
            SCOPED_TRACE(std::to_string(rate) + " bit/s, turnaround " + std::to_string(turnaroundMs));
            SearchRig rig;
            rig.lib.openable = {1};
            PacedModule module(rig, rate, turnaroundMs);
            cAutoComm search(rig.loop);
            std::vector<std::int32_t> answeredAt;
            const Connection ends = search.EndDetect.subscribe([&](std::int32_t, std::int32_t r, bool ok) {
                if (ok) answeredAt.push_back(r);
            });
            search.InitComm(rig.comm, rig.Timer1, Probe);
            search.StartAutoDetect();
            rig.clock.advance(30000);
            // One entry only, as the search stops at the first answer. A frame end that came too
            // late would be credited to the next rate and show up here as a different number.
            EXPECT_EQ(answeredAt, std::vector<std::int32_t>{rate});
        }
    }
}

TEST(SearchEngineText, HexStringOfTheBytes) {
    FakeEventLoop loop;
    cAutoComm search(loop);
    // Two upper-case digits for each byte, with a space between bytes but none at the end.
    EXPECT_EQ(search.GetHEXString({0x00, 0x0F, 0xFF}), "00 0F FF");
    EXPECT_EQ(search.GetHEXString({}), "");
}
