/*
 * Converts between rates and codes through one constant array, by a linear search one way and a
 * checked index the other.
 */
#include "serial/Global.h"

#include <array>

namespace Global {
namespace {
// The rate of each row; a rate's code is its row.
constexpr std::array<std::int32_t, 20> Rates = {50,    75,    110,    134,    150,    300,   600,
                                                1200,  1800,  2400,   4800,   7200,   9600,  19200,
                                                38400, 57600, 115200, 230400, 460800, 921600};
}  // namespace

void InitTables() {}

std::int16_t BaudToCode(std::int32_t rate) {
    for (std::size_t row = 0; row < Rates.size(); ++row)
        if (Rates[row] == rate) return static_cast<std::int16_t>(row);
    return -1;
}

std::int32_t CodeToBaud(int code) {
    // Keeps the index inside the 20 rows: code 12 gives 9600, code 20 gives -1.
    if (code < 0 || code >= static_cast<int>(Rates.size())) return -1;
    return Rates[code];
}
}  // namespace Global
