#include "serial/Global.h"

#include <array>
#include <string>

namespace Global {
namespace {
constexpr int kRows = 20;
constexpr std::array<const char*, kRows> kRates = {
    "50",   "75",   "110",  "134",   "150",   "300",   "600",    "1200",   "1800",   "2400",
    "4800", "7200", "9600", "19200", "38400", "57600", "115200", "230400", "460800", "921600"};
bool tablesReady = false;
std::array<std::string, kRows> rateTexts;
std::array<std::int16_t, kRows> codes;
}  // namespace

void InitTables() {
    if (tablesReady) return;
    for (int row = 0; row < kRows; ++row) {
        rateTexts[row] = kRates[row];
        codes[row] = static_cast<std::int16_t>(row);
    }
    tablesReady = true;
}

std::int16_t BaudToCode(std::int32_t rate) {
    InitTables();
    for (int row = 0; row < kRows; ++row)
        if (std::stol(rateTexts[row]) == rate) return codes[row];
    return -1;
}

std::int32_t CodeToBaud(int code) {
    if (code < 0 || code >= kRows) return -1;
    InitTables();
    return static_cast<std::int32_t>(std::stol(rateTexts[code]));
}
}  // namespace Global
