// The main window's line for the tool dialogs: each request of a worker thread is handed to the window's
// thread, queued on the shared line behind the panels', and its answer handed back, so that the window
// never waits for a module. close() releases every worker still waiting (their requests answer with
// silence) and refuses what comes after: the window closes it before it lets the dialogs go. A request
// made on the window's thread would wait for itself: it is a programming error and ends the program.
#pragma once
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "client/SystemClock.h"
#include "link/SharedLine.h"
#include "tools/ThreadQueue.h"
#include "tools/ToolLine.h"

namespace tools {

class WindowLine final : public ToolLine {
  public:
    // What the line takes from the main window; called on the window's thread.
    struct Window {
        std::function<std::optional<std::string>()> unavailable;
        std::function<std::string()> portName;
        std::function<std::string()> deviceName;
        std::function<commission::Address()> address;
        // Applies line settings to the open port; false when it does not take them.
        std::function<bool(const client::LineSettings&)> setLine;
        std::function<void(const commission::Address&)> use;
    };

    // Made on the window's thread, whose event loop serves the workers' requests.
    WindowLine(SharedLine& line, Window window);
    ~WindowLine() override;

    void close();

    std::optional<std::string> unavailable() const override { return window_.unavailable(); }
    std::string portName() const override { return window_.portName(); }
    std::string deviceName() const override { return window_.deviceName(); }
    commission::Address address() const override { return window_.address(); }
    std::unique_ptr<client::Transport> transport(std::stop_token stop) override;
    client::Clock& clock() override { return clock_; }
    void use(const commission::Address& at) override { window_.use(at); }

  private:
    // Whether the line has been closed, shared with the workers' waits.
    struct Gate {
        std::mutex mutex;
        std::condition_variable_any changed;
        bool closed = false;
    };
    class Bridge final : public client::Transport {
      public:
        Bridge(WindowLine& owner, std::stop_token stop) : owner_(owner), stop_(std::move(stop)) {}
        bool setLine(const client::LineSettings& line) override;
        client::Answer transact(const modbus::Request& request, client::Milliseconds wait) override;

      private:
        WindowLine& owner_;
        std::stop_token stop_;
    };
    // Runs `work` on the window's thread; it calls `answer` once, now or later. Waits for the answer;
    // nothing when the line is closed or `stop` is requested first.
    template <class T>
    std::optional<T> onWindow(const std::stop_token& stop,
                              std::function<void(std::function<void(T)> answer)> work);

    SharedLine& line_;
    Window window_;
    client::SystemClock clock_;
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    ThreadQueue windowThread_;  // the work handed over; what is pending goes with it
};

}  // namespace tools
