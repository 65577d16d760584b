// A --port that names a module behind the network (tcp://, modbus-tcp://): connected, or why not in
// words that say what to check.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "Options.h"
#include "client/NetAddress.h"
#include "client/StreamTransport.h"

namespace ctl {

// What a byte stream is given of the options as it opens: its trace, its echo.
using StreamSetup = std::function<void(client::StreamTransport&)>;

// RTU over TCP is a byte stream as a serial device is, and is set up by `setUp` as one; a gateway's
// frames are traced by `trace`.
std::variant<std::unique_ptr<client::Transport>, std::string> OpenNetPort(
    const Options& o, const client::NetAddress& address, const client::LineSettings& line,
    const client::StreamTransport::FrameTrace& trace, const StreamSetup& setUp);

}  // namespace ctl
