/*
 * Drives one simulated module through its request interface and checks its registers, refusals,
 * restart and communication reset. Helpers build Modbus request PDUs, `answer` turns them into an
 * `Answer`, and the fixture's `values` and `reply` unpack that for comparison. `answer` only
 * reports in `after` what has to follow the reply; a power cycle or reset happens when the test
 * hands that to `apply`. Time is passed in as an argument, so the tests step through seconds
 * without waiting.
 */
#include <BuildSettings.h>
#include <gtest/gtest.h>

#include "Log.h"
#include "Module.h"

namespace sim {
namespace {

using std::chrono::milliseconds;

const TimePoint PowerOn{};

// Modbus sends 16-bit values high byte first: 0x01F4 goes out as 0x01, 0xF4.
std::uint8_t hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t lo(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The PDU starts at the function code; it carries neither station address nor checksum.
Bytes read(std::uint16_t first, std::uint16_t count) {
    return {0x03, hi(first), lo(first), hi(count), lo(count)};
}
Bytes writeOne(std::uint16_t address, std::uint16_t value) {
    return {0x06, hi(address), lo(address), hi(value), lo(value)};
}
// The count and the byte count each get a single byte here, so `values` may hold at most 127
// entries: 128 would make the byte count 256, which wraps to 0.
Bytes writeMany(std::uint16_t first, const std::vector<std::uint16_t>& values) {
    Bytes pdu{0x10,
              hi(first),
              lo(first),
              0,
              static_cast<std::uint8_t>(values.size()),
              static_cast<std::uint8_t>(2 * values.size())};
    for (std::uint16_t v : values) pdu.insert(pdu.end(), {hi(v), lo(v)});
    return pdu;
}

class ModuleTest : public ::testing::Test {
  protected:
    ModuleTest() : module_(setup(), PowerOn) {
        // Each channel gets its own value, 200 to 207, so a mix-up of channels shows in the
        // result.
        for (int channel = 0; channel < Sensors::Channels; ++channel)
            module_.sensors().fix(channel, static_cast<std::int16_t>(200 + channel));
        module_.sensors().fix(Sensors::Own, 315);
    }
    static ModuleSetup setup() {
        ModuleSetup s;
        s.comm = {7, 6, 2, 1};  // station 7, 19200 bit/s, 2 stop bits, odd parity
        s.types = {0, 1, 2, 3, 4, 5, 6, 7};
        // Channels 1, 2 and 7 have offsets, one of them negative, so both signs are covered.
        s.offsets = {0, 15, -20, 0, 0, 0, 0, 127};
        s.seed = 11;
        return s;
    }
    // The register values of a read, or an empty vector when the reply is not a regular one.
    std::vector<std::uint16_t> values(std::uint16_t first, std::uint16_t count, TimePoint now = PowerOn) {
        // The size is checked before any byte is indexed. An exception reply has two bytes and
        // fails that check for any count above 0; a missing reply is caught first.
        const Answer a = module_.answer(read(first, count), now);
        if (!a.pdu || a.pdu->size() != 2u + 2 * count || (*a.pdu)[0] != 0x03 || (*a.pdu)[1] != 2 * count)
            return {};
        std::vector<std::uint16_t> v;
        // Data starts after the function code and the byte count, so register i lies in bytes 2 +
        // 2i and 3 + 2i.
        for (int i = 0; i < count; ++i)
            v.push_back(static_cast<std::uint16_t>((*a.pdu)[2 + 2 * i] << 8 | (*a.pdu)[3 + 2 * i]));
        return v;
    }
    // No reply at all becomes an empty vector, which differs from an exception reply of two bytes.
    Bytes reply(const Bytes& request, TimePoint now = PowerOn) {
        const Answer a = module_.answer(request, now);
        return a.pdu.value_or(Bytes{});
    }
    Module module_;
};

TEST_F(ModuleTest, RegistersReadAsTheSetupAndSensorsGiveThem) {
    // Station 7 is at 0x0001 and baud code 6 at 0x0003; the registers around them read 0.
    EXPECT_EQ(values(0x0000, 5), (std::vector<std::uint16_t>{0, 7, 0, 6, 0}));
    EXPECT_EQ(values(0x0005, 1), (std::vector<std::uint16_t>{315}));
    EXPECT_EQ(values(0x0021, 3), (std::vector<std::uint16_t>{module_.identifier(), 2, 1}));
    EXPECT_EQ(values(0x0258, 8), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Offsets are signed and read as two's complement: -20 is 0xFFEC.
    EXPECT_EQ(values(0x01F4, 8), (std::vector<std::uint16_t>{0, 15, 0xFFEC, 0, 0, 0, 0, 127}));
    // Temperatures carry their offsets.
    EXPECT_EQ(values(0x0028, 8), (std::vector<std::uint16_t>{200, 216, 182, 203, 204, 205, 206, 334}));
    // A read may start in the middle of a block: 0x002A is channel 2, 202 - 20 = 182.
    EXPECT_EQ(values(0x002A, 1), (std::vector<std::uint16_t>{182}));
}

TEST_F(ModuleTest, FailedChannelReadsTheFaultValueWhateverItsOffset) {
    // Channel 1 has offset 15, so adding it to the fault value would give 0xF80F instead of
    // 0xF800.
    module_.sensors().setFailed(1, true);
    EXPECT_EQ(values(0x0029, 1), (std::vector<std::uint16_t>{0xF800}));
    module_.sensors().setFailed(Sensors::Own, true);
    EXPECT_EQ(values(0x0005, 1), (std::vector<std::uint16_t>{0xF800}));
}

TEST_F(ModuleTest, TemperatureWithOffsetSaturates) {
    // 32000 + 32000 = 64000 does not fit in 16 signed bits and stops at 32767, 0x7FFF; the
    // negative pair stops at -32768, 0x8000. Wrapping would turn 64000 into -1536.
    module_.sensors().fix(0, 32000);
    reply(writeOne(0x01F4, 32000));
    module_.sensors().fix(1, -32000);
    reply(writeOne(0x01F5, static_cast<std::uint16_t>(-32000)));
    EXPECT_EQ(values(0x0028, 2), (std::vector<std::uint16_t>{0x7FFF, 0x8000}));
}

TEST_F(ModuleTest, WritesEchoAndReadBack) {
    EXPECT_EQ(reply(writeOne(0x0259, 7)), writeOne(0x0259, 7));
    EXPECT_EQ(values(0x0259, 1), (std::vector<std::uint16_t>{7}));
    // The new offset of -20 counts from the next read on: 200 - 20 = 180.
    EXPECT_EQ(reply(writeOne(0x01F4, 0xFFEC)), writeOne(0x01F4, 0xFFEC));
    EXPECT_EQ(values(0x0028, 1), (std::vector<std::uint16_t>{180}));

    const std::vector<std::uint16_t> offsets{1, 2, 3, 4, 5, 6, 7, 0xFF80};
    // A multiple write is answered with the first address and the count only, so the values have
    // to be read back to be checked.
    EXPECT_EQ(reply(writeMany(0x01F4, offsets)), (Bytes{0x10, 0x01, 0xF4, 0x00, 0x08}));
    EXPECT_EQ(values(0x01F4, 8), offsets);
}

// One bad request with the exact exception PDU it must get; `what` also gives the test its name.
struct Refusal {
    const char* what;
    Bytes request;
    Bytes reply;
};

// GoogleTest finds this by argument-dependent lookup and prints the short text in place of the
// struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class ModuleRefusal : public ModuleTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ModuleRefusal, AnswersAnException) { EXPECT_EQ(reply(GetParam().request), GetParam().reply); }

// An exception reply is the function code with its top bit set, then a reason: 1 for an
// unsupported function, 2 for an address, 3 for a value. A block is refused as a whole when one
// register in it is unusable: 0x0021 to 0x0023 can be read, but four registers from 0x0021 reach
// 0x0024. Reading two from 0xFFFF checks that the address does not wrap to 0x0000. The wrong
// restart and reset codes differ from the right ones in one bit.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, ModuleRefusal,
    ::testing::Values(Refusal{"read input registers", {0x04, 0x00, 0x28, 0x00, 0x01}, {0x84, 0x01}},
                      Refusal{"write single coil", {0x05, 0x00, 0x01, 0xFF, 0x00}, {0x85, 0x01}},
                      Refusal{"register 0x0100", read(0x0100, 1), {0x83, 0x02}},
                      Refusal{"block into a hole", read(0x0021, 4), {0x83, 0x02}},
                      Refusal{"block past the offsets", read(0x01F4, 9), {0x83, 0x02}},
                      Refusal{"last register", read(0xFFFF, 2), {0x83, 0x02}},
                      Refusal{"write-only restart", read(0x0025, 1), {0x83, 0x02}},
                      Refusal{"write-only reset", read(0x0109, 1), {0x83, 0x02}},
                      Refusal{"no registers", read(0x0028, 0), {0x83, 0x03}},
                      Refusal{"126 registers", read(0x0028, 126), {0x83, 0x03}},
                      Refusal{"read-only temperature", writeOne(0x0028, 1), {0x86, 0x02}},
                      Refusal{"read-only identifier", writeOne(0x0021, 1), {0x86, 0x02}},
                      Refusal{"reserved register", writeOne(0x0000, 1), {0x86, 0x02}},
                      Refusal{"type 8", writeOne(0x0258, 8), {0x86, 0x03}},
                      Refusal{"type 0x00FF", writeOne(0x025A, 0x00FF), {0x86, 0x03}},
                      Refusal{"station 0", writeOne(0x0001, 0), {0x86, 0x03}},
                      Refusal{"station 248", writeOne(0x0001, 248), {0x86, 0x03}},
                      Refusal{"baud code 0", writeOne(0x0003, 0), {0x86, 0x03}},
                      Refusal{"baud code 1", writeOne(0x0003, 1), {0x86, 0x03}},
                      Refusal{"baud code 8 (43000)", writeOne(0x0003, 8), {0x86, 0x03}},
                      Refusal{"baud code 12", writeOne(0x0003, 12), {0x86, 0x03}},
                      Refusal{"stop-bit code 3", writeOne(0x0022, 3), {0x86, 0x03}},
                      Refusal{"parity code 3", writeOne(0x0023, 3), {0x86, 0x03}},
                      Refusal{"wrong restart code", writeOne(0x0025, build::RestartCode ^ 1), {0x86, 0x03}},
                      Refusal{"wrong reset code", writeOne(0x0109, build::ResetCode ^ 1), {0x86, 0x03}},
                      Refusal{"byte count not twice the count",
                              {0x10, 0x02, 0x58, 0x00, 0x02, 0x02, 0x00, 0x01},
                              {0x90, 0x03}},
                      Refusal{"many into a hole", writeMany(0x0022, {0, 0, 0}), {0x90, 0x02}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and each must be
        // unique. "station 0" becomes "station_0", so two texts that differ only in punctuation
        // would clash.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(ModuleTest, RefusedMultipleWriteChangesNothing) {
    // The fourth value, 9, is out of range. The three valid ones before it must not be stored
    // either, so the whole request has to be checked before the first write.
    EXPECT_EQ(reply(writeMany(0x0258, {1, 1, 1, 9, 1, 1, 1, 1})), (Bytes{0x90, 0x03}));
    EXPECT_EQ(values(0x0258, 8), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ModuleTest, LineSettingsAndStationTakeEffectAtTheNextPowerUp) {
    // This has to be a copy, as it is compared with the settings after the writes and after the
    // restart.
    const CommSettings before = module_.active();
    for (const Bytes& w :
         {writeOne(0x0001, 9), writeOne(0x0003, 11), writeOne(0x0022, 0), writeOne(0x0023, 2)})
        ASSERT_EQ(reply(w), w);
    // Registers show the stored settings at once, while `active` keeps those the line runs at.
    EXPECT_EQ(values(0x0000, 5), (std::vector<std::uint16_t>{0, 9, 0, 11, 0}));
    EXPECT_EQ(module_.active(), before);

    const std::uint16_t oldIdentifier = module_.identifier();
    // Five seconds after power-up the restart is still accepted; unlike the communication reset it
    // has no time window.
    const Answer restart = module_.answer(writeOne(0x0025, build::RestartCode), PowerOn + milliseconds(5000));
    EXPECT_EQ(restart.pdu, writeOne(0x0025, build::RestartCode));
    EXPECT_EQ(restart.after, AfterReply::PowerCycle);
    EXPECT_EQ(module_.active(), before) << "the echo goes out at the old settings";
    module_.apply(restart.after, PowerOn + milliseconds(5000));
    EXPECT_EQ(module_.active(), (CommSettings{9, 11, 0, 2}));
    // Powering up draws a new identifier.
    EXPECT_NE(module_.identifier(), oldIdentifier);
}

TEST_F(ModuleTest, CommunicationResetOnlyWithinTwoSecondsOfPowerUp) {
    // Leaves a stored baud code that differs from the active one, so the reset has both to clear.
    reply(writeOne(0x0003, 10));
    const Bytes reset = writeOne(0x0109, build::ResetCode);

    // One millisecond too late, the request gets no reply at all, not even an exception; only the
    // note tells that it was ignored.
    const Answer late = module_.answer(reset, PowerOn + milliseconds(2001));
    EXPECT_FALSE(late.pdu);
    EXPECT_EQ(late.after, AfterReply::Nothing);
    EXPECT_NE(late.note.find("ignored"), std::string::npos);

    // The limit itself still counts as in time. The refused attempt before it has changed nothing,
    // so the same module can be asked again.
    const Answer inTime = module_.answer(reset, PowerOn + milliseconds(2000));
    EXPECT_EQ(inTime.pdu, reset);
    EXPECT_EQ(inTime.after, AfterReply::CommReset);
    module_.apply(inTime.after, PowerOn + milliseconds(2000));
    EXPECT_EQ(module_.active(), FactorySettings);
    EXPECT_EQ(module_.stored(), FactorySettings) << "a pending baud rate is reset as well";
    // The factory settings as registers: station 1 and baud code 5.
    EXPECT_EQ(values(0x0000, 5), (std::vector<std::uint16_t>{0, 1, 0, 5, 0}));
}

TEST_F(ModuleTest, PowerCycleOpensTheResetWindowAgain) {
    const Bytes reset = writeOne(0x0109, build::ResetCode);
    module_.apply(AfterReply::PowerCycle, PowerOn + milliseconds(60000));
    // The window runs from the latest power-up: 62500 - 60000 = 2500 ms is too late, while 71900 -
    // 70000 = 1900 ms below is in time.
    EXPECT_FALSE(module_.answer(reset, PowerOn + milliseconds(62500)).pdu);
    module_.apply(AfterReply::PowerCycle, PowerOn + milliseconds(70000));
    EXPECT_EQ(module_.answer(reset, PowerOn + milliseconds(71900)).pdu, reset);
}

TEST(Module, IdentifiersRepeatWithTheSeed) {
    ModuleSetup setup;
    setup.seed = 5;
    Module a(setup, PowerOn), b(setup, PowerOn);
    setup.seed = 6;
    Module c(setup, PowerOn);
    std::vector<std::uint16_t> ofA, ofB, ofC;
    for (int i = 0; i < 4; ++i) {
        // Each identifier is noted before the power cycle, so the first one is that drawn at
        // construction and the next three come from power-ups.
        ofA.push_back(a.identifier());
        ofB.push_back(b.identifier());
        ofC.push_back(c.identifier());
        for (Module* m : {&a, &b, &c})
            m->apply(AfterReply::PowerCycle, PowerOn + milliseconds(1000 * (i + 1)));
    }
    EXPECT_EQ(ofA, ofB);
    EXPECT_NE(ofA, ofC);
}

}  // namespace
}  // namespace sim
