// Modbus RTU over a byte stream (a serial device, a connection to a serial device server), with the
// line's rules in one place for every such transport. Before a request: 3.5 characters of silence after
// the last byte on the line (QuietBeforeRequest), what came meanwhile dropped. After it: the request's
// echo dropped where the line echoes (EchoFilter), an echo that differs answered as a collision; the
// reply ends as soon as its length has come, or after the silence between frames, and what is still
// due of it is read in one go once its time on the line is over; a frame that answers another station
// or function, or has another length, is no reply to the request: it is dropped and the wait goes on.
// A device that has gone ends the transaction with client::DeviceGone, unless the device says
// otherwise (a connection lost).
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "client/Transport.h"
#include "protocol/Echo.h"

namespace client {

class StreamTransport : public Transport {
  public:
    enum class Direction { Sent, Echoed, Received };
    using FrameTrace = std::function<void(Direction, const ByteArray&)>;

    Answer transact(const modbus::Request& request, Milliseconds wait) final;

    // Every frame sent, echoed and received, as it goes.
    void trace(FrameTrace trace) { trace_ = std::move(trace); }
    // How to treat the line's echo; `firstSeen` is called when an echo is first dropped.
    void echo(modbus::EchoMode mode, std::function<void()> firstSeen);

  protected:
    using Micros = std::chrono::microseconds;

    // Hands the frame to the device; false when it did not take it in time.
    virtual bool send(const ByteArray& frame) = 0;
    // Up to `most` bytes, waiting up to `wait` for the first of them; none when none came.
    virtual ByteArray receiveUpTo(std::size_t most, Micros wait) = 0;
    // Steady time.
    virtual Micros now() const;
    // Waits, reading nothing, until `at` of now()'s time.
    virtual void pauseUntil(Micros at);
    // Makes the device ready for a request (a connection that broke made again); false, `gone_` set,
    // when it cannot be.
    virtual bool prepare() { return true; }
    // What a transaction gives whose device went away, `why`: DeviceGone is thrown, for whoever opens
    // the device again.
    virtual Answer wentAway(const std::string& why);

    LineSettings line_;
    // What the path to the line adds to a round trip (a network's): added to every wait.
    Milliseconds latency_{0};
    // Set by the device on an I/O error, a hang-up or the end of the file: the device has gone, why.
    std::string gone_;

  private:
    Answer exchange(const modbus::Request& request, Milliseconds wait);
    void awaitQuiet(Micros most);
    // The request's echo taken off what comes first; what follows it, or a verdict on the echo.
    struct AfterEcho {
        modbus::EchoFilter::Seen seen;
        ByteArray rest;
    };
    AfterEcho takeEcho(const ByteArray& sent, Micros firstByteBy);
    Answer receiveReply(const modbus::Request& request, ByteArray head, Micros firstByteBy);
    ByteArray receiveFrame(ByteArray head, Micros firstByteBy, const modbus::Request& request);
    ByteArray receive(std::size_t most, Micros until);
    Micros charactersTime(std::size_t characters) const;
    Micros frameGap() const;
    void traced(Direction direction, const ByteArray& frame) const;

    FrameTrace trace_;
    modbus::EchoFilter echo_;
    std::function<void()> echoSeen_;
    std::optional<Micros> lastByteAt_;
};

}  // namespace client
