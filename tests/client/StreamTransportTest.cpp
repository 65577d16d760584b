#include <gtest/gtest.h>

#include <map>

#include "client/StreamTransport.h"

using namespace client;
using namespace std::chrono_literals;
using Micros = std::chrono::microseconds;

namespace {
// A byte stream on fake time. The far end's bytes arrive one character time apart; a frame sent takes
// its time on the line, and the far end then says what it puts on the line and when.
class ScriptedLine final : public StreamTransport {
  public:
    struct Piece {
        Micros after;  // from the end of the request, or of the piece before
        ByteArray bytes;
        bool together = false;  // handed on at once when the last has come (an adapter's chunk)
    };
    using FarEnd = std::function<std::vector<Piece>(const ByteArray& request)>;

    ScriptedLine(FarEnd farEnd, LineSettings line) : farEnd_(std::move(farEnd)) { line_ = line; }
    bool setLine(const LineSettings& line) override {
        line_ = line;
        return true;
    }

    struct Sent {
        Micros at;
        ByteArray frame;
    };
    std::vector<Sent> sent;
    int reads = 0;   // the device's reads that gave bytes
    int pauses = 0;  // waits for bytes to be due, each a wake-up on a real line
    Micros clock() const { return now_; }
    // When the last byte before `at` arrived.
    Micros lastArrivalBefore(Micros at) const {
        Micros last{0};
        for (const Micros when : arrivals_)
            if (when < at) last = std::max(last, when);
        return last;
    }

  protected:
    bool send(const ByteArray& frame) override {
        sent.push_back({now_, frame});
        now_ += character() * static_cast<long>(frame.size());
        Micros at = now_;
        for (const Piece& piece : farEnd_(frame)) {
            at += piece.after;
            const Micros chunkAt = at + character() * static_cast<long>(piece.bytes.size());
            for (std::uint8_t byte : piece.bytes) {
                at += character();
                arriving_.emplace(piece.together ? chunkAt : at, byte);
                arrivals_.push_back(piece.together ? chunkAt : at);
            }
        }
        return true;
    }
    ByteArray receiveUpTo(std::size_t most, Micros wait) override {
        if (arriving_.empty() || arriving_.begin()->first > now_ + wait) {
            now_ += wait;
            return {};
        }
        now_ = std::max(now_, arriving_.begin()->first);
        ByteArray bytes;
        while (bytes.size() < most && !arriving_.empty() && arriving_.begin()->first <= now_) {
            bytes.push_back(arriving_.begin()->second);
            arriving_.erase(arriving_.begin());
        }
        if (!bytes.empty()) ++reads;
        return bytes;
    }
    Micros now() const override { return now_; }
    void pauseUntil(Micros at) override {
        if (at > now_) ++pauses;
        now_ = std::max(now_, at);
    }

  private:
    Micros character() const { return Micros(static_cast<long>(CharacterMicros(line_))); }

    FarEnd farEnd_;
    std::multimap<Micros, std::uint8_t> arriving_;
    std::vector<Micros> arrivals_;  // of every byte, read or not
    Micros now_{1'000'000};
};

constexpr std::uint8_t Station = 1;

// A module whose registers each hold their own address: a reply tells which request it answers.
ByteArray replyTo(const ByteArray& frame, std::uint8_t station = Station) {
    const auto request = modbus::decodeRequest(frame);
    if (request->function != modbus::Function::ReadHoldingRegisters) return frame;
    ByteArray reply{station, 0x03, static_cast<std::uint8_t>(2 * request->count)};
    for (std::uint16_t r = 0; r < request->count; ++r) {
        const auto value = static_cast<std::uint16_t>(request->address + r);
        reply.push_back(static_cast<std::uint8_t>(value >> 8));
        reply.push_back(static_cast<std::uint8_t>(value));
    }
    return modbus::WithCheck(reply);
}

modbus::Values valuesOf(const modbus::Request& request) {
    std::vector<std::uint16_t> registers;
    for (std::uint16_t r = 0; r < request.count; ++r) registers.push_back(request.address + r);
    return {Station, registers};
}

const modbus::Request ModuleTemperature = modbus::Read(Station, 0x0030, 1);
const modbus::Request StopBitsRead = modbus::Read(Station, 0x0105, 1);
const modbus::Request Temperatures = modbus::Read(Station, 0x0028, 8);
}  // namespace

TEST(QuietBeforeRequest, IsThreeAndAHalfCharactersUpTo19200AndFixedAbove) {
    EXPECT_EQ(QuietBeforeRequest({1200}), Micros(29167));
    EXPECT_EQ(QuietBeforeRequest({9600}), Micros(3646));
    EXPECT_EQ(QuietBeforeRequest({9600, Parity::Even, client::StopBits::Two}), Micros(4375));
    EXPECT_EQ(QuietBeforeRequest({19200}), Micros(1823));
    EXPECT_EQ(QuietBeforeRequest({38400}), Micros(1750));
    EXPECT_EQ(QuietBeforeRequest({115200}), Micros(1750));
}

// A module that sends its reply twice, 3 ms apart: the repeat must not answer the next request.
TEST(StreamTransport, ARepeatedReplyIsDroppedInTheSilenceBeforeTheNextRequest) {
    for (const int baud : {1200, 4800, 9600}) {
        ScriptedLine line(
            [](const ByteArray& request) {
                const ByteArray reply = replyTo(request);
                return std::vector<ScriptedLine::Piece>{{2ms, reply}, {3ms, reply}};
            },
            {baud});
        EXPECT_EQ(line.transact(ModuleTemperature, 500ms), Answer(valuesOf(ModuleTemperature))) << baud;
        EXPECT_EQ(line.transact(StopBitsRead, 500ms), Answer(valuesOf(StopBitsRead))) << baud;
        const Micros second = line.sent.at(1).at;
        EXPECT_GE(second - line.lastArrivalBefore(second), QuietBeforeRequest({baud})) << baud;
    }
}

// Above 19200 bit/s the silence is shorter than the repeat's pause: a repeat of another length arrives
// after the next request went out, and is no reply to it.
TEST(StreamTransport, AFrameOfAnotherLengthStationOrFunctionIsDroppedAndTheReplyAwaited) {
    const struct {
        const char* name;
        ByteArray stray;
    } cases[] = {
        {"a repeat of another length", replyTo(modbus::encode(Temperatures))},
        {"another station", replyTo(modbus::encode(StopBitsRead), 7)},
        {"another function", modbus::encode(modbus::WriteSingle(Station, 0x0105, 1))},
    };
    for (const auto& c : cases) {
        ScriptedLine line(
            [&](const ByteArray& request) {
                return std::vector<ScriptedLine::Piece>{{0ms, c.stray}, {5ms, replyTo(request)}};
            },
            {38400});
        EXPECT_EQ(line.transact(StopBitsRead, 500ms), Answer(valuesOf(StopBitsRead))) << c.name;
    }
    // Alone, such a frame is still said for what it is.
    ScriptedLine alone(
        [](const ByteArray& request) {
            return std::vector<ScriptedLine::Piece>{{2ms, replyTo(request, 7)}};
        },
        {9600});
    EXPECT_EQ(alone.transact(StopBitsRead, 100ms), Answer(modbus::NotAReply::OtherStation));
}

TEST(StreamTransport, BytesThatCameWhileNobodyWaitedAreDropped) {
    int requests = 0;
    ScriptedLine line(
        [&](const ByteArray& request) {
            // The first reply is followed, 200 ms later, by a frame nobody asked for.
            std::vector<ScriptedLine::Piece> pieces{{2ms, replyTo(request)}};
            if (requests++ == 0) pieces.push_back({200ms, replyTo(modbus::encode(StopBitsRead))});
            return pieces;
        },
        {9600});
    EXPECT_EQ(line.transact(ModuleTemperature, 500ms), Answer(valuesOf(ModuleTemperature)));
    EXPECT_EQ(line.transact(StopBitsRead, 500ms), Answer(valuesOf(StopBitsRead)));
    EXPECT_EQ(line.transact(ModuleTemperature, 500ms), Answer(valuesOf(ModuleTemperature)));
}

namespace {
// An echo comes back as the request goes out: its last byte as the request's last has left.
Micros echoFrom(const ByteArray& request) {
    return -Micros(static_cast<long>(CharacterMicros({9600}) * static_cast<double>(request.size())));
}

struct EchoCase {
    const char* name;
    modbus::EchoMode mode;
    bool lineEchoes;
    modbus::Request request;
    bool echoSaid;
};

// Each request twice: the answer of each, and whether the echo was said (once).
void expectEcho(const EchoCase& c) {
    ScriptedLine line(
        [&](const ByteArray& request) {
            std::vector<ScriptedLine::Piece> pieces;
            if (c.lineEchoes) pieces.push_back({echoFrom(request), request});
            pieces.push_back({3ms, replyTo(request)});
            return pieces;
        },
        {9600});
    int said = 0;
    line.echo(c.mode, [&] { ++said; });
    // A single write's reply is its request.
    const Answer expected = c.request.function == modbus::Function::ReadHoldingRegisters
                                ? Answer(valuesOf(c.request))
                                : Answer(modbus::Values{Station, c.request.values});
    for (int round = 0; round < 2; ++round) EXPECT_EQ(line.transact(c.request, 500ms), expected) << c.name;
    EXPECT_EQ(said, c.echoSaid ? 1 : 0) << c.name;
}
}  // namespace

TEST(StreamTransport, TheEchoOfTheRequestIsDroppedAndSaidOnce) {
    using modbus::EchoMode;
    const auto write = modbus::WriteSingle(Station, 0x0105, 1);
    const EchoCase cases[] = {
        {"auto, echoing, read", EchoMode::Auto, true, Temperatures, true},
        {"auto, echoing, single write", EchoMode::Auto, true, write, true},
        {"auto, no echo, read", EchoMode::Auto, false, Temperatures, false},
        {"auto, no echo, single write", EchoMode::Auto, false, write, false},
        {"on, echoing, read", EchoMode::On, true, Temperatures, true},
        {"on, echoing, single write", EchoMode::On, true, write, true},
        {"off, no echo, read", EchoMode::Off, false, Temperatures, false},
    };
    for (const auto& c : cases) expectEcho(c);
}

TEST(StreamTransport, AnEchoThatDiffersIsACollisionNotAReply) {
    using modbus::EchoMode;
    const struct {
        const char* name;
        EchoMode mode;
        std::vector<bool> echoKept;  // per request: the echo as sent, or one byte of it changed
        std::vector<Answer> answers;
    } cases[] = {
        {"auto, after an echo was seen",
         EchoMode::Auto,
         {true, false, true},
         {valuesOf(Temperatures), modbus::NotAReply::Collision, valuesOf(Temperatures)}},
        {"on, from the first request", EchoMode::On, {false}, {modbus::NotAReply::Collision}},
    };
    for (const auto& c : cases) {
        std::size_t request = 0;
        ScriptedLine line(
            [&](const ByteArray& frame) {
                ByteArray echo = frame;
                if (!c.echoKept.at(request++)) echo[3] ^= 0x40;
                return std::vector<ScriptedLine::Piece>{{echoFrom(frame), echo}, {3ms, replyTo(frame)}};
            },
            {9600});
        line.echo(c.mode, {});
        for (const Answer& answer : c.answers)
            EXPECT_EQ(line.transact(Temperatures, 500ms), answer) << c.name;
    }
}

// Without the echo drop, an echoing line gives no reply that can be taken.
TEST(StreamTransport, WithTheEchoDropOffAnEchoingLineGivesNoValues) {
    ScriptedLine line(
        [](const ByteArray& frame) {
            return std::vector<ScriptedLine::Piece>{{echoFrom(frame), frame}, {3ms, replyTo(frame)}};
        },
        {9600});
    line.echo(modbus::EchoMode::Off, {});
    EXPECT_FALSE(std::holds_alternative<modbus::Values>(line.transact(Temperatures, 500ms)));
}

// A reply comes a character at a time: what is due of it is read in one go when its time on the line is
// over, not a byte at a time, and the reply is taken as its last byte is in. Where its station and
// function come together (an adapter's chunk), the rest asked for is read in one go: an exception too is
// taken as its last byte is in.
TEST(StreamTransport, AReplyIsReadInOneGoOnceItsRestIsDue) {
    const auto exception = [](const ByteArray&) { return modbus::WithCheck({Station, 0x83, 0x02}); };
    const auto registers = [](const ByteArray& r) { return replyTo(r); };
    const struct {
        const char* name;
        modbus::Request request;
        std::function<ByteArray(const ByteArray&)> reply;
        std::size_t together;  // first bytes handed on at once
        int pauses;
        Answer expected;
    } cases[] = {
        {"eight registers, 21 bytes", Temperatures, registers, 0, 2, valuesOf(Temperatures)},
        {"one register, 7 bytes", ModuleTemperature, registers, 0, 2, valuesOf(ModuleTemperature)},
        {"an exception, 5 bytes", StopBitsRead, exception, 0, 1, modbus::Exception{Station, 0x02}},
        {"eight registers, station and function together", Temperatures, registers, 2, 1,
         valuesOf(Temperatures)},
        {"an exception, station and function together", Temperatures, exception, 2, 1,
         modbus::Exception{Station, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine line(
            [&](const ByteArray& request) {
                const ByteArray reply = c.reply(request);
                const auto split = reply.begin() + static_cast<long>(c.together);
                return std::vector<ScriptedLine::Piece>{{2ms, ByteArray(reply.begin(), split), true},
                                                        {0ms, ByteArray(split, reply.end())}};
            },
            {9600});
        EXPECT_EQ(line.transact(c.request, 500ms), c.expected);  // the line found to have no echo
        line.reads = line.pauses = 0;
        EXPECT_EQ(line.transact(c.request, 500ms), c.expected);
        EXPECT_LE(line.reads, 3) << "the first bytes, the rest of the shortest reply, the rest of its length";
        EXPECT_LE(line.pauses, c.pauses);
        const Micros lastByte = line.lastArrivalBefore(Micros::max());
        EXPECT_LE(line.clock() - lastByte, Micros(static_cast<long>(CharacterMicros({9600}))));
    }
}

// Read in one go or not, a silence within a reply longer than the one that ends a frame ends it.
TEST(StreamTransport, ASilenceWithinAReplyStillEndsIt) {
    ScriptedLine line(
        [](const ByteArray& request) {
            const ByteArray reply = replyTo(request);
            return std::vector<ScriptedLine::Piece>{{2ms, ByteArray(reply.begin(), reply.begin() + 10)},
                                                    {100ms, ByteArray(reply.begin() + 10, reply.end())}};
        },
        {9600});
    EXPECT_FALSE(std::holds_alternative<modbus::Values>(line.transact(Temperatures, 500ms)));
}
