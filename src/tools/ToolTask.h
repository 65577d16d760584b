// Runs one of the core's blocking operations (scan, apply, calibration) on a worker thread over the
// window's line, hands what it finds to the window's thread, and stops it on request: once cancelled, the
// line it sees sends nothing more (a request comes back as a Timeout) and a pause ends at once, so the
// operation runs out within the one request already on the line. A task that goes does not wait for that
// request: its worker stops waiting for the window's thread, and the task joins it without serving events.
#pragma once
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "tools/ThreadQueue.h"
#include "tools/ToolLine.h"

namespace tools {

// The window's transport as a cancelled task sees it: requests come back unsent as a Timeout. Line
// settings still go through, so that a task can set the line back on its way out.
class CancellableTransport final : public client::Transport {
  public:
    CancellableTransport(client::Transport& line, const std::atomic<bool>& cancelled)
        : line_(line), cancelled_(cancelled) {}
    bool setLine(const client::LineSettings& line) override { return line_.setLine(line); }
    client::Answer transact(const modbus::Request& request, client::Milliseconds wait) override;

  private:
    client::Transport& line_;
    const std::atomic<bool>& cancelled_;
};

// The window's clock with pauses that end as soon as the task is cancelled.
class CancellableClock final : public client::Clock {
  public:
    // A pause is slept in slices of this much, asking after each one.
    static constexpr client::Milliseconds Slice{20};

    CancellableClock(client::Clock& clock, const std::atomic<bool>& cancelled)
        : clock_(clock), cancelled_(cancelled) {}
    client::Milliseconds now() const override { return clock_.now(); }
    std::chrono::system_clock::time_point wallTime() const override { return clock_.wallTime(); }
    void sleepFor(client::Milliseconds duration) override;

  private:
    client::Clock& clock_;
    const std::atomic<bool>& cancelled_;
};

class ToolTask final : public QObject {
    Q_OBJECT
  public:
    // The work, on the worker thread; it reaches the line only through the task.
    using Work = std::function<void(ToolTask& task)>;

    explicit ToolTask(ToolLine& line);
    // Cancels a running task, ends its wait for the window's thread and joins it; nothing it posted runs.
    ~ToolTask() override;

    // Starts `work` on the line's transport and clock as they are now, unless a task runs already.
    bool start(Work work);
    void cancel();
    bool running() const { return worker_.joinable(); }

    // For the work on its thread.
    bool cancelled() const { return cancelled_; }
    client::Transport& transport() { return *transport_; }
    client::Clock& clock() { return *clock_; }
    // Runs `update` on the window's thread, in the order posted, before `finished`.
    void post(std::function<void()> update);

  signals:
    // The work has returned; on the window's thread, after everything it posted.
    void finished(bool cancelled);

  private:
    void joinFinished();

    ToolLine& line_;
    std::atomic<bool> cancelled_ = false;
    std::stop_source stop_;  // the task goes: its waits for the window's thread end
    std::unique_ptr<client::Transport> lineTransport_;
    std::optional<CancellableTransport> transport_;
    std::optional<CancellableClock> clock_;
    ThreadQueue windowThread_;  // what the worker hands to the window's thread
    std::thread worker_;
};

}  // namespace tools
