#include "client/Reopening.h"

#include <algorithm>

namespace client {

ReopeningTransport::ReopeningTransport(std::unique_ptr<Transport> open, const LineSettings& line,
                                       Opener reopen, Clock& clock, Notices notices)
    : device_(std::move(open)),
      line_(line),
      reopen_(std::move(reopen)),
      clock_(clock),
      notices_(std::move(notices)) {}

bool ReopeningTransport::setLine(const LineSettings& line) {
    if (device_ && !device_->setLine(line)) return false;
    line_ = line;
    return true;
}

Answer ReopeningTransport::transact(const modbus::Request& request, Milliseconds wait) {
    const Milliseconds deadline = clock_.now() + wait;
    if (!device_ && !reopenBefore(deadline)) return Timeout{};
    try {
        return device_->transact(request, wait);
    } catch (const DeviceGone& gone) {
        device_.reset();
        notices_.gone(gone.what());
        nextTry_ = clock_.now() + RetryEvery;
        reopenBefore(deadline);
        return Timeout{};
    }
}

bool ReopeningTransport::reopenBefore(Milliseconds deadline) {
    for (;;) {
        const Milliseconds now = clock_.now();
        if (now >= nextTry_) {
            nextTry_ = now + RetryEvery;
            auto opened = reopen_(line_);
            if (auto* device = std::get_if<std::unique_ptr<Transport>>(&opened)) {
                device_ = std::move(*device);
                notices_.back();
                return true;
            }
        }
        if (now >= deadline) return false;
        clock_.sleepFor(std::min(nextTry_, deadline) - now);
    }
}

}  // namespace client
