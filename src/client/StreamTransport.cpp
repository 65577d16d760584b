#include "client/StreamTransport.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "client/Reopening.h"
#include "protocol/LineWaits.h"

namespace client {
namespace {
using Seen = modbus::EchoFilter::Seen;
using Micros = std::chrono::microseconds;

// How long a module may take to begin its reply once an echoed request has ended.
constexpr Micros EchoTurnaround{20'000};
// Bytes read at a time while waiting for the line to be quiet.
constexpr std::size_t DropChunk = 256;

// A frame that answers another station, another function, or has another length was meant for another
// request (a reply repeated, another master's): the reply to this one may still come.
bool meantForAnother(const Answer& answer) {
    const auto* why = std::get_if<modbus::NotAReply>(&answer);
    return why && (*why == modbus::NotAReply::OtherStation || *why == modbus::NotAReply::OtherFunction ||
                   *why == modbus::NotAReply::ByteCountMismatch);
}
}  // namespace

Micros StreamTransport::now() const {
    return std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now().time_since_epoch());
}

void StreamTransport::echo(modbus::EchoMode mode, std::function<void()> firstSeen) {
    echo_ = modbus::EchoFilter(mode);
    echoSeen_ = std::move(firstSeen);
}

void StreamTransport::pauseUntil(Micros at) { std::this_thread::sleep_for(at - now()); }

Answer StreamTransport::wentAway(const std::string& why) { throw DeviceGone(why); }

Answer StreamTransport::transact(const modbus::Request& request, Milliseconds wait) {
    const Answer answer = prepare() ? exchange(request, wait + latency_) : Answer(Timeout{});
    if (gone_.empty()) return answer;
    return wentAway(std::exchange(gone_, {}));
}

Answer StreamTransport::exchange(const modbus::Request& request, Milliseconds wait) {
    awaitQuiet(wait);
    const ByteArray frame = modbus::encode(request);
    traced(Direction::Sent, frame);
    send(frame);
    const Micros firstByteBy = now() + OnTheLine(line_, static_cast<double>(frame.size())) + wait;
    AfterEcho afterEcho = takeEcho(frame, firstByteBy);
    if (echo_.note(afterEcho.seen) && echoSeen_) echoSeen_();
    switch (afterEcho.seen) {
        case Seen::Differs:
            traced(Direction::Received, afterEcho.rest);
            return modbus::NotAReply::Collision;
        case Seen::Echo:
            traced(Direction::Echoed, frame);
            return receiveReply(request, std::move(afterEcho.rest), now() + wait);
        default:
            break;
    }
    const Answer answer = receiveReply(request, std::move(afterEcho.rest), firstByteBy);
    // A single write's reply is a copy of its request, and so is its echo: it tells nothing.
    const bool tells = request.function != modbus::Function::WriteSingleRegister;
    if (tells &&
        (std::holds_alternative<modbus::Values>(answer) || std::holds_alternative<modbus::Exception>(answer)))
        echo_.replyWithoutEcho();
    return answer;
}

// Bytes that arrive meanwhile are the end of something else: the silence is counted from the last. A
// byte is seen once its last bit is in, so one whose start came within the silence shows a character
// later: that long is waited on top.
void StreamTransport::awaitQuiet(Micros most) {
    const Micros quiet = QuietBeforeRequest(line_) + charactersTime(1);
    const Micros giveUpAt = now() + most;
    for (;;) {
        const Micros left = lastByteAt_ ? std::max(Micros(0), *lastByteAt_ + quiet - now()) : Micros(0);
        if (receiveUpTo(DropChunk, left).empty()) return;
        lastByteAt_ = now();
        if (*lastByteAt_ >= giveUpAt) return;  // a far end that never stops: the request goes out anyway
    }
}

StreamTransport::AfterEcho StreamTransport::takeEcho(const ByteArray& sent, Micros firstByteBy) {
    ByteArray got;
    Micros until = firstByteBy;
    for (;;) {
        const Seen seen = echo_.look(sent, got, false);
        if (seen == Seen::Waiting) {
            const bool whole = got.size() >= sent.size();
            const ByteArray more = receive(whole ? 1 : sent.size() - got.size(), until);
            if (!more.empty()) {
                got.insert(got.end(), more.begin(), more.end());
                until = now() + frameGap() + (got.size() >= sent.size() ? EchoTurnaround : Micros(0));
                continue;
            }
            return {echo_.look(sent, got, true), std::move(got)};
        }
        if (seen == Seen::Echo) got.erase(got.begin(), got.begin() + static_cast<long>(sent.size()));
        return {seen, std::move(got)};
    }
}

Answer StreamTransport::receiveReply(const modbus::Request& request, ByteArray head, Micros firstByteBy) {
    std::optional<Answer> stray;
    for (;;) {
        const ByteArray frame = receiveFrame(std::move(head), firstByteBy, request);
        head.clear();
        if (frame.empty()) return stray ? *stray : Answer(Timeout{});
        traced(Direction::Received, frame);
        const Answer answer = AnswerOf(request, frame);
        if (!meantForAnother(answer)) return answer;
        stray = answer;
        firstByteBy = std::max(firstByteBy, now() + frameGap());
    }
}

// Once the line has been read empty, the rest of the reply comes a character at a time: it is read in
// one go when its time on the line is over, and the silence that ends the frame is counted from then;
// what is still missing at that time (a line a little behind) is read as it comes. Bytes that came
// faster than the line (held back by an adapter, a network) are read as they are. A reply that shows
// the request's function but not yet its byte count is paced to the length asked for: one pause
// instead of one for the count and one for the values, and an exception is still seen at its end.
ByteArray StreamTransport::receiveFrame(ByteArray reply, Micros firstByteBy, const modbus::Request& request) {
    const std::size_t askedFor = modbus::ReplyLengthAskedFor(request);
    Micros until = reply.empty() ? firstByteBy : now() + frameGap();
    std::optional<Micros> pacedFrom;  // when the line was read empty
    std::size_t pacedBytes = 0;       // the bytes due since then
    for (;;) {
        const auto length = modbus::ReplyLength(reply);
        if (length && reply.size() >= *length) {
            reply.resize(*length);  // what follows the reply is not taken
            return reply;
        }
        // What is still due: the rest of its length, else of the shortest reply (an exception's), else a
        // byte.
        const std::size_t due =
            std::max(length.value_or(modbus::ExceptionLength), reply.size() + 1) - reply.size();
        const bool paused = pacedFrom.has_value();
        if (paused) {
            const bool countToCome = !length && reply.size() > 1 &&
                                     reply[1] == static_cast<std::uint8_t>(request.function) &&
                                     askedFor > reply.size();
            const std::size_t pacedTo = pacedBytes + std::max(due, countToCome ? askedFor - reply.size() : 0);
            pacedBytes += due;
            pauseUntil(*pacedFrom + charactersTime(pacedTo));
            until = std::max(until, now() + frameGap());
        }
        const ByteArray bytes = receive(due, until);
        if (bytes.empty()) return reply;
        reply.insert(reply.end(), bytes.begin(), bytes.end());
        if (bytes.size() < due) {
            pacedFrom = paused ? std::nullopt : std::optional(now());
            pacedBytes = 0;
        }
        until = now() + frameGap();
    }
}

// Bytes already there are taken even when the time is up.
ByteArray StreamTransport::receive(std::size_t most, Micros until) {
    ByteArray bytes = receiveUpTo(most, std::max(Micros(0), until - now()));
    if (!bytes.empty()) lastByteAt_ = now();
    return bytes;
}

Micros StreamTransport::charactersTime(std::size_t characters) const {
    return Micros(static_cast<long>(std::ceil(CharacterMicros(line_) * static_cast<double>(characters))));
}

Micros StreamTransport::frameGap() const { return InterFrameSilence(line_) + Waits.deliverySlack + latency_; }

void StreamTransport::traced(Direction direction, const ByteArray& frame) const {
    if (trace_ && !frame.empty()) trace_(direction, frame);
}

}  // namespace client
