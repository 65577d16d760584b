/*
 * Checks setting codes against the value lists and turns them into rates, character times and
 * text. The conversions do no checking of their own: a code past the end of its list makes at()
 * throw.
 */
#include "CommSettings.h"

#include <cmath>
#include <string>

namespace sim {

bool validStation(std::uint16_t station) { return station >= 1 && station <= 247; }

bool supportedBaudCode(std::uint16_t code) { return code >= 2 && code < BaudList.size() && code != 8; }

bool validStopBitsCode(std::uint16_t code) { return code < StopBitsList.size(); }

bool validParityCode(std::uint16_t code) { return code < ParityList.size(); }

// Entries 0 and 1 hold no digits and make stoi throw, so the code must pass supportedBaudCode
// first.
int baudRate(const CommSettings& settings) { return std::stoi(BaudList.at(settings.baudCode)); }

namespace {
constexpr std::array<double, 3> StopBits = {1.0, 1.5, 2.0};
constexpr std::array<const char*, 3> StopBitsShort = {"1", "1.5", "2"};
constexpr std::array<char, 3> ParityLetter = {'N', 'O', 'E'};
}  // namespace

std::chrono::nanoseconds characterTime(const CommSettings& settings) {
    // 9600 8N1 gives 1 + 8 + 0 + 1 = 10 bits, hence 1041667 ns after rounding; a double, since
    // stop bits can be 1.5.
    double bits = 1 + 8 + (settings.parityCode != 0 ? 1 : 0) + StopBits.at(settings.stopBitsCode);
    return std::chrono::nanoseconds(std::llround(bits / baudRate(settings) * 1e9));
}

std::string describeLine(const CommSettings& settings) {
    return std::to_string(baudRate(settings)) + " bit/s 8" + ParityLetter.at(settings.parityCode) +
           StopBitsShort.at(settings.stopBitsCode);
}

std::string describe(const CommSettings& settings) {
    return describeLine(settings) + ", station " + std::to_string(settings.station);
}

}  // namespace sim
