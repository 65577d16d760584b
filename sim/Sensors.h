// The module's nine temperature sensors: the thermocouples of channels 1 to 8 and its own sensor.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <random>

namespace sim {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// Readings are tenths of a degree Celsius. Unless fixed, each sensor drifts by at most 0.2 °C a second
// and stays within 2 °C of a base temperature drawn at start. The drift is a function of the seed and
// of the time since start alone, so a seed repeats a run.
class Sensors {
  public:
    static constexpr int Channels = 8;
    static constexpr int Own = 8;  // the module's own sensor
    static constexpr int Count = 9;
    static constexpr std::int16_t FaultValue = -2048;
    static constexpr auto Step = std::chrono::seconds(1);

    Sensors(std::uint32_t seed, TimePoint start);

    void fix(int sensor, std::int16_t tenths);
    void setNoise(int sensor, std::int16_t tenths);
    void setFailed(int sensor, bool failed);
    bool failed(int sensor) const { return sensors_.at(sensor).failed; }
    // FaultValue while the sensor has failed.
    std::int16_t reading(int sensor, TimePoint now);

  private:
    struct Sensor {
        int base = 0;
        int value = 0;
        int noise = 0;  // tenths either side
        bool fixed = false;
        bool failed = false;
    };
    void advanceTo(TimePoint now);

    std::mt19937 random_;
    std::mt19937 noise_;
    TimePoint start_;
    std::int64_t steps_ = 0;
    std::array<Sensor, Count> sensors_;
};

}  // namespace sim
