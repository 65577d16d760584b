// A trend source that records what the window asks of it and raises what a test makes it raise.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/TrendSource.h"

// The answers are public fields that a test may change at any moment; the calls are kept in order
// or counted, for the test to check afterwards.
class FakeTrendSource final : public tools::TrendSource {
  public:
    std::optional<std::string> unavailable() const override { return why; }
    std::optional<tools::TrendModule> module() const override { return next; }
    client::Milliseconds shortestInterval() const override { return shortest; }
    // A start while already running is recorded too.
    void start(client::Milliseconds interval) override {
        starts.push_back(interval);
        isRunning = true;
    }
    // Counted even when nothing runs, so stops can exceed the number of starts.
    void stop() override {
        ++stops;
        isRunning = false;
    }
    bool running() const override { return isRunning; }
    void setMonitored(bool shown) override { monitored.push_back(shown); }

    std::optional<std::string> why;
    // Present from the outset; a test empties it to have module() report none.
    std::optional<tools::TrendModule> next = tools::TrendModule{"COM1", 1, {}};
    client::Milliseconds shortest{100};
    bool isRunning = false;
    std::vector<client::Milliseconds> starts;
    int stops = 0;
    std::vector<bool> monitored;
};
