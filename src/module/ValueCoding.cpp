/*
 * Turns box entries into hexadecimal text for commands and reply bytes into text for the boxes.
 * The entry converters start from ReadDecimal, then round or check the number, test its range and
 * only then narrow it to an integer, because casting a double that does not fit is undefined. An
 * entry that fails comes back as std::nullopt, never as a substitute value. The reply direction
 * takes raw bytes and cannot fail.
 */
#include "module/ValueCoding.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "protocol/HexText.h"
#include "protocol/Registers.h"

namespace ValueCoding {
namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole number nearest to x, a half going to the even neighbour.
double roundHalfEven(double x) {
    const double nearest = std::round(x);  // halves away from zero
    // A half is rounded at half its size and doubled, which gives an even result: 2.5 ->
    // round(1.25) = 1 -> 2, and 3.5 -> round(1.75) = 2 -> 4.
    return std::abs(x - std::trunc(x)) == 0.5 ? 2 * std::round(x / 2) : nearest;
}
}  // namespace

std::optional<double> ReadDecimal(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);

    const bool negative = text.front() == '-';
    // from_chars takes no plus sign, so the sign is removed here; a second sign then fails in the
    // loop below.
    if (negative || text.front() == '+') text.remove_prefix(1);
    int digits = 0, points = 0;
    for (char c : text) {
        if (isDigit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    // Refuses a bare sign or point, which the loop lets through.
    if (digits == 0 || points > 1) return std::nullopt;

    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, so the point is the decimal sign everywhere; a number too
    // large for a double ends in the error branch.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::uint8_t> StationOf(std::string_view Slaveaddr) {
    const auto value = ReadDecimal(Slaveaddr);
    if (!value) return std::nullopt;
    const double whole = roundHalfEven(*value);
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    // Only the low byte survives, so different entries can name one station: 257 and 1 both give
    // 1.
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(whole) & 0xFF);
}

std::optional<std::string> StationPrefix(std::string_view Slaveaddr) {
    const auto station = StationOf(Slaveaddr);
    return station ? std::optional(modbus::HexByte(*station)) : std::nullopt;
}

std::string ListIndexByte(int index) { return modbus::HexByte(static_cast<std::uint8_t>(index & 0xFF)); }

std::string WordBytes(std::uint16_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return modbus::HexText(bytes);
}

std::optional<std::string> OffsetBytes(std::string_view text) {
    const auto value = ReadDecimal(text);
    if (!value) return std::nullopt;
    const double tenths = roundHalfEven(*value * 10);
    // The limits apply after rounding: 3276.74 gives 32767 and passes, 3276.75 gives 32768 and is
    // refused.
    if (tenths < -32768 || tenths > 32767) return std::nullopt;
    // The step through a signed integer is needed because casting a negative double to an unsigned
    // type is undefined; -20 becomes FFEC.
    return WordBytes(static_cast<std::uint16_t>(static_cast<std::int32_t>(tenths)));
}

std::optional<std::string> AddressBytes(std::string_view text) {
    const auto value = ReadDecimal(text);
    // A fraction is refused here, not rounded: "5.0" passes, "5.5" does not.
    if (!value || *value != std::trunc(*value) || *value < 0 || *value > 65535) return std::nullopt;
    return WordBytes(static_cast<std::uint16_t>(*value));
}

void byte_to_Integer(float& Nums, std::uint8_t high, std::uint8_t low) {
    // The narrowing brings in the sign: FF EC is 65516 as int and -20 as int16_t. A float holds
    // every 16-bit value exactly.
    Nums = static_cast<std::int16_t>(high << 8 | low);
}

std::string TenthsText(float v) {
    const std::string text = registers::DegreesText(static_cast<int>(v));
    return text.ends_with(".0") ? text.substr(0, text.size() - 2) : text;
}

std::string DecimalText(std::uint8_t high, std::uint8_t low) { return std::to_string(high * 256 + low); }

}  // namespace ValueCoding
