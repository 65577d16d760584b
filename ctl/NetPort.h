// A --port that names a module behind the network (tcp://, modbus-tcp://): connected, or why not in
// words that say what to check.
#pragma once
#include <memory>
#include <string>
#include <variant>

#include "Options.h"
#include "client/NetAddress.h"
#include "client/StreamTransport.h"

namespace ctl {

std::variant<std::unique_ptr<client::Transport>, std::string> OpenNetPort(
    const Options& o, const client::NetAddress& address, const client::LineSettings& line,
    const client::StreamTransport::FrameTrace& trace);

}  // namespace ctl
