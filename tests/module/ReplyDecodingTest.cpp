#include "BuildSettings.h"
#include "module/PanelsFixture.h"

namespace {

// A reply to a read: station, function 3, byte count, the data, the check.
ByteArray readReply(const ByteArray& data, std::uint8_t station = 0x01) {
    ByteArray r{station, 0x03, static_cast<std::uint8_t>(data.size())};
    r.insert(r.end(), data.begin(), data.end());
    return Module1::WithCRC(r);
}

// The echo of the reset write with the value bytes given.
ByteArray resetEcho(std::uint8_t high, std::uint8_t low) {
    return Module1::WithCRC({0x01, 0x06, 0x01, 0x09, high, low});
}

const std::uint8_t ResetHigh = build::ResetCode >> 8;
const std::uint8_t ResetLow = build::ResetCode & 0xFF;
}  // namespace

TEST_F(Panels, TemperaturesShowTenthsAndTheFaultValueAsAnError) {
    const struct {
        std::uint8_t high, low;
        const char* shown;
    } cases[] = {{0x00, 0xEB, "23.5"},    {0xFF, 0xE0, "-3.2"}, {0x00, 0xFA, "25"},
                 {0x00, 0x00, "0"},       {0xFF, 0xFB, "-0.5"}, {0x7F, 0xFF, "3276.7"},
                 {0x80, 0x00, "-3276.8"}, {0xF8, 0x00, "错误"}, {0xF7, 0xFF, "-204.9"}};
    for (const auto& c : cases) {
        commands.DecodeReply(2, readReply({c.high, c.low}));
        EXPECT_EQ(form.text("CH1"), c.shown);
        EXPECT_EQ(commands.Nums, static_cast<std::int16_t>(c.high << 8 | c.low));
    }
    commands.DecodeReply(2, readReply({0x00, 0xEB}, 0x07));  // another station's reply all the same
    EXPECT_EQ(form.text("CH1"), "23.5");
}

TEST_F(Panels, OnlyTemperaturesKnowTheFaultValue) {
    commands.DecodeReply(8, readReply({0xF8, 0x00}));
    commands.DecodeReply(31, readReply({0xF8, 0x00}));
    EXPECT_EQ(form.text("NtcTemp"), "错误");
    EXPECT_EQ(form.text("just1"), "-204.8");
}

TEST_F(Panels, EachOneValueKindFillsItsOwnControlAndNoOther) {
    const struct {
        std::int32_t kind;
        const char* control;
    } cases[] = {{2, "CH1"},    {3, "CH2"},     {4, "CH3"},        {5, "CH4"},       {11, "CH5"},
                 {12, "CH6"},   {13, "CH7"},    {14, "CH8"},       {31, "just1"},    {32, "just2"},
                 {33, "just3"}, {34, "just4"},  {35, "just5"},     {36, "just6"},    {37, "just7"},
                 {38, "just8"}, {8, "NtcTemp"}, {9, "fhGPRSaddr"}, {15, "random_ID"}};
    for (const auto& c : cases) {
        fillEverything();
        auto expected = snapshot();
        expected[c.control].first = c.kind == 9 || c.kind == 15 ? "235" : "23.5";
        commands.DecodeReply(c.kind, readReply({0x00, 0xEB}));
        EXPECT_EQ(snapshot(), expected) << c.kind;
    }
    const struct {
        std::int32_t kind;
        const char* list;
    } selections[] = {{20, "Array_type_CH1"}, {21, "Array_type_CH2"}, {22, "Array_type_CH3"},
                      {23, "Array_type_CH4"}, {24, "Array_type_CH5"}, {25, "Array_type_CH6"},
                      {26, "Array_type_CH7"}, {27, "Array_type_CH8"}, {10, "bt"},
                      {50, "usart_stop"},     {51, "usart_PS"}};
    for (const auto& c : selections) {
        fillEverything();
        auto expected = snapshot();
        expected[c.list] = {form.listItem(c.list, 2), 2};
        commands.DecodeReply(c.kind, readReply({0x00, 0x02}));
        EXPECT_EQ(snapshot(), expected) << c.kind;
    }
}

TEST_F(Panels, AllEightTemperaturesAndOffsetsComeFromTheirPairsInTurn) {
    const ByteArray data{0x00, 0xEB, 0xFF, 0xE0, 0xF8, 0x00, 0x00, 0x00,
                         0xFF, 0xFB, 0x7F, 0xFF, 0x80, 0x00, 0x00, 0xFA};
    const std::vector<std::string> temperatures{"23.5", "-3.2",   "错误",    "0",
                                                "-0.5", "3276.7", "-3276.8", "25"};
    const std::vector<std::string> offsets{"23.5", "-3.2", "-204.8", "0", "-0.5", "3276.7", "-3276.8", "25"};
    commands.DecodeReply(6, readReply(data));
    commands.DecodeReply(39, readReply(data));
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(form.text("CH" + std::to_string(n)), temperatures[n - 1]) << n;
        EXPECT_EQ(form.text("just" + std::to_string(n)), offsets[n - 1]) << n;
    }
    EXPECT_EQ(commands.Nums, 250);  // the last pair
}

// The first pairs come from the data there is; the check bytes are no value, and the boxes past the data
// keep the single space of their read.
TEST_F(Panels, AShortReplyToAReadOfEightFillsOnlyTheBoxesItHasDataFor) {
    const ByteArray reply = readReply({0x00, 0xEB, 0x00, 0xFA});  // 9 bytes, check at 7 and 8
    commands.press("Command12");
    commands.DecodeReply(6, reply);
    EXPECT_EQ(form.text("CH1"), "23.5");
    EXPECT_EQ(form.text("CH2"), "25");
    for (int n = 3; n <= 8; ++n) EXPECT_EQ(form.text("CH" + std::to_string(n)), " ") << n;
}

// A box whose two bytes are missing never shows a value of another reply (Nums still holds one): it
// keeps what it showed, the single space of its read, or for NtcTemp the last reading.
TEST_F(Panels, ABoxWhoseBytesAreMissingKeepsWhatItShowed) {
    commands.DecodeReply(8, readReply({0x00, 0x7B}));
    commands.DecodeReply(31, readReply({0x00, 0x05}));
    ASSERT_EQ(commands.Nums, 5);
    for (const ByteArray& reply : {Module1::WithCRC({0x01}), Module1::WithCRC({0x01, 0x03})}) {
        commands.press("Command8");
        commands.press("Command2");
        commands.press("Command20");
        commands.press("Command25");
        for (std::int32_t kind : {2, 31, 9, 8}) commands.DecodeReply(kind, reply);
        EXPECT_EQ(form.text("CH1"), " ");
        EXPECT_EQ(form.text("just1"), " ");
        EXPECT_EQ(form.text("fhGPRSaddr"), " ");
        EXPECT_EQ(form.text("NtcTemp"), "12.3");
        EXPECT_EQ(commands.Nums, 5);
    }
}

// An exception reply carries no value: nothing is taken from it, its check least of all.
TEST_F(Panels, AnExceptionReplyShowsNothing) {
    commands.press("Command8");
    commands.press("Command12");
    commands.DecodeReply(2, {0x01, 0x83, 0x02, 0xC0, 0xF1});
    commands.DecodeReply(6, {0x01, 0x83, 0x02, 0xC0, 0xF1});
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(form.text("CH" + std::to_string(n)), " ") << n;
}

TEST_F(Panels, TheBaudRateCodeIsByte4AndEndsNeverOn43000) {
    const struct {
        std::uint8_t high, low;
        int index;
        const char* shown;
    } cases[] = {{0x00, 5, 5, "9600"},   {0x00, 8, 5, "9600"},     {0x00, 0, 0, "不支持"},
                 {0x00, 1, 1, "不支持"}, {0x00, 11, 11, "115200"}, {0x01, 6, 6, "19200"},
                 {0x00, 12, 3, "2400"},  {0x00, 0xFF, 3, "2400"}};
    for (const auto& c : cases) {
        form.setListIndex("bt", 3);
        commands.press("Command7");  // leaves bt as it was
        commands.DecodeReply(10, readReply({c.high, c.low}));
        EXPECT_EQ(form.listIndex("bt"), c.index) << int(c.low);
        EXPECT_EQ(form.text("bt"), c.shown);
    }
    commands.DecodeReply(10, readReply({0x00, 8}));
    commands.press("Command6");
    EXPECT_EQ(sentBytes().back(), (FakeRequestSink::Sent{0, "01 06 00 03 00 05"}));
}

TEST_F(Panels, OneTypeTakesTheWholeRegisterAllEightTheLowBytesOnly) {
    commands.DecodeReply(20, readReply({0x00, 0x03}));
    EXPECT_EQ(form.text("Array_type_CH1"), "S");
    form.setListIndex("Array_type_CH1", 1);
    commands.DecodeReply(20, readReply({0x01, 0x03}));  // 259: no such type
    commands.DecodeReply(20, readReply({0x00, 0x08}));
    EXPECT_EQ(form.text("Array_type_CH1"), "J");

    form.setListIndex("Array_type_CH4", 6);
    commands.DecodeReply(28, readReply({0x01, 0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x08, 0xFF, 0x04, 0x00,
                                        0x05, 0x00, 0x01, 0x00, 0x02}));
    const char* shown[] = {"S", "K", "N", "B", "T", "E", "J", "R"};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(form.text("Array_type_CH" + std::to_string(n)), shown[n - 1]) << n;
}

TEST_F(Panels, StopBitsAndParitySelectByte4OrStayUnselected) {
    commands.press("Command65");
    commands.DecodeReply(50, readReply({0x00, 0x01}));
    EXPECT_EQ(form.text("usart_stop"), "1.5");
    commands.press("Command65");
    commands.DecodeReply(50, readReply({0x00, 0x03}));
    EXPECT_EQ(form.listIndex("usart_stop"), -1);

    commands.press("Command57");
    commands.DecodeReply(51, readReply({0x00, 0x02}));
    EXPECT_EQ(form.text("usart_PS"), "EVEN");
    commands.press("Command57");
    commands.DecodeReply(51, readReply({0x00, 0x03}));
    EXPECT_EQ(form.listIndex("usart_PS"), -1);
}

TEST_F(Panels, StationAddressAndRandomIdShowTheUnsignedValue) {
    commands.DecodeReply(9, readReply({0x01, 0x00}));
    commands.DecodeReply(15, readReply({0xFF, 0xFF}));
    EXPECT_EQ(form.text("fhGPRSaddr"), "256");
    EXPECT_EQ(form.text("random_ID"), "65535");
    commands.DecodeReply(9, readReply({0x00, 0x00}));
    EXPECT_EQ(form.text("fhGPRSaddr"), "0");
}

TEST_F(Panels, TheResetIsConfirmedOnlyByAnEchoOfTheResetCode) {
    const auto before = snapshot();
    commands.DecodeReply(7, resetEcho(ResetHigh, ResetLow));
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown[0].text, "复位成功");
    EXPECT_EQ(messenger.shown[0].title, "");
    EXPECT_EQ(messenger.shown[0].icon, MessageIcon::None);

    messenger.shown.clear();
    commands.DecodeReply(7, resetEcho(ResetHigh, ResetLow ^ 0x01));
    commands.DecodeReply(7, resetEcho(ResetHigh ^ 0x80, ResetLow));
    commands.DecodeReply(7, {0x01, 0x86, 0x04, 0x43, 0xA3});       // exception reply
    commands.DecodeReply(7, {0x01, 0x06, 0x01, 0x09, ResetHigh});  // byte 5 missing
    EXPECT_TRUE(messenger.shown.empty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Panels, KindsWithoutADecoderChangeNothing) {
    const ByteArray full = readReply(ByteArray(16, 0x03));
    fillEverything();
    commands.Nums = 7;
    const auto before = snapshot();
    for (std::int32_t kind : {0, 1, 16, 19, 29, 30, 40, 49, 52, 99, -1}) commands.DecodeReply(kind, full);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(commands.Nums, 7);
    EXPECT_TRUE(messenger.shown.empty());
}
