#include "tools/ToolTask.h"

#include <QCoreApplication>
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

ToolTask::ToolTask(ToolLine& line, QObject* parent) : QObject(parent), line_(line) {}

ToolTask::~ToolTask() {
    if (!running()) return;
    closing_ = true;
    cancel();
    // The worker may wait for a request that the window's thread answers: serve it until the work has
    // returned; its last post wakes this loop.
    while (!returned_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    worker_.join();
}

bool ToolTask::start(Work work) {
    if (running()) return false;
    cancelled_ = false;
    returned_ = false;
    transport_.emplace(line_.transport(), cancelled_);
    clock_.emplace(line_.clock(), cancelled_);
    worker_ = std::thread([this, work = std::move(work)] {
        work(*this);
        returned_ = true;
        QMetaObject::invokeMethod(
            this, [this] { joinFinished(); }, Qt::QueuedConnection);
    });
    return true;
}

void ToolTask::cancel() { cancelled_ = true; }

void ToolTask::post(std::function<void()> update) {
    QMetaObject::invokeMethod(
        this,
        [this, update = std::move(update)] {
            if (!closing_) update();
        },
        Qt::QueuedConnection);
}

void ToolTask::joinFinished() {
    if (closing_) return;
    worker_.join();  // the work has returned: the thread is at its end
    emit finished(cancelled_);
}

}  // namespace tools
