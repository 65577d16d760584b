// Modbus TCP for the client (the framing itself is protocol/Mbap): a request's ADU, and a reply judged as
// the RTU frame of the same unit and PDU would be, so one set of rules decides for every transport.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "client/Transport.h"
#include "protocol/Mbap.h"

namespace client {

using modbus::MbapHeader;
using modbus::MbapLength;
using modbus::MbapTransaction;

// The request's ADU: its unit id is the station.
ByteArray EncodeMbap(const modbus::Request& request, std::uint16_t transaction);
// What a whole ADU answers to the request: a protocol other than 0 makes it no reply.
Answer AnswerOfMbap(const modbus::Request& request, const ByteArray& adu);

}  // namespace client
