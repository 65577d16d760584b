/*
 * Turns an empty frame into Timeout, any other into what modbus::parse makes of it.
 */
#include "client/Transport.h"

namespace client {

Answer AnswerOf(const modbus::Request& request, const ByteArray& frame) {
    if (frame.empty()) return Timeout{};
    return std::visit([](auto&& reply) -> Answer { return reply; }, modbus::parse(request, frame));
}

}  // namespace client
