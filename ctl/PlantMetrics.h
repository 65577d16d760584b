// The metrics `serve` exposes, one registry per reading of the plant file: each channel's temperature
// (a failed sensor has no sample, only tmx810_sensor_fault 1), the module's own, whether each module
// answers and when it last did, its failures counted, and each line poller's own figures.
#pragma once
#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "client/ModuleClient.h"
#include "client/Watch.h"

namespace ctl {

struct PlantMetrics {
    explicit PlantMetrics(prometheus::Registry& registry);

    prometheus::Family<prometheus::Gauge>& temperature;
    prometheus::Family<prometheus::Gauge>& moduleTemperature;
    prometheus::Family<prometheus::Gauge>& sensorFault;
    prometheus::Family<prometheus::Gauge>& up;
    prometheus::Family<prometheus::Gauge>& lastGoodRead;
    prometheus::Family<prometheus::Counter>& reads;
    prometheus::Family<prometheus::Counter>& timeouts;
    prometheus::Family<prometheus::Counter>& badReplies;
    prometheus::Family<prometheus::Counter>& exceptions;
    prometheus::Family<prometheus::Counter>& linkLosses;
    prometheus::Family<prometheus::Gauge>& lineOpen;
    prometheus::Family<prometheus::Counter>& lineOpens;
    prometheus::Family<prometheus::Counter>& lineRounds;
    prometheus::Family<prometheus::Counter>& lineOverruns;
    prometheus::Family<prometheus::Gauge>& lineRoundSeconds;
    prometheus::Family<prometheus::Gauge>& lineIntervalSeconds;
};

// One module's series. A reading sets them; a failure leaves only `up` 0, the counters and the time
// of the last good read: values that were not read are not shown.
class StationMetrics {
  public:
    StationMetrics(PlantMetrics& families, const std::string& line, std::uint8_t station);
    ~StationMetrics();
    StationMetrics(const StationMetrics&) = delete;
    StationMetrics& operator=(const StationMetrics&) = delete;

    void read(const client::Reading& reading, double unixSeconds);
    void failed(const client::Failure& failure);
    // Not polled: its port did not open.
    void down();

  private:
    static constexpr int Sensors = client::PerChannel<int>{}.size() + 1;  // the channels, then its own
    void show(int sensor, client::Temperature temperature);
    void hide(int sensor);
    prometheus::Labels labelsOf(int sensor) const;

    PlantMetrics& families_;
    prometheus::Labels labels_;
    prometheus::Gauge& up_;
    prometheus::Gauge& lastGoodRead_;
    prometheus::Counter& reads_;
    prometheus::Counter& timeouts_;
    prometheus::Counter& badReplies_;
    prometheus::Counter& exceptions_;
    prometheus::Counter& linkLosses_;
    std::array<prometheus::Gauge*, Sensors> values_{};
    std::array<prometheus::Gauge*, Sensors> faults_{};
};

// A line poller's own series.
struct LineMetrics {
    LineMetrics(PlantMetrics& families, const std::string& line);
    prometheus::Gauge& open;
    prometheus::Counter& opens;
    prometheus::Counter& rounds;
    prometheus::Counter& overruns;
    prometheus::Gauge& roundSeconds;
    prometheus::Gauge& intervalSeconds;
};

}  // namespace ctl
