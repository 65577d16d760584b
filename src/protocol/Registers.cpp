#include "protocol/Registers.h"

#include <array>

std::span<const Register* const> RegisterMap() {
    using namespace registers;
    static constexpr std::array<const Register*, 12> map{
        &SearchProbe, &StationAddress, &BaudCode,     &ModuleTemperature,  &Identifier, &StopBits,
        &Parity,      &Restart,        &Temperatures, &CommunicationReset, &Offsets,    &Types,
    };
    return map;
}
