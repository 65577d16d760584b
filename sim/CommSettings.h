// The module's communication parameters and the value lists whose entry index is their code.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace sim {

inline constexpr std::array<const char*, 12> BaudList = {"不支持", "不支持", "1200",  "2400",
                                                         "4800",   "9600",   "19200", "38400",
                                                         "43000",  "56000",  "57600", "115200"};
inline constexpr std::array<const char*, 3> StopBitsList = {"1.0", "1.5", "2.0"};
inline constexpr std::array<const char*, 3> ParityList = {"NONE", "ODD", "EVEN"};
inline constexpr std::array<const char*, 8> TypeList = {"K", "J", "R", "S", "T", "E", "B", "N"};

// Station address and line settings; the line settings as codes into the lists above.
struct CommSettings {
    std::uint16_t station = 1;
    std::uint16_t baudCode = 5;  // 9600
    std::uint16_t stopBitsCode = 0;
    std::uint16_t parityCode = 0;
    bool operator==(const CommSettings&) const = default;
};

// What the communication reset returns to: 9600 bit/s, 8N1, station 1.
inline constexpr CommSettings FactorySettings{};

// 1 to 247: 0 addresses every module, 248 and up are reserved.
bool validStation(std::uint16_t station);
// Codes 0 and 1 stand for rates the module does not offer, and it cannot run at 43000 bit/s.
bool supportedBaudCode(std::uint16_t code);
bool validStopBitsCode(std::uint16_t code);
bool validParityCode(std::uint16_t code);

int baudRate(const CommSettings& settings);
// The time one character takes on the line: start bit, eight data bits, parity bit if any, stop bits.
std::chrono::nanoseconds characterTime(const CommSettings& settings);
// "9600 bit/s 8N1": speed, data bits, parity letter, stop bits.
std::string describeLine(const CommSettings& settings);
// "9600 bit/s 8N1, station 1".
std::string describe(const CommSettings& settings);

}  // namespace sim
