// The network transports against an independent server (pymodbus, both framings), against far ends
// that refuse, reset, close, stay silent or answer late, and against the virtual module on the network.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "LoopbackPeer.h"
#include "client/Mbap.h"
#include "client/ModbusTcpTransport.h"
#include "client/ModuleClient.h"
#include "client/RtuOverTcpTransport.h"
#include "client/TcpConnection.h"
#include "support/SimProcess.h"

using namespace client;

namespace {
// With no allowance added, the waits given to transact() are meant as they stand, which keeps the
// timeout tests short.
constexpr Milliseconds NoLatency{0};

// Unwraps what Connect returns. A NetProblem becomes an exception carrying its text, so a
// connection that fails ends the test with the reason instead of a bare bad_variant_access.
template <class Kind>
std::unique_ptr<Kind> taken(std::variant<std::unique_ptr<Kind>, NetProblem> opened) {
    if (auto* problem = std::get_if<NetProblem>(&opened)) throw std::runtime_error(problem->text);
    // Taken by index because the transport is the variant's first alternative, and moved because a
    // unique_ptr cannot be copied.
    return std::move(std::get<0>(opened));
}

// Keeps the concrete type, which the echo test needs for echo(), and lets a test choose the line
// settings that the silence between frames is reckoned from.
std::unique_ptr<RtuOverTcpTransport> connectRtu(std::uint16_t port, const LineSettings& line = {}) {
    return taken(Connect<RtuOverTcpTransport>({Framing::RtuOverTcp, "127.0.0.1", port}, line, NoLatency));
}

// Hands out the base class, so one test body can loop over both framings. The line settings stay
// at their defaults, and only the latency can be chosen.
std::unique_ptr<Transport> connect(Framing framing, std::uint16_t port, Milliseconds latency = NoLatency) {
    const NetAddress address{framing, "127.0.0.1", port};
    if (framing == Framing::RtuOverTcp) return taken(Connect<RtuOverTcpTransport>(address, {}, latency));
    return taken(Connect<ModbusTcpTransport>(address, {}, latency));
}

// Expects a well-formed network address. Both the optional and the variant are opened without a
// check of their own, so a text that names a serial device throws here.
NetAddress addressOf(const std::string& printed) { return std::get<NetAddress>(*ParseNetAddress(printed)); }

// The sims listen on port 0, which lets the system pick a free port. The real port is known only
// from the address the sim reports.
std::unique_ptr<Transport> connect(const SimProcess& sim) {
    const NetAddress a = addressOf(sim.device());
    return connect(a.framing, a.port);
}

// The counterpart of taken() for module reads: a Failure is thrown with its text, so the
// expectations can compare plain values.
template <class T>
T valueOf(Result<T> result) {
    if (auto* failure = std::get_if<Failure>(&result)) throw std::runtime_error(failure->text);
    return std::get<T>(result);
}

// The reply of station 1 to a read of one register, value 42, in the framing asked for.
ByteArray replyOf42(Framing framing, std::uint16_t transaction) {
    // Station 1, function 3, two data bytes, 0x002A = 42, then the check that WithCheck adds. RTU
    // has no transaction number, so the argument goes unused here.
    if (framing == Framing::RtuOverTcp) return modbus::WithCheck({0x01, 0x03, 0x02, 0x00, 0x2A});
    // The MBAP header: the transaction high byte first, protocol 0, then the length 5, which
    // counts what follows it: unit, function, byte count and two data bytes. Transaction 0x0102
    // thus starts the frame with 01 02. There is no check at the end.
    return {static_cast<std::uint8_t>(transaction >> 8),
            static_cast<std::uint8_t>(transaction),
            0,
            0,
            0,
            5,
            0x01,
            0x03,
            0x02,
            0x00,
            0x2A};
}

// An empty or one-byte request, as when the client has gone, gives 0 rather than a read past its
// end. For an RTU request the result means nothing, and replyOf42 ignores it.
std::uint16_t transactionOf(const ByteArray& adu) { return adu.size() >= 2 ? MbapTransaction(adu) : 0; }

// Has to agree with replyOf42: station 1, function 3, one register. A transport matches the reply
// against this request.
const modbus::Request ReadOne = modbus::Read(1, 0x0021, 1);
const Framing Framings[] = {Framing::RtuOverTcp, Framing::ModbusTcp};
}  // namespace

TEST(NetTransportAgainstPymodbus, ReadsAndWritesInBothFramings) {
    // The first pair is spelled out so that the list has an element type; the second takes it from
    // there. The word goes to the server script, the framing to the client, and they have to name
    // the same protocol.
    for (const auto& [framer, framing] :
         {std::pair{"rtu", Framing::RtuOverTcp}, {"socket", Framing::ModbusTcp}}) {
        SCOPED_TRACE(framer);
        PeerProcess server({"/usr/bin/python3", TMX_MODBUS_PEER, framer});
        ASSERT_FALSE(server.firstLine().empty()) << "pymodbus's server did not start";
        // The server's first line of output is the port it listens on, so reading it also tells
        // that the server has started.
        auto transport = connect(framing, static_cast<std::uint16_t>(std::stoi(server.firstLine())));
        ModuleClient module(*transport, 7, Milliseconds(1000));
        const auto temperatures = valueOf(module.temperatures());
        // Temperatures are held in tenths of a degree: 215 is 21.5.
        EXPECT_EQ(temperatures[0], Temperature(215));
        EXPECT_EQ(temperatures[2], std::nullopt) << "the fault mark is no temperature";
        EXPECT_EQ(temperatures[7], Temperature(285));
        EXPECT_EQ(valueOf(module.moduleTemperature()), Temperature(310));
        // The write starts at index 2 and carries two values, so 0xFFFB (-5 as a signed 16-bit
        // number) goes to index 2 and 7 to index 3, the one read back below.
        valueOf(module.write({&registers::Offsets, 2, {0xFFFB, 7}}, true));
        EXPECT_EQ(valueOf(module.offsets())[3], 7);
        // A second client on the same transport, with a short wait because this request is bound
        // to run it out.
        EXPECT_EQ(std::get<Failure>(ModuleClient(*transport, 9, Milliseconds(300)).identifier()).fault,
                  Fault::NoReply)
            << "pymodbus stays silent for a station it does not hold";
    }
}

TEST(NetTransport, ARefusedConnectionSaysSo) {
    // The variant is kept as it comes, not passed through taken(), since the problem itself is
    // what is examined.
    const auto opened =
        Connect<RtuOverTcpTransport>({Framing::RtuOverTcp, "127.0.0.1", ClosedPort()}, {}, NoLatency);
    ASSERT_TRUE(std::holds_alternative<NetProblem>(opened));
    EXPECT_EQ(std::get<NetProblem>(opened).fault, NetFault::Refused);
    EXPECT_EQ(std::get<NetProblem>(opened).text, "connection refused");
}

TEST(NetTransport, SaysHowTheFarEndLetTheRequestDown) {
    // Each script plays the far end for one connection. When a script returns, its connection is
    // closed, which is all that the "closed" case needs.
    const struct {
        const char* name;
        std::function<void(int)> script;
        Answer expected;
    } cases[] = {
        {"reset", [](int fd) { LoopbackPeer::receive(fd), LoopbackPeer::reset(fd); },
         LinkLost{"connection reset by the far end"}},
        {"closed", [](int fd) { LoopbackPeer::receive(fd); }, LinkLost{"connection closed by the far end"}},
        {"silent",
         [](int fd) {
             // The first receive takes the request. The second blocks and so holds the connection
             // open; returning here would turn the expected timeout into a closed connection.
             LoopbackPeer::receive(fd);
             LoopbackPeer::receive(fd);  // until the client goes
         },
         Timeout{}},
    };
    for (const Framing framing : Framings)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            LoopbackPeer peer(c.script);
            auto transport = connect(framing, peer.port());
            Answer answer = transport->transact(ReadOne, Milliseconds(200));
            // A lost link's reason starts with the address, whose port differs from run to run.
            // The prefix is checked and then cut off, so that the rest can be compared with the
            // fixed text of the case.
            if (auto* lost = std::get_if<LinkLost>(&answer)) {
                const std::string prefix = Describe(NetAddress{framing, "127.0.0.1", peer.port()}) + ": ";
                ASSERT_EQ(lost->why.rfind(prefix, 0), 0u) << lost->why;
                lost->why.erase(0, prefix.size());
            }
            EXPECT_EQ(answer, c.expected);
        }
}

TEST(NetTransport, ConnectsAgainAtTheNextRequestAfterALostConnection) {
    for (const Framing framing : Framings) {
        // Counts connections, not requests, as the script runs once for each. It is atomic because
        // the script runs beside the test's own thread, which is blocked in transact() meanwhile.
        std::atomic<int> calls{0};
        LoopbackPeer peer([&](int fd) {
            const ByteArray request = LoopbackPeer::receive(fd);
            if (calls++ == 0) return;  // the first connection is closed at the first request
            LoopbackPeer::send(fd, replyOf42(framing, transactionOf(request)));
            // Holds the second connection open until the client leaves, so that the reply is not
            // followed at once by a close.
            LoopbackPeer::receive(fd);
        });
        auto transport = connect(framing, peer.port());
        // The request that meets the closed connection reports the loss and is not quietly sent
        // again. Only the next call opens the second connection, which is why the peer counts
        // exactly two.
        EXPECT_TRUE(std::holds_alternative<LinkLost>(transport->transact(ReadOne, Milliseconds(500))));
        EXPECT_EQ(transport->transact(ReadOne, Milliseconds(500)), Answer(modbus::Values{1, {42}}));
        EXPECT_EQ(peer.connections(), 2);
    }
}

TEST(NetTransport, ModbusTcpPassesOverALateReplyOfAnEarlierRequest) {
    LoopbackPeer peer([](int fd) {
        const ByteArray request = LoopbackPeer::receive(fd);
        // Carries the number before the one asked for; the cast wraps 0 round to 0xFFFF.
        ByteArray stale =
            replyOf42(Framing::ModbusTcp, static_cast<std::uint16_t>(transactionOf(request) - 1));
        // The last byte is the low half of the register, so taking the stale reply would show up
        // as 7 instead of 42.
        stale.back() = 0x07;
        const ByteArray right = replyOf42(Framing::ModbusTcp, transactionOf(request));
        ByteArray both = stale;
        both.insert(both.end(), right.begin(), right.end());
        // Both replies go out in one send and may arrive in one read, so the transport has to part
        // them by the header's length and keep what follows the stale one.
        LoopbackPeer::send(fd, both);
        LoopbackPeer::receive(fd);
    });
    auto transport = connect(Framing::ModbusTcp, peer.port());
    EXPECT_EQ(transport->transact(ReadOne, Milliseconds(500)), Answer(modbus::Values{1, {42}}));
}

TEST(NetTransport, TheLatencyAllowanceLengthensEveryWait) {
    // Lies between the two waits tried below: far over the bare 50 ms, far under 50 ms with an
    // allowance of 2000 ms.
    constexpr auto ReplyDelay = std::chrono::milliseconds(400);
    for (const Framing framing : Framings) {
        LoopbackPeer peer([framing, ReplyDelay](int fd) {
            // An empty receive means that the client has gone, which ends the script and frees the
            // peer for the next connection.
            for (ByteArray request; !(request = LoopbackPeer::receive(fd)).empty();) {
                std::this_thread::sleep_for(ReplyDelay);
                LoopbackPeer::send(fd, replyOf42(framing, transactionOf(request)));
            }
        });
        // The transport is a temporary and closes at the end of the statement, so the late reply
        // to this request cannot reach the next one, which has its own connection.
        EXPECT_EQ(connect(framing, peer.port())->transact(ReadOne, Milliseconds(50)), Answer(Timeout{}));
        EXPECT_EQ(connect(framing, peer.port(), Milliseconds(2000))->transact(ReadOne, Milliseconds(50)),
                  Answer(modbus::Values{1, {42}}));
    }
}

TEST(NetTransport, OverRtuARequestWaitsForTheSilenceThatEndsTheReplyBefore) {
    const LineSettings slow{1200};  // 3.5 characters: 30 ms
    // Stays at -1 until the peer has measured the gap, which is how the loop below knows whether
    // to go on waiting.
    std::atomic<long> gapMs{-1};
    LoopbackPeer peer([&](int fd) {
        LoopbackPeer::receive(fd);
        // Timed from before the reply goes out: the transport cannot have its last byte any sooner.
        const auto replied = std::chrono::steady_clock::now();
        LoopbackPeer::send(fd, replyOf42(Framing::RtuOverTcp, 0));
        // Returns when the second request arrives, so the time since the reply was sent is the
        // pause the transport kept.
        LoopbackPeer::receive(fd);
        gapMs = std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - replied).count();
        LoopbackPeer::receive(fd);
    });
    const auto transport = connectRtu(peer.port(), slow);
    EXPECT_EQ(transport->transact(ReadOne, Milliseconds(500)), Answer(modbus::Values{1, {42}}));
    // Only the sending matters. The peer never answers this request, so the outcome is dropped and
    // the wait kept short.
    transport->transact(ReadOne, Milliseconds(10));
    // The peer may store its measurement after transact() has returned, so it gets up to a second
    // (100 times 10 ms) to do so.
    for (int tries = 0; tries < 100 && gapMs < 0; ++tries) std::this_thread::sleep_for(Milliseconds(10));
    EXPECT_GE(gapMs, InterFrameSilence(slow).count());
}

// A serial server hands on the line behind it as it is: an adapter's echo before the reply, frames of
// other stations; the line's rules take the reply out of them as on a serial device.
TEST(RtuOverTcp, TakesTheReplyOutOfWhatTheLineBehindCarries) {
    using modbus::EchoMode;
    const ByteArray reply = replyOf42(Framing::RtuOverTcp, 0);
    // Each case turns a request into the frames the line carries for it, in order. The last field
    // is how many times the echo callback is to be called over both rounds.
    const struct {
        const char* name;
        EchoMode mode;
        std::function<std::vector<ByteArray>(const ByteArray& request)> line;
        Answer expected;
        int echoSaid;
    } cases[] = {
        {"an echo, then the reply", EchoMode::Auto,
         [&](const ByteArray& request) {
             return std::vector{request, reply};
         },
         modbus::Values{1, {42}}, 1},
        {"an echo that differs", EchoMode::On,
         [&](ByteArray request) {
             // Flips one bit in the low byte of the register address, 0x21 to 0x61, in the
             // script's own copy of the request. The good reply that follows must not hide the
             // collision.
             request[3] ^= 0x40;
             return std::vector{request, reply};
         },
         modbus::NotAReply::Collision, 0},
        {"another station's reply first", EchoMode::Auto,
         [&](const ByteArray&) {
             // A whole frame with a valid check, of the same function and length as the awaited
             // reply. Only the station, 7 instead of 1, tells that it is not the answer; its value
             // would read as 7.
             return std::vector{modbus::WithCheck({0x07, 0x03, 0x02, 0x00, 0x07}), reply};
         },
         modbus::Values{1, {42}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer([&](int fd) {
            for (ByteArray request; !(request = LoopbackPeer::receive(fd)).empty();)
                for (const ByteArray& frame : c.line(request)) {
                    LoopbackPeer::send(fd, frame);
                    // A short pause, so that the frames tend to arrive one by one rather than as a
                    // single run of bytes.
                    std::this_thread::sleep_for(Milliseconds(2));
                }
        });
        const auto transport = connectRtu(peer.port());
        int said = 0;
        transport->echo(c.mode, [&] { ++said; });
        // The second round runs on the same transport: nothing left over from the first may spoil
        // it, and the echo is announced once, not at each request.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(transport->transact(ReadOne, Milliseconds(500)), c.expected) << round;
        EXPECT_EQ(said, c.echoSaid);
    }
}

TEST(SimOnTheNetwork, EveryStationOfItsBusAnswersOverBothFramings) {
    for (const char* option : {"--tcp", "--modbus-tcp"}) {
        SCOPED_TRACE(option);
        // Channels count from 1 on the command line and from 0 in the results, so the failed
        // channel 2 is temperatures[1].
        SimProcess sim(
            {option, "127.0.0.1:0", "--address", "1,5", "--temps", "23.5", "--fail", "2", "--quiet"});
        auto first = connect(sim);
        auto second = connect(sim);  // two clients at once, as two pollers on one gateway
        for (const std::uint8_t station : {1, 5}) {
            const auto temperatures =
                valueOf(ModuleClient(*first, station, Milliseconds(1000)).temperatures());
            EXPECT_EQ(temperatures[0], Temperature(235));
            EXPECT_EQ(temperatures[1], std::nullopt);
            // Each module reports its own address, so this also shows that the request reached the
            // station asked for and not its neighbour.
            EXPECT_EQ(valueOf(ModuleClient(*second, station, Milliseconds(1000)).stationAddress()), station);
        }
    }
}

TEST(SimOnTheNetwork, AsAGatewayItAnswersWhatNoModuleAnswersWithItsExceptions) {
    SimProcess sim({"--modbus-tcp", "127.0.0.1:0", "--address", "1,2", "--quiet"});
    auto transport = connect(sim);
    sim.command("station 2 unplug");
    // In the Modbus standard, 0B says that the target behind a gateway did not respond, here
    // because no module has address 9. 0A says that there is no path to it; 250 is above 247, the
    // highest station address.
    const struct {
        std::uint8_t unit;
        std::uint8_t code;
    } cases[] = {{9, 0x0B}, {250, 0x0A}};
    for (const auto& c : cases)
        EXPECT_EQ(transport->transact(modbus::Read(c.unit, 0x0021, 1), Milliseconds(500)),
                  Answer(modbus::Exception{c.unit, c.code}));
    for (int tries = 0; tries < 50; ++tries) {  // until the sim has taken the command
        // The sim takes its command in its own time, so station 2 may still answer with values for
        // the first tries.
        const Answer answer = transport->transact(modbus::Read(2, 0x0021, 1), Milliseconds(500));
        if (answer == Answer(modbus::Exception{2, 0x0B})) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Fails on the last try, after about a second of pauses; without it the loop would run out
        // and the test would pass unproved.
        ASSERT_LT(tries, 49) << "an unplugged module's request is answered by the gateway with 0B";
    }
}

// A server that hangs and reads nothing more: once both sides' buffers are full, a send ends within its
// wait and says why, rather than holding its caller (the window's thread, a poller) for ever.
TEST(TcpConnectionTest, ASendToAFarEndThatTakesNoMoreBytesEndsWithinItsWait) {
    std::promise<void> sent;
    // The script reads nothing and holds the connection open until the promise is kept. The future
    // is shared because a std::function needs a callable that can be copied, and a plain future
    // cannot be.
    LoopbackPeer peer([over = sent.get_future().share()](int) { over.wait(); });
    auto connected = TcpConnection::connect("127.0.0.1", peer.port(), Milliseconds(1000));
    ASSERT_TRUE(std::holds_alternative<TcpConnection>(connected));
    // 64 << 20 is 67,108,864 bytes. Round brackets matter: they ask for that many bytes of 0x55,
    // while braces would list elements.
    const ByteArray flood(64 << 20, 0x55);  // more than the two sockets' buffers hold
    const auto result = std::get<TcpConnection>(connected).send(flood, Milliseconds(200));
    // Lets the script go before the checks, as a failing ASSERT leaves the test at once and the
    // script would still be waiting.
    sent.set_value();
    ASSERT_TRUE(std::holds_alternative<NetProblem>(result));
    EXPECT_EQ(std::get<NetProblem>(result).fault, NetFault::TimedOut);
    EXPECT_EQ(std::get<NetProblem>(result).text, "the far end takes no more bytes");
}
