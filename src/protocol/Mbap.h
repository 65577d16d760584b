// Modbus TCP's framing: the MBAP header (transaction, protocol 0, length, unit id) before the PDU, and no
// check. An ADU is made from the RTU frame of the same unit and PDU and read back into one, so that the
// rules of the RTU frame judge every transport's replies.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ByteArray.h"

namespace modbus {

inline constexpr std::size_t MbapHeader = 7;  // transaction, protocol, length (2 each), unit id

// The ADU that carries an RTU frame (station, PDU, check): its station is the unit id, its check left off.
ByteArray MbapOf(const ByteArray& rtuFrame, std::uint16_t transaction);
// The whole ADU's length from its first six bytes; nothing while fewer have come.
std::optional<std::size_t> MbapLength(const ByteArray& head);
std::uint16_t MbapTransaction(const ByteArray& adu);
// The RTU frame a whole ADU carries, its check added; nothing when the ADU is too short or its protocol
// is not Modbus (0).
std::optional<ByteArray> FrameOfMbap(const ByteArray& adu);

}  // namespace modbus
