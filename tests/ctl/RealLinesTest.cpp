// tmx810ctl on lines that are not perfect: a module that repeats its reply, adapters that echo what is
// sent, a collision on the bus, a port that refuses RS-485 mode.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "CtlProcess.h"
#include "FarEnd.h"
#include "protocol/Modbus.h"
#include "support/SimProcess.h"

namespace {
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// A module's registers as a far end of the test's own keeps them: read, and written by function 6.
FarEnd::Answer registers() {
    auto held =
        std::make_shared<std::map<std::uint16_t, std::uint16_t>>(std::map<std::uint16_t, std::uint16_t>{
            {0x0001, 1}, {0x0003, 5}, {0x0005, 314}, {0x0021, 0x1234}, {0x0022, 2}, {0x0023, 1}});
    for (std::uint16_t ch = 0; ch < 8; ++ch) held->emplace(0x0028 + ch, 200 + 10 * ch);
    return [held](const ByteArray& frame) {
        const auto request = modbus::decodeRequest(frame);
        if (!request) return ByteArray{};
        if (request->function == modbus::Function::WriteSingleRegister) {
            (*held)[request->address] = request->values.at(0);
            return frame;
        }
        ByteArray reply{request->station, 0x03, static_cast<std::uint8_t>(2 * request->count)};
        for (std::uint16_t r = 0; r < request->count; ++r) {
            const std::uint16_t value = (*held)[static_cast<std::uint16_t>(request->address + r)];
            reply.push_back(static_cast<std::uint8_t>(value >> 8));
            reply.push_back(static_cast<std::uint8_t>(value));
        }
        return modbus::WithCheck(reply);
    };
}

int linesWith(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}
}  // namespace

// The module temperature's reply sent twice, 3 ms apart, was taken as the stop bits' value.
TEST(RealLines, ARepliesRepeatIsNotTakenForTheNextRequest) {
    FarEnd once(registers());
    FarEnd twice(registers(), {.echo = false, .repeatAfter = 3ms});
    const CtlResult plain = RunCtl({"read", "all", "--format", "json", "--port", once.device()});
    const CtlResult repeated = RunCtl({"read", "all", "--format", "json", "--port", twice.device()});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(repeated.code, 0) << repeated.err;
    EXPECT_EQ(repeated.out, plain.out);
    EXPECT_THAT(repeated.out, HasSubstr("31.4"));
}

TEST(RealLines, EveryCommandWorksThroughAnEchoingLineAndTheEchoIsSaidOnce) {
    SimProcess sim({"--echo", "--temps", "21.5", "--seed", "3"});
    FarEnd adapter(registers(), {.echo = true, .repeatAfter = std::nullopt});
    const std::vector<std::vector<std::string>> commands = {
        {"read", "temps"},
        {"read", "all"},
        {"set", "offset", "2", "1.5"},
        {"set", "type", "3", "J"},
        {"watch", "--count", "2", "--interval", "0.1"},
    };
    for (const std::string& device : {sim.device(), adapter.device()})
        for (const auto& command : commands) {
            const CtlResult r = RunCtl(with(command, {"--port", device}));
            EXPECT_EQ(r.code, 0) << command[0] << " " << command[1] << " on " << device << ": " << r.err;
            EXPECT_EQ(linesWith(r.err, "the adapter echoes what is sent"), 1) << command[0] << ": " << r.err;
        }
    // Read back through the echo: what was written is there.
    const CtlResult offsets = RunCtl({"read", "offsets", "--port", sim.device()});
    EXPECT_THAT(offsets.out, HasSubstr("1.5"));

    // Commissioning through the echo: a profile saved from the module and applied to it again.
    const std::string profile =
        std::string(TMX_CTL_TEST_DIR) + "/echo-" + std::to_string(::getpid()) + ".ini";
    const CtlResult saved = RunCtl({"profile", "save", profile, "--port", sim.device()});
    EXPECT_EQ(saved.code, 0) << saved.err;
    const CtlResult applied = RunCtl({"apply", profile, "--port", sim.device()});
    EXPECT_EQ(applied.code, 0) << applied.err;
    EXPECT_THAT(applied.out, HasSubstr("applied and verified"));
    std::remove(profile.c_str());
}

TEST(RealLines, TheEchoSettingDecidesWhatIsTaken) {
    SimProcess echoing({"--echo"});
    SimProcess plain;
    const struct {
        std::string device;
        const char* echo;
        int code;
        const char* says;
    } cases[] = {
        {echoing.device(), "on", 0, "echoes"},
        {echoing.device(), "off", 4, "bad reply"},
        {plain.device(), "auto", 0, ""},
        {plain.device(), "off", 0, ""},
    };
    for (const auto& c : cases) {
        const CtlResult r = RunCtl({"read", "module-temp", "--echo", c.echo, "--port", c.device});
        EXPECT_EQ(r.code, c.code) << c.echo << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.says)) << c.echo;
    }
    const CtlResult quiet = RunCtl({"read", "module-temp", "--port", plain.device()});
    EXPECT_THAT(quiet.err, Not(HasSubstr("echo")));
    EXPECT_EQ(RunCtl({"read", "temps", "--echo", "maybe", "--port", plain.device()}).code, 1);
}

// The module hears the collided request as the echo shows it: neither is taken for a reply.
TEST(RealLines, AnEchoThatDiffersIsSaidAsACollision) {
    SimProcess sim({"--collide", "2"});
    const CtlResult r = RunCtl({"read", "all", "--port", sim.device()});
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_THAT(r.err, HasSubstr("a collision on the bus"));
    EXPECT_TRUE(sim.waitForLog("echo, collided with another sender"));
}

TEST(RealLines, RS485ModeRefusedByThePortIsSaidAndNothingIsSent) {
    SimProcess sim;
    const CtlResult r = RunCtl({"read", "temps", "--rs485", "--port", sim.device()});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr("RS-485 mode"));
    EXPECT_EQ(requestsIn(sim.log()), 0) << sim.log();
}
