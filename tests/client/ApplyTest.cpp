#include <gtest/gtest.h>

#include "client/FakeBus.h"
#include "commission/Apply.h"

using namespace commission;
using client::LineSettings;

namespace {
const LineSettings Factory{};
const LineSettings Fast{19200, client::Parity::None, client::StopBits::Two};

Profile profile(const std::string& text) {
    return std::get<Profile>(ParseProfile("[tmx810-profile]\nversion = 1\n" + text));
}

class ApplyTest : public ::testing::Test {
  protected:
    FakeClock clock;
    FakeClientClock clientClock{clock};
    FakeBus bus{clock};
    FakeBus::Module& module = bus.add(1);

    ApplyReport apply(const Profile& p, Address from = {Factory, 1}) {
        bus.setLine(from.line);
        return ApplyProfile(bus, clientClock, from, p, ApplyPlan{});
    }
    std::size_t writesSent() const {
        return std::count_if(bus.requests.begin(), bus.requests.end(), [](const auto& r) {
            return r.function != modbus::Function::ReadHoldingRegisters;
        });
    }
};
}  // namespace

TEST_F(ApplyTest, ChannelValuesGoOutInRunsAndAreReadBack) {
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\ntype2 = K\ntype4 = N\noffset8 = -0.5\n"));
    EXPECT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.where, Whereabouts::Unmoved);
    EXPECT_EQ(r.written, (std::vector<std::string>{"type1=J", "type2=K", "type4=N", "offset8=-0.5"}));
    EXPECT_EQ(r.identifier, 0x1001);
    const std::vector<modbus::Request> writes{
        modbus::WriteMultiple(1, 0x0258, {1, 0}), modbus::Read(1, 0x0258, 2),
        modbus::WriteSingle(1, 0x025B, 7),        modbus::Read(1, 0x025B, 1),
        modbus::WriteSingle(1, 0x01FB, 0xFFFB),   modbus::Read(1, 0x01FB, 1)};
    EXPECT_EQ(std::vector(bus.requests.end() - 6, bus.requests.end()), writes);
    EXPECT_EQ(module.registers[0x01FB], 0xFFFB);
}

TEST_F(ApplyTest, LineSettingsTheModuleAlreadyHasAreNotWrittenAndNeedNoRestart) {
    const ApplyReport r = apply(profile("[line]\nstation = 1\nbaud = 9600\nparity = none\n"));
    EXPECT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.where, Whereabouts::Unmoved);
    EXPECT_EQ(writesSent(), 0u);
}

TEST_F(ApplyTest, ReaddressingToAnotherStationAndRateAndBackFindsTheModuleEachTime) {
    const ApplyReport there =
        apply(profile("[channels]\ntype3 = T\n[line]\nstation = 9\nbaud = 19200\nstop-bits = 2\n"));
    ASSERT_TRUE(there.ok()) << there.text;
    EXPECT_EQ(there.where, Whereabouts::AtNew);
    EXPECT_EQ(there.at, (Address{Fast, 9}));
    EXPECT_EQ(there.written, (std::vector<std::string>{"type3=T", "station=9", "baud=19200", "stop-bits=2"}));
    EXPECT_NE(there.identifierNow, there.identifier);  // drawn again at the restart
    EXPECT_EQ(there.text, "applied and verified; restarted and found at station 9 at 19200 8N2");
    EXPECT_EQ(module.station, 9);
    EXPECT_EQ(module.line, Fast);

    const ApplyReport back = apply(profile("[line]\nstation = 1\nbaud = 9600\nstop-bits = 1\n"), {Fast, 9});
    ASSERT_TRUE(back.ok()) << back.text;
    EXPECT_EQ(back.at, (Address{Factory, 1}));
    EXPECT_EQ(module.line, Factory);
    EXPECT_EQ(module.registers[registers::Types.at(2)], 4);
}

TEST_F(ApplyTest, StationZeroReachesTheModuleAndTheNewStationIsAskedByName) {
    const ApplyReport r = apply(profile("[line]\nstation = 30\n"), {Factory, 0});
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.at, (Address{Factory, 30}));
    EXPECT_EQ(bus.requests.back().station, 30);
}

TEST_F(ApplyTest, AModuleThatNeverComesBackIsReportedLastSeenAtItsOldSettings) {
    module.vanishesOnRestart = true;
    const ApplyReport r = apply(profile("[line]\nstation = 9\nbaud = 19200\n"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.where, Whereabouts::Lost);
    EXPECT_EQ(r.at, (Address{Factory, 1}));
    EXPECT_EQ(r.text,
              "not found at station 9 at 19200 8N1 within 5000 ms after its restart, nor at its old settings "
              "station 1 at 9600 8N1; last seen at station 1 at 9600 8N1 before the restart");
    // It was looked for for the whole bounded wait, then at the old settings, and no longer.
    EXPECT_GE(clock.now(), 5000 + 1000);
    EXPECT_LT(clock.now(), 5000 + 1000 + 2000);
}

TEST_F(ApplyTest, AModuleThatIgnoresTheRestartIsFoundAtItsOldSettingsAndTheStoredOnesAreNamed) {
    module.ignoresRestart = true;
    const ApplyReport r = apply(profile("[line]\nbaud = 19200\n"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.where, Whereabouts::AtOld);
    EXPECT_EQ(r.at, (Address{Factory, 1}));
    EXPECT_EQ(
        r.text,
        "not found at station 1 at 19200 8N1 within 5000 ms after its restart; it still answers at its old "
        "settings, station 1 at 9600 8N1; the module holds the new settings (station 1 at 19200 8N1) and "
        "takes them at its next power-up");
}

TEST_F(ApplyTest, AModuleThatComesBackLateWithinTheWaitIsFound) {
    module.vanishesOnRestart = true;
    const ApplyReport r = [&] {
        // Back three seconds after its restart, at its new settings.
        struct Late final : client::Transport {
            FakeBus& bus;
            FakeClock& clock;
            FakeBus::Module& m;
            Late(FakeBus& b, FakeClock& c, FakeBus::Module& m) : bus(b), clock(c), m(m) {}
            bool setLine(const LineSettings& l) override { return bus.setLine(l); }
            client::Answer transact(const modbus::Request& q, client::Milliseconds w) override {
                const bool restart = q.address == registers::Restart.address;
                auto a = bus.transact(q, w);
                if (restart) FakeBus::plug(m, clock.now() + 3000);
                return a;
            }
        } late{bus, clock, module};
        bus.setLine(Factory);
        return ApplyProfile(late, clientClock, {Factory, 1}, profile("[line]\nstation = 4\n"), ApplyPlan{});
    }();
    EXPECT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.at, (Address{Factory, 4}));
}

TEST_F(ApplyTest, AFailureSaysWhatWasWrittenBeforeItAndWhatTakesEffectLater) {
    module.refusesWritesTo = {registers::Parity.address};
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\n[line]\nbaud = 19200\nparity = odd\n"));
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->fault, client::Fault::Exception);
    EXPECT_EQ(r.where, Whereabouts::Unmoved);
    EXPECT_NE(r.text.find("; written and verified before: type1=J baud=19200; the line settings written take "
                          "effect at its next power-up"),
              std::string::npos)
        << r.text;
    EXPECT_EQ(bus.requests.back().address, registers::Parity.address);  // no restart after it
}

TEST_F(ApplyTest, ALineThePortCannotTakeIsRefusedBeforeAnythingIsWritten) {
    bus.refusedParities = {client::Parity::Even};
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\n[line]\nparity = even\n"));
    EXPECT_TRUE(r.portRefusesLine);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(writesSent(), 0u);
    EXPECT_EQ(r.text, "the port does not take 9600 8E1; nothing was written");
}

TEST_F(ApplyTest, AValueReadBackOtherwiseAtTheNewSettingsFailsTheApply) {
    const ApplyReport r = [&] {
        struct Forgetting final : client::Transport {
            FakeBus& bus;
            FakeBus::Module& m;
            Forgetting(FakeBus& b, FakeBus::Module& m) : bus(b), m(m) {}
            bool setLine(const LineSettings& l) override { return bus.setLine(l); }
            client::Answer transact(const modbus::Request& q, client::Milliseconds w) override {
                auto a = bus.transact(q, w);
                if (q.address == registers::Restart.address) m.registers[registers::Types.at(0)] = 0;
                return a;
            }
        } forgetting{bus, module};
        bus.setLine(Factory);
        return ApplyProfile(forgetting, clientClock, {Factory, 1},
                            profile("[channels]\ntype1 = J\n[line]\nstation = 3\n"), ApplyPlan{});
    }();
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->fault, client::Fault::ReadBackDiffers);
    EXPECT_EQ(r.where, Whereabouts::AtNew);
    EXPECT_EQ(r.text, "at station 3 at 9600 8N1 it reads back type1=K; found at its new settings");
}

TEST_F(ApplyTest, NoModuleMeansNothingWritten) {
    module.silentFor = 1;
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\n"));
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->fault, client::Fault::NoReply);
    EXPECT_EQ(r.text, "no reply from station 1 within 500 ms; nothing was written");
    EXPECT_EQ(writesSent(), 0u);
}

TEST_F(ApplyTest, AProfileSavedFromOneModuleMakesAnotherTheSameStationIncluded) {
    for (int i = 0; i < registers::Channels; ++i) {
        module.registers[registers::Types.at(i)] = static_cast<std::uint16_t>(7 - i);
        module.registers[registers::Offsets.at(i)] = static_cast<std::uint16_t>(10 * i - 40);
    }
    client::ModuleClient original(bus, 1, client::Milliseconds(500));
    const auto saved = std::get<client::ModuleState>(original.all());
    const Profile file =
        std::get<Profile>(ParseProfile(ProfileText(ProfileOf(saved, "2024-05-01T10:00:00Z"))));
    FakeBus::plug(module, 0, clock.now());  // taken off the line

    FakeBus::Module& other = bus.add(3);
    const ApplyReport r = apply(file, {Factory, 3});
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.at, (Address{Factory, 1}));
    const auto copied =
        std::get<client::ModuleState>(client::ModuleClient(bus, 1, client::Milliseconds(500)).all());
    EXPECT_EQ(copied.types, saved.types);
    EXPECT_EQ(copied.offsets, saved.offsets);
    EXPECT_EQ(other.station, 1);
}
