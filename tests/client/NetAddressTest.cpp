// Network ports as --port and [Ports] name them, and Modbus TCP's framing of the tool's requests.
#include <gtest/gtest.h>

#include "client/Mbap.h"
#include "client/NetAddress.h"

using namespace client;

TEST(NetAddress, NamesAServerOrAGatewayOrSaysWhatIsWrong) {
    const struct {
        const char* text;
        std::optional<Entry<NetAddress>> expected;
    } cases[] = {
        {"tcp://192.168.1.20:4001", NetAddress{Framing::RtuOverTcp, "192.168.1.20", 4001}},
        {"modbus-tcp://plc-7:502", NetAddress{Framing::ModbusTcp, "plc-7", 502}},
        {"modbus-tcp://[fd00::7]:502", NetAddress{Framing::ModbusTcp, "fd00::7", 502}},
        {"/dev/ttyUSB0", std::nullopt},
        {"COM3", std::nullopt},
        {"tcp://gateway",
         std::string("tcp://gateway: give the host and the port, as tcp://192.168.1.20:4001")},
        {"tcp://:502", std::string("tcp://:502: give the host and the port, as tcp://192.168.1.20:4001")},
        {"tcp://h:0", std::string("tcp://h:0: the port is a number from 1 to 65535, not '0'")},
        {"tcp://h:65536", std::string("tcp://h:65536: the port is a number from 1 to 65535, not '65536'")},
        {"tcp://h/x:502", std::string("tcp://h/x:502: 'h/x' is no host")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseNetAddress(c.text);
        EXPECT_EQ(parsed, c.expected);
        if (parsed && std::holds_alternative<NetAddress>(*parsed)) {
            EXPECT_EQ(Describe(std::get<NetAddress>(*parsed)), c.text) << "written back as given";
        }
    }
}

TEST(Mbap, FramesARequestAndJudgesTheReplyAsItsRtuFrameWouldBe) {
    const modbus::Request read = modbus::Read(1, 0x0028, 8);
    EXPECT_EQ(EncodeMbap(read, 0x1234),
              (ByteArray{0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x28, 0x00, 0x08}));
    EXPECT_EQ(EncodeMbap(modbus::WriteSingle(5, 0x01F4, 0xFFFB), 7),
              (ByteArray{0x00, 0x07, 0x00, 0x00, 0x00, 0x06, 0x05, 0x06, 0x01, 0xF4, 0xFF, 0xFB}));
    EXPECT_EQ(MbapLength({0x00, 0x07, 0x00, 0x00, 0x00}), std::nullopt);
    EXPECT_EQ(MbapLength({0x00, 0x07, 0x00, 0x00, 0x00, 0x05}), 11u);

    const modbus::Request one = modbus::Read(1, 0x0021, 1);
    const struct {
        const char* what;
        ByteArray adu;
        Answer expected;
    } replies[] = {
        {"values", {0, 1, 0, 0, 0, 5, 0x01, 0x03, 0x02, 0x00, 0x2A}, modbus::Values{1, {42}}},
        {"gateway exception", {0, 1, 0, 0, 0, 3, 0x01, 0x83, 0x0B}, modbus::Exception{1, 0x0B}},
        {"another protocol", {0, 1, 0, 1, 0, 5, 0x01, 0x03, 0x02, 0x00, 0x2A}, modbus::NotAReply::BadCheck},
        {"another unit", {0, 1, 0, 0, 0, 5, 0x02, 0x03, 0x02, 0x00, 0x2A}, modbus::NotAReply::OtherStation},
        {"cut short", {0, 1, 0, 0, 0, 5, 0x01, 0x03}, modbus::NotAReply::TooShort},
        {"nothing", {}, Timeout{}},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(AnswerOfMbap(one, r.adu), r.expected);
    }
}
