// Work handed to the thread an object lives on, run there in the order posted. The work waits in a queue
// under a mutex of its own; Qt's event queue only wakes the receiver, and the event carries nothing. So
// what a worker wrote before it posted is seen by the work, also by ThreadSanitizer, which does not see
// inside Qt's own queue. Work still queued goes with the queue, unrun.
#pragma once
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace tools {

class ThreadQueue final : public QObject {
  public:
    // Callable from any thread.
    void post(std::function<void()> work);

  protected:
    void customEvent(QEvent* event) override;

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

}  // namespace tools
