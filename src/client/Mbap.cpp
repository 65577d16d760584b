/*
 * Frames requests for Modbus TCP and sorts replies: an empty ADU is a timeout, one shorter than
 * the header is TooShort, the rest goes to AnswerOf.
 */
#include "client/Mbap.h"

namespace client {
ByteArray EncodeMbap(const modbus::Request& request, std::uint16_t transaction) {
    return modbus::MbapOf(modbus::encode(request), transaction);
}

Answer AnswerOfMbap(const modbus::Request& request, const ByteArray& adu) {
    if (adu.empty()) return Timeout{};
    if (adu.size() < MbapHeader) return modbus::NotAReply::TooShort;
    const auto frame = modbus::FrameOfMbap(adu);
    if (!frame) return modbus::NotAReply::BadCheck;  // a protocol other than Modbus
    return AnswerOf(request, *frame);
}

}  // namespace client
