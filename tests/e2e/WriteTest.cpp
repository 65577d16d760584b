// Every write button of the module panels, on the real line to the virtual module: the value lands in the
// module's register and reads back through the tool; the restart and the communication reset act on the
// module.
#include <QTest>
#include <map>
#include <sstream>

#include "ToolOnSim.h"
#include "module/ModuleRequests.h"

namespace {
// What is put into a box before its write: a list entry or a text.
struct Entry {
    int index = -1;
    std::string text;
};
Entry listEntry(int index) { return {index, {}}; }
Entry textEntry(std::string text) { return {-1, std::move(text)}; }

// Values that differ from the module's power-up values (types J R S T E B N K, offsets 0, station 1,
// 9600 8N1).
const std::map<std::string, Entry>& Entries() {
    static const std::map<std::string, Entry> entries = [] {
        std::map<std::string, Entry> e{
            {"fhGPRSaddr", textEntry("247")},
            {"bt", listEntry(3)},          // 2400
            {"usart_PS", listEntry(2)},    // EVEN
            {"usart_stop", listEntry(2)},  // 2.0
        };
        const char* const offsets[] = {"1.5", "-2", "12.7", "-12.8", "0.3", "-0.1", "5", "-7.5"};
        for (int n = 1; n <= 8; ++n) {
            e["Array_type_CH" + std::to_string(n)] = listEntry(n - 1);  // K J R S T E B N
            e["just" + std::to_string(n)] = textEntry(offsets[n - 1]);
        }
        return e;
    }();
    return entries;
}

// The registers a request text reaches: first register and count, from the bytes after the station.
struct Span {
    int first = 0;
    int count = 0;
    bool operator==(const Span&) const = default;
};
Span span(const std::string& text) {
    std::istringstream bytes(text);
    int function = 0, b[4] = {};
    bytes >> std::hex >> function >> b[0] >> b[1] >> b[2] >> b[3];
    return {b[0] * 256 + b[1], function == 6 ? 1 : b[2] * 256 + b[3]};
}

struct WriteCase {
    std::string button;
    std::vector<std::string> boxes;
    std::string readBack;  // the read button of the same registers
};

void PrintTo(const WriteCase& write, std::ostream* out) {
    *out << write.button << " read by " << write.readBack;
}

std::string readOf(const std::string& writeText) {
    for (const ReadRequest& read : ReadRequests())
        if (span(read.literal) == span(writeText)) return read.button;
    return {};
}

std::vector<WriteCase> WriteCases() {
    std::vector<WriteCase> cases;
    for (const RegisterWrite& w : RegisterWrites()) cases.push_back({w.button, {w.box}, readOf(w.fixedText)});
    for (const BlockWrite& w : BlockWrites()) cases.push_back({w.button, w.boxes, readOf(w.fixedText)});
    return cases;
}
}  // namespace

class Writes : public ToolOnSim, public ::testing::WithParamInterface<WriteCase> {
  protected:
    Writes() : ToolOnSim({"--types", "J,R,S,T,E,B,N,K", "--seed", "5"}) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openPort()); }
};

TEST_P(Writes, TheValueLandsInTheModuleAndReadsBack) {
    const WriteCase& write = GetParam();
    ASSERT_FALSE(write.readBack.empty()) << "no read of the registers of " << write.button;
    std::map<std::string, std::string> expected;
    for (const std::string& box : write.boxes) {
        const Entry& entry = Entries().at(box);
        if (entry.index >= 0) {
            view().setListIndex(box, entry.index);
            expected[box] = view().listItem(box, entry.index);
        } else {
            view().setText(box, entry.text);
            expected[box] = entry.text;
        }
    }
    ASSERT_TRUE(press(write.button)) << "no echo of " << write.button;
    for (const std::string& box : write.boxes) forget(box);

    // Settings that take effect at power-up read back as stored, at the line settings still in effect.
    ASSERT_TRUE(press(write.readBack)) << "no reply to " << write.readBack;
    for (const auto& [box, text] : expected) EXPECT_EQ(view().text(box), text) << box;
    EXPECT_TRUE(messenger.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryWriteButton, Writes, ::testing::ValuesIn(WriteCases()),
                         [](const auto& info) { return info.param.button; });

// A module at station 17; the tool addresses it by broadcast (station 0) unless a test says otherwise.
class ModuleCommandsOnTheLine : public ToolOnSim {
  protected:
    ModuleCommandsOnTheLine() : ToolOnSim({"--address", "17", "--seed", "3"}) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openPort()); }
    bool confirmed() {
        return QTest::qWaitFor([&] { return !messenger.shown.empty(); }, ReplyTimeoutMs);
    }
};

TEST_F(ModuleCommandsOnTheLine, TheCommunicationResetJustAfterPowerUpIsConfirmedAndTakesEffect) {
    sim.powerCycle();
    click("Command61");
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(messenger.shown[0].text, "复位成功");
    EXPECT_EQ(messenger.shown.size(), 1u);

    ASSERT_TRUE(press("Command20"));
    EXPECT_EQ(view().text("fhGPRSaddr"), "1");
}

TEST_F(ModuleCommandsOnTheLine, TheCommunicationResetLaterIsIgnoredByTheModuleAndNotConfirmed) {
    sim.powerCycle();
    QTest::qWait(2500);
    EXPECT_TRUE(pressUnanswered("Command61"));
    EXPECT_NE(sim.log().find("ignored: more than 2 s after power-up"), std::string::npos);
    EXPECT_TRUE(messenger.shown.empty());

    ASSERT_TRUE(press("Command20"));
    EXPECT_EQ(view().text("fhGPRSaddr"), "17");
}

TEST_F(ModuleCommandsOnTheLine, ARestartPutsANewStationAddressIntoEffectWithANewIdentifier) {
    ASSERT_TRUE(press("Command58"));
    const std::string identifier = view().text("random_ID");

    view().setText("fhGPRSaddr", "5");
    ASSERT_TRUE(press("Command21"));
    view().setText("Slaveaddr", "5");
    EXPECT_TRUE(pressUnanswered("Command20")) << "station 5 answered before the restart";

    view().setText("Slaveaddr", "17");
    const std::size_t from = sim.log().size();
    ASSERT_TRUE(press("Command59"));
    ASSERT_TRUE(sim.waitForLog("power-up:", SimProcess::Duration(ReplyTimeoutMs), from));
    EXPECT_TRUE(pressUnanswered("Command20")) << "station 17 answered after the restart";

    view().setText("Slaveaddr", "5");
    ASSERT_TRUE(press("Command20"));
    EXPECT_EQ(view().text("fhGPRSaddr"), "5");
    ASSERT_TRUE(press("Command58"));
    EXPECT_NE(view().text("random_ID"), identifier);
    EXPECT_TRUE(messenger.shown.empty());
}
