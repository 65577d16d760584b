#include "tools/ToolTask.h"

#include <algorithm>

namespace tools {

client::Answer CancellableTransport::transact(const modbus::Request& request, client::Milliseconds wait) {
    if (cancelled_) return client::Timeout{};
    return line_.transact(request, wait);
}

void CancellableClock::sleepFor(client::Milliseconds duration) {
    const client::Milliseconds until = clock_.now() + duration;
    for (auto left = duration; left > client::Milliseconds::zero() && !cancelled_;
         left = until - clock_.now())
        clock_.sleepFor(std::min(left, Slice));
}

ToolTask::ToolTask(ToolLine& line) : line_(line) {}

// The worker waits at most a pause's slice once cancelled and stopped. What it posted is still queued,
// and goes with the queue.
ToolTask::~ToolTask() {
    if (!running()) return;
    cancel();
    stop_.request_stop();
    worker_.join();
}

bool ToolTask::start(Work work) {
    if (running()) return false;
    cancelled_ = false;
    stop_ = {};
    lineTransport_ = line_.transport(stop_.get_token());
    transport_.emplace(*lineTransport_, cancelled_);
    clock_.emplace(line_.clock(), cancelled_);
    worker_ = std::thread([this, work = std::move(work)] {
        work(*this);
        windowThread_.post([this] { joinFinished(); });
    });
    return true;
}

void ToolTask::cancel() { cancelled_ = true; }

void ToolTask::post(std::function<void()> update) { windowThread_.post(std::move(update)); }

void ToolTask::joinFinished() {
    worker_.join();  // the work has returned: the thread is at its end
    emit finished(cancelled_);
}

}  // namespace tools
