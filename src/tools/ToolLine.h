// The main window's line as the tool dialogs use it. The dialogs run the core's blocking operations
// (scan, apply, calibration) in a worker thread on a `transport()`, which queues each request behind the
// panels' on the window's port and never blocks the window; everything else is called on the window's
// thread.
#pragma once
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "client/Clock.h"
#include "client/Transport.h"
#include "commission/Apply.h"

namespace tools {

class ToolLine {
  public:
    virtual ~ToolLine() = default;

    // Why no tool can use the line now ("串口未打开", a search runs); nothing when one can.
    virtual std::optional<std::string> unavailable() const = 0;
    // The window's open port by name ("COM3") and the device behind it ("/dev/ttyUSB0", "" if none).
    virtual std::string portName() const = 0;
    virtual std::string deviceName() const = 0;
    // The line settings of the open port and the station in Slaveaddr.
    virtual commission::Address address() const = 0;

    // For a worker thread: requests on the window's port, and the clock to wait by. setLine changes the
    // open port's settings; a task that changed them sets them back, or calls use() on where it ended.
    // Each call waits for the window's thread to serve it, unless `stop` is requested: then it returns
    // at once, unanswered (a Timeout, or false).
    virtual std::unique_ptr<client::Transport> transport(std::stop_token stop) = 0;
    virtual client::Clock& clock() = 0;

    // Makes the window talk to the module at `at`: its rate, parity and stop bits in the port panel (the
    // port reopened at them) and its station in Slaveaddr.
    virtual void use(const commission::Address& at) = 0;
};

}  // namespace tools
