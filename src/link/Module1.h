// The frame codec of Modbus RTU: the CRC-16/MODBUS check, and the hexadecimal text in which commands are
// written and frames are shown. Stateless free functions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ByteArray.h"

namespace Module1 {

// The check over the first Nums bytes of Data (all of them when Nums exceeds the element count):
// crcL is its low byte, crcH its high byte. Nums 0 gives 0xFF and 0xFF.
void GetCRC(const ByteArray& Data, std::size_t Nums, std::uint8_t& crcL, std::uint8_t& crcH);

// True when the first Nums bytes of Data are a frame ending with its check, low byte first. False when
// Nums is below 3 (no room for a byte and a check) or exceeds the element count (no such frame).
bool CheckCRC(const ByteArray& Data, std::size_t Nums);

// The frame of a request: its bytes followed by their check, low byte first.
ByteArray WithCRC(ByteArray bytes);

// "00 0F FF": two upper-case hexadecimal digits per byte, one space between bytes; "" for no bytes.
std::string GetHEXString(const ByteArray& bData);

// "01 03 00 28": the text, without its leading and trailing spaces, split at every Delimiter; each piece
// is one or more hexadecimal digits of either case with a value up to 255. Any other text (nothing left
// after trimming, an empty piece, a character that is not a hexadecimal digit, a value above 255, an
// empty Delimiter) gives std::nullopt.
std::optional<ByteArray> GetByteArrForHexString(std::string_view inHexString, std::string_view Delimiter);

}  // namespace Module1
