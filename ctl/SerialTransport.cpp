/*
 * Runs one request and its reply over a device that a derived class drives through discardInput,
 * send and receiveUpTo. Stale input is dropped before sending, so late bytes of an earlier
 * exchange are not taken for this reply.
 */
#include "SerialTransport.h"

#include <algorithm>
#include <chrono>

#include "serial/LineWaits.h"

namespace ctl {
namespace {
using Clock = std::chrono::steady_clock;
using client::Milliseconds;
}  // namespace

client::Answer SerialTransport::transact(const modbus::Request& request, Milliseconds wait) {
    discardInput();
    const ByteArray frame = modbus::encode(request);
    if (trace_) trace_(Direction::Sent, frame);
    send(frame);
    // The frame's own time on the line is added to the wait: 8 bytes of 10 bits at 9600 bit/s take
    // about 8.3 ms.
    const ByteArray reply = receive(client::OnTheLine(line_, static_cast<double>(frame.size())) + wait);
    if (trace_ && !reply.empty()) trace_(Direction::Received, reply);
    return client::AnswerOf(request, reply);
}

ByteArray SerialTransport::receive(Milliseconds firstByteWait) {
    ByteArray reply;
    const Milliseconds gap = client::InterFrameSilence(line_) + Waits.deliverySlack;
    auto deadline = Clock::now() + firstByteWait;
    for (;;) {
        const auto length = client::ReplyLength(reply);
        if (length && reply.size() >= *length) break;
        // Bytes already there are taken even when the time is up.
        const auto left =
            std::max(Milliseconds(0), std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()));
        // Only the reply's own bytes: whatever follows it is not taken.
        const ByteArray bytes = receiveUpTo(length ? *length - reply.size() : 1, left);
        if (bytes.empty()) break;
        reply.insert(reply.end(), bytes.begin(), bytes.end());
        // Silence, not total time, ends a reply that has begun.
        deadline = Clock::now() + gap;
    }
    return reply;
}

}  // namespace ctl
