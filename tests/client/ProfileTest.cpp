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
    using P = ProfileProblem;
    const std::string typeRefusal = "type: one of K J R S T E B N, not 'X'";
    const std::string bauds = "baud rate: one of 1200 2400 4800 9600 19200 38400 56000 57600 115200, not '";
    const struct {
        std::string text;
        ProfileError error;
    } cases[] = {
        {"", {0, P::NotAProfile}},
        {"# only a comment\n", {0, P::NotAProfile}},
        {"[channels]\ntype1 = K\n", {1, P::HeaderFirst}},
        {"type1 = K\n", {1, P::HeaderFirst}},
        {"[tmx810-profile]\nversion = 2\n", {2, P::UnknownVersion, "tmx810-profile", "version", "2"}},
        {"[tmx810-profile]\n[channels]\n", {2, P::VersionFirst}},
        {"[tmx810-profile]\nversion = 1\nowner = me\n", {3, P::UnknownKey, "tmx810-profile", "owner"}},
        {withHeader("[chanels]\n"), {3, P::UnknownSection, "chanels"}},
        {withHeader("[channels\n"), {3, P::SectionSyntax}},
        {withHeader("[channels]\ntype1 K\n"), {4, P::NotKeyValue, "channels", "", "type1 K"}},
        {withHeader("[channels]\ntyp1 = K\n"), {4, P::UnknownKey, "channels", "typ1"}},
        {withHeader("[channels]\ntype9 = K\n"), {4, P::UnknownKey, "channels", "type9"}},
        {withHeader("[channels]\ntype0 = K\n"), {4, P::UnknownKey, "channels", "type0"}},
        {withHeader("[channels]\ntype1 = X\n"), {4, P::BadValue, "channels", "type1", "X", typeRefusal}},
        {withHeader("[channels]\ntype1 = K\ntype1 = J\n"), {5, P::KeyTwice, "channels", "type1"}},
        {withHeader("[channels]\noffset2 = 0.25\n"),
         {4, P::BadValue, "channels", "offset2", "0.25", "offset: 0.25 is finer than 0.1 °C"}},
        {withHeader("[channels]\noffset2 = 12.75\n"),
         {4, P::BadValue, "channels", "offset2", "12.75", "offset: 12.75 is finer than 0.1 °C"}},
        {withHeader("[channels]\noffset2 = 3276.8\n"),
         {4, P::BadValue, "channels", "offset2", "3276.8",
          "offset: a decimal number of degrees from -3276.8 to 3276.7, not '3276.8'"}},
        {withHeader("[channels]\noffset2 = 1,5\n"),
         {4, P::BadValue, "channels", "offset2", "1,5",
          "offset: a decimal number of degrees from -3276.8 to 3276.7, not '1,5'"}},
        {withHeader("[channels]\nstation = 5\n"), {4, P::UnknownKey, "channels", "station"}},
        {withHeader("[line]\nstation = 0\n"),
         {4, P::BadValue, "line", "station", "0", "station address: a whole number from 1 to 247, not '0'"}},
        {withHeader("[line]\nstation = 248\n"),
         {4, P::BadValue, "line", "station", "248",
          "station address: a whole number from 1 to 247, not '248'"}},
        {withHeader("[line]\nbaud = 43000\n"), {4, P::BadValue, "line", "baud", "43000", bauds + "43000'"}},
        {withHeader("[line]\nbaud = 300\n"), {4, P::BadValue, "line", "baud", "300", bauds + "300'"}},
        {withHeader("[line]\nparity = mark\n"),
         {4, P::BadValue, "line", "parity", "mark", "parity: none, odd or even, not 'mark'"}},
        {withHeader("[line]\nstop-bits = 3\n"),
         {4, P::BadValue, "line", "stop-bits", "3", "stop bits: 1, 1.5 or 2, not '3'"}},
        {withHeader("[line]\nbaud = 9600\n[line]\n"), {5, P::SectionTwice, "line"}},
        {withHeader("[info]\nid = 70000\n"),
         {4, P::BadValue, "info", "id", "70000", "id: a whole number from 0 to 65535, not '70000'"}},
    };
    for (const auto& c : cases) {
        const auto result = parse(c.text);
        ASSERT_TRUE(std::holds_alternative<ProfileError>(result)) << c.text;
        EXPECT_EQ(std::get<ProfileError>(result), c.error) << c.text;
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
    state.offsets = {-128, 127, 0, -5, 5, 1, 990, -32768};  // beyond the documented range too
    const Profile saved = std::get<Profile>(ProfileOf(state, "2024-05-01T10:00:00.000Z"));
    for (int i = 0; i < registers::Channels; ++i) EXPECT_EQ(saved.offsets[i], state.offsets[i]) << i;
    const std::string text = ProfileText(saved);
    EXPECT_NE(text.find("offset1 = -12.8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("offset7 = 99.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("baud = 38400\n"), std::string::npos) << text;
    EXPECT_EQ(std::get<Profile>(parse(text)), saved) << text;
}

TEST(ProfileTest, AModuleHoldingValuesNoProfileCanCarryIsNotSavedAndTheValuesAreNamed) {
    client::ModuleState state{};
    state.station = 0;
    state.baudCode = 8;  // 43000, never to be set
    state.types = {9, 0, 0, 0, 0, 0, 0, 0};
    const auto saved = ProfileOf(state, "");
    ASSERT_TRUE(std::holds_alternative<std::vector<ProfileValue>>(saved));
    EXPECT_EQ(std::get<std::vector<ProfileValue>>(saved),
              (std::vector<ProfileValue>{{Key::Type, 0, 9}, {Key::Station, 0, 0}, {Key::Baud, 0, 8}}));
}

TEST(ProfileTest, OffsetsOutsideTheDocumentedRangeAreTakenFromAFileButRefusedUnlessForced) {
    const Profile p =
        std::get<Profile>(parse(withHeader("[channels]\noffset1 = 12.7\noffset2 = 99\n"
                                           "offset3 = -12.8\noffset4 = -12.9\n")));
    EXPECT_EQ(p.offsets[1], 990);
    EXPECT_EQ(OffsetsRefused(p, false),
              (std::vector<ProfileValue>{{Key::Offset, 1, 990},
                                         {Key::Offset, 3, static_cast<std::uint16_t>(-129)}}));
    EXPECT_TRUE(OffsetsRefused(p, true).empty());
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
        EXPECT_EQ(error.problem, ProfileProblem::BadValue);
        EXPECT_EQ(error.refusal, "type: one of K J R S T E B N, not " + c.quoted);
    }
}
