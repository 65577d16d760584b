/*
 * Holds the line-timing arithmetic to worked numbers, and checks that an answer is a timeout when
 * no bytes came and otherwise what parsing the bytes gives.
 */
#include <gtest/gtest.h>

#include "client/Transport.h"

using namespace client;

TEST(LineTiming, FollowsTheCharacterTime) {
    EXPECT_NEAR(CharacterMicros({9600, Parity::None, StopBits::One}), 1041.7, 0.1);        // 10 bits
    EXPECT_NEAR(CharacterMicros({9600, Parity::Even, StopBits::Two}), 1250.0, 0.1);        // 12 bits
    EXPECT_NEAR(CharacterMicros({115200, Parity::Odd, StopBits::OneAndHalf}), 99.8, 0.1);  // 11.5 bits
    // A read of eight registers and its reply: 8 + 21 characters.
    EXPECT_EQ(OnTheLine({9600}, 29), Milliseconds(31));
    // Three and a half characters, rounded up to whole milliseconds: 3.65 ms becomes 4, and at
    // 1200 bit/s 29.17 ms becomes 30.
    EXPECT_EQ(InterFrameSilence({9600}), Milliseconds(4));
    EXPECT_EQ(InterFrameSilence({1200}), Milliseconds(30));
    EXPECT_EQ(Describe({19200, Parity::Even, StopBits::Two}), "19200 8E2");
}

TEST(AnswerOf, IsSilenceForNoBytesAndTheParseOtherwise) {
    const auto request = modbus::Read(1, 0x0005, 1);
    EXPECT_EQ(AnswerOf(request, {}), Answer(Timeout{}));
    EXPECT_EQ(AnswerOf(request, {0x01, 0x03}), Answer(modbus::NotAReply::TooShort));
    // Two data bytes, 0x01 and 0x38, make up the single register 0x0138 expected below.
    const ByteArray reply = modbus::WithCheck({0x01, 0x03, 0x02, 0x01, 0x38});
    EXPECT_EQ(AnswerOf(request, reply), Answer(modbus::Values{1, {0x0138}}));
}
