// A transport that outlives its device. When the device goes away (a USB adapter unplugged or
// re-enumerated, the pseudo-terminal of a gateway restarted) it says so, opens the same device with the
// same line settings every 0.5 s and says when it is back. Meanwhile a request waits out its reply time
// and meets silence, so that a watch's timeout lines keep the pace they have on a silent line.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "client/Clock.h"
#include "client/Transport.h"

namespace client {

// Thrown by a transport whose device has gone: an I/O error, a hang-up, or the end of a file where a
// serial line has none. What it says is why.
struct DeviceGone : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReopeningTransport final : public Transport {
  public:
    // The device open at `line`, or why it did not open.
    using Opener = std::function<std::variant<std::unique_ptr<Transport>, std::string>(const LineSettings&)>;
    // What it says: the device went away (and why), and it is back.
    struct Notices {
        std::function<void(const std::string& why)> gone;
        std::function<void()> back;
    };

    static constexpr Milliseconds RetryEvery{500};

    ReopeningTransport(std::unique_ptr<Transport> open, const LineSettings& line, Opener reopen, Clock& clock,
                       Notices notices);

    bool setLine(const LineSettings& line) override;
    Answer transact(const modbus::Request& request, Milliseconds wait) override;

  private:
    // Tries to open the device every RetryEvery until `deadline`; true once it is open.
    bool reopenBefore(Milliseconds deadline);

    std::unique_ptr<Transport> device_;
    LineSettings line_;
    Opener reopen_;
    Clock& clock_;
    Notices notices_;
    Milliseconds nextTry_{0};
};

}  // namespace client
