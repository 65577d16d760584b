// The trend's source on the main window's own port: at each beat it reads the eight channels and then the
// module's temperature from the station in Slaveaddr, through the line it shares with the panels. A beat
// that comes while the last is still on the line, or while a tool has the port at other settings, is
// skipped. Replies end at their length, not at the
// panels' settle delay; the values read also show in the panels' boxes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ModuleValues.h"
#include "client/Transport.h"
#include "link/SharedLine.h"
#include "platform/WindowTimer.h"
#include "protocol/Modbus.h"
#include "tools/TrendSource.h"

namespace tools {

class TrendPoller final : public TrendSource {
  public:
    // What the poller takes from the main window.
    struct Window {
        // Why the line cannot be polled now; nothing when it can.
        std::function<std::optional<std::string>()> unavailable;
        // The module to poll: the open port, its line settings and the station in Slaveaddr; nothing when
        // the box holds no station.
        std::function<std::optional<TrendModule>()> module;
        // Shows a read's reply in the panels' boxes, as the panel's own read of it would.
        std::function<void(const modbus::Request&, const ByteArray& reply)> showOnPanels;
        // Appends a line to the traffic monitor.
        std::function<void(const std::string&)> monitor;
        std::function<std::chrono::system_clock::time_point()> wallTime;
    };
    // The wait for a reply's first byte.
    static constexpr std::uint32_t ReplyWaitMs = 500;

    TrendPoller(SharedLine& line, std::unique_ptr<WindowTimer> beat, Window window);
    ~TrendPoller() override;

    // The longest a poll takes at `line`: each of its two requests with its reply and the silence after
    // it on the wire, rounded up to the port's polling ticks, at which a reply is taken, and one tick
    // more for where the beat falls between them; in whole tenths of a second.
    static client::Milliseconds ShortestInterval(const client::LineSettings& line);

    std::optional<std::string> unavailable() const override;
    std::optional<TrendModule> module() const override { return window_.module(); }
    client::Milliseconds shortestInterval() const override;
    void start(client::Milliseconds interval) override;
    void stop() override;
    bool running() const override { return beat_->enabled(); }
    void setMonitored(bool shown) override { monitored_ = shown; }

  private:
    struct Poll {
        TrendModule module;
        std::optional<client::PerChannel<client::Temperature>> channels;
    };
    void onBeat();
    using Registers = std::vector<std::uint16_t>;
    void ask(const modbus::Request& request, std::function<void(const Registers*)> then);
    void count(const client::Answer& answer);
    void finish(std::optional<client::Temperature> module);
    void log(const std::string& line);

    SharedLine& line_;
    std::unique_ptr<WindowTimer> beat_;
    Window window_;
    bool monitored_ = false;
    TrendCounts counts_;
    std::optional<Poll> poll_;
    // Replies still on their way when the poller stops or goes are dropped: they hold a weak token.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    Connection tick_;
};

}  // namespace tools
