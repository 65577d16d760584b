/*
 * Moves a unit id and PDU between RTU and Modbus TCP framing by exchanging the trailing check for
 * a leading header.
 */
#include "protocol/Mbap.h"

#include "protocol/Modbus.h"

namespace modbus {

ByteArray MbapOf(const ByteArray& rtuFrame, std::uint16_t transaction) {
    const std::size_t carried = rtuFrame.size() - CheckBytes;  // unit id and PDU
    ByteArray adu;
    PutWord(adu, transaction);
    PutWord(adu, 0);
    PutWord(adu, static_cast<std::uint16_t>(carried));
    adu.insert(adu.end(), rtuFrame.begin(), rtuFrame.begin() + static_cast<long>(carried));
    return adu;
}

std::optional<std::size_t> MbapLength(const ByteArray& head) {
    if (head.size() < MbapHeader - 1) return std::nullopt;
    // The length field counts from the unit id, the seventh byte: a field of 19 gives 6 + 19 = 25.
    return MbapHeader - 1 + WordAt(head, 4);
}

std::uint16_t MbapTransaction(const ByteArray& adu) { return WordAt(adu, 0); }

std::optional<ByteArray> FrameOfMbap(const ByteArray& adu) {
    if (adu.size() < MbapHeader || WordAt(adu, 2) != 0) return std::nullopt;
    // Byte 6, the unit id, becomes the station.
    return WithCheck(ByteArray(adu.begin() + MbapHeader - 1, adu.end()));
}

}  // namespace modbus
