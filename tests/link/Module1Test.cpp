/*
 * Checks the frame helpers on fixed byte arrays: the two-byte check that closes a frame, its
 * appending and verifying, and the conversion between bytes and hex text. One known request with
 * its check serves most check tests, whole, cut short, altered or followed by other bytes. The
 * text tests feed the parser accepted and refused forms, then send random arrays through both
 * directions to show that the two conversions undo each other.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "link/Module1.h"

using namespace Module1;

namespace {
// Joins the two output bytes into one number, high byte on top: low 84 and high 0A give 0x0A84,
// the reverse of their order in a frame.
std::uint16_t crcOf(const ByteArray& data, std::size_t nums) {
    std::uint8_t crcL = 0;
    std::uint8_t crcH = 0;
    GetCRC(data, nums, crcL, crcH);
    return static_cast<std::uint16_t>(crcH << 8 | crcL);
}

// Six bytes of request, then their check 84 0A; tests pass 6 to cover the request alone and 8 for
// the whole frame.
const ByteArray readOneRegister{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
}  // namespace

TEST(GetCRC, GivesThePublishedChecksLowByteAndHighByte) {
    const ByteArray digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    std::uint8_t crcL = 0;
    std::uint8_t crcH = 0;
    // The check of these nine digits is 0x4B37, so exchanged outputs would fail the two
    // expectations below.
    GetCRC(digits, digits.size(), crcL, crcH);
    EXPECT_EQ(crcL, 0x37);
    EXPECT_EQ(crcH, 0x4B);
    EXPECT_EQ(crcOf(readOneRegister, 6), 0x0A84);
}

TEST(GetCRC, CoversOnlyTheLeadingNumsBytesAndNeverReadsPastTheEnd) {
    // With nothing to cover, the result is the starting value 0xFFFF, whether the array is empty
    // or merely ignored.
    EXPECT_EQ(crcOf(readOneRegister, 0), 0xFFFF);
    EXPECT_EQ(crcOf({}, 0), 0xFFFF);
    EXPECT_EQ(crcOf(readOneRegister, 1), crcOf({0x01}, 1));
    const ByteArray request(readOneRegister.begin(), readOneRegister.begin() + 6);
    // The array has six bytes, so counts of 7 and 40000 must both stop at its end and give the
    // check of those six.
    EXPECT_EQ(crcOf(request, 6), crcOf(request, 7));
    EXPECT_EQ(crcOf(request, 6), crcOf(request, 40000));
}

TEST(WithCRC, AppendsTheCheckLowByteFirst) {
    EXPECT_EQ(WithCRC({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}), readOneRegister);
    EXPECT_EQ(WithCRC({}), (ByteArray{0xFF, 0xFF}));
}

TEST(CheckCRC, AcceptsAFrameEndingWithItsCheckLowByteFirst) {
    EXPECT_TRUE(CheckCRC(readOneRegister, 8));
    ByteArray swapped = readOneRegister;
    std::swap(swapped[6], swapped[7]);
    EXPECT_FALSE(CheckCRC(swapped, 8));
    ByteArray corrupted = readOneRegister;
    // Flips a single bit of the request and leaves its check as it was, so the two no longer
    // agree.
    corrupted[3] ^= 0x10;
    EXPECT_FALSE(CheckCRC(corrupted, 8));
}

TEST(CheckCRC, NeedsAByteAndACheck) {
    // 0xFFFF is the check of no bytes at all: FF FF would pass as a frame without the length rule.
    const ByteArray allOnes{0xFF, 0xFF, 0xFF};
    // Three is the least length accepted: one byte of content and two of check.
    for (std::size_t nums : {0u, 1u, 2u}) {
        EXPECT_FALSE(CheckCRC(allOnes, nums)) << nums;
        EXPECT_FALSE(CheckCRC(readOneRegister, nums)) << nums;
    }
    EXPECT_TRUE(CheckCRC({0x01, 0x7E, 0x80}, 3));  // the check of the first byte alone
    EXPECT_FALSE(CheckCRC({0x01, 0x80, 0x7E}, 3));
}

TEST(CheckCRC, LooksAtTheLeadingNumsBytesOnly) {
    ByteArray followed = readOneRegister;
    followed.insert(followed.end(), {0x12, 0x34, 0x56});
    EXPECT_TRUE(CheckCRC(followed, 8));
    // Taken at its full 11 bytes, the array would end with 34 56 as its check, which does not fit
    // the nine bytes before it.
    EXPECT_FALSE(CheckCRC(followed, followed.size()));
    // A frame said to be longer than the array is not there to check.
    EXPECT_FALSE(CheckCRC(readOneRegister, 9));
    EXPECT_FALSE(CheckCRC({0x01, 0x7E}, 3));
}

TEST(GetHEXString, WritesTwoUpperCaseDigitsPerByteSeparatedBySingleSpaces) {
    EXPECT_EQ(GetHEXString({0x00, 0x0F, 0xFF}), "00 0F FF");
    EXPECT_EQ(GetHEXString({0x05}), "05");
    EXPECT_EQ(GetHEXString({}), "");
    EXPECT_EQ(GetHEXString({0xAB, 0xCD, 0xEF, 0x9A}), "AB CD EF 9A");
}

TEST(GetByteArrForHexString, ReadsEveryPieceAsOneByte) {
    const struct {
        const char* text;
        const char* delimiter;
        ByteArray bytes;
    } cases[] = {
        {"00 03 00 00 00 05", " ", {0x00, 0x03, 0x00, 0x00, 0x00, 0x05}},
        {"   01 03  ", " ", {0x01, 0x03}},
        {"5a 5A fF", " ", {0x5A, 0x5A, 0xFF}},
        {"5", " ", {0x05}},
        {"005", " ", {0x05}},
        {"00000000000000ff", " ", {0xFF}},
        {" 06 02 5a 00 ", " ", {0x06, 0x02, 0x5A, 0x00}},
        {"01,02,a0", ",", {0x01, 0x02, 0xA0}},
        {"01, 02", ", ", {0x01, 0x02}},
        {"1x2x3", "x", {0x01, 0x02, 0x03}},  // the delimiter is matched exactly, case included
    };
    for (const auto& c : cases) {
        // Size is judged by value, not by digit count: 005 gives 05 and sixteen digits ending in
        // ff give FF. Spaces at the ends go first, so they make no empty pieces even when the
        // space is also the delimiter.
        const auto bytes = GetByteArrForHexString(c.text, c.delimiter);
        ASSERT_TRUE(bytes.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(*bytes, c.bytes) << '"' << c.text << '"';
    }
}

TEST(GetByteArrForHexString, RefusesTextOutsideTheForm) {
    const struct {
        const char* text;
        const char* delimiter;
    } cases[] = {
        {"", " "},       {"    ", " "},
        {"01  02", " "},  // two delimiters in a row
        {"01,,02", ","}, {",01", ","},
        {"01,", ","},    {"01, 02", ","},  // only spaces at the ends are trimmed
        {"1X2", "x"},    {"0G", " "},
        {"01 x2", " "},  {"\t01", " "},
        {"01\r\n", " "}, {"01\x7F", " "},
        {"+1", " "},     {"-1", " "},
        {"0x01", " "},   {"01 \xC3\xBC", " "},
        {"100", " "},    {"0100", " "},
        {"FFF", " "},    {"01 ffffffffffffffffffff", " "},  // too large for any integer type
        {"01 02", ""},
    };
    for (const auto& c : cases) {
        // One bad piece refuses the whole text, with no partial result: "01 x2" does not yield 01.
        // 0100 fails because its value is 256, and an empty delimiter fails although the text
        // itself is well formed.
        EXPECT_EQ(GetByteArrForHexString(c.text, c.delimiter), std::nullopt)
            << '"' << c.text << "\" at \"" << c.delimiter << '"';
    }
}

TEST(GetByteArrForHexString, RoundTripsWithGetHEXString) {
    std::mt19937 random(810);
    // Lengths start at 1 because an empty array becomes empty text, which the parser refuses; that
    // case cannot make the round trip.
    std::uniform_int_distribution<int> length(1, 64);
    std::uniform_int_distribution<int> value(0, 255);
    for (int round = 0; round < 500; ++round) {
        ByteArray bytes(length(random));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(value(random));
        const std::string text = GetHEXString(bytes);
        const auto parsed = GetByteArrForHexString(text, " ");
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, bytes) << text;
        // The text must return unchanged as well, since the writer has one form per array: two
        // upper-case digits, single spaces.
        EXPECT_EQ(GetHEXString(*parsed), text);
    }
}
