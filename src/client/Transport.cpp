#include "client/Transport.h"

namespace client {
namespace {
constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr std::size_t ExceptionLength = 5;  // station, function, code, check
constexpr std::size_t EchoLength = 8;       // station, function, address, value or count, check
constexpr std::size_t ReadHeader = 3;       // station, function, byte count
constexpr std::size_t CheckBytes = 2;
}  // namespace

Answer AnswerOf(const modbus::Request& request, const ByteArray& frame) {
    if (frame.empty()) return Timeout{};
    return std::visit([](auto&& reply) -> Answer { return reply; }, modbus::parse(request, frame));
}

std::optional<std::size_t> ReplyLength(const ByteArray& head) {
    if (head.size() < 2) return std::nullopt;
    if (head[1] & ExceptionFlag) return ExceptionLength;
    switch (static_cast<modbus::Function>(head[1])) {
        case modbus::Function::ReadHoldingRegisters:
            if (head.size() < ReadHeader) return std::nullopt;
            return ReadHeader + head[2] + CheckBytes;
        case modbus::Function::WriteSingleRegister:
        case modbus::Function::WriteMultipleRegisters:
            return EchoLength;
    }
    return std::nullopt;
}

}  // namespace client
