/*
 * Checks RtuCodec's framing and parsing against literal frames and against withCrc, which computes
 * the CRC without the codec. Each test makes its own codec and then calls it several times, so
 * that state left by one frame would show in the result of a later one. Refused requests are
 * expected to carry an error text and an empty PDU, accepted ones an empty error.
 */
#include <gtest/gtest.h>

#include "RtuCodec.h"
#include "sim/PtyClient.h"

namespace sim {
namespace {

TEST(RtuCodec, FramesCarryTheCrcLowByteFirst) {
    RtuCodec codec;
    // The CRC is 0xA109, so 09 goes out before A1.
    EXPECT_EQ(codec.frame(1, {0x06, 0x02, 0x58, 0x00, 0x00}),
              (Bytes{0x01, 0x06, 0x02, 0x58, 0x00, 0x00, 0x09, 0xA1}));
    EXPECT_EQ(codec.frame(1, {0x06, 0x01, 0xF4, 0xFF, 0xEC}),
              (Bytes{0x01, 0x06, 0x01, 0xF4, 0xFF, 0xEC, 0x89, 0xB9}));
    EXPECT_EQ(codec.frame(0, {0x03, 0x00, 0x00, 0x00, 0x05}),
              (Bytes{0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x84, 0x18}));
    // A read reply: its count byte 0x10 announces the 16 data bytes 0 to 15.
    const Bytes reply{0x03, 0x10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Bytes expected{0x07};
    expected.insert(expected.end(), reply.begin(), reply.end());
    EXPECT_EQ(codec.frame(7, reply), withCrc(expected));
}

TEST(RtuCodec, ParsesRequestsToAnyStationAndToAddressZero) {
    RtuCodec codec;
    EXPECT_EQ(codec.parse(withCrc({0x01, 0x03, 0x00, 0x28, 0x00, 0x08})).station, 1);
    const auto own = codec.parse(withCrc({0x07, 0x03, 0x00, 0x28, 0x00, 0x08}));
    EXPECT_EQ(own.error, "");
    EXPECT_EQ(own.station, 7);
    EXPECT_EQ(own.pdu, (Bytes{0x03, 0x00, 0x28, 0x00, 0x08}));
    const auto any = codec.parse(withCrc({0x00, 0x10, 0x02, 0x58, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02}));
    EXPECT_EQ(any.error, "");
    EXPECT_EQ(any.station, 0);
    EXPECT_EQ(any.pdu, (Bytes{0x10, 0x02, 0x58, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02}));
}

TEST(RtuCodec, RefusesWhatIsNotOneWholeRequestForIt) {
    RtuCodec codec;
    const Bytes good = withCrc({0x01, 0x03, 0x00, 0x28, 0x00, 0x01});
    Bytes badCrc = good;
    // One flipped bit in the last CRC byte leaves the length right, so the checksum alone is at
    // fault.
    badCrc.back() ^= 0x01;
    Bytes trailing = good;
    trailing.push_back(0x00);
    struct Case {
        Bytes frame;
        const char* error;
    } cases[] = {
        {withCrc({0xF8, 0x03, 0x00, 0x28, 0x00, 0x01}), "for station 248, which no module can have"},
        {badCrc, "CRC"},
        {Bytes(good.begin(), good.end() - 1), "incomplete"},
        {Bytes{0x01}, "incomplete"},
        {trailing, "1 bytes after the frame"},
        {Bytes(300, 0x01), "longer than any frame"},
    };
    for (const Case& c : cases) {
        const auto request = codec.parse(c.frame);
        // The expected text need only occur somewhere in the error; the full error is printed on
        // failure.
        EXPECT_NE(request.error.find(c.error), std::string::npos) << request.error;
        EXPECT_TRUE(request.pdu.empty());
    }
    // Nothing of the refused frames lingers: the next good one parses.
    EXPECT_EQ(codec.parse(good).error, "");
}

TEST(RtuCodec, RequestAfterOneForAnotherStationIsNotTakenForItsReply) {
    RtuCodec codec;
    // Well-formed requests for stations 5 and 248, neither followed by a reply. The request to
    // station 1 must still parse as a request with its whole PDU.
    codec.parse(withCrc({0x05, 0x03, 0x00, 0x28, 0x00, 0x01}));
    codec.parse(withCrc({0xF8, 0x03, 0x00, 0x28, 0x00, 0x01}));
    const auto request = codec.parse(withCrc({0x01, 0x03, 0x00, 0x28, 0x00, 0x01}));
    EXPECT_EQ(request.error, "");
    EXPECT_EQ(request.pdu, (Bytes{0x03, 0x00, 0x28, 0x00, 0x01}));
}

}  // namespace
}  // namespace sim
