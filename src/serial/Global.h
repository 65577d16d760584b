// The baud-rate table: the library's baud code of a rate is the rate's row, counted from 0.
#pragma once
#include <cstdint>

namespace Global {
// The table is constant: nothing to prepare. Kept for the port object, which asks for it first.
void InitTables();
// The code of the first row whose rate equals `rate`, or -1 when no row does.
std::int16_t BaudToCode(std::int32_t rate);
// The rate of row `code`, or -1 when the table has no such row.
std::int32_t CodeToBaud(int code);
}  // namespace Global
