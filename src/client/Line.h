// The times a serial line's settings give: a character's time on the line, how long a
// frame takes, the silence that ends a frame.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

#include "protocol/LineSettings.h"

namespace client {

using Milliseconds = std::chrono::milliseconds;

using modbus::LineSettings;
using modbus::Parity;
using modbus::StopBits;

// "9600 8N1", "19200 8E2", "9600 8N1.5".
std::string Describe(const LineSettings& line);

// A character on the line in microseconds: start bit, eight data bits, the parity bit, the stop bits.
double CharacterMicros(const LineSettings& line);
// The time `bytes` characters take on the line, rounded up to the next millisecond.
Milliseconds OnTheLine(const LineSettings& line, double characters);
// The silence between two bytes that ends a frame: 3.5 characters.
inline Milliseconds InterFrameSilence(const LineSettings& line) { return OnTheLine(line, 3.5); }
// The silence a request waits for after the last byte on the line (t3.5): 3.5 characters, and a fixed
// 1750 µs above 19200 bit/s, where 3.5 characters would ask more of a PC's timers than they keep.
std::chrono::microseconds QuietBeforeRequest(const LineSettings& line);

}  // namespace client
