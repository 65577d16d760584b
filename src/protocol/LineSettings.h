// A serial line's settings: the one value type of a line throughout the tool. Parity and StopBits count
// as the module's parity and stop-bit registers do; a port, a list or a file converts at its own edge.
#pragma once

namespace modbus {

enum class Parity { None, Odd, Even };
enum class StopBits { One, OneAndHalf, Two };

struct LineSettings {
    int baud = 9600;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool operator==(const LineSettings&) const = default;
};

}  // namespace modbus
