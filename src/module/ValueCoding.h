// How values travel: entries of the window's boxes to the hexadecimal bytes of a command text, and the
// bytes of a reply to the texts the boxes show. Stateless free functions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ValueCoding {

// A decimal number as typed in a box: spaces around it, an optional sign, digits with at most one
// decimal point ("12", "-0.5", ".5", "5."). Anything else gives std::nullopt: an empty entry, an exponent,
// hexadecimal, "inf", "nan", a comma, other characters.
std::optional<double> ReadDecimal(std::string_view text);

// Two upper-case hexadecimal digits: the low eight bits of the entry rounded to a whole number, halves
// to the even one ("256" -> "00", "-1" -> "FF", "2.5" -> "02"). std::nullopt when the entry is not a
// decimal number or its rounded value lies outside the 32-bit signed range.
std::optional<std::string> StationPrefix(std::string_view Slaveaddr);
// The station of that prefix as a number.
std::optional<std::uint8_t> StationOf(std::string_view Slaveaddr);

// The low byte of a list index: 0 -> "00", 11 -> "0B", -1 (no selection) -> "FF".
std::string ListIndexByte(int index);

// "HH LL": the 16-bit value high byte first.
std::string WordBytes(std::uint16_t value);

// "HH LL" of an offset entry in tenths of a degree: the entry times ten, rounded half to even, as 16-bit
// two's complement ("1.5" -> "00 0F", "-2" -> "FF EC", "0.25" -> "00 02"). std::nullopt when the entry is
// not a decimal number or its tenths lie outside -32768 to 32767.
std::optional<std::string> OffsetBytes(std::string_view text);

// "HH LL" of a station address entry: a whole number from 0 to 65535 ("300" -> "01 2C"); std::nullopt for
// anything else.
std::optional<std::string> AddressBytes(std::string_view text);

// Nums becomes the two bytes read as a big-endian two's-complement 16-bit number.
void byte_to_Integer(float& Nums, std::uint8_t high, std::uint8_t low);

// The 16-bit value v in tenths as degrees, without a decimal for a whole degree: 235 -> "23.5",
// -5 -> "-0.5", 250 -> "25".
std::string TenthsText(float v);

// high * 256 + low in decimal, "0" to "65535".
std::string DecimalText(std::uint8_t high, std::uint8_t low);

}  // namespace ValueCoding
