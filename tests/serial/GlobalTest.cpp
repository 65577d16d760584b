/*
 * Checks single rates against their codes, with -1 for a rate that has no row, such as 9601 right
 * beside the listed 9600.
 */
#include <gtest/gtest.h>

#include "serial/Global.h"

TEST(Global, BaudToCodeFindsTheRowOfEachRateAndRefusesOthers) {
    const struct {
        int rate;
        int code;
    } cases[] = {{50, 0},     {134, 3},    {300, 5}, {9600, 12},  {115200, 16}, {921600, 19},
                 {43000, -1}, {56000, -1}, {0, -1},  {-9600, -1}, {9601, -1}};
    Global::InitTables();
    Global::InitTables();  // a second call changes nothing
    for (const auto& c : cases) EXPECT_EQ(Global::BaudToCode(c.rate), c.code) << c.rate;
}
