// The main window's line over a fake bus, served as the window serves it: a worker's request is handed
// to the test's thread, the window's, and answered there, so a dialog that blocks that thread while its
// task waits hangs its test. Requests can be held unanswered, to catch a task in the middle of its work.
// A worker whose stop is requested stops waiting at once, as on the window's line.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "client/FakeBus.h"
#include "tools/ThreadQueue.h"
#include "tools/ToolLine.h"

class FakeToolLine final : public tools::ToolLine {
  public:
    FakeToolLine();

    std::optional<std::string> unavailable() const override { return why; }
    std::string portName() const override { return "COM3"; }
    std::string deviceName() const override { return "/dev/ttyUSB0"; }
    commission::Address address() const override { return window; }
    std::unique_ptr<client::Transport> transport(std::stop_token stop) override;
    client::Clock& clock() override { return clock_; }
    // As the window: its port panel and Slaveaddr take the address.
    void use(const commission::Address& at) override {
        used.push_back(at);
        window = at;
    }

    // Holds every request from the `n`th (from 0) on, unanswered until release().
    void holdFrom(int n) { holdFrom_ = n; }
    // Answers the held requests and holds no more.
    void release();
    std::size_t held() const { return held_.size(); }

    FakeClock fakeClock;
    FakeBus bus{fakeClock};
    std::optional<std::string> why;  // unavailable() while set
    commission::Address window;      // the port panel's settings and Slaveaddr
    std::vector<commission::Address> used;
    std::vector<client::LineSettings> linesSet;  // by the tasks, in order

  private:
    // A worker's call and its answer, shared by the worker and the window's thread.
    template <class T>
    struct Call {
        std::mutex mutex;
        std::condition_variable_any answered;
        std::optional<T> answer;
        void set(T value) {
            std::lock_guard lock(mutex);
            answer = std::move(value);
            answered.notify_all();
        }
        std::optional<T> wait(const std::stop_token& stop) {
            std::unique_lock lock(mutex);
            answered.wait(lock, stop, [this] { return answer.has_value(); });
            return answer;
        }
    };
    struct Pending {
        modbus::Request request;
        client::Milliseconds wait;
        std::shared_ptr<Call<client::Answer>> call;
    };

    // What a worker thread sees: each call is made on the window's thread and waited for.
    class WorkerTransport final : public client::Transport {
      public:
        WorkerTransport(FakeToolLine& line, std::stop_token stop) : line_(line), stop_(std::move(stop)) {}
        bool setLine(const client::LineSettings& line) override;
        client::Answer transact(const modbus::Request& request, client::Milliseconds wait) override;

      private:
        FakeToolLine& line_;
        std::stop_token stop_;
    };

    class LockedClock final : public client::Clock {
      public:
        explicit LockedClock(FakeToolLine& line) : line_(line) {}
        client::Milliseconds now() const override;
        std::chrono::system_clock::time_point wallTime() const override;
        void sleepFor(client::Milliseconds duration) override;

      private:
        FakeToolLine& line_;
    };

    void serve(const Pending& pending);
    void answer(const Pending& pending);

    mutable std::mutex busy_;  // the bus and its clock, between the worker's pauses and the requests
    FakeClientClock clientClock_{fakeClock};
    LockedClock clock_{*this};
    std::optional<int> holdFrom_;
    int arrived_ = 0;
    std::vector<Pending> held_;
    tools::ThreadQueue windowThread_;
};
