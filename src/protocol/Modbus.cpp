/*
 * Turns typed requests into checked frames and judges the frames that come back. encode lays out a
 * request and WithCheck closes it; decodeRequest goes the other way. On the reply side ReplyLength
 * tells from the first bytes how many to await, and parse takes the whole frame, settles check,
 * station and function in that order, then leaves the data to parseRead or parseEcho. WordAt
 * indexes without a bounds check, so the parsers here compare sizes before they read.
 */
#include "protocol/Modbus.h"

#include <array>
#include <map>
#include <utility>

#include "protocol/HexText.h"

namespace modbus {
namespace {
std::optional<NotAReply> lengthFault(const ByteArray& frame, std::size_t length) {
    if (frame.size() < length) return NotAReply::TooShort;
    if (frame.size() > length) return NotAReply::TooLong;
    return std::nullopt;
}

// Relies on parse having seen at least five bytes, so the byte count exists. That count is judged
// before the length, so a reply for another number of registers is ByteCountMismatch and not a
// length fault. For 8 registers it must be 16, and the frame 3 + 16 + 2 = 21 bytes.
Reply parseRead(const Request& request, const ByteArray& frame) {
    if (frame[2] != 2 * request.count) return NotAReply::ByteCountMismatch;
    if (auto fault = lengthFault(frame, ReplyLengthAskedFor(request))) return *fault;
    Values values{frame[0], {}};
    for (std::size_t k = 0; k < request.count; ++k)
        values.registers.push_back(WordAt(frame, RegisterByte(k)));
    return values;
}

// The echo repeats the address and the value (6) or the count (16).
Reply parseEcho(const Request& request, const ByteArray& frame) {
    if (auto fault = lengthFault(frame, EchoLength)) return *fault;
    const bool single = request.function == Function::WriteSingleRegister;
    const std::uint16_t expected =
        single ? request.values.at(0) : static_cast<std::uint16_t>(request.values.size());
    if (WordAt(frame, 2) != request.address || WordAt(frame, EchoValueByte) != expected)
        return NotAReply::EchoDiffers;
    Values values{frame[0], {}};
    if (single) values.registers.push_back(expected);
    return values;
}
}  // namespace

void PutWord(ByteArray& bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

std::uint16_t WordAt(const ByteArray& bytes, std::size_t at) {
    // The operands widen to int before the shift, so no high bit is lost: 0x01, 0xF4 give 0x01F4.
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

Request Read(std::uint8_t station, std::uint16_t address, std::uint16_t count) {
    return {station, Function::ReadHoldingRegisters, address, count, {}};
}

Request WriteSingle(std::uint8_t station, std::uint16_t address, std::uint16_t value) {
    // count stays 0 for writes, here and in WriteMultiple, so that a decoded request compares
    // equal to the one encoded.
    return {station, Function::WriteSingleRegister, address, 0, {value}};
}

Request WriteMultiple(std::uint8_t station, std::uint16_t address, std::vector<std::uint16_t> values) {
    return {station, Function::WriteMultipleRegisters, address, 0, std::move(values)};
}

// Table 0, a byte at a time: entry b is what the eight bit steps of the polynomial make of b. Table k:
// what they make of b followed by k zero bytes, so that eight bytes are taken at once by eight lookups
// that do not wait on each other (slicing by eight), where one byte at a time waits on the one before.
// Plain arrays: their indexing is inlined even in instrumented builds.
struct CrcTables {
    std::uint16_t of[8][256];
};
constexpr CrcTables Crc = [] {
    CrcTables tables{};
    for (std::size_t b = 0; b < 256; ++b) {
        auto crc = static_cast<std::uint16_t>(b);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        tables.of[0][b] = crc;
    }
    // Each table is made from the one before, so k must rise: one more zero byte shifts an entry
    // down by eight bits and folds its low byte through table 0.
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t b = 0; b < 256; ++b)
            tables.of[k][b] = (tables.of[k - 1][b] >> 8) ^ tables.of[0][tables.of[k - 1][b] & 0xFF];
    return tables;
}();

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t n) {
    const auto& t = Crc.of;
    std::uint16_t crc = 0xFFFF;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint8_t* b = bytes + i;
        // The running value folds into the first two bytes only. b[0] has seven bytes after it in
        // the block and so uses table 7; b[7] has none and uses table 0. Only the first index
        // needs the mask, since b[0] ^ crc is still 16 bits wide.
        crc = t[7][(b[0] ^ crc) & 0xFF] ^ t[6][b[1] ^ (crc >> 8)] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^
              t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
    }
    // Takes the last zero to seven bytes: of the 19 checked bytes in a 21-byte reply, two blocks
    // cover 16 and this loop 3.
    for (; i < n; ++i) crc = (crc >> 8) ^ t[0][(crc ^ bytes[i]) & 0xFF];
    return crc;
}

ByteArray WithCheck(ByteArray bytes) {
    const std::uint16_t crc = Crc16(bytes.data(), bytes.size());
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

bool HasValidCheck(std::span<const std::uint8_t> frame) {
    // Keeps the subtraction below from wrapping and leaves at least one byte to check.
    if (frame.size() < CheckBytes + 1) return false;
    const std::size_t n = frame.size() - CheckBytes;
    const std::uint16_t crc = Crc16(frame.data(), n);
    return frame[n] == (crc & 0xFF) && frame[n + 1] == crc >> 8;
}

ByteArray encode(const Request& request) {
    ByteArray frame{request.station, static_cast<std::uint8_t>(request.function)};
    PutWord(frame, request.address);
    switch (request.function) {
        case Function::ReadHoldingRegisters:
            PutWord(frame, request.count);
            break;
        case Function::WriteSingleRegister:
            // at throws std::out_of_range when a single write holds no value.
            PutWord(frame, request.values.at(0));
            break;
        case Function::WriteMultipleRegisters:
            PutWord(frame, static_cast<std::uint16_t>(request.values.size()));
            frame.push_back(static_cast<std::uint8_t>(2 * request.values.size()));
            for (std::uint16_t value : request.values) PutWord(frame, value);
            break;
    }
    return WithCheck(std::move(frame));
}

std::optional<Request> decodeRequest(const ByteArray& frame) {
    // None of the three request frames is shorter than eight bytes; this makes the fixed positions
    // up to the byte count at 6 readable below.
    if (frame.size() < ReadLength || !HasValidCheck(frame)) return std::nullopt;
    const std::uint8_t station = frame[0];
    const std::uint16_t address = WordAt(frame, 2);
    const std::uint16_t word = WordAt(frame, 4);
    switch (static_cast<Function>(frame[1])) {
        case Function::ReadHoldingRegisters:
            if (frame.size() != ReadLength || word == 0) return std::nullopt;
            return Read(station, address, word);
        case Function::WriteSingleRegister:
            if (frame.size() != EchoLength) return std::nullopt;
            return WriteSingle(station, address, word);
        case Function::WriteMultipleRegisters: {
            const std::size_t valuesAt = 7;  // after station, function, address, count, byte count
            // Two values need byte count 4 and 7 + 4 + 2 = 13 bytes. A count above 127 never
            // matches, as its double does not fit the byte.
            if (word == 0 || frame[6] != 2 * word || frame.size() != valuesAt + 2 * word + CheckBytes)
                return std::nullopt;
            std::vector<std::uint16_t> values;
            for (std::size_t k = 0; k < word; ++k) values.push_back(WordAt(frame, valuesAt + 2 * k));
            return WriteMultiple(station, address, std::move(values));
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ReplyLength(const ByteArray& head) {
    if (head.size() < 2) return std::nullopt;
    // Tested before the switch, as a flagged code such as 0x83 equals no Function.
    if (head[1] & ExceptionFlag) return ExceptionLength;
    switch (static_cast<Function>(head[1])) {
        case Function::ReadHoldingRegisters:
            if (head.size() < RegisterByte(0)) return std::nullopt;
            return RegisterByte(0) + head[2] + CheckBytes;  // station, function, byte count, values, check
        case Function::WriteSingleRegister:
        case Function::WriteMultipleRegisters:
            return EchoLength;
    }
    return std::nullopt;
}

std::size_t ReplyLengthAskedFor(const Request& request) {
    return request.function == Function::ReadHoldingRegisters ? RegisterByte(request.count) + CheckBytes
                                                              : EchoLength;
}

std::string ExceptionName(std::uint8_t code) {
    // The exception codes as the Modbus application protocol names them.
    static const std::map<std::uint8_t, const char*> names{{0x01, "illegal function"},
                                                           {0x02, "illegal data address"},
                                                           {0x03, "illegal data value"},
                                                           {0x04, "server device failure"},
                                                           {0x05, "acknowledge"},
                                                           {0x06, "server device busy"},
                                                           {0x08, "memory parity error"},
                                                           {0x0A, "gateway path unavailable"},
                                                           {0x0B, "gateway target device failed to respond"}};
    if (const auto name = names.find(code); name != names.end()) return name->second;
    return "exception " + HexByte(code);
}

Reply parse(const Request& request, const ByteArray& frame) {
    // The shortest reply is an exception; passing this makes bytes 0 to 2 readable for the rest.
    if (frame.size() < ExceptionLength) return NotAReply::TooShort;
    // The check comes before any field is judged, so that a byte garbled on the line is reported
    // as BadCheck and not as another station or function.
    if (!HasValidCheck(frame)) return NotAReply::BadCheck;
    if (request.station != AnyStation && frame[0] != request.station) return NotAReply::OtherStation;
    const auto asked = static_cast<std::uint8_t>(request.function);
    // Function 3 refused comes back as 0x83. An exception to a different function falls to
    // OtherFunction below.
    if (frame[1] == (asked | ExceptionFlag)) {
        if (auto fault = lengthFault(frame, ExceptionLength)) return *fault;
        return Exception{frame[0], frame[2]};
    }
    if (frame[1] != asked) return NotAReply::OtherFunction;
    if (request.function == Function::ReadHoldingRegisters) return parseRead(request, frame);
    return parseEcho(request, frame);
}

}  // namespace modbus
