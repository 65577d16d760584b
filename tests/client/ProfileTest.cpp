#include <gtest/gtest.h>

#include "commission/Profile.h"

using namespace commission;

namespace {
constexpr const char* Good = R"(# a bench profile
[tmx810-profile]
version = 1

; channels 1 and 8 only
[channels]
type1 = j
offset1 = -0.5
type8=N
offset8 = 12.7

[line]
station = 17
baud = 19200
parity = even
stop-bits = 2
)";

std::variant<Profile, ProfileError> parse(const std::string& text) { return ParseProfile(text); }

std::string withHeader(const std::string& body) { return "[tmx810-profile]\nversion = 1\n" + body; }
}  // namespace

TEST(ProfileTest, ReadsEachKeyCommentsAndSpacesAndLeavesTheRestOut) {
    const Profile p = std::get<Profile>(parse(Good));
    EXPECT_EQ(p.types[0], 1);
    EXPECT_EQ(p.offsets[0], -5);
    EXPECT_EQ(p.types[7], 7);
    EXPECT_EQ(p.offsets[7], 127);
    for (int i = 1; i < 7; ++i) EXPECT_FALSE(p.types[i] || p.offsets[i]) << i;
    EXPECT_EQ(p.line, (LineProfile{17, 6, 2, 2}));
}

TEST(ProfileTest, BadFilesAreRefusedWithTheLineAndTheReason) {
    const struct {
        std::string text;
        int line;
        std::string reason;
    } cases[] = {
        {"", 0, "no [tmx810-profile] with version = 1: not a profile"},
        {"# only a comment\n", 0, "no [tmx810-profile] with version = 1: not a profile"},
        {"[channels]\ntype1 = K\n", 1, "a profile begins with [tmx810-profile]"},
        {"type1 = K\n", 1, "a profile begins with [tmx810-profile]"},
        {"[tmx810-profile]\nversion = 2\n", 2, "version 2 is not known; this tool reads version 1"},
        {"[tmx810-profile]\n[channels]\n", 2, "[tmx810-profile] needs version = 1 first"},
        {"[tmx810-profile]\nversion = 1\nowner = me\n", 3, "unknown key 'owner' in [tmx810-profile]"},
        {withHeader("[chanels]\n"), 3, "unknown section [chanels]"},
        {withHeader("[channels\n"), 3, "a section is written [name]"},
        {withHeader("[channels]\ntype1 K\n"), 4, "not a key = value line: 'type1 K'"},
        {withHeader("[channels]\ntyp1 = K\n"), 4, "unknown key 'typ1' in [channels]"},
        {withHeader("[channels]\ntype9 = K\n"), 4, "unknown key 'type9' in [channels]"},
        {withHeader("[channels]\ntype0 = K\n"), 4, "unknown key 'type0' in [channels]"},
        {withHeader("[channels]\ntype1 = X\n"), 4, "type: one of K J R S T E B N, not 'X'"},
        {withHeader("[channels]\ntype1 = K\ntype1 = J\n"), 5, "type1 a second time in [channels]"},
        {withHeader("[channels]\noffset2 = 12.8\n"), 4,
         "offset: 12.8 is outside the module's range, -12.8 to 12.7"},
        {withHeader("[channels]\noffset2 = -12.9\n"), 4,
         "offset: -12.9 is outside the module's range, -12.8 to 12.7"},
        {withHeader("[channels]\noffset2 = 1,5\n"), 4,
         "offset: a decimal number of degrees from -3276.8 to 3276.7, not '1,5'"},
        {withHeader("[channels]\nstation = 5\n"), 4, "unknown key 'station' in [channels]"},
        {withHeader("[line]\nstation = 0\n"), 4, "station address: a whole number from 1 to 247, not '0'"},
        {withHeader("[line]\nstation = 248\n"), 4,
         "station address: a whole number from 1 to 247, not '248'"},
        {withHeader("[line]\nbaud = 43000\n"), 4,
         "baud rate: one of 1200 2400 4800 9600 19200 38400 56000 57600 115200, not '43000'"},
        {withHeader("[line]\nbaud = 300\n"), 4,
         "baud rate: one of 1200 2400 4800 9600 19200 38400 56000 57600 115200, not '300'"},
        {withHeader("[line]\nparity = mark\n"), 4, "parity: none, odd or even, not 'mark'"},
        {withHeader("[line]\nstop-bits = 3\n"), 4, "stop bits: 1, 1.5 or 2, not '3'"},
        {withHeader("[line]\nbaud = 9600\n[line]\n"), 5, "[line] a second time"},
        {withHeader("[info]\nid = 70000\n"), 4, "id: a whole number from 0 to 65535, not '70000'"},
    };
    for (const auto& c : cases) {
        const auto result = parse(c.text);
        ASSERT_TRUE(std::holds_alternative<ProfileError>(result)) << c.text;
        EXPECT_EQ(std::get<ProfileError>(result), (ProfileError{c.line, c.reason})) << c.text;
    }
}

TEST(ProfileTest, WhatIsSavedReadsBackTheSame) {
    client::ModuleState state{};
    state.station = 5;
    state.baudCode = 7;
    state.parityCode = 1;
    state.stopBitsCode = 2;
    state.identifier = 0xBEEF;
    state.types = {0, 1, 2, 3, 4, 5, 6, 7};
    state.offsets = {-128, 127, 0, -5, 5, 1, -1, 33};
    const Profile saved = ProfileOf(state, "2024-05-01T10:00:00.000Z");
    const std::string text = ProfileText(saved);
    EXPECT_NE(text.find("offset1 = -12.8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("baud = 38400\n"), std::string::npos) << text;
    EXPECT_EQ(std::get<Profile>(parse(text)), saved) << text;
}

TEST(ProfileTest, ValuesNoProfileMayHoldAreLeftOutOfASave) {
    client::ModuleState state{};
    state.station = 0;
    state.baudCode = 8;  // 43000, never to be set
    state.types = {9, 0, 0, 0, 0, 0, 0, 0};
    state.offsets = {-200, 0, 0, 0, 0, 0, 0, 0};
    const Profile saved = ProfileOf(state, "");
    EXPECT_FALSE(saved.line.station || saved.line.baudCode || saved.types[0] || saved.offsets[0]);
    EXPECT_EQ(std::get<Profile>(parse(ProfileText(saved))), saved);
}

TEST(ProfileTest, AByteOrderMarkIsSkippedAndARefusedValueIsQuotedShortAndPrintable) {
    const auto withMark = parse("\xEF\xBB\xBF" + std::string(Good));
    ASSERT_TRUE(std::holds_alternative<Profile>(withMark));
    EXPECT_EQ(std::get<Profile>(withMark), std::get<Profile>(parse(Good)));

    const struct {
        std::string value;
        std::string quoted;
    } cases[] = {
        {std::string("K\0z", 3), "'K\\x00z'"},
        {"K\x1b[2J", "'K\\x1B[2J'"},
        {"K\xff\xfe", "'K\\xFF\\xFE'"},
        {"热电偶", "'热电偶'"},  // UTF-8 stays as it is
        {std::string(2000, 'Q'), "'" + std::string(65, 'Q') + "…" + std::string(39, 'Q') + "'"},
    };
    for (const auto& c : cases) {
        const auto refused = parse(withHeader("[channels]\ntype1 = " + c.value + "\n"));
        ASSERT_TRUE(std::holds_alternative<ProfileError>(refused)) << c.quoted;
        const ProfileError& error = std::get<ProfileError>(refused);
        EXPECT_EQ(error.line, 4);
        EXPECT_EQ(error.reason, "type: one of K J R S T E B N, not " + c.quoted);
    }
}
