#include <gtest/gtest.h>

#include "client/FakeBus.h"
#include "client/ModuleClient.h"

using namespace client;

namespace {
constexpr Milliseconds Wait{500};

class ModuleClientTest : public ::testing::Test {
  protected:
    FakeClock clock;
    FakeClientClock clientClock{clock};
    FakeBus bus{clock};
    FakeBus::Module& module = bus.add(1);
    ModuleClient client{bus, 1, Wait};

    template <class T>
    static Failure failureOf(const Result<T>& result) {
        EXPECT_TRUE(std::holds_alternative<Failure>(result));
        const auto* failure = std::get_if<Failure>(&result);
        return failure ? *failure : Failure{Fault::NoReply, "none"};
    }
};
}  // namespace

TEST_F(ModuleClientTest, ReadsDecodeTheFaultMarkAndSignedTenths) {
    module.registers[registers::Temperatures.at(2)] = 0xF800;  // -2048
    module.registers[registers::Temperatures.at(7)] = 0xFFFB;  // -0.5 °C
    const auto temperatures = std::get<PerChannel<Temperature>>(client.temperatures());
    EXPECT_EQ(temperatures[0], Temperature(200));
    EXPECT_EQ(temperatures[2], std::nullopt);
    EXPECT_EQ(temperatures[7], Temperature(-5));
    ASSERT_EQ(bus.requests.size(), 1u);
    EXPECT_EQ(bus.requests[0], modbus::Read(1, 0x0028, 8));
}

TEST_F(ModuleClientTest, ReadAllTakesEveryRegisterOfTheMap) {
    module.registers[registers::Offsets.at(1)] = static_cast<std::uint16_t>(-15);
    module.registers[registers::Types.at(4)] = 5;
    const auto state = std::get<ModuleState>(client.all());
    EXPECT_EQ(state.station, 1);
    EXPECT_EQ(state.baudCode, 5);
    EXPECT_EQ(state.identifier, 0x1001);
    EXPECT_EQ(state.moduleTemperature, Temperature(312));
    EXPECT_EQ(state.offsets[1], -15);
    EXPECT_EQ(state.types[4], 5);
    EXPECT_EQ(state.temperatures[7], Temperature(270));
    EXPECT_EQ(bus.requests.size(), 9u);
}

TEST_F(ModuleClientTest, OneValueIsWrittenSingleAndSeveralAtOnceThenReadBack) {
    ASSERT_TRUE(std::holds_alternative<Done>(client.write({&registers::Types, 2, {1}}, true)));
    ASSERT_TRUE(std::holds_alternative<Done>(
        client.write({&registers::Offsets, 0, std::vector<std::uint16_t>(8, 5)}, true)));
    ASSERT_TRUE(std::holds_alternative<Done>(client.write({&registers::BaudCode, 0, {6}}, false)));
    const std::vector<modbus::Request> expected{
        modbus::WriteSingle(1, 0x025A, 1),
        modbus::Read(1, 0x025A, 1),
        modbus::WriteMultiple(1, 0x01F4, std::vector<std::uint16_t>(8, 5)),
        modbus::Read(1, 0x01F4, 8),
        modbus::WriteSingle(1, 0x0003, 6),
    };
    EXPECT_EQ(bus.requests, expected);
    EXPECT_EQ(module.registers[0x025A], 1);
    EXPECT_EQ(module.registers[0x01FB], 5);
}

TEST_F(ModuleClientTest, EachKindOfFailureIsNamed) {
    const struct {
        const char* name;
        std::function<void(FakeBus::Module&)> fault;
        Fault expected;
        const char* text;
    } cases[] = {
        {"silent", [](auto& m) { m.silentFor = 1; }, Fault::NoReply, "no reply from station 2 within 500 ms"},
        {"bad check", [](auto& m) { m.breakCheck = true; }, Fault::BadReply,
         "bad reply from station 2: bad check"},
        {"refused", [](auto& m) { m.registers.erase(0x0021); }, Fault::Exception,
         "exception from station 2: illegal data address (02)"},
    };
    for (const auto& c : cases) {
        FakeBus::Module& m = bus.add(2);
        c.fault(m);
        const Failure failure = failureOf(ModuleClient(bus, 2, Wait).identifier());
        EXPECT_EQ(failure.fault, c.expected) << c.name;
        EXPECT_EQ(failure.text, c.text) << c.name;
        m.station = 99;  // off the line for the next case
    }
}

TEST_F(ModuleClientTest, AWriteTheModuleDoesNotKeepIsAReadBackDifference) {
    module.keepsOldValues = true;
    const Failure failure = failureOf(client.write({&registers::Types, 0, {7}}, true));
    EXPECT_EQ(failure.fault, Fault::ReadBackDiffers);
    EXPECT_EQ(failure.text, "read back differs from what was written at register 0x0258: wrote 7, read 0");
    EXPECT_TRUE(std::holds_alternative<Done>(client.write({&registers::Types, 0, {7}}, false)));
}

TEST_F(ModuleClientTest, StationZeroTakesTheReplyOfWhicheverModuleAnswers) {
    FakeBus other(clock);
    other.add(9);
    ModuleClient any(other, modbus::AnyStation, Wait);
    EXPECT_EQ(std::get<std::uint16_t>(any.stationAddress()), 9);
}

TEST_F(ModuleClientTest, RestartWritesTheRestartCode) {
    ASSERT_TRUE(std::holds_alternative<Done>(client.restart()));
    EXPECT_EQ(bus.requests, std::vector{modbus::WriteSingle(1, 0x0025, build::RestartCode)});
}

TEST_F(ModuleClientTest, ResetKeepsTryingWhileTheModuleIsPoweredOn) {
    // Off until 3 s from now, then powered up: the reset is taken within its first 2 s.
    module.silentFor = 1000;
    clock.advance(10000);
    const auto powerOnAt = clock.now() + 3000;
    module.poweredUpAt = powerOnAt;
    FakeTimer powerSwitch(clock, 3000);
    const auto connection = powerSwitch.Tick.subscribe([&] {
        module.silentFor = 0;
        powerSwitch.setEnabled(false);
    });
    powerSwitch.setEnabled(true);
    ASSERT_TRUE(std::holds_alternative<Done>(client.resetCommunication(clientClock, Milliseconds(10000))));
    EXPECT_GE(clock.now(), powerOnAt);
    EXPECT_LE(clock.now(), powerOnAt + 2000);
    EXPECT_EQ(bus.requests.back(), modbus::WriteSingle(1, 0x0109, build::ResetCode));
}

TEST_F(ModuleClientTest, ResetGivesUpAfterItsTimeAndATooLateResetIsNoReply) {
    clock.advance(5000);  // powered up 5 s ago: the module ignores the reset
    const auto start = clock.now();
    EXPECT_EQ(failureOf(client.resetCommunication(clientClock, Milliseconds(0))).fault, Fault::NoReply);
    EXPECT_EQ(bus.requests.size(), 1u);
    EXPECT_EQ(failureOf(client.resetCommunication(clientClock, Milliseconds(3000))).fault, Fault::NoReply);
    EXPECT_GE(clock.now() - start, 3000);
    EXPECT_LT(clock.now() - start, 3000 + 2 * 520);
}
