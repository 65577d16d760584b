/*
 * Turns a line's baud rate, parity and stop bits into a label and into waiting times, all resting
 * on CharacterMicros.
 */
#include "client/Line.h"

#include <cmath>

namespace client {

std::string Describe(const LineSettings& line) {
    // Indexed by the enum's numeric value, so the order must follow Parity.
    static constexpr const char* parity[] = {"N", "O", "E"};
    static constexpr const char* stop[] = {"1", "1.5", "2"};
    return std::to_string(line.baud) + " 8" + parity[static_cast<int>(line.parity)] +
           stop[static_cast<int>(line.stopBits)];
}

double CharacterMicros(const LineSettings& line) {
    static constexpr double stopBits[] = {1, 1.5, 2};
    // 9600 8N1 gives 1 + 8 + 0 + 1 = 10 bits, about 1041.7 µs.
    const double bits =
        1 + 8 + (line.parity == Parity::None ? 0 : 1) + stopBits[static_cast<int>(line.stopBits)];
    return bits * 1e6 / line.baud;
}

Milliseconds OnTheLine(const LineSettings& line, double characters) {
    return Milliseconds(static_cast<long>(std::ceil(characters * CharacterMicros(line) / 1000)));
}

std::chrono::microseconds QuietBeforeRequest(const LineSettings& line) {
    constexpr int FixedAbove = 19200;
    if (line.baud > FixedAbove) return std::chrono::microseconds(1750);
    // 19200 8N1 is still calculated: 1823 µs.
    return std::chrono::microseconds(static_cast<long>(std::ceil(3.5 * CharacterMicros(line))));
}

}  // namespace client
