#include <gtest/gtest.h>

#include "protocol/Registers.h"

namespace {
// The codes a setting may be given, from -1 to 300.
std::vector<int> codesTaken(const Register& r) {
    std::vector<int> codes;
    for (int code = -1; code <= 300; ++code)
        if (r.written->contains(code)) codes.push_back(code);
    return codes;
}

const char* accessName(Access access) {
    switch (access) {
        case Access::Read:
            return "read";
        case Access::Write:
            return "write";
        case Access::ReadWrite:
            return "read/write";
    }
    return "?";
}
}  // namespace

// The module's register list: address, count and access of every row.
TEST(RegisterMap, HoldsTheModulesRegisters) {
    using namespace registers;
    const struct {
        const Register& row;
        std::uint16_t address;
        std::uint16_t count;
        Access access;
    } expected[] = {
        {SearchProbe, 0x0000, 5, Access::Read},   {StationAddress, 0x0001, 1, Access::ReadWrite},
        {BaudCode, 0x0003, 1, Access::ReadWrite}, {ModuleTemperature, 0x0005, 1, Access::Read},
        {Identifier, 0x0021, 1, Access::Read},    {StopBits, 0x0022, 1, Access::ReadWrite},
        {Parity, 0x0023, 1, Access::ReadWrite},   {Restart, 0x0025, 1, Access::Write},
        {Temperatures, 0x0028, 8, Access::Read},  {CommunicationReset, 0x0109, 1, Access::Write},
        {Offsets, 0x01F4, 8, Access::ReadWrite},  {Types, 0x0258, 8, Access::ReadWrite},
    };
    ASSERT_EQ(RegisterMap().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Register& r = *RegisterMap()[i];
        EXPECT_EQ(&r, &expected[i].row) << r.name;
        EXPECT_EQ(r.address, expected[i].address) << r.name;
        EXPECT_EQ(r.count, expected[i].count) << r.name;
        EXPECT_STREQ(accessName(r.access), accessName(expected[i].access)) << r.name;
    }
    EXPECT_EQ(Temperatures.at(7), 0x002F);  // channel 8
    EXPECT_EQ(Offsets.at(6), 0x01FA);
}

// Names are unique, rows are in address order and apart (only the search probe's block spans others),
// and a row has a written range exactly when it can be written.
TEST(RegisterMap, RowsAreDistinctOrderedAndWritableExactlyWhereTheyHaveARange) {
    const auto map = RegisterMap();
    for (std::size_t i = 0; i < map.size(); ++i) {
        const Register& r = *map[i];
        EXPECT_GE(r.count, 1) << r.name;
        EXPECT_EQ(r.written.has_value(), r.access != Access::Read) << r.name;
        for (std::size_t j = i + 1; j < map.size(); ++j) {
            const Register& later = *map[j];
            EXPECT_NE(r.name, later.name);
            EXPECT_LT(r.address, later.address) << r.name << " before " << later.name;
            if (r.coding != Coding::Undecoded) {
                EXPECT_LE(r.address + r.count, later.address) << r.name << " overlaps " << later.name;
            }
        }
    }
}

// A coded setting takes the codes the module offers; the restart and the reset only their build's code;
// an offset any 16-bit value.
TEST(RegisterMap, WrittenRangesAreTheValuesTheModuleTakes) {
    using namespace registers;
    EXPECT_EQ(codesTaken(Types), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(codesTaken(StopBits), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(codesTaken(Parity), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(codesTaken(BaudCode), (std::vector<int>{2, 3, 4, 5, 6, 7, 9, 10, 11}));  // not 300, 600, 43000

    EXPECT_TRUE(Restart.written->contains(build::RestartCode));
    EXPECT_FALSE(Restart.written->contains(build::RestartCode ^ 1));
    EXPECT_TRUE(CommunicationReset.written->contains(build::ResetCode));
    EXPECT_FALSE(CommunicationReset.written->contains(build::ResetCode + 1));
    for (int tenths : {-32768, -128, 0, 127, 32767}) EXPECT_TRUE(Offsets.written->contains(tenths)) << tenths;
    for (int tenths : {-32769, 32768}) EXPECT_FALSE(Offsets.written->contains(tenths)) << tenths;
    EXPECT_TRUE(StationAddress.written->contains(65535));
    EXPECT_FALSE(StationAddress.written->contains(65536));
}

// The module's baud-rate codes: code 5 is 9600, 8 the rate never set; a rate outside the table has none.
TEST(BaudRates, GiveEachCodeItsRateAndEachRateItsCode) {
    using namespace registers;
    EXPECT_EQ(BaudRates[5], 9600);
    EXPECT_EQ(ForbiddenRate, 43000);
    for (std::size_t code = 0; code < BaudRates.size(); ++code)
        EXPECT_EQ(BaudCodeOfRate(BaudRates[code]), code) << BaudRates[code];
    for (int rate : {0, 110, 9601, 230400}) EXPECT_EQ(BaudCodeOfRate(rate), std::nullopt) << rate;
}

TEST(DegreesText, WritesTenthsWithOneDecimal) {
    const struct {
        int tenths;
        const char* text;
    } cases[] = {{0, "0.0"},    {5, "0.5"},        {-5, "-0.5"},        {-128, "-12.8"},
                 {250, "25.0"}, {32767, "3276.7"}, {-32768, "-3276.8"}, {-10, "-1.0"}};
    for (const auto& c : cases) EXPECT_EQ(registers::DegreesText(c.tenths), c.text) << c.tenths;
}
