#include "client/Mbap.h"

namespace client {
namespace {
constexpr std::size_t CheckBytes = 2;

std::uint16_t wordAt(const ByteArray& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}
void putWord(ByteArray& bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
}
}  // namespace

ByteArray EncodeMbap(const modbus::Request& request, std::uint16_t transaction) {
    const ByteArray rtu = modbus::encode(request);  // station, PDU, check
    ByteArray adu;
    putWord(adu, transaction);
    putWord(adu, 0);
    putWord(adu, static_cast<std::uint16_t>(rtu.size() - CheckBytes));  // unit id and PDU
    adu.insert(adu.end(), rtu.begin(), rtu.end() - CheckBytes);
    return adu;
}

std::optional<std::size_t> MbapLength(const ByteArray& head) {
    if (head.size() < MbapHeader - 1) return std::nullopt;
    return MbapHeader - 1 + wordAt(head, 4);
}

std::uint16_t MbapTransaction(const ByteArray& adu) { return wordAt(adu, 0); }

Answer AnswerOfMbap(const modbus::Request& request, const ByteArray& adu) {
    if (adu.empty()) return Timeout{};
    if (adu.size() < MbapHeader) return modbus::NotAReply::TooShort;
    if (wordAt(adu, 2) != 0) return modbus::NotAReply::BadCheck;
    return AnswerOf(request, modbus::WithCheck(ByteArray(adu.begin() + MbapHeader - 1, adu.end())));
}

}  // namespace client
