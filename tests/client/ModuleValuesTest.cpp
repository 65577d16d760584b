#include <gtest/gtest.h>

#include "client/ModuleValues.h"

using namespace client;

namespace {
template <class T>
std::optional<T> taken(const Entry<T>& entry) {
    if (const T* value = std::get_if<T>(&entry)) return *value;
    return std::nullopt;
}
}  // namespace

TEST(Entries, OffsetsAreTakenInTenthsAndAFinerValueIsRefusedNotRounded) {
    const struct {
        const char* text;
        std::optional<Tenths> tenths;
    } cases[] = {
        {"1.5", 15},   {"-2", -20},  {"12.7", 127},     {"-12.8", -128},     {"12.70", 127},
        {"0.50 ", 5},  {" 3 ", 30},  {"3276.7", 32767}, {"-3276.8", -32768}, {"0.05", {}},
        {"12.75", {}}, {"0.25", {}}, {"-0.25", {}},     {"3276.8", {}},      {"", {}},
        {"1e1", {}},   {"0x10", {}}, {"1,5", {}},       {"abc", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(taken(ParseOffset(c.text)), c.tenths) << c.text;
    EXPECT_EQ(std::get<std::string>(ParseOffset("0.05")), "offset: 0.05 is finer than 0.1 °C");
}

TEST(Entries, OffsetsOutsideTheDocumentedRangeOnlyWhenForced) {
    for (Tenths allowed : {-128, 0, 127}) EXPECT_TRUE(OffsetAllowed(allowed, false)) << allowed;
    for (Tenths outside : {-129, 128, 990, -32768}) {
        EXPECT_FALSE(OffsetAllowed(outside, false)) << outside;
        EXPECT_TRUE(OffsetAllowed(outside, true)) << outside;
    }
    EXPECT_EQ(OffsetRefusal(990),
              "offset: 99.0 °C is outside the documented range -12.8 to 12.7 °C; --force writes it anyway");
}

TEST(Entries, SettingsTakeOnlyWhatTheModuleTakes) {
    const struct {
        Entry<std::uint16_t> (*parse)(std::string_view);
        const char* text;
        std::optional<std::uint16_t> code;
    } cases[] = {
        {ParseStationAddress, "1", 1},
        {ParseStationAddress, "247", 247},
        {ParseStationAddress, "0", {}},
        {ParseStationAddress, "248", {}},
        {ParseStationAddress, "2.5", {}},
        {ParseStationAddress, "x", {}},
        {ParseBaudCode, "1200", 2},
        {ParseBaudCode, "9600", 5},
        {ParseBaudCode, "56000", 9},
        {ParseBaudCode, "115200", 11},
        {ParseBaudCode, "43000", {}},
        {ParseBaudCode, "600", {}},
        {ParseBaudCode, "9601", {}},
        {ParseParityCode, "none", 0},
        {ParseParityCode, "ODD", 1},
        {ParseParityCode, "even", 2},
        {ParseParityCode, "mark", {}},
        {ParseStopBitsCode, "1", 0},
        {ParseStopBitsCode, "1.0", 0},
        {ParseStopBitsCode, "1.5", 1},
        {ParseStopBitsCode, "2", 2},
        {ParseStopBitsCode, "2.0", 2},
        {ParseStopBitsCode, "3", {}},
        {ParseType, "K", 0},
        {ParseType, "j", 1},
        {ParseType, "N", 7},
        {ParseType, "X", {}},
        {ParseType, "KJ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(taken(c.parse(c.text)), c.code) << c.text;
}

TEST(Entries, StationListsAndChannels) {
    using Stations = std::vector<std::uint8_t>;
    EXPECT_EQ(taken(ParseStations("1")), Stations{1});
    EXPECT_EQ(taken(ParseStations("0")), Stations{0});
    EXPECT_EQ(taken(ParseStations("1,2,5-9")), (Stations{1, 2, 5, 6, 7, 8, 9}));
    EXPECT_EQ(taken(ParseStations("3,1-3")), (Stations{3, 1, 2}));
    EXPECT_EQ(taken(ParseStations("1-247"))->size(), 247u);
    for (const char* refused : {"", "0,1", "0-3", "248", "5-3", "1,,2", "a", "-1"})
        EXPECT_FALSE(taken(ParseStations(refused))) << refused;

    EXPECT_EQ(taken(ParseChannels("3")), std::vector<int>{2});
    EXPECT_EQ(taken(ParseChannels("ALL"))->size(), 8u);
    for (const char* refused : {"0", "9", "", "1-2"}) EXPECT_FALSE(taken(ParseChannels(refused))) << refused;
}

TEST(Values, AreShownByTheirNames) {
    EXPECT_EQ(TemperatureOf(0xF800), std::nullopt);  // -2048: the sensor failed
    EXPECT_EQ(TemperatureOf(0xFFFB), Temperature(-5));
    EXPECT_EQ(TypeName(6), "B");
    EXPECT_EQ(TypeName(8), "code 8");
    EXPECT_EQ(BaudOfCode(5), 9600);
    EXPECT_EQ(BaudOfCode(1), std::nullopt);
    EXPECT_EQ(BaudOfCode(12), std::nullopt);
    EXPECT_EQ(ParityName(2), "even");
    EXPECT_EQ(StopBitsName(1), "1.5");
    EXPECT_EQ(ModuleRates(), (std::vector<int>{1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200}));
}
