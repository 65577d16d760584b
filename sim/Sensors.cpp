#include "Sensors.h"

#include <algorithm>

namespace sim {

namespace {
constexpr int Wander = 15;  // tenths from the base beyond which the drift turns back

std::mt19937 noiseSource(std::uint32_t seed) {
    std::seed_seq sequence{seed, 0x4Eu};
    return std::mt19937(sequence);
}
}  // namespace

Sensors::Sensors(std::uint32_t seed, TimePoint start)
    : random_(seed), noise_(noiseSource(seed)), start_(start) {
    for (int i = 0; i < Count; ++i) {
        Sensor& sensor = sensors_[i];
        // Channels start between 20.0 and 29.9 °C, the module's own sensor between 30.0 and 34.9 °C.
        sensor.base =
            i == Own ? 300 + static_cast<int>(random_() % 50) : 200 + static_cast<int>(random_() % 100);
        sensor.value = sensor.base;
    }
}

void Sensors::fix(int sensor, std::int16_t tenths) {
    sensors_.at(sensor).fixed = true;
    sensors_.at(sensor).value = tenths;
}

void Sensors::setNoise(int sensor, std::int16_t tenths) { sensors_.at(sensor).noise = tenths; }

void Sensors::setFailed(int sensor, bool failed) { sensors_.at(sensor).failed = failed; }

std::int16_t Sensors::reading(int sensor, TimePoint now) {
    advanceTo(now);
    const Sensor& s = sensors_.at(sensor);
    if (s.failed) return FaultValue;
    const int noise = s.noise == 0 ? 0 : std::uniform_int_distribution(-s.noise, s.noise)(noise_);
    return static_cast<std::int16_t>(std::clamp(s.value + noise, -0x8000, 0x7FFF));
}

void Sensors::advanceTo(TimePoint now) {
    const std::int64_t due = (now - start_) / Step;
    for (; steps_ < due; ++steps_) {
        // Every sensor draws each step, fixed or not, so fixing one leaves the others' course alone.
        for (Sensor& s : sensors_) {
            const int wobble = static_cast<int>(random_() % 3) - 1;
            const int pull = (s.base - s.value) / (Wander + 1);
            if (!s.fixed) s.value += wobble + pull;
        }
    }
}

}  // namespace sim
