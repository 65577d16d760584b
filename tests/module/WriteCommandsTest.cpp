/*
 * Presses the panels' write buttons against a fake form and a fake sink and compares the frames
 * that come out, or the message shown when an entry is refused. Most cases run from tables in
 * which a small setup function fills the form before the button is pressed. The table loops build
 * a new form, sink and panel for each row, so no row depends on the one before. The sink receives
 * frames as hex text without their check bytes, which are looked at in one test of their own.
 */
#include <cstdio>
#include <functional>

#include "BuildSettings.h"
#include "module/PanelsFixture.h"

namespace {
// Derives the expected bytes from the build's own setting, high byte first, so the tables stay
// right when the code is changed: 0x1234 would give "12 34".
std::string codeBytes(std::uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X %02X", code >> 8, code & 0xFF);
    return text;
}

using Prepare = std::function<void(FakeForm&)>;
// The lambda captures by value because it is run long after the strings passed in here, often
// temporaries, are gone.
Prepare text(const std::string& box, const std::string& value) {
    return [=](FakeForm& f) { f.setText(box, value); };
}
Prepare choose(const std::string& list, int index) {
    return [=](FakeForm& f) { f.setListIndex(list, index); };
}
Prepare nothing() {
    return [](FakeForm&) {};
}
// Boxes are numbered from 1, so values[0] goes to stem + "1". A list shorter than eight leaves the
// remaining boxes as they were.
Prepare every(const std::string& stem, const std::vector<std::string>& values) {
    return [=](FakeForm& f) {
        for (std::size_t n = 0; n < values.size(); ++n) f.setText(stem + std::to_string(n + 1), values[n]);
    };
}

// Sixteen zero bytes are the data of eight registers. The leading space lets the string follow the
// byte count directly.
const std::string Zeros16 = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
}  // namespace

// Station 1; each case starts from the panels as they open.
TEST_F(Panels, WritesSendTheirRegisterAndTheEncodedValue) {
    // Single writes read as station, function 06, register and value; the eight-channel writes use
    // function 10 hex with the start register, the count 00 08 and 10 hex, or 16, data bytes.
    // Offsets travel in tenths as two's complement: -2 becomes -20, which is FF EC. Ties go to the
    // even number, so 0.25 gives 2 and 1.25 gives 12 (0C). A type list with nothing chosen is
    // still sent, its index -1 kept as the low byte FF.
    const struct {
        const char* name;
        Prepare setup;
        const char* button;
        // These buttons are pressed after setup and before the button under test. In "offsets
        // after Reset" the boxes first hold unusable text, so the zeros sent can only come from
        // the reset.
        std::vector<const char*> pressedBefore;
        // The communication reset is the one row that expects a kind other than 0.
        std::int32_t kind;
        std::string bytes;
    } cases[] = {
        {"type J", choose("Array_type_CH1", 1), "Command26", {}, 0, "01 06 02 58 00 01"},
        {"type K", choose("Array_type_CH1", 0), "Command26", {}, 0, "01 06 02 58 00 00"},
        {"type 请选择", nothing(), "Command43", {}, 0, "01 06 02 5A 00 FF"},
        {"offset 1.5", text("just1", "1.5"), "Command3", {}, 0, "01 06 01 F4 00 0F"},
        {"offset -2", text("just1", "-2"), "Command3", {}, 0, "01 06 01 F4 FF EC"},
        {"offset 12.7", text("just1", "12.7"), "Command3", {}, 0, "01 06 01 F4 00 7F"},
        {"offset -12.8", text("just1", "-12.8"), "Command3", {}, 0, "01 06 01 F4 FF 80"},
        {"offset 0.25", text("just1", "0.25"), "Command3", {}, 0, "01 06 01 F4 00 02"},
        {"offset 1.25", text("just1", "1.25"), "Command3", {}, 0, "01 06 01 F4 00 0C"},
        {"offset -0.25", text("just1", "-0.25"), "Command3", {}, 0, "01 06 01 F4 FF FE"},
        {"offset 0", text("just1", "0"), "Command3", {}, 0, "01 06 01 F4 00 00"},
        {"offset as it opens", nothing(), "Command33", {}, 0, "01 06 01 FB 00 00"},
        {"offset 3276.7", text("just7", " 3276.7 "), "Command35", {}, 0, "01 06 01 FA 7F FF"},
        {"offset -3276.8", text("just7", "-3276.8"), "Command35", {}, 0, "01 06 01 FA 80 00"},
        {"address 1", text("fhGPRSaddr", "1"), "Command21", {}, 0, "01 06 00 01 00 01"},
        {"address 247", text("fhGPRSaddr", "247"), "Command21", {}, 0, "01 06 00 01 00 F7"},
        {"address 256", text("fhGPRSaddr", "256"), "Command21", {}, 0, "01 06 00 01 01 00"},
        {"address 300", text("fhGPRSaddr", "300"), "Command21", {}, 0, "01 06 00 01 01 2C"},
        {"address 65535", text("fhGPRSaddr", "65535"), "Command21", {}, 0, "01 06 00 01 FF FF"},
        {"address 0", text("fhGPRSaddr", "0"), "Command21", {}, 0, "01 06 00 01 00 00"},
        {"types after Reset", nothing(), "Command55", {"Command56"}, 0, "01 10 02 58 00 08 10" + Zeros16},
        {"offsets after Reset",
         every("just", {"1", "x", "", " ", "5", "6", "7", "8"}),
         "Command19",
         {"Command24"},
         0,
         "01 10 01 F4 00 08 10" + Zeros16},
        {"types as they open",
         nothing(),
         "Command55",
         {},
         0,
         "01 10 02 58 00 08 10 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF"},
        {"eight offsets",
         every("just", {"1.5", "-2", "12.7", "-12.8", "0.25", "1.25", "-0.25", "0"}),
         "Command19",
         {},
         0,
         "01 10 01 F4 00 08 10 00 0F FF EC 00 7F FF 80 00 02 00 0C FF FE 00 00"},
        {"bt 9600", choose("bt", 5), "Command6", {}, 0, "01 06 00 03 00 05"},
        {"bt 不支持", choose("bt", 0), "Command6", {}, 0, "01 06 00 03 00 00"},
        {"usart_PS EVEN", choose("usart_PS", 2), "Command60", {}, 0, "01 06 00 23 00 02"},
        {"usart_stop 2.0", choose("usart_stop", 2), "Command64", {}, 0, "01 06 00 22 00 02"},
        {"restart", nothing(), "Command59", {}, 0, "01 06 00 25 " + codeBytes(build::RestartCode)},
        {"reset", nothing(), "Command61", {}, 7, "01 06 01 09 " + codeBytes(build::ResetCode)},
    };
    for (const auto& c : cases) {
        FakeForm fresh{ModuleControls()};
        fresh.setText("Slaveaddr", "1");
        FakeRequestSink sink;
        // 42 is the expected kind of no row, so it cannot be mistaken for a right result.
        sink.pending = 42;
        PanelLogic panel{fresh, sink, messenger};
        // Connected before the setup runs, so that a list choice made there reaches the panel as a
        // user's choice would.
        fresh.onListChanged = [&](const std::string& list) { panel.listChanged(list); };
        c.setup(fresh);
        for (const char* button : c.pressedBefore) panel.press(button);
        // A press that is refused returns true as well, as the refusal test shows. That a frame
        // went out is therefore checked separately, and the size must be known before sent[0] is
        // read.
        ASSERT_TRUE(panel.press(c.button)) << c.name;
        ASSERT_EQ(sink.sent.size(), 1u) << c.name;
        // Parsing the text and printing it again makes the comparison one of bytes, whatever
        // spacing the panel used.
        const auto frame = Module1::GetByteArrForHexString(sink.sent[0].text, " ");
        ASSERT_TRUE(frame) << c.name << ": " << sink.sent[0].text;
        EXPECT_EQ(Module1::GetHEXString(*frame), c.bytes) << c.name;
        EXPECT_EQ(sink.sent[0].kind, c.kind) << c.name;
    }
    // The messenger is shared by all rows, so this one check covers them all: no successful write
    // shows a message.
    EXPECT_TRUE(messenger.shown.empty());
}

TEST_F(Panels, EveryChannelWritesItsOwnRegisters) {
    // The button numbers do not follow the channels, and for the offsets they even run downwards
    // from channel 5 on. The position in each array is what ties a button to its channel.
    const char* typeSets[] = {"Command26", "Command41", "Command43", "Command45",
                              "Command47", "Command49", "Command51", "Command53"};
    const char* offsetSets[] = {"Command3",  "Command13", "Command15", "Command17",
                                "Command38", "Command37", "Command35", "Command33"};
    char expected[64];
    for (int n = 1; n <= 8; ++n) {
        // Emptied on each round so that entries 0 and 1 are this channel's type and offset.
        link.sent.clear();
        form.setListIndex("Array_type_CH" + std::to_string(n), n - 1);
        form.setText("just" + std::to_string(n), std::to_string(n));
        commands.press(typeSets[n - 1]);
        commands.press(offsetSets[n - 1]);
        ASSERT_EQ(sentBytes().size(), 2u) << n;
        // Channel 1 writes its type to 02 58 and channel 8 to 02 5F. Each channel gets a different
        // index, so buttons wired to each other's lists would be caught.
        std::snprintf(expected, sizeof expected, "01 06 02 %02X 00 %02X", 0x57 + n, n - 1);
        EXPECT_EQ(sentBytes()[0].text, expected);
        // The offset registers run from 01 F4 to 01 FB. The entry n is sent as 10 * n tenths, so
        // channel 8 sends 80, or 50 hex.
        std::snprintf(expected, sizeof expected, "01 06 01 %02X 00 %02X", 0xF3 + n, 10 * n);
        EXPECT_EQ(sentBytes()[1].text, expected);
    }
}

// With its check, as SendCommand puts them on the line.
TEST_F(Panels, TwoWritesOnTheLineWithTheirCheck) {
    form.setListIndex("Array_type_CH1", 0);
    form.setText("just1", "-2");
    commands.press("Command26");
    commands.press("Command3");
    std::vector<std::string> onLine;
    for (const auto& s : link.sent) {
        onLine.push_back(
            Module1::GetHEXString(Module1::WithCRC(*Module1::GetByteArrForHexString(s.text, " "))));
    }
    // The first six bytes of each are those of the rows "type K" and "offset -2" above; the last
    // two are the check.
    EXPECT_EQ(onLine, (std::vector<std::string>{"01 06 02 58 00 00 09 A1", "01 06 01 F4 FF EC 89 B9"}));
}

TEST_F(Panels, TheResetButtonsRefillTheirPanelAndSendNothing) {
    fillEverything();
    link.pending = 42;
    // The snapshot is taken from the filled form and only the type and offset entries are changed
    // in it. Comparing the whole afterwards also proves that the other controls kept their
    // contents.
    auto expected = snapshot();
    for (int n = 1; n <= 8; ++n) {
        expected["Array_type_CH" + std::to_string(n)] = {"K", 0};
        expected["just" + std::to_string(n)] = {"0", -2};
    }
    commands.press("Command56");
    commands.press("Command24");
    EXPECT_EQ(snapshot(), expected);
    EXPECT_TRUE(link.sent.empty());
    // Refilling the boxes is no request, so the pending kind must survive it.
    EXPECT_EQ(link.pending, 42);
}

// A restart blanks the identifier, which the module draws anew at power-up, and nothing else; the
// communication reset blanks nothing.
TEST_F(Panels, ARestartBlanksTheIdentifierItMakesStale) {
    fillEverything();
    auto expected = snapshot();
    // The communication reset comes first because it must leave the snapshot as it was; the same
    // snapshot, with one entry changed, then serves for the restart.
    commands.press("Command61");
    EXPECT_EQ(snapshot(), expected);
    commands.press("Command59");
    expected["random_ID"].first = " ";
    EXPECT_EQ(snapshot(), expected);
    // Both presses did send. Without this, a reset button that did nothing would pass the check
    // for an unchanged form.
    EXPECT_EQ(link.sent.size(), 2u);
}

// Nothing is sent, the pending kind stays, and one message says what the box takes.
TEST_F(Panels, EntriesThatCannotBeEncodedAreRefused) {
    const std::string offset1 = "CH1偏移值请输入-3276.8~3276.7之间的数字";
    const std::string address = "站地址设置请输入0~65535之间的整数";
    const std::string station = "站地址请输入-2147483648~2147483647之间的数字";
    // One bad box among the eight holds back the whole frame, so the channels are not written in
    // part. With two bad boxes only the first is named: CH2, although CH6 is wrong too. The box is
    // checked before the station, as the last row shows. The lists for bt, usart_PS and usart_stop
    // must have a choice, whereas an unchosen type list is sent as FF.
    const struct {
        const char* name;
        Prepare setup;
        const char* button;
        std::string message;
    } cases[] = {
        {"offset empty", text("just1", ""), "Command3", offset1},
        {"offset pending read", text("just1", " "), "Command3", offset1},
        {"offset words", text("just1", "abc"), "Command3", offset1},
        {"offset exponent", text("just1", "1e1"), "Command3", offset1},
        {"offset hexadecimal", text("just1", "0x10"), "Command3", offset1},
        {"offset nan", text("just1", "nan"), "Command3", offset1},
        {"offset inf", text("just1", "inf"), "Command3", offset1},
        {"offset comma", text("just1", "1,5"), "Command3", offset1},
        {"offset too high", text("just1", "3276.8"), "Command3", offset1},
        {"offset rounds too high", text("just1", "3276.75"), "Command3", offset1},
        {"offset too low", text("just1", "-3276.9"), "Command3", offset1},
        {"offset 8", text("just8", " "), "Command33", "CH8偏移值请输入-3276.8~3276.7之间的数字"},
        {"one offset of eight", text("just5", "x"), "Command19", "CH5偏移值请输入-3276.8~3276.7之间的数字"},
        {"two offsets of eight", every("just", {"0", " ", "0", "0", "0", "y"}), "Command19",
         "CH2偏移值请输入-3276.8~3276.7之间的数字"},
        {"address as it opens", nothing(), "Command21", address},
        {"address pending read", text("fhGPRSaddr", " "), "Command21", address},
        {"address negative", text("fhGPRSaddr", "-1"), "Command21", address},
        {"address too high", text("fhGPRSaddr", "65536"), "Command21", address},
        {"address fraction", text("fhGPRSaddr", "1.5"), "Command21", address},
        {"address words", text("fhGPRSaddr", "abc"), "Command21", address},
        {"address hexadecimal", text("fhGPRSaddr", "0x10"), "Command21", address},
        {"bt unchosen", nothing(), "Command6", "请先选择\r\n"},
        {"usart_PS unchosen", nothing(), "Command60", "请先选择\r\n"},
        {"usart_stop unchosen", nothing(), "Command64", "请先选择\r\n"},
        {"station of a write", text("Slaveaddr", "x"), "Command26", station},
        {"station of set all", text("Slaveaddr", ""), "Command55", station},
        {"station of restart", text("Slaveaddr", "256.5.1"), "Command59", station},
        {"station of reset", text("Slaveaddr", "2147483648"), "Command61", station},
        {"box before station", [](FakeForm& f) { f.setText("Slaveaddr", "x"), f.setText("just1", "y"); },
         "Command3", offset1},
    };
    for (const auto& c : cases) {
        FakeForm fresh{ModuleControls()};
        // A valid station comes first and the setup after it, so only rows that overwrite
        // Slaveaddr can fail because of the station.
        fresh.setText("Slaveaddr", "1");
        FakeRequestSink sink;
        sink.pending = 42;
        // Each row has its own messenger, so the count of one below belongs to this press alone.
        RecordingMessenger told;
        PanelLogic panel{fresh, sink, told};
        c.setup(fresh);
        ASSERT_TRUE(panel.press(c.button)) << c.name;
        EXPECT_TRUE(sink.sent.empty()) << c.name;
        EXPECT_EQ(sink.pending, 42) << c.name;
        ASSERT_EQ(told.shown.size(), 1u) << c.name;
        EXPECT_EQ(told.shown[0].text, c.message) << c.name;
        EXPECT_EQ(told.shown[0].title, "") << c.name;
        EXPECT_EQ(told.shown[0].icon, MessageIcon::None) << c.name;
    }
}
