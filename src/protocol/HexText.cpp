/*
 * Writes bytes as hexadecimal text, with HexByte and HexWord as thin calls of HexText, and reads
 * single digits back.
 */
#include "protocol/HexText.h"

namespace modbus {

std::string HexText(std::span<const std::uint8_t> bytes, std::string_view between) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * (2 + between.size()));
    for (std::uint8_t b : bytes) {
        // Empty text marks the first byte, so the separator never leads or trails.
        if (!text.empty()) text += between;
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string HexByte(std::uint8_t value) { return HexText({&value, 1}); }

std::string HexWord(std::uint16_t value) {
    // Split by shifts, so the order does not depend on the machine's own.
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return HexText(bytes, "");
}

}  // namespace modbus
