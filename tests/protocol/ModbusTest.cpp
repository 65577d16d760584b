#include <gtest/gtest.h>

#include <sstream>

#include "protocol/HexText.h"
#include "protocol/Modbus.h"
#include "protocol/Registers.h"

using namespace modbus;

namespace {

std::string hex(const ByteArray& bytes) {
    std::ostringstream text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text << (i ? " " : "") << std::uppercase << std::hex << (bytes[i] >> 4) << (bytes[i] & 0x0F);
    return text.str();
}

std::string describe(const Reply& reply) {
    if (const auto* v = std::get_if<Values>(&reply)) {
        std::string text = "values from ";
        text += std::to_string(v->station);
        text += ':';
        for (auto r : v->registers) {
            text += ' ';
            text += std::to_string(r);
        }
        return text;
    }
    if (const auto* e = std::get_if<Exception>(&reply))
        return "exception " + std::to_string(e->code) + " from " + std::to_string(e->station);
    return "not a reply " + std::to_string(static_cast<int>(std::get<NotAReply>(reply)));
}
}  // namespace

TEST(Crc16, GivesThePublishedCheckValue) {
    const ByteArray digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc16(digits.data(), digits.size()), 0x4B37);
    EXPECT_EQ(Crc16(digits.data(), 0), 0xFFFF);
}

// Eight bytes at a time or one: every length and offset gives what the polynomial gives bit by bit.
TEST(Crc16, AgreesWithTheBitwiseDefinitionAtEveryLength) {
    const auto bitwise = [](const std::uint8_t* bytes, std::size_t n) {
        std::uint16_t crc = 0xFFFF;
        for (std::size_t i = 0; i < n; ++i) {
            crc ^= bytes[i];
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
        return crc;
    };
    ByteArray bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 151 + 7);
    for (std::size_t at = 0; at < 8; ++at)
        for (std::size_t n = 0; at + n <= bytes.size(); ++n)
            ASSERT_EQ(Crc16(bytes.data() + at, n), bitwise(bytes.data() + at, n)) << "at " << at << ", " << n;
}

TEST(Encode, GivesTheFrameOfEachFunctionWithItsCheckLowByteFirst) {
    const struct {
        Request request;
        const char* frame;
    } cases[] = {
        {Read(1, 0x0028, 1), "01 03 00 28 00 01 04 02"},
        {Read(1, 0x0028, 8), "01 03 00 28 00 08 C4 04"},
        {Read(AnyStation, 0x0000, 5), "00 03 00 00 00 05 84 18"},
        {WriteSingle(1, 0x0258, 0), "01 06 02 58 00 00 09 A1"},
        {WriteSingle(1, 0x01F4, 0xFFEC), "01 06 01 F4 FF EC 89 B9"},
        {WriteMultiple(1, 0x01F4, {0x000F, 0xFFEC}), "01 10 01 F4 00 02 04 00 0F FF EC"},
    };
    for (const auto& c : cases) {
        const ByteArray frame = encode(c.request);
        EXPECT_EQ(hex(frame).substr(0, std::string(c.frame).size()), c.frame);
        EXPECT_TRUE(HasValidCheck(frame)) << c.frame;
        EXPECT_EQ(decodeRequest(frame), c.request) << c.frame;
    }
    EXPECT_EQ(encode(WriteMultiple(1, 0x0258, std::vector<std::uint16_t>(8, 0))).size(), 9u + 16u);
}

TEST(DecodeRequest, RefusesFramesThatAreNoRequest) {
    const ByteArray good = encode(Read(1, 0x0028, 1));
    ByteArray badCheck = good;
    badCheck.at(7) ^= 1;
    const ByteArray cases[] = {
        badCheck,
        ByteArray(good.begin(), good.begin() + 7),
        WithCheck({0x01, 0x04, 0x00, 0x28, 0x00, 0x01}),                    // function 4
        WithCheck({0x01, 0x03, 0x00, 0x28, 0x00, 0x00}),                    // no register
        WithCheck({0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x00}),              // a byte too many
        WithCheck({0x01, 0x10, 0x00, 0x28, 0x00, 0x01, 0x04, 0x00, 0x01}),  // byte count 4 for one
        WithCheck({0x01, 0x10, 0x00, 0x28, 0x00, 0x02, 0x04, 0x00, 0x01}),  // a value short
    };
    for (const ByteArray& frame : cases) EXPECT_EQ(decodeRequest(frame), std::nullopt) << hex(frame);
}

// Every register and block of the map reads back its values, and every writable one confirms a write of
// a value it takes.
TEST(Parse, TakesTheValuesOfEveryRegisterOfTheMap) {
    for (const Register* r : RegisterMap()) {
        ByteArray reply{0x11, 0x03, static_cast<std::uint8_t>(2 * r->count)};
        std::vector<std::uint16_t> values;
        for (int k = 0; k < r->count; ++k) {
            values.push_back(static_cast<std::uint16_t>(0xF800 + 0x0101 * k));
            reply.push_back(static_cast<std::uint8_t>(values.back() >> 8));
            reply.push_back(static_cast<std::uint8_t>(values.back() & 0xFF));
        }
        EXPECT_EQ(parse(Read(0x11, r->address, r->count), WithCheck(reply)), (Reply{Values{0x11, values}}))
            << r->name;
        if (!r->written) continue;
        const auto value = static_cast<std::uint16_t>(r->written->max);
        const Request write = WriteSingle(0x11, r->at(r->count - 1), value);
        EXPECT_EQ(parse(write, encode(write)), (Reply{Values{0x11, {value}}})) << r->name;
        const Request block = WriteMultiple(0x11, r->address, std::vector<std::uint16_t>(r->count, value));
        const ByteArray confirmation = WithCheck({0x11, 0x10, static_cast<std::uint8_t>(r->address >> 8),
                                                  static_cast<std::uint8_t>(r->address & 0xFF), 0x00,
                                                  static_cast<std::uint8_t>(r->count)});
        EXPECT_EQ(parse(block, confirmation), (Reply{Values{0x11, {}}})) << r->name;
    }
}

TEST(Parse, NamesEveryExceptionOfEachFunction) {
    const struct {
        std::uint8_t code;
        const char* name;
    } codes[] = {{0x01, "illegal function"},
                 {0x02, "illegal data address"},
                 {0x03, "illegal data value"},
                 {0x04, "server device failure"},
                 {0x05, "acknowledge"},
                 {0x06, "server device busy"},
                 {0x08, "memory parity error"},
                 {0x0A, "gateway path unavailable"},
                 {0x0B, "gateway target device failed to respond"},
                 {0x07, "exception 07"},
                 {0x00, "exception 00"},
                 {0xFF, "exception FF"}};
    const Request requests[] = {Read(1, 0x0028, 8), WriteSingle(1, 0x0003, 5),
                                WriteMultiple(1, 0x01F4, {1, 2})};
    for (const auto& c : codes) {
        EXPECT_EQ(ExceptionName(c.code), c.name);
        for (const Request& request : requests) {
            const auto function = static_cast<std::uint8_t>(request.function);
            EXPECT_EQ(parse(request, WithCheck({0x01, static_cast<std::uint8_t>(function | 0x80), c.code})),
                      (Reply{Exception{0x01, c.code}}))
                << c.name << " to function " << int(function);
        }
    }
}

// Station 0 takes a reply from any station; another station addresses only itself.
TEST(Parse, TakesAnyStationsReplyOnlyForStationZero) {
    const ByteArray fromSeven = WithCheck({0x07, 0x03, 0x02, 0x00, 0xEB});
    EXPECT_EQ(parse(Read(AnyStation, 0x0028, 1), fromSeven), (Reply{Values{0x07, {0x00EB}}}));
    EXPECT_EQ(parse(Read(7, 0x0028, 1), fromSeven), (Reply{Values{0x07, {0x00EB}}}));
    EXPECT_EQ(parse(Read(1, 0x0028, 1), fromSeven), Reply{NotAReply::OtherStation});
    EXPECT_EQ(parse(Read(1, 0x0028, 1), WithCheck({0x00, 0x03, 0x02, 0x00, 0xEB})),
              Reply{NotAReply::OtherStation});
    EXPECT_EQ(parse(WriteSingle(AnyStation, 0x0109, 0xA55A), WithCheck({0x11, 0x06, 0x01, 0x09, 0xA5, 0x5A})),
              (Reply{Values{0x11, {0xA55A}}}));
}

TEST(Parse, SaysWhyAFrameIsNoReply) {
    const Request readOne = Read(1, 0x0028, 1);
    const Request readTwo = Read(1, 0x0028, 2);
    const Request writeOne = WriteSingle(1, 0x0109, 0xA55A);
    const Request writeTwo = WriteMultiple(1, 0x01F4, {1, 2});
    ByteArray long300{0x01, 0x03, 0x02, 0x00, 0xEB};
    long300.resize(298);
    ByteArray badCheck = WithCheck({0x01, 0x03, 0x02, 0x00, 0xEB});
    badCheck[4] ^= 0x10;
    const struct {
        const char* name;
        const Request& request;
        ByteArray frame;
        NotAReply why;
    } cases[] = {
        {"nothing", readOne, {}, NotAReply::TooShort},
        {"four bytes", readOne, WithCheck({0x01, 0x03}), NotAReply::TooShort},
        {"registers missing", readTwo, WithCheck({0x01, 0x03, 0x04, 0x00, 0xEB}), NotAReply::TooShort},
        {"an echo cut short", writeOne, WithCheck({0x01, 0x06, 0x01, 0x09, 0xA5}), NotAReply::TooShort},
        {"300 bytes", readOne, WithCheck(long300), NotAReply::TooLong},
        {"an exception with more", readOne, WithCheck({0x01, 0x83, 0x02, 0x00}), NotAReply::TooLong},
        {"an echo with more", writeOne, WithCheck({0x01, 0x06, 0x01, 0x09, 0xA5, 0x5A, 0x00}),
         NotAReply::TooLong},
        {"bad check", readOne, badCheck, NotAReply::BadCheck},
        {"check bytes swapped", readOne, {0x01, 0x03, 0x02, 0x00, 0xEB, 0x0B, 0xF8}, NotAReply::BadCheck},
        {"another station", readOne, WithCheck({0x02, 0x03, 0x02, 0x00, 0xEB}), NotAReply::OtherStation},
        {"another station's exception", readOne, WithCheck({0x02, 0x83, 0x02}), NotAReply::OtherStation},
        {"function 04 to a read", readOne, WithCheck({0x01, 0x04, 0x02, 0x00, 0xEB}),
         NotAReply::OtherFunction},
        {"a read's reply to a write", writeOne, WithCheck({0x01, 0x03, 0x02, 0x00, 0xEB}),
         NotAReply::OtherFunction},
        {"another function's exception", writeOne, WithCheck({0x01, 0x83, 0x02}), NotAReply::OtherFunction},
        {"function 16 to 6", writeOne, WithCheck({0x01, 0x10, 0x01, 0x09, 0x00, 0x01}),
         NotAReply::OtherFunction},
        {"byte count FF", readOne, WithCheck({0x01, 0x03, 0xFF, 0x00, 0xEB}), NotAReply::ByteCountMismatch},
        {"byte count 0", readOne, WithCheck({0x01, 0x03, 0x00, 0x00, 0xEB}), NotAReply::ByteCountMismatch},
        {"two registers for one", readOne, WithCheck({0x01, 0x03, 0x04, 0x00, 0xEB, 0x00, 0xEC}),
         NotAReply::ByteCountMismatch},
        {"echo of another address", writeOne, WithCheck({0x01, 0x06, 0x01, 0x08, 0xA5, 0x5A}),
         NotAReply::EchoDiffers},
        {"echo of another value", writeOne, WithCheck({0x01, 0x06, 0x01, 0x09, 0x5A, 0xA5}),
         NotAReply::EchoDiffers},
        {"confirmation of another count", writeTwo, WithCheck({0x01, 0x10, 0x01, 0xF4, 0x00, 0x03}),
         NotAReply::EchoDiffers},
        {"confirmation of another address", writeTwo, WithCheck({0x01, 0x10, 0x01, 0xF5, 0x00, 0x02}),
         NotAReply::EchoDiffers},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(parse(c.request, c.frame)), describe(c.why)) << c.name;
}

TEST(ReplyLength, ComesFromTheFunctionCodeOrTheByteCount) {
    const struct {
        ByteArray head;
        std::optional<std::size_t> length;
    } cases[] = {
        {{}, {}},
        {{0x01}, {}},
        {{0x01, 0x03}, {}},                // a read's byte count has not come yet
        {{0x01, 0x03, 0x10}, 3 + 16 + 2},  // eight registers
        {{0x01, 0x03, 0x02}, 7},
        {{0x01, 0x83}, 5},  // an exception
        {{0x01, 0x86, 0x02}, 5},
        {{0x01, 0x06}, 8},
        {{0x01, 0x10}, 8},
        {{0x01, 0x04}, {}},  // a function never asked for: the silence ends it
    };
    for (const auto& c : cases) EXPECT_EQ(ReplyLength(c.head), c.length) << c.head.size();
}

TEST(HexText, WritesTwoUpperCaseDigitsPerByteWithTheGivenSeparator) {
    const ByteArray bytes{0x00, 0x0F, 0xAB, 0xFF};
    EXPECT_EQ(HexText(bytes), "00 0F AB FF");
    EXPECT_EQ(HexText(bytes, ""), "000FABFF");
    EXPECT_EQ(HexText({}), "");
    EXPECT_EQ(HexByte(0x0A), "0A");
    EXPECT_EQ(HexWord(0x01F4), "01F4");
    EXPECT_EQ(HexWord(0x0028), "0028");
}

TEST(Words, GoOnTheLineHighByteFirst) {
    ByteArray bytes{0x01};
    PutWord(bytes, 0x01F4);
    EXPECT_EQ(bytes, (ByteArray{0x01, 0x01, 0xF4}));
    EXPECT_EQ(WordAt(bytes, 1), 0x01F4);
}
