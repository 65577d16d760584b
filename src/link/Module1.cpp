#include "link/Module1.h"

#include <algorithm>
#include <utility>

#include "protocol/HexText.h"
#include "protocol/Modbus.h"

namespace Module1 {

void GetCRC(const ByteArray& Data, std::size_t Nums, std::uint8_t& crcL, std::uint8_t& crcH) {
    const std::uint16_t crc = modbus::Crc16(Data.data(), std::min(Nums, Data.size()));
    crcL = static_cast<std::uint8_t>(crc & 0xFF);
    crcH = static_cast<std::uint8_t>(crc >> 8);
}

bool CheckCRC(const ByteArray& Data, std::size_t Nums) {
    return Nums <= Data.size() && modbus::HasValidCheck({Data.data(), Nums});
}

std::string GetHEXString(const ByteArray& bData) { return modbus::HexText(bData); }

namespace {

// One or more hexadecimal digits with a value up to 255; leading zeros are allowed.
std::optional<std::uint8_t> parseByte(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    int value = 0;
    for (char c : piece) {
        const int digit = modbus::HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
        if (value > 0xFF) return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::string_view trimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<ByteArray> GetByteArrForHexString(std::string_view inHexString, std::string_view Delimiter) {
    const std::string_view text = trimSpaces(inHexString);
    if (text.empty() || Delimiter.empty()) return std::nullopt;
    ByteArray bytes;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(Delimiter, start);
        const auto value = parseByte(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!value) return std::nullopt;
        bytes.push_back(*value);
        if (end == std::string_view::npos) return bytes;
        start = end + Delimiter.size();
    }
}

ByteArray WithCRC(ByteArray bytes) { return modbus::WithCheck(std::move(bytes)); }

}  // namespace Module1
