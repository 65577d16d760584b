// The client's transport on a serial port: the reply ends as soon as its length has come, never after a
// fixed settle; bytes that stop early end it after the silence between frames. A device that has gone
// ends the transaction with client::DeviceGone. On Linux the device is
// driven through termios directly (PosixSerialTransport.cpp), elsewhere through QtSerialPort
// (QtSerialTransport.cpp).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "client/Transport.h"

namespace ctl {

enum class Direction { Sent, Received };
using FrameTrace = std::function<void(Direction, const ByteArray&)>;

class SerialTransport : public client::Transport {
  public:
    // Opens `device` at `line`, input cleared; or says why it did not open.
    static std::variant<std::unique_ptr<SerialTransport>, std::string> open(const std::string& device,
                                                                            const client::LineSettings& line);

    client::Answer transact(const modbus::Request& request, client::Milliseconds wait) final;

    // Every frame sent and every reply taken, as it goes.
    void trace(FrameTrace trace) { trace_ = std::move(trace); }

  protected:
    // Drops whatever came before a request.
    virtual void discardInput() = 0;
    // Hands the frame to the driver; false when it did not take it in time.
    virtual bool send(const ByteArray& frame) = 0;
    // Up to `most` bytes, waiting up to `wait` for the first of them; none when none came.
    virtual ByteArray receiveUpTo(std::size_t most, client::Milliseconds wait) = 0;

    client::LineSettings line_;
    // Set by the driver on an I/O error, a hang-up or the end of the file: the device has gone, why.
    std::string gone_;

  private:
    ByteArray receive(client::Milliseconds firstByteWait);

    FrameTrace trace_;
};

}  // namespace ctl
