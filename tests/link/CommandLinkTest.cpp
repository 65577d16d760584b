#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "link/CommandLink.h"
#include "link/FakeLinkHost.h"
#include "link/Module1.h"
#include "protocol/LineWaits.h"
#include "support/FakeClock.h"
#include "support/FakeLine.h"
#include "support/FakeSerialLibrary.h"
#include "support/RecordingMessenger.h"

namespace {
const ByteArray temperatureReply{0x01, 0x03, 0x02, 0x00, 0xEB, 0xF8, 0x0B};  // one register: 23.5
const ByteArray otherReply{0x01, 0x03, 0x02, 0x01, 0x2C, 0xB8, 0x09};
const ByteArray exceptionReply{0x01, 0x83, 0x02, 0xC0, 0xF1};
const char* const ReadCH1 = "01 03 00 28 00 01";  // the request that temperatureReply answers
}  // namespace

class CommandPath : public ::testing::Test, public FakeLine {
  protected:
    CommandPath() { lib.openable = {1}; }
    void SetUp() override { ASSERT_EQ(comm.OpenComm(1, 9600, 0, 0), cComm::Opened); }

    // Puts bytes on the line and lets their frame end and the settle delay pass.
    void receive(const ByteArray& bytes) {
        lib.deliver(bytes);
        clock.advance(1000);
    }

    // A request handler's steps: the kind, then the request; what they put on the line and in the monitor
    // is forgotten.
    void ask(std::int32_t kind, const std::string& text) {
        link.setPendingCmd(kind);
        link.SendCommand(text);
        lib.clearRecord();
        host.monitor.clear();
        host.events.clear();
    }

    FakeLinkHost host;
    RecordingMessenger messenger;
    CommandLink link{comm, Timer1, replyWait, host, messenger};
};

TEST_F(CommandPath, SendsTheTextAsAFrameWithItsCheckLowByteFirstAndLogsIt) {
    const struct {
        const char* text;
        ByteArray frame;
        const char* line;
    } cases[] = {
        {"01 03 00 28 00 08", {0x01, 0x03, 0x00, 0x28, 0x00, 0x08, 0xC4, 0x04}, "01 03 00 28 00 08 C4 04"},
        {"01 06 00 25 5a a5", {0x01, 0x06, 0x00, 0x25, 0x5A, 0xA5, 0x62, 0xDA}, "01 06 00 25 5A A5 62 DA"},
    };
    for (const auto& c : cases) {
        lib.clearRecord();
        host.monitor.clear();
        link.SendCommand(c.text);
        EXPECT_EQ(lib.written, std::vector<ByteArray>{c.frame}) << c.text;
        EXPECT_EQ(lib.callsNamed("sio_write").size(), 1u);
        EXPECT_EQ(host.monitor, std::vector<std::string>{std::string("发送: \r\n") + c.line});
    }
    EXPECT_TRUE(messenger.shown.empty());
}

TEST_F(CommandPath, AFrameTheLineDidNotTakeIsLoggedAsNotSent) {
    lib.unplug(1);
    link.SendCommand("01 03 00 28 00 08");
    EXPECT_EQ(host.monitor, std::vector<std::string>{"发送失败: \r\n01 03 00 28 00 08 C4 04"});
    EXPECT_TRUE(messenger.shown.empty());
}

TEST_F(CommandPath, WithThePortClosedSaysSoAndSendsNothing) {
    comm.CloseComm();
    lib.clearRecord();
    link.setPendingCmd(7);
    link.SendCommand("01 03 00 28 00 08");
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown[0].text, "串口未打开!");
    EXPECT_EQ(messenger.shown[0].title, "");
    EXPECT_EQ(messenger.shown[0].icon, MessageIcon::Information);
    EXPECT_TRUE(lib.callsNamed("sio_write").empty());
    EXPECT_TRUE(host.monitor.empty());
    EXPECT_EQ(link.PendingCmd(), 7);
}

TEST_F(CommandPath, TextThatIsNoCommandSendsNothing) {
    for (const char* text : {"", "01  03", "01 3G 00", "01 100"}) {
        link.SendCommand(text);
        EXPECT_TRUE(lib.written.empty()) << '"' << text << '"';
    }
    EXPECT_TRUE(host.monitor.empty());
    EXPECT_TRUE(messenger.shown.empty());
}

TEST_F(CommandPath, AcceptedReplyGoesToThePendingKindAndThenToTheMonitor) {
    ask(2, ReadCH1);
    receive(temperatureReply);
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{2, temperatureReply}}));
    EXPECT_EQ(host.monitor, std::vector<std::string>{"接收: \r\n01 03 02 00 EB F8 0B"});
    EXPECT_EQ(host.events, (std::vector<std::string>{"decode", "monitor"}));
    EXPECT_EQ(link.RecvBuf(), temperatureReply);
    EXPECT_EQ(link.PendingCmd(), 2);
}

TEST_F(CommandPath, ExceptionReplyWithAValidCheckIsDecodedAsThePendingKindAndLogged) {
    ask(4, "01 03 00 2A 00 01");
    receive(exceptionReply);
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{4, exceptionReply}}));
    EXPECT_EQ(host.monitor, std::vector<std::string>{"接收: \r\n01 83 02 C0 F1"});
}

TEST_F(CommandPath, AFrameBeforeAnyRequestIsLoggedAsAwaitedByNobody) {
    EXPECT_EQ(link.PendingCmd(), 0);
    EXPECT_TRUE(link.RecvBuf().empty());
    receive(temperatureReply);
    EXPECT_TRUE(host.decoded.empty());
    EXPECT_EQ(host.monitor,
              (std::vector<std::string>{"接收: \r\n01 03 02 00 EB F8 0B", "未采用: 没有等待回复的请求"}));
}

TEST_F(CommandPath, WithoutTheMonitorFramesStillGoOutAndRepliesAreStillDecoded) {
    host.allowMonitor = false;
    link.setPendingCmd(2);
    link.SendCommand("01 03 00 28 00 01");
    receive(temperatureReply);
    EXPECT_EQ(lib.written.size(), 1u);
    EXPECT_EQ(host.decoded.size(), 1u);
    EXPECT_TRUE(host.monitor.empty());
}

TEST_F(CommandPath, RepliesThatAreTooShortOrFailTheCheckAreDroppedWithoutTrace) {
    ByteArray twoReplies = temperatureReply;
    twoReplies.insert(twoReplies.end(), otherReply.begin(), otherReply.end());
    const struct {
        const char* name;
        ByteArray bytes;
    } cases[] = {
        {"wrong check", {0x01, 0x03, 0x02, 0x00, 0xEB, 0x0B, 0xF8}},
        {"two bytes", {0xFF, 0xFF}},  // the check of no bytes at all
        {"one byte", {0x01}},
        {"two replies taken together", twoReplies},
    };
    link.setPendingCmd(2);
    for (const auto& c : cases) {
        receive(c.bytes);
        EXPECT_EQ(link.RecvBuf(), c.bytes) << c.name;  // taken from the port object all the same
        EXPECT_TRUE(host.decoded.empty()) << c.name;
        EXPECT_TRUE(host.monitor.empty()) << c.name;
        EXPECT_EQ(link.PendingCmd(), 2);
    }
    Timer1.start();  // the timer running out with nothing collected: GetData still gives one byte
    clock.advance(300);
    EXPECT_EQ(link.RecvBuf().size(), 1u);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(CommandPath, ADecoderThatFailsStillLeavesTheMonitorLine) {
    host.onDecode = [] { throw std::out_of_range("reply too short"); };
    ask(2, ReadCH1);
    receive(exceptionReply);
    EXPECT_EQ(host.events, (std::vector<std::string>{"decode", "monitor"}));
    EXPECT_EQ(host.monitor, std::vector<std::string>{"接收: \r\n01 83 02 C0 F1"});
}

TEST_F(CommandPath, BurstsWithinTheSettleDelayAreTakenAsOneReply) {
    int frameEnds = 0;
    ask(2, ReadCH1);
    auto counting = comm.OnComm.subscribe([&] { ++frameEnds; });
    lib.deliver({0x01, 0x03, 0x02});
    clock.advance(250);  // collected at 50, its frame end at 200
    lib.deliver({0x00, 0xEB, 0xF8, 0x0B});
    clock.advance(499);  // collected at 300, its frame end at 450: the settle delay runs to 750
    EXPECT_EQ(frameEnds, 2);
    EXPECT_TRUE(host.events.empty());
    clock.advance(1);
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{2, temperatureReply}}));
    EXPECT_EQ(host.monitor.size(), 1u);
}

// A request awaits one reply: a copy with other values that comes after it, when nothing is pending, is
// logged and not decoded; each of two presses still has its own reply decoded, and a second request
// before the first reply takes the reply that comes.
TEST_F(CommandPath, AReplyTakenEndsTheWaitSoALaterCopyIsOnlyLoggedWhileEachPressDecodesItsOwn) {
    ask(2, ReadCH1);
    receive(temperatureReply);
    clock.advance(1500);
    receive(otherReply);
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{2, temperatureReply}}));
    EXPECT_EQ(host.monitor,
              (std::vector<std::string>{"接收: \r\n01 03 02 00 EB F8 0B", "接收: \r\n01 03 02 01 2C B8 09",
                                        "未采用: 没有等待回复的请求"}));

    host.decoded.clear();
    for (const ByteArray& reply : {otherReply, temperatureReply}) {
        ask(2, ReadCH1);
        receive(reply);
    }
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{2, otherReply}, {2, temperatureReply}}));

    host.decoded.clear();
    link.setPendingCmd(2);
    link.SendCommand(ReadCH1);
    ask(3, "01 03 00 30 00 01");  // a second request before the first reply
    receive(temperatureReply);
    receive(otherReply);
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{3, temperatureReply}}));
    EXPECT_EQ(host.monitor.back(), "未采用: 没有等待回复的请求");
}

TEST_F(CommandPath, WhileSearchingNothingIsTakenFromThePortObject) {
    bool armedAtFrameEnd = true;
    auto frameEnd = comm.OnComm.subscribe([&] { armedAtFrameEnd = Timer1.enabled(); });
    link.setPendingCmd(-1);
    receive(temperatureReply);
    EXPECT_FALSE(armedAtFrameEnd);  // a frame end does not start the settle delay
    Timer1.start();                 // a tick of the search's own
    clock.advance(300);
    EXPECT_FALSE(Timer1.enabled());
    EXPECT_EQ(comm.DataLen(), static_cast<std::int32_t>(temperatureReply.size()));
    EXPECT_TRUE(host.events.empty());

    ask(2, ReadCH1);  // a request during the search: the next tick takes the bytes again
    Timer1.start();
    clock.advance(300);
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{2, temperatureReply}}));
}

TEST_F(CommandPath, ATimerReArmedByALaterSubscriberKeepsTickingWhileSearching) {
    link.setPendingCmd(-1);
    int engineTicks = 0;
    auto engine = Timer1.Tick.subscribe([&] {
        ++engineTicks;
        Timer1.start();
    });
    Timer1.start();
    clock.advance(3000);
    EXPECT_EQ(engineTicks, 10);
    EXPECT_TRUE(Timer1.enabled());
}

TEST_F(CommandPath, ReplyIsTakenOneTimerIntervalAfterTheFrameEnd) {
    // The link leaves its owner's timer as it was made.
    EXPECT_FALSE(Timer1.enabled());
    EXPECT_EQ(Timer1.interval(), 300);
    std::optional<std::int64_t> frameEndAt;
    auto watch = comm.OnComm.subscribe([&] { frameEndAt = clock.now(); });
    std::optional<std::int64_t> decodedAt;
    host.onDecode = [&] { decodedAt = clock.now(); };
    // The window gives Timer1 300 ms; after a search without an answer it keeps the search's 10 ms.
    for (int interval : {300, 10}) {
        ask(2, ReadCH1);
        Timer1.setInterval(interval);
        frameEndAt.reset();
        decodedAt.reset();
        clock.advance(20);
        lib.deliver(temperatureReply);
        std::optional<std::int64_t> collectedAt;
        while (!decodedAt && clock.now() < 10000) {
            clock.advance(1);
            if (!collectedAt && comm.DataLen() > 0) collectedAt = clock.now();
        }
        ASSERT_TRUE(collectedAt && frameEndAt && decodedAt) << interval;
        EXPECT_GT(*frameEndAt - *collectedAt, 100) << interval;
        EXPECT_LE(*frameEndAt - *collectedAt, 150) << interval;
        EXPECT_EQ(*decodedAt - *frameEndAt, interval);
        EXPECT_EQ(Timer1.interval(), interval);
        EXPECT_FALSE(Timer1.enabled());
    }
}

// On a shared line a checked frame is decoded only when it answers the request sent; any other is logged
// as received, with a line that says why it was not taken.
TEST_F(CommandPath, OnlyAReplyToThePendingRequestIsDecoded) {
    using Module1::WithCRC;
    ByteArray long300{0x01, 0x03, 0x02, 0x00, 0xEB};
    long300.resize(298);
    long300 = WithCRC(long300);
    const ByteArray resetWrite{0x01, 0x06, 0x01, 0x09, 0xA5, 0x5A};
    const struct {
        const char* name;
        std::int32_t kind;
        std::string request;
        ByteArray frame;
        const char* notTaken;  // nullptr: decoded
    } cases[] = {
        {"the reply", 2, ReadCH1, temperatureReply, nullptr},
        {"another station, unasked", 2, ReadCH1, WithCRC({0x07, 0x03, 0x02, 0x00, 0xEB}),
         "未采用: 站地址不符"},
        {"any station for station 0", 2, "00 03 00 28 00 01", WithCRC({0x07, 0x03, 0x02, 0x00, 0xEB}),
         nullptr},
        {"an exception of the station", 2, ReadCH1, exceptionReply, nullptr},
        {"an exception of another station", 2, ReadCH1, WithCRC({0x09, 0x83, 0x02}), "未采用: 站地址不符"},
        {"an exception to station 0", 2, "00 03 00 28 00 01", WithCRC({0x09, 0x83, 0x02}), nullptr},
        {"300 bytes with a good check", 2, ReadCH1, long300, "未采用: 帧过长"},
        {"byte count FF", 2, ReadCH1, WithCRC({0x01, 0x03, 0xFF, 0x00, 0xEB}), "未采用: 字节数不符"},
        {"two registers to a read of one", 2, ReadCH1, WithCRC({0x01, 0x03, 0x04, 0x00, 0xEB, 0x00, 0xEC}),
         "未采用: 字节数不符"},
        {"fewer registers than its byte count", 6, "01 03 00 28 00 02",
         WithCRC({0x01, 0x03, 0x04, 0x00, 0xEB}), "未采用: 帧过短"},
        {"function 04 to a read", 2, ReadCH1, WithCRC({0x01, 0x04, 0x02, 0x00, 0xEB}), "未采用: 功能码不符"},
        {"four bytes", 2, ReadCH1, WithCRC({0x01, 0x03}), "未采用: 帧过短"},
        {"the echo", 7, "01 06 01 09 A5 5A", WithCRC(resetWrite), nullptr},
        {"an echo of another value", 7, "01 06 01 09 A5 5A", WithCRC({0x01, 0x06, 0x01, 0x09, 0xA5, 0x5B}),
         "未采用: 回显不符"},
        {"a read's reply to a write", 7, "01 06 01 09 A5 5A", temperatureReply, "未采用: 功能码不符"},
        {"no request: text that is none", 2, "01 03 00", temperatureReply, "未采用: 没有等待回复的请求"},
    };
    for (const auto& c : cases) {
        ask(c.kind, c.request);
        receive(c.frame);
        std::vector<std::string> lines{"接收: \r\n" + Module1::GetHEXString(c.frame)};
        if (c.notTaken) lines.push_back(c.notTaken);
        EXPECT_EQ(host.monitor, lines) << c.name;
        EXPECT_EQ(host.decoded.size(), c.notTaken ? 0u : 1u) << c.name;
        EXPECT_EQ(link.RecvBuf(), c.frame) << c.name;
        host.decoded.clear();
    }
}

TEST_F(CommandPath, AKindSetWithoutItsRequestTakesNoReply) {
    ask(2, ReadCH1);
    link.setPendingCmd(3);
    receive(temperatureReply);
    EXPECT_TRUE(host.decoded.empty());
    EXPECT_EQ(host.monitor,
              (std::vector<std::string>{"接收: \r\n01 03 02 00 EB F8 0B", "未采用: 没有等待回复的请求"}));
}

// The request stays pending, so the same reply again is decoded again; a reply only logged is never
// examined.
TEST_F(CommandPath, ASecondIdenticalReplyIsOnlyLoggedAndKindZeroTakesAnyReply) {
    ask(2, ReadCH1);
    receive(temperatureReply);
    receive(temperatureReply);
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{2, temperatureReply}}));
    EXPECT_EQ(host.monitor.size(), 3u);
    EXPECT_EQ(host.monitor.back(), "未采用: 没有等待回复的请求");

    ask(0, "01 06 01 F4 FF EC");
    const ByteArray otherStation = Module1::WithCRC({0x07, 0x03, 0x02, 0x00, 0xEB});
    receive(otherStation);
    EXPECT_EQ(host.monitor, std::vector<std::string>{"接收: \r\n" + Module1::GetHEXString(otherStation)});
    EXPECT_EQ(host.decoded.size(), 1u);
}

TEST_F(CommandPath, WithoutTheMonitorAFrameNotTakenLeavesNoLine) {
    host.allowMonitor = false;
    ask(2, ReadCH1);
    receive(Module1::WithCRC({0x07, 0x03, 0x02, 0x00, 0xEB}));
    EXPECT_TRUE(host.events.empty());
}

// A request whose wait ends with no reply taken gets one line naming its station and the line; the wait
// counts from the frame sent or the last frame end seen, and a reply that comes after it is awaited by
// nobody.
TEST_F(CommandPath, AWaitThatEndsWithoutAReplySaysSoOnce) {
    const auto hold = Waits.panelHold.count();
    const ByteArray otherStation = Module1::WithCRC({0x07, 0x03, 0x02, 0x00, 0xEB});
    const struct {
        const char* name;
        const char* request;
        std::function<void(FakeSerialLibrary&, FakeClock&)> meanwhile;
        std::int64_t saidAt;  // from the request sent; 0: never
    } cases[] = {
        {"silence", ReadCH1, [](FakeSerialLibrary&, FakeClock&) {}, hold},
        {"silence, station 7", "07 03 00 28 00 01", [](FakeSerialLibrary&, FakeClock&) {}, hold},
        // Collected at 1550, its frame end at 1700: the wait runs on from there.
        {"only another station's frame", ReadCH1,
         [&](FakeSerialLibrary& l, FakeClock& c) {
             c.advance(1520);
             l.deliver(otherStation);
         },
         1700 + hold},
        {"answered", ReadCH1,
         [](FakeSerialLibrary& l, FakeClock& c) {
             c.advance(1520);
             l.deliver(temperatureReply);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(10000);
        const std::int64_t sentAt = clock.now();
        ask(2, c.request);
        c.meanwhile(lib, clock);
        std::optional<std::int64_t> saidAt;
        while (clock.now() < sentAt + 3 * hold && !saidAt) {
            clock.advance(1);
            if (!host.monitor.empty() && host.monitor.back().rfind("未收到回复", 0) == 0)
                saidAt = clock.now();
        }
        if (c.saidAt == 0) {
            EXPECT_FALSE(saidAt);
            continue;
        }
        ASSERT_TRUE(saidAt);
        EXPECT_EQ(*saidAt - sentAt, c.saidAt);
        const std::string station = c.request[1] == '7' ? "7" : "1";
        EXPECT_EQ(host.monitor.back(), "未收到回复: 站 " + station + ", COM1 9600 8N1");
        const std::size_t lines = host.monitor.size();
        clock.advance(3 * hold);
        EXPECT_EQ(host.monitor.size(), lines) << "said once";
        receive(temperatureReply);
        EXPECT_EQ(host.monitor.back(), "未采用: 没有等待回复的请求") << "a late reply";
    }
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{2, temperatureReply}}));
}

// Nothing awaits a reply to a frame that did not go out: no line says that none came.
TEST_F(CommandPath, AFrameNotSentAwaitsNoReply) {
    const struct {
        const char* name;
        std::function<void(CommandPath&)> fault;
    } cases[] = {
        {"adapter pulled out", [](CommandPath& t) { t.lib.unplug(1); }},
        {"port closed", [](CommandPath& t) { t.comm.CloseComm(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault(*this);
        link.setPendingCmd(2);
        link.SendCommand(ReadCH1);
        clock.advance(3 * Waits.panelHold.count());
        for (const std::string& line : host.monitor) EXPECT_EQ(line.find("未收到回复"), std::string::npos);
    }
}

// Behind an adapter that echoes, each request comes back before its reply: the panels get the reply,
// the monitor says once that the line echoes, and a collision is said and nothing of it decoded.
TEST_F(CommandPath, OnAnEchoingLineTheReplyIsDecodedAndTheEchoSaidOnce) {
    const ByteArray request = *Module1::GetByteArrForHexString(ReadCH1, " ");
    const ByteArray echo = Module1::WithCRC(request);
    ByteArray collided = echo;
    collided[3] &= 0x07;
    const struct {
        ByteArray echo;
        std::vector<FakeLinkHost::Decode> decoded;
        std::vector<std::string> monitor;
    } exchanges[] = {
        {echo,
         {{2, temperatureReply}},
         {"线路回显: 适配器送回发送的字节, 回显已略去", "接收: \r\n01 03 02 00 EB F8 0B"}},
        {echo, {{2, temperatureReply}}, {"接收: \r\n01 03 02 00 EB F8 0B"}},
        {collided, {}, {"总线冲突: 线路回显与发送不符, 应答未解码"}},
    };
    for (const auto& e : exchanges) {
        ask(2, ReadCH1);
        host.decoded.clear();
        ByteArray line = e.echo;
        line.insert(line.end(), temperatureReply.begin(), temperatureReply.end());
        receive(line);
        EXPECT_EQ(host.decoded, e.decoded);
        EXPECT_EQ(host.monitor, e.monitor);
    }
}
