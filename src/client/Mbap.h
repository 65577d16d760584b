// Modbus TCP's framing: the MBAP header (transaction, protocol 0, length, unit id) before the PDU, no
// check. A reply is judged as the RTU frame of the same unit and PDU would be, so one set of rules
// decides for every transport.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "client/Transport.h"

namespace client {

inline constexpr std::size_t MbapHeader = 7;  // transaction, protocol, length (2 each), unit id

// The request's ADU: its unit id is the station.
ByteArray EncodeMbap(const modbus::Request& request, std::uint16_t transaction);
// The whole ADU's length from its first six bytes; nothing while fewer have come.
std::optional<std::size_t> MbapLength(const ByteArray& head);
std::uint16_t MbapTransaction(const ByteArray& adu);
// What a whole ADU answers to the request: a protocol other than 0 makes it no reply.
Answer AnswerOfMbap(const modbus::Request& request, const ByteArray& adu);

}  // namespace client
