// The client's transport on a serial port (QtSerialPort): the reply ends as soon as its length has
// come, never after a fixed settle; bytes that stop early end it after the silence between frames.
#pragma once
#include <QSerialPort>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "client/Transport.h"

namespace ctl {

enum class Direction { Sent, Received };
using FrameTrace = std::function<void(Direction, const ByteArray&)>;

class SerialTransport final : public client::Transport {
  public:
    // Opens `device` at `line`, input cleared; or says why it did not open.
    static std::variant<std::unique_ptr<SerialTransport>, std::string> open(const std::string& device,
                                                                            const client::LineSettings& line);

    bool setLine(const client::LineSettings& line) override;
    client::Answer transact(const modbus::Request& request, client::Milliseconds wait) override;

    // Every frame sent and every reply taken, as it goes.
    void trace(FrameTrace trace) { trace_ = std::move(trace); }

  private:
    SerialTransport() = default;
    ByteArray receive(client::Milliseconds firstByteWait);

    QSerialPort port_;
    client::LineSettings line_;
    FrameTrace trace_;
};

}  // namespace ctl
