// Where the trend window's samples come from: the main window's poller on its own line, or a test's fake.
// A sample is the eight channels and the module itself; a value is missing when the sensor shows the
// fault mark or the read failed.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "client/Line.h"
#include "client/ModuleValues.h"
#include "platform/Event.h"

namespace tools {

inline constexpr int TrendCurves = 9;  // CH1 ... CH8, then the module's own temperature

// The module a trend reads: the window's port, the station and the line settings it is read at.
struct TrendModule {
    std::string port;
    std::uint8_t station = 1;
    client::LineSettings line;
    bool operator==(const TrendModule&) const = default;
};

// "COM1 站地址 1 (9600 8N1)"
std::string Describe(const TrendModule& module);

struct TrendSample {
    std::chrono::system_clock::time_point time;
    std::array<std::optional<double>, TrendCurves> celsius;
    TrendModule module;  // that the sample was read from
};

// What the polling met since it started.
struct TrendCounts {
    int samples = 0;
    int timeouts = 0;    // a request without a reply in time
    int badReplies = 0;  // bytes that were no reply to the request, or a refusal
    int skipped = 0;     // beats left out because the line was still busy
    bool operator==(const TrendCounts&) const = default;
};

// The sample of one poll: tenths as degrees, the fault mark and failed reads as missing values.
TrendSample SampleOf(std::chrono::system_clock::time_point time, const TrendModule& from,
                     const std::optional<client::PerChannel<client::Temperature>>& channels,
                     const std::optional<client::Temperature>& module);

class TrendSource {
  public:
    virtual ~TrendSource() = default;

    // Why polling cannot run now ("串口未打开" ...); nothing when it can.
    virtual std::optional<std::string> unavailable() const = 0;
    // The module the next poll reads; nothing while the station box holds no station.
    virtual std::optional<TrendModule> module() const = 0;
    // The shortest interval the line holds at its settings: a poll at it ends before the next beat.
    virtual client::Milliseconds shortestInterval() const = 0;
    // Polls every `interval` until stopped; counts start from zero.
    virtual void start(client::Milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Whether the polls' frames also appear in the traffic monitor (off at first).
    virtual void setMonitored(bool shown) = 0;

    Event<const TrendSample&> OnSample;
    Event<const TrendCounts&> OnCounts;  // after every poll
    Event<> OnStopped;                   // stopped by itself: the port was closed, a search began
};

}  // namespace tools
