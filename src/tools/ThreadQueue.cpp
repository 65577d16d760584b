#include "tools/ThreadQueue.h"

#include <QCoreApplication>
#include <QEvent>

namespace tools {
namespace {
const auto WorkDue = static_cast<QEvent::Type>(QEvent::registerEventType());
}

void ThreadQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    QCoreApplication::postEvent(this, new QEvent(WorkDue));
}

// One event per work posted: each runs the oldest work still queued.
void ThreadQueue::customEvent(QEvent*) {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (work_.empty()) return;
        work = std::move(work_.front());
        work_.pop_front();
    }
    work();
}

}  // namespace tools
