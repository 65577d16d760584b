// Modbus RTU as the tool speaks it: typed requests of functions 3, 6 and 16, their frames, and what a
// frame that comes back says about the request it should answer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/ByteArray.h"

namespace modbus {

enum class Function : std::uint8_t {
    ReadHoldingRegisters = 0x03,
    WriteSingleRegister = 0x06,
    WriteMultipleRegisters = 0x10,
};

// Station 0 addresses any module on the line; a reply to it is taken from whichever station answers.
inline constexpr std::uint8_t AnyStation = 0;

struct Request {
    std::uint8_t station = AnyStation;
    Function function = Function::ReadHoldingRegisters;
    std::uint16_t address = 0;
    std::uint16_t count = 0;            // registers read; a write covers as many as it has values
    std::vector<std::uint16_t> values;  // one per register written; none for a read

    bool operator==(const Request&) const = default;
};

Request Read(std::uint8_t station, std::uint16_t address, std::uint16_t count);
Request WriteSingle(std::uint8_t station, std::uint16_t address, std::uint16_t value);
Request WriteMultiple(std::uint8_t station, std::uint16_t address, std::vector<std::uint16_t> values);

// The frame's layout: every frame ends with two check bytes; a reply's function code with its top bit set
// is an exception.
inline constexpr std::size_t CheckBytes = 2;
inline constexpr std::uint8_t ExceptionFlag = 0x80;
inline constexpr std::size_t ExceptionLength = 5;  // station, function, code, check
inline constexpr std::size_t EchoLength = 8;       // station, function, address, value or count, check
inline constexpr std::size_t ReadLength = 8;       // a read request: station, function, address, count, check

// A 16-bit word on the line, high byte first: appended to the bytes, or read at `at`.
void PutWord(ByteArray& bytes, std::uint16_t word);
std::uint16_t WordAt(const ByteArray& bytes, std::size_t at);

// CRC-16/MODBUS of the first n bytes: initial value 0xFFFF, reflected polynomial 0xA001.
std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t n);
// The bytes followed by their check, low byte first.
ByteArray WithCheck(ByteArray bytes);
// True when the frame (at least one byte and the check) ends with the check of the bytes before it, low
// byte first.
bool HasValidCheck(std::span<const std::uint8_t> frame);

// The request's frame: station, function, address, then the count (3), the value (6) or the count, byte
// count and values (16), then the check, low byte first.
ByteArray encode(const Request& request);
// The request that a frame carries; nothing when it is no well-formed request of function 3, 6 or 16.
std::optional<Request> decodeRequest(const ByteArray& frame);

// Where the high byte of register k of a read's reply lies; a single write's echo has its value at byte 4.
constexpr std::size_t RegisterByte(std::size_t k) { return 3 + 2 * k; }
inline constexpr std::size_t EchoValueByte = 4;

// The length of a reply whose first bytes are `head`: known from the function code (an exception, an
// echo) or from the byte count of a read; nothing while too few bytes have come, or for a function the
// tool never asks for.
std::optional<std::size_t> ReplyLength(const ByteArray& head);
// The length of the reply that gives the request what it asks for: a read's registers, a write's echo.
std::size_t ReplyLengthAskedFor(const Request& request);

// The registers a reply carries: those read, the value a single write echoes, none for a multiple write.
struct Values {
    std::uint8_t station;  // that answered
    std::vector<std::uint16_t> registers;
    bool operator==(const Values&) const = default;
};

// The module refused the request.
struct Exception {
    std::uint8_t station;
    std::uint8_t code;
    bool operator==(const Exception&) const = default;
};
// The code's Modbus name: "illegal function" (01) ... "gateway target device failed to respond" (0B); a
// code Modbus does not name by its number, "exception 07".
std::string ExceptionName(std::uint8_t code);

// Why a frame is no reply to the request.
enum class NotAReply {
    TooShort,           // fewer bytes than its layout needs
    TooLong,            // more bytes than its layout has
    BadCheck,           // the check fails
    OtherStation,       // from a station the request did not address
    OtherFunction,      // answers another function
    ByteCountMismatch,  // a read's byte count is not two per register asked for
    EchoDiffers,        // a write's echo is not the register and value or count written
    Collision,          // the line's echo of the request differs from it: another sender on the bus
};

using Reply = std::variant<Values, Exception, NotAReply>;

// What the frame, check included, says about the request.
Reply parse(const Request& request, const ByteArray& frame);

}  // namespace modbus
