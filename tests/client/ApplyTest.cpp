/*
 * Applies profiles to simulated modules on a fake bus and checks both the report and what the
 * module then holds. An apply reads the module, writes the values that differ, reads them back,
 * and, when line settings are waiting, restarts the module and looks for it at its new address.
 * The tests break this path at different points, with lost replies, refused writes, ignored
 * restarts and late returns, and check that the report says where the module is and what it holds.
 * Bus and client share one fake clock, so waits of seconds take no real time.
 */
#include <gtest/gtest.h>

#include "client/FakeBus.h"
#include "commission/Apply.h"

using namespace commission;
using client::LineSettings;

namespace {
// The tests rely on the defaults being 9600 baud, no parity and one stop bit, which is also how
// the fixture's module starts.
const LineSettings Factory{};
const LineSettings Fast{19200, client::Parity::None, client::StopBits::Two};

Profile profile(const std::string& text) {
    // Adds the header that the parser expects, so tests write only their sections. If the text
    // does not parse, std::get throws and the test fails at once.
    return std::get<Profile>(ParseProfile("[tmx810-profile]\nversion = 1\n" + text));
}

// The values as the profile writes them: "type1=J".
std::vector<std::string> entries(const std::vector<ProfileValue>& values) {
    std::vector<std::string> texts;
    for (const ProfileValue& v : values) texts.push_back(EntryText(v));
    return texts;
}

class ApplyTest : public ::testing::Test {
  protected:
    FakeClock clock;
    // The order of these members matters: the client clock and the bus refer to clock, and module
    // refers into bus.
    FakeClientClock clientClock{clock};
    FakeBus bus{clock};
    FakeBus::Module& module = bus.add(1);

    ApplyReport apply(const Profile& p, Address from = {Factory, 1}) {
        // The port has to be on the module's current line before the apply starts. Tests that call
        // ApplyProfile themselves do the same.
        bus.setLine(from.line);
        return ApplyProfile(bus, clientClock, from, p, ApplyPlan{});
    }
    std::size_t writesSent() const {
        return std::count_if(bus.requests.begin(), bus.requests.end(), [](const auto& r) {
            // Anything but a register read counts, so a result of 0 also shows that no other kind
            // of request went out.
            return r.function != modbus::Function::ReadHoldingRegisters;
        });
    }
};
}  // namespace

TEST_F(ApplyTest, ChannelValuesGoOutInRunsAndAreReadBack) {
    // type1 and type2 are neighbours and go out as one write of two registers. type4 follows a gap
    // and offset8 lies in another block, so each gets its own write.
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\ntype2 = K\ntype4 = N\noffset8 = -0.5\n"));
    EXPECT_TRUE(r.ok()) << int(r.outcome);
    EXPECT_EQ(r.where(), Whereabouts::Unmoved);
    EXPECT_EQ(entries(r.written),
              (std::vector<std::string>{"type1=J", "type2=K", "type4=N", "offset8=-0.5"}));
    EXPECT_EQ(r.identifier, 0x1001);
    // Each write is followed by a read of the same registers. Offsets are stored in tenths as
    // 16-bit two's complement: -0.5 is -5, and 65536 - 5 = 0xFFFB.
    const std::vector<modbus::Request> writes{
        modbus::WriteMultiple(1, 0x0258, {1, 0}), modbus::Read(1, 0x0258, 2),
        modbus::WriteSingle(1, 0x025B, 7),        modbus::Read(1, 0x025B, 1),
        modbus::WriteSingle(1, 0x01FB, 0xFFFB),   modbus::Read(1, 0x01FB, 1)};
    // Only the last six requests are compared, because the apply reads the module before it
    // writes.
    EXPECT_EQ(std::vector(bus.requests.end() - 6, bus.requests.end()), writes);
    EXPECT_EQ(module.registers[0x01FB], 0xFFFB);
}

TEST_F(ApplyTest, LineSettingsTheModuleAlreadyHasAreNotWrittenAndNeedNoRestart) {
    // All three values match what the module holds, so nothing is left to write and the module
    // stays where it is.
    const ApplyReport r = apply(profile("[line]\nstation = 1\nbaud = 9600\nparity = none\n"));
    EXPECT_TRUE(r.ok()) << int(r.outcome);
    EXPECT_EQ(r.where(), Whereabouts::Unmoved);
    EXPECT_EQ(writesSent(), 0u);
}

TEST_F(ApplyTest, ReaddressingToAnotherStationAndRateAndBackFindsTheModuleEachTime) {
    const ApplyReport there =
        apply(profile("[channels]\ntype3 = T\n[line]\nstation = 9\nbaud = 19200\nstop-bits = 2\n"));
    ASSERT_TRUE(there.ok()) << int(there.outcome);
    EXPECT_EQ(there.where(), Whereabouts::AtNew);
    EXPECT_EQ(there.at, (Address{Fast, 9}));
    EXPECT_EQ(entries(there.written),
              (std::vector<std::string>{"type3=T", "station=9", "baud=19200", "stop-bits=2"}));
    EXPECT_NE(there.identifierNow, there.identifier);  // drawn again at the restart
    EXPECT_EQ(there.outcome, ApplyOutcome::Moved);
    EXPECT_EQ(module.station, 9);
    EXPECT_EQ(module.line, Fast);

    // Starts from the place the first apply reached. A wrong address or rate in the port or the
    // module would leave this second apply without an answer.
    const ApplyReport back = apply(profile("[line]\nstation = 1\nbaud = 9600\nstop-bits = 1\n"), {Fast, 9});
    ASSERT_TRUE(back.ok()) << int(back.outcome);
    EXPECT_EQ(back.at, (Address{Factory, 1}));
    EXPECT_EQ(module.line, Factory);
    // Index 2 is type3 and 4 is the code for T: the channel value survives both moves.
    EXPECT_EQ(module.registers[registers::Types.at(2)], 4);
}

TEST_F(ApplyTest, SettingsAlreadyHeldButNotYetTakenAreCarriedThroughAndAReRunFinishesTheMove) {
    // An apply killed between its writes and the restart: the module holds station 7 at 19200, and
    // answers as station 1 at 9600 until its next power-up.
    module.registers[registers::StationAddress.address] = 7;
    // Only the registers change here. module.station and module.line, by which the module answers,
    // stay at 1 and 9600 until a restart takes the stored values over.
    module.registers[registers::BaudCode.address] = *client::BaudCodeOf(19200);
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\n[line]\nstation = 7\nbaud = 19200\n"));
    ASSERT_TRUE(r.ok()) << int(r.outcome);
    EXPECT_EQ(r.outcome, ApplyOutcome::Moved);
    EXPECT_EQ(entries(r.written), std::vector<std::string>{"type1=J"})
        << "the held values are not written again";
    EXPECT_EQ(r.at, (Address{{19200}, 7}));
    EXPECT_TRUE(r.pending.empty());
    EXPECT_EQ(module.station, 7);
    EXPECT_EQ(module.line.baud, 19200);

    // A profile without [line] still moves a module whose settings wait for a power-up, so that the
    // report never names a place the module leaves at its next one.
    module.registers[registers::Parity.address] = 2;
    // The held parity, code 2 for even, differs from the line in use, so this apply restarts the
    // module although its profile sets only type2.
    const ApplyReport channelsOnly = apply(profile("[channels]\ntype2 = N\n"), {{19200}, 7});
    EXPECT_EQ(channelsOnly.outcome, ApplyOutcome::Moved);
    EXPECT_EQ(channelsOnly.at, (Address{{19200, client::Parity::Even}, 7}));
}

TEST_F(ApplyTest, AWriteWhoseReplyWasLostIsReadBackAndWhatTheModuleHoldsIsReported) {
    const struct {
        bool lands;  // the module took the write before its reply was lost
        std::vector<std::string> readBack;
    } cases[] = {{true, {"type5=J"}}, {false, {"type5=K"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lands);
        module.losesWriteReplies = true;
        // With lands false the module keeps K although the write was sent, so the two cases look
        // the same to the sender until the read-back.
        module.keepsOldValues = !c.lands;
        // The first case leaves J in the register. Without this reset to K, the second would find
        // the profile's value already there and have nothing to write.
        module.registers[registers::Types.at(4)] = 0;
        const ApplyReport r = apply(profile("[channels]\ntype5 = J\n"));
        // The outcome is a failed write even in the case where the value landed. readBack is what
        // tells the two apart.
        EXPECT_EQ(r.outcome, ApplyOutcome::WriteFailed);
        EXPECT_EQ(r.failure->fault, client::Fault::NoReply);
        EXPECT_EQ(entries(r.attempted), std::vector<std::string>{"type5=J"});
        ASSERT_TRUE(r.readBack);
        EXPECT_EQ(entries(*r.readBack), c.readBack);
    }
}

TEST_F(ApplyTest, StationZeroReportsTheModulesOwnStation) {
    module.station = 12;
    // The register has to match the station in use, or the module would have a setting waiting for
    // its restart and the outcome would be Moved instead of Applied.
    module.registers[registers::StationAddress.address] = 12;
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\n"), {Factory, 0});
    ASSERT_TRUE(r.ok()) << int(r.outcome);
    EXPECT_EQ(r.outcome, ApplyOutcome::Applied);
    // The request went to station 0, but the report gives 12, an address at which this module can
    // be reached again.
    EXPECT_EQ(r.at, (Address{Factory, 12}));
}

TEST_F(ApplyTest, TheProfilesChangesAreListedAsTheModuleHoldsThemAndAsTheProfileSetsThem) {
    // Code 3 is S. type1 already holds K, code 0, so the profile's type1 = K is no change and
    // three of its four values are listed.
    module.registers[registers::Types.at(1)] = 3;
    const auto state =
        std::get<client::ModuleState>(client::ModuleClient(bus, 1, client::Milliseconds(500)).all());
    const auto changes =
        ChangesOf(state, profile("[channels]\ntype1 = K\ntype2 = J\noffset3 = 0.5\n[line]\nbaud = 19200\n"));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(EntryText(changes[0].now) + " -> " + EntryText(changes[0].wanted), "type2=S -> type2=J");
    EXPECT_EQ(EntryText(changes[1].now) + " -> " + EntryText(changes[1].wanted),
              "offset3=0.0 -> offset3=0.5");
    EXPECT_EQ(EntryText(changes[2].now) + " -> " + EntryText(changes[2].wanted), "baud=9600 -> baud=19200");
}

TEST_F(ApplyTest, StationZeroReachesTheModuleAndTheNewStationIsAskedByName) {
    const ApplyReport r = apply(profile("[line]\nstation = 30\n"), {Factory, 0});
    ASSERT_TRUE(r.ok()) << int(r.outcome);
    EXPECT_EQ(r.at, (Address{Factory, 30}));
    // After the move the module is addressed as 30 and no longer as 0, so the answer confirms the
    // new station itself.
    EXPECT_EQ(bus.requests.back().station, 30);
}

TEST_F(ApplyTest, AModuleThatNeverComesBackIsReportedLastSeenAtItsOldSettings) {
    module.vanishesOnRestart = true;
    const ApplyReport r = apply(profile("[line]\nstation = 9\nbaud = 19200\n"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.where(), Whereabouts::Lost);
    EXPECT_EQ(r.at, (Address{Factory, 1}));
    // at is the last place where the module answered, and to is where it was sent. The two differ
    // because the move was never confirmed.
    EXPECT_EQ(r.to, (Address{{19200}, 9}));
    EXPECT_EQ(r.lookedFor, client::Milliseconds(5000));
    // It was looked for for the whole bounded wait, then at the old settings, and no longer.
    EXPECT_GE(clock.now(), 5000 + 1000);
    // Together with the lower bound this keeps the clock between 6000 and 8000 ms, so the search
    // neither gives up early nor runs on.
    EXPECT_LT(clock.now(), 5000 + 1000 + 2000);
}

TEST_F(ApplyTest, AModuleThatIgnoresTheRestartIsFoundAtItsOldSettingsAndTheStoredOnesAreNamed) {
    module.ignoresRestart = true;
    // The new baud rate is stored but not in use, so the module still answers at 9600 and the
    // report lists baud=19200 as pending.
    const ApplyReport r = apply(profile("[line]\nbaud = 19200\n"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.where(), Whereabouts::AtOld);
    EXPECT_EQ(r.at, (Address{Factory, 1}));
    EXPECT_EQ(r.to, (Address{{19200}, 1}));
    EXPECT_EQ(entries(r.pending), std::vector<std::string>{"baud=19200"});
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
                // Done after the request has been passed on, because the module drops off the bus
                // while it handles the restart. It is back after 3000 ms, within the 5000 ms wait.
                if (restart) FakeBus::plug(m, clock.now() + 3000);
                return a;
            }
        } late{bus, clock, module};
        bus.setLine(Factory);
        return ApplyProfile(late, clientClock, {Factory, 1}, profile("[line]\nstation = 4\n"), ApplyPlan{});
    }();
    EXPECT_TRUE(r.ok()) << int(r.outcome);
    EXPECT_EQ(r.at, (Address{Factory, 4}));
}

TEST_F(ApplyTest, AFailureSaysWhatWasWrittenBeforeItAndWhatTakesEffectLater) {
    // The baud rate is written before the parity, so by the time of the refusal type1 and the baud
    // rate are already in the module.
    module.refusesWritesTo = {registers::Parity.address};
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\n[line]\nbaud = 19200\nparity = odd\n"));
    ASSERT_TRUE(r.failure);
    // An exception is an answer: the module has said that it did not take the value, unlike a lost
    // reply, which leaves that open.
    EXPECT_EQ(r.failure->fault, client::Fault::Exception);
    EXPECT_EQ(r.where(), Whereabouts::Unmoved);
    EXPECT_EQ(r.outcome, ApplyOutcome::WriteFailed);
    EXPECT_EQ(entries(r.written), (std::vector<std::string>{"type1=J", "baud=19200"}));
    EXPECT_EQ(entries(r.attempted), std::vector<std::string>{"parity=odd"});
    EXPECT_FALSE(r.readBack) << "a refused write is not read back";
    // type1 is not pending, since channel values take effect without a restart.
    EXPECT_EQ(entries(r.pending), std::vector<std::string>{"baud=19200"});
    EXPECT_EQ(bus.requests.back().address, registers::Parity.address);  // no restart after it
}

TEST_F(ApplyTest, ALineThePortCannotTakeIsRefusedBeforeAnythingIsWritten) {
    // The refusal comes before the channel values too: type1 = J would be possible on this port,
    // but it is not written either.
    bus.refusedParities = {client::Parity::Even};
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\n[line]\nparity = even\n"));
    EXPECT_EQ(r.outcome, ApplyOutcome::PortRefusesLine);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(writesSent(), 0u);
    EXPECT_EQ(r.to.line, (LineSettings{9600, client::Parity::Even}));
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
                // Sets type1 back to K once the restart has been passed on. The read-back straight
                // after the write still saw J, so only the check at the new address can find the
                // difference.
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
    // The move itself worked, so the module is reported at its new place although the apply
    // failed.
    EXPECT_EQ(r.where(), Whereabouts::AtNew);
    EXPECT_EQ(r.outcome, ApplyOutcome::DiffersAtNew);
    EXPECT_EQ(entries(r.differing), std::vector<std::string>{"type1=K"});
}

TEST_F(ApplyTest, NoModuleMeansNothingWritten) {
    module.silentFor = 1;
    const ApplyReport r = apply(profile("[channels]\ntype1 = J\n"));
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->fault, client::Fault::NoReply);
    // The apply stops at its first step, reading the module, and has nothing to compare the
    // profile with.
    EXPECT_EQ(r.outcome, ApplyOutcome::NotRead);
    EXPECT_EQ(writesSent(), 0u);
}

TEST_F(ApplyTest, AProfileSavedFromOneModuleMakesAnotherTheSameStationIncluded) {
    for (int i = 0; i < registers::Channels; ++i) {
        // Gives each channel its own values, so that a mix-up of channels would show. Channel 1
        // gets type code 7 and offset -40, which is -4.0 degrees in tenths; channel 5 gets code 3
        // and offset 0.
        module.registers[registers::Types.at(i)] = static_cast<std::uint16_t>(7 - i);
        module.registers[registers::Offsets.at(i)] = static_cast<std::uint16_t>(10 * i - 40);
    }
    client::ModuleClient original(bus, 1, client::Milliseconds(500));
    const auto saved = std::get<client::ModuleState>(original.all());
    // Goes through the text and back, so the test covers what a saved file keeps and not just the
    // profile in memory.
    const Profile file = std::get<Profile>(
        ParseProfile(ProfileText(std::get<Profile>(ProfileOf(saved, "2024-05-01T10:00:00Z")))));
    // The copy is going to take station 1, so the original must no longer answer there.
    FakeBus::plug(module, 0, clock.now());  // taken off the line

    FakeBus::Module& other = bus.add(3);
    const ApplyReport r = apply(file, {Factory, 3});
    ASSERT_TRUE(r.ok()) << int(r.outcome);
    EXPECT_EQ(r.at, (Address{Factory, 1}));
    // With the original gone, station 1 is now the copy, and this reads its registers afresh over
    // the bus.
    const auto copied =
        std::get<client::ModuleState>(client::ModuleClient(bus, 1, client::Milliseconds(500)).all());
    EXPECT_EQ(copied.types, saved.types);
    EXPECT_EQ(copied.offsets, saved.offsets);
    EXPECT_EQ(other.station, 1);
}
