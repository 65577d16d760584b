// How bytes are written in hexadecimal wherever the tool shows them: frames in the traffic monitor and
// on the command line, command texts, exception codes and register addresses.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace modbus {

// Two upper-case hexadecimal digits per byte, `between` between bytes: "00 0F FF"; "" for no bytes.
std::string HexText(std::span<const std::uint8_t> bytes, std::string_view between = " ");
// "0F".
std::string HexByte(std::uint8_t value);
// "0028": high byte first, no space.
std::string HexWord(std::uint16_t value);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

}  // namespace modbus
