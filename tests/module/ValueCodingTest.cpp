/*
 * Checks, mostly by tables of cases, how typed text turns into register bytes and how register
 * bytes turn back into text for display. The encoders give upper-case hex bytes parted by one
 * space. Text that cannot be encoded gives std::nullopt instead of a clipped or partly read
 * number. The cases crowd around the places where rounding meets the edge of a range, since a
 * change of rounding mode or of the order of rounding and range check shows there first.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "module/ValueCoding.h"

using namespace ValueCoding;

TEST(ReadDecimal, TakesSpacesASignDigitsAndOnePoint) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12},     {" 12 ", 12},     {"\t7\t", 7},    {"-0.5", -0.5}, {"+3", 3},
        {".5", 0.5},    {"5.", 5},        {"007", 7},      {"-0", 0},      {"2147483648", 2147483648.0},
        {"1.25", 1.25}, {"-12.8", -12.8}, {"65535", 65535}};
    for (const auto& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadDecimal, RefusesWhatIsNoPlainDecimalNumber) {
    // A strtod-style reader would take several of these, such as "1e3", "0x10", "inf" and "nan",
    // or stop early and read "12a" as 12. The whole text has to be a plain decimal number.
    for (const char* text :
         {"",     " ",   "+",   "-",   ".",   "-.",  "1.2.3", "1e3", "1E3", "0x10",        "0X1F", "inf",
          "-inf", "nan", "NaN", "1,5", "1 2", "--1", "+-1",   "12a", "a12", "\xEF\xBC\x91" /* １ */}) {
        EXPECT_EQ(ReadDecimal(text), std::nullopt) << '"' << text << '"';
    }
    EXPECT_EQ(ReadDecimal(std::string(400, '9')), std::nullopt);  // beyond double
}

TEST(StationPrefix, IsTheLowByteOfTheEntryRoundedHalfToEven) {
    // 300 is 0x12C, so only 2C is left; -2.5 rounds to the even -2, which is FE. Rounding comes
    // before the range check: 2147483647.4 still becomes 2147483647 and passes.
    const struct {
        const char* entry;
        const char* prefix;
    } cases[] = {
        {"0", "00"},          {"1", "01"},           {"17", "11"},           {"247", "F7"},
        {"255", "FF"},        {"256", "00"},         {"300", "2C"},          {"-1", "FF"},
        {"-256", "00"},       {"2.5", "02"},         {"3.5", "04"},          {"0.5", "00"},
        {"1.5", "02"},        {"-2.5", "FE"},        {"2.4999", "02"},       {" +17 ", "11"},
        {"2147483647", "FF"}, {"-2147483648", "00"}, {"2147483647.4", "FF"}, {"-2147483648.5", "00"}};
    for (const auto& c : cases) EXPECT_EQ(StationPrefix(c.entry), c.prefix) << '"' << c.entry << '"';
}

TEST(StationPrefix, RefusesEntriesBeyondThe32BitSignedRangeOrNotNumbers) {
    // "2147483647.5" is a tie that goes to the even 2147483648, one too high, while its
    // counterpart "-2147483648.5" goes to the even -2147483648 and is accepted above.
    for (const char* entry : {"2147483648", "-2147483649", "2147483647.5", "-2147483648.51", "1e2", "", "FF"})
        EXPECT_EQ(StationPrefix(entry), std::nullopt) << '"' << entry << '"';
}

TEST(ListIndexByte, KeepsTheLowByteOfTheIndex) {
    EXPECT_EQ(ListIndexByte(0), "00");
    EXPECT_EQ(ListIndexByte(5), "05");
    EXPECT_EQ(ListIndexByte(11), "0B");
    EXPECT_EQ(ListIndexByte(-1), "FF");
}

TEST(OffsetBytes, ReachTheEdgesOfTheSigned16BitRangeAndNoFurther) {
    // The bytes hold tenths: -204.8 becomes -2048, which is F8 00. 3276.74 gives 32767.4 and
    // rounds down into the range.
    EXPECT_EQ(OffsetBytes("3276.7"), "7F FF");
    EXPECT_EQ(OffsetBytes("3276.74"), "7F FF");
    EXPECT_EQ(OffsetBytes("-3276.8"), "80 00");
    EXPECT_EQ(OffsetBytes("-0.04"), "00 00");
    EXPECT_EQ(OffsetBytes("-204.8"), "F8 00");
    EXPECT_EQ(OffsetBytes("3276.75"), std::nullopt);  // 32767.5 goes to the even 32768
    EXPECT_EQ(OffsetBytes("3276.8"), std::nullopt);
    EXPECT_EQ(OffsetBytes("-3276.9"), std::nullopt);
    EXPECT_EQ(OffsetBytes("1e9"), std::nullopt);
}

TEST(AddressBytes, TakeWholeNumbersFrom0To65535) {
    EXPECT_EQ(AddressBytes("0"), "00 00");
    EXPECT_EQ(AddressBytes(" 300 "), "01 2C");
    EXPECT_EQ(AddressBytes("65535"), "FF FF");
    // What counts is the value and not the spelling, so "12.0" passes; "1.5" is refused and not
    // rounded, unlike a station entry.
    EXPECT_EQ(AddressBytes("12.0"), "00 0C");
    for (const char* text : {"65536", "-1", "1.5", "0.1", "", " ", "abc", "0x10"})
        EXPECT_EQ(AddressBytes(text), std::nullopt) << '"' << text << '"';
}

TEST(byte_to_Integer, ReadsTheBytesAsBigEndianTwosComplement) {
    const struct {
        std::uint8_t high, low;
        float value;
    } cases[] = {{0x00, 0x00, 0},  {0x00, 0xEB, 235},   {0x7F, 0xFF, 32767}, {0x80, 0x00, -32768},
                 {0xFF, 0xFF, -1}, {0xF8, 0x00, -2048}, {0x01, 0x00, 256}};
    for (const auto& c : cases) {
        // 99 is no expected value, so a call that failed to store its result would be noticed.
        float Nums = 99;
        byte_to_Integer(Nums, c.high, c.low);
        EXPECT_EQ(Nums, c.value) << int(c.high) << ' ' << int(c.low);
    }
}

TEST(TenthsText, ShowsTheExactOneDecimalValueOfEvery16BitNumber) {
    EXPECT_EQ(TenthsText(235), "23.5");
    EXPECT_EQ(TenthsText(-32), "-3.2");
    EXPECT_EQ(TenthsText(250), "25");
    EXPECT_EQ(TenthsText(5), "0.5");
    EXPECT_EQ(TenthsText(-5), "-0.5");
    EXPECT_EQ(TenthsText(0), "0");
    for (int v = -32768; v <= 32767; ++v) {
        // The expected text is built from integers, free of float rounding. The sign is added
        // apart because -5 has a whole part of 0 and would lose it.
        const int whole = std::abs(v) / 10, tenth = std::abs(v) % 10;
        std::string expected = v < 0 ? "-" : "";
        expected += std::to_string(whole);
        if (tenth) expected += '.' + std::to_string(tenth);
        // ASSERT ends the loop at the first mismatch, which spares the log up to 65536 failures.
        ASSERT_EQ(TenthsText(static_cast<float>(v)), expected) << v;
    }
}

TEST(DecimalText, IsTheUnsignedValue) {
    // The same FF FF that byte_to_Integer reads as -1 is 65535 here.
    EXPECT_EQ(DecimalText(0x00, 0x00), "0");
    EXPECT_EQ(DecimalText(0x01, 0x00), "256");
    EXPECT_EQ(DecimalText(0xFF, 0xFF), "65535");
}
