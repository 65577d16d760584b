#include "module/PanelsFixture.h"
#include "protocol/Modbus.h"
#include "protocol/Registers.h"

namespace {
struct ReadCase {
    const char* button;
    std::int32_t kind;
    const char* bytes;  // on the line before the check, station 1
    std::vector<std::string> blanked;
};

const std::vector<std::string> AllTemperatures{"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"};
const std::vector<std::string> AllOffsets{"just1", "just2", "just3", "just4",
                                          "just5", "just6", "just7", "just8"};

const ReadCase Reads[] = {
    {"Command8", 2, "01 03 00 28 00 01", {"CH1"}},
    {"Command9", 3, "01 03 00 29 00 01", {"CH2"}},
    {"Command10", 4, "01 03 00 2A 00 01", {"CH3"}},
    {"Command11", 5, "01 03 00 2B 00 01", {"CH4"}},
    {"Command31", 11, "01 03 00 2C 00 01", {"CH5"}},
    {"Command30", 12, "01 03 00 2D 00 01", {"CH6"}},
    {"Command29", 13, "01 03 00 2E 00 01", {"CH7"}},
    {"Command28", 14, "01 03 00 2F 00 01", {"CH8"}},
    {"Command12", 6, "01 03 00 28 00 08", AllTemperatures},
    {"Command2", 31, "01 03 01 F4 00 01", {"just1"}},
    {"Command14", 32, "01 03 01 F5 00 01", {"just2"}},
    {"Command16", 33, "01 03 01 F6 00 01", {"just3"}},
    {"Command18", 34, "01 03 01 F7 00 01", {"just4"}},
    {"Command39", 35, "01 03 01 F8 00 01", {"just5"}},
    {"Command36", 36, "01 03 01 F9 00 01", {"just6"}},
    {"Command34", 37, "01 03 01 FA 00 01", {"just7"}},
    {"Command32", 38, "01 03 01 FB 00 01", {"just8"}},
    {"Command22", 39, "01 03 01 F4 00 08", AllOffsets},
    {"Command27", 20, "01 03 02 58 00 01", {}},
    {"Command40", 21, "01 03 02 59 00 01", {}},
    {"Command42", 22, "01 03 02 5A 00 01", {}},
    {"Command44", 23, "01 03 02 5B 00 01", {}},
    {"Command46", 24, "01 03 02 5C 00 01", {}},
    {"Command48", 25, "01 03 02 5D 00 01", {}},
    {"Command50", 26, "01 03 02 5E 00 01", {}},
    {"Command52", 27, "01 03 02 5F 00 01", {}},
    {"Command54", 28, "01 03 02 58 00 08", {}},
    {"Command20", 9, "01 03 00 01 00 01", {"fhGPRSaddr"}},
    {"Command7", 10, "01 03 00 03 00 01", {}},
    {"Command25", 8, "01 03 00 05 00 01", {}},
    {"Command58", 15, "01 03 00 21 00 01", {"random_ID"}},
    {"Command65", 50, "01 03 00 22 00 01", {"usart_stop"}},
    {"Command57", 51, "01 03 00 23 00 01", {"usart_PS"}},
};
}  // namespace

// Each read blanks only its own boxes (a text box shows " ", a list loses its selection), then asks
// with its kind pending.
TEST_F(Panels, EveryReadBlanksItsBoxesAndSendsItsRequestWithItsKind) {
    for (const auto& r : Reads) {
        link.sent.clear();
        link.pending = 42;
        fillEverything();
        auto expected = snapshot();
        for (const auto& name : r.blanked) {
            const bool isList = name == "usart_stop" || name == "usart_PS";
            expected[name] =
                isList ? std::pair<std::string, int>{"", -1} : std::pair<std::string, int>{" ", -2};
        }
        ASSERT_TRUE(commands.press(r.button)) << r.button;
        EXPECT_EQ(sentBytes(), (std::vector<FakeRequestSink::Sent>{{r.kind, r.bytes}})) << r.button;
        EXPECT_EQ(link.pending, r.kind);
        EXPECT_EQ(snapshot(), expected) << r.button;
    }
    EXPECT_TRUE(messenger.shown.empty());
}

TEST_F(Panels, TheStationPrefixIsTheLowByteOfTheRoundedEntry) {
    const struct {
        const char* entry;
        const char* bytes;
    } cases[] = {{"0", "00 03 00 28 00 01"},   {"17", "11 03 00 28 00 01"},  {"255", "FF 03 00 28 00 01"},
                 {"256", "00 03 00 28 00 01"}, {"-1", "FF 03 00 28 00 01"},  {"2.5", "02 03 00 28 00 01"},
                 {"3.5", "04 03 00 28 00 01"}, {" 17 ", "11 03 00 28 00 01"}};
    for (const auto& c : cases) {
        link.sent.clear();
        form.setText("Slaveaddr", c.entry);
        commands.press("Command8");
        EXPECT_EQ(sentBytes(), (std::vector<FakeRequestSink::Sent>{{2, c.bytes}})) << '"' << c.entry << '"';
    }
}

TEST_F(Panels, ReadsOfAllEightChannelsAndOfOneSendTheirTextsAsGiven) {
    commands.press("Command8");
    commands.press("Command12");
    commands.press("Command42");  // its literal carries a lower-case digit
    EXPECT_EQ(link.sent, (std::vector<FakeRequestSink::Sent>{
                             {2, "01 03 00 28 00 01"}, {6, "01 03 00 28 00 08"}, {22, "01 03 02 5a 00 01"}}));
}

// No request, no blanking, no new kind: only the message saying what the box takes.
TEST_F(Panels, AStationEntryThatIsNoNumberOrBeyond32BitsIsRefused) {
    for (const char* entry : {"", " ", "abc", "0x10", "1e2", "nan", "inf", "2147483648", "-2147483649",
                              "2147483647.5", "1,5", "--1", "1.2.3", "12a", "+", "."}) {
        messenger.shown.clear();
        form.setText("Slaveaddr", entry);
        form.setText("CH1", "x");
        link.pending = 42;
        for (const char* button : {"Command8", "Command58", "Command65"}) commands.press(button);
        EXPECT_TRUE(link.sent.empty()) << '"' << entry << '"';
        EXPECT_EQ(link.pending, 42);
        EXPECT_EQ(form.text("CH1"), "x");
        ASSERT_EQ(messenger.shown.size(), 3u) << '"' << entry << '"';
        EXPECT_EQ(messenger.shown[0].text, "站地址请输入-2147483648~2147483647之间的数字");
        EXPECT_EQ(messenger.shown[0].title, "");
        EXPECT_EQ(messenger.shown[0].icon, MessageIcon::None);
    }
}

TEST_F(Panels, PressServesEveryButtonOfThePanelsAndNothingElse) {
    for (const auto& controlRow : ModuleControls())
        EXPECT_EQ(commands.press(controlRow.name), controlRow.kind == ControlKind::Button) << controlRow.name;
    EXPECT_FALSE(commands.press("Command1"));  // the search button is not the panels'
    EXPECT_FALSE(commands.press(""));
}

TEST_F(Panels, ChoosingTheUnsupported43000EndsOn9600) {
    form.setListIndex("bt", 8);
    EXPECT_EQ(form.listIndex("bt"), 5);
    EXPECT_EQ(form.text("bt"), "9600");
    for (int index : {0, 1, 7, 9, 11}) {
        form.setListIndex("bt", index);
        EXPECT_EQ(form.listIndex("bt"), index);
    }
    form.setListIndex("usart_PS", 2);  // other lists are left alone
    commands.listChanged("usart_PS");
    EXPECT_EQ(form.listIndex("usart_PS"), 2);
}

// The command path matches replies to the request it sent, so every request of the panels must read as a
// request, and reach registers of the map that it may read or write.
TEST_F(Panels, EveryRequestIsAWellFormedRequestToRegistersThatAllowIt) {
    fillEverything();
    for (const auto& controlRow : ModuleControls()) {
        if (controlRow.kind != ControlKind::Button) continue;
        link.sent.clear();
        form.setText("fhGPRSaddr", "1");
        for (int n = 1; n <= 8; ++n) form.setText("just" + std::to_string(n), "1");
        commands.press(controlRow.name);
        if (link.sent.empty()) continue;  // a Reset button
        const auto frame = Module1::GetByteArrForHexString(link.sent[0].text, " ");
        ASSERT_TRUE(frame) << controlRow.name;
        const auto request = modbus::decodeRequest(Module1::WithCRC(*frame));
        ASSERT_TRUE(request) << controlRow.name;
        const bool reads = request->function == modbus::Function::ReadHoldingRegisters;
        const std::size_t count = reads ? request->count : request->values.size();
        const Register* row = nullptr;
        for (const Register* r : RegisterMap())
            if (r->coding != Coding::Undecoded && request->address >= r->address &&
                request->address + count <= r->address + r->count)
                row = r;
        ASSERT_NE(row, nullptr) << controlRow.name;
        EXPECT_NE(row->access, reads ? Access::Write : Access::Read) << controlRow.name << " " << row->name;
    }
}

// The kind of each panel read is found again from its request, whatever the station; writes and
// registers no panel reads so have none.
TEST(PanelKindOf, FindsThePanelReadOfTheSameRegisters) {
    for (const ReadCase& c : Reads) {
        SCOPED_TRACE(c.button);
        auto request =
            modbus::decodeRequest(Module1::WithCRC(*Module1::GetByteArrForHexString(c.bytes, " ")));
        ASSERT_TRUE(request);
        request->station = 9;
        EXPECT_EQ(PanelKindOf(*request), c.kind);
    }
    EXPECT_EQ(PanelKindOf(modbus::Read(1, registers::Temperatures.address, 2)), std::nullopt);
    EXPECT_EQ(PanelKindOf(modbus::WriteSingle(1, registers::Temperatures.address, 8)), std::nullopt);
}
