/*
 * Writes tenths as decimal text and gathers the register rows into one table.
 */
#include "protocol/Registers.h"

#include <array>
#include <cstdlib>

std::string registers::DegreesText(int tenths) {
    // The sign is written apart, because -5 / 10 is 0 and would lose it: -5 gives "-0.5".
    const int magnitude = std::abs(tenths);
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(magnitude / 10);
    text += '.';
    text += std::to_string(magnitude % 10);
    return text;
}

std::span<const Register* const> RegisterMap() {
    using namespace registers;
    // Static, so the returned span stays valid after the call.
    static constexpr std::array<const Register*, 12> map{
        &SearchProbe, &StationAddress, &BaudCode,     &ModuleTemperature,  &Identifier, &StopBits,
        &Parity,      &Restart,        &Temperatures, &CommunicationReset, &Offsets,    &Types,
    };
    return map;
}
