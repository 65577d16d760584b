// A serial line's settings: the one value type of a line throughout the tool. Parity and StopBits count
// as the module's parity and stop-bit registers do; a port, a list or a file converts at its own edge.
#pragma once
#include <cstdint>

namespace modbus {

enum class Parity { None, Odd, Even };
enum class StopBits { One, OneAndHalf, Two };

struct LineSettings {
    int baud = 9600;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool operator==(const LineSettings&) const = default;
};

// The codes of the module's parity and stop-bit registers, and what they stand for.
constexpr std::uint16_t CodeOf(Parity parity) { return static_cast<std::uint16_t>(parity); }
constexpr std::uint16_t CodeOf(StopBits stopBits) { return static_cast<std::uint16_t>(stopBits); }
constexpr Parity ParityOfCode(std::uint16_t code) { return static_cast<Parity>(code); }
constexpr StopBits StopBitsOfCode(std::uint16_t code) { return static_cast<StopBits>(code); }

}  // namespace modbus
