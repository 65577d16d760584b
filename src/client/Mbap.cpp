#include "client/Mbap.h"

namespace client {
ByteArray EncodeMbap(const modbus::Request& request, std::uint16_t transaction) {
    const ByteArray rtu = modbus::encode(request);  // station, PDU, check
    ByteArray adu;
    modbus::PutWord(adu, transaction);
    modbus::PutWord(adu, 0);
    modbus::PutWord(adu, static_cast<std::uint16_t>(rtu.size() - modbus::CheckBytes));  // unit id and PDU
    adu.insert(adu.end(), rtu.begin(), rtu.end() - modbus::CheckBytes);
    return adu;
}

std::optional<std::size_t> MbapLength(const ByteArray& head) {
    if (head.size() < MbapHeader - 1) return std::nullopt;
    return MbapHeader - 1 + modbus::WordAt(head, 4);
}

std::uint16_t MbapTransaction(const ByteArray& adu) { return modbus::WordAt(adu, 0); }

Answer AnswerOfMbap(const modbus::Request& request, const ByteArray& adu) {
    if (adu.empty()) return Timeout{};
    if (adu.size() < MbapHeader) return modbus::NotAReply::TooShort;
    if (modbus::WordAt(adu, 2) != 0) return modbus::NotAReply::BadCheck;
    return AnswerOf(request, modbus::WithCheck(ByteArray(adu.begin() + MbapHeader - 1, adu.end())));
}

}  // namespace client
