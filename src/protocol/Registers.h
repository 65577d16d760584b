// The TMX-810's holding registers, one row per register or block: the one place where a register is
// named. Every register holds 16 bits, high byte first on the line.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "BuildSettings.h"

enum class Access { Read, Write, ReadWrite };

// What the 16 bits of a register mean.
enum class Coding {
    Undecoded,         // only shown as bytes
    Temperature,       // signed tenths of a degree Celsius; -2048 marks a failed sensor
    Offset,            // signed tenths of a degree Celsius
    ThermocoupleType,  // code 0-7: K J R S T E B N
    StationAddress,    // unsigned
    BaudCode,          // code 0-11 of the module's baud-rate list
    StopBitCode,       // code 0-2: 1.0 1.5 2.0
    ParityCode,        // code 0-2: NONE ODD EVEN
    Identifier,        // unsigned, drawn by the module
    RestartCode,       // the build's restart code restarts the module
    ResetCode,         // the build's reset code resets the line settings, and is echoed
};

// The coded values a write may carry: min to max, less one value the module must never be given.
struct WriteRange {
    std::int32_t min;
    std::int32_t max;
    std::optional<std::int32_t> except;

    constexpr bool contains(std::int32_t value) const {
        return value >= min && value <= max && value != except;
    }
};

struct Register {
    std::string_view name;
    std::uint16_t address;  // of the first register
    std::uint16_t count;    // registers in the block
    Access access;
    Coding coding;
    std::optional<WriteRange> written;  // none for a register that is only read

    // The address of entry `index` of the block, from 0: channel n is at(n - 1).
    constexpr std::uint16_t at(int index) const { return static_cast<std::uint16_t>(address + index); }
};

namespace registers {
inline constexpr int Channels = 8;
// What a temperature register reads while its sensor has failed.
inline constexpr std::int16_t FaultMark = -2048;
// A temperature's or offset's tenths in degrees, always with one decimal: -128 -> "-12.8", 250 -> "25.0".
std::string DegreesText(int tenths);

inline constexpr Register SearchProbe{"search probe", 0x0000, 5, Access::Read, Coding::Undecoded, {}};
inline constexpr Register StationAddress{
    "station address", 0x0001, 1, Access::ReadWrite, Coding::StationAddress, WriteRange{0, 0xFFFF, {}}};
// Codes 0 and 1 (300 and 600 baud) are not offered by the module, and 8 (43000) must never be set.
inline constexpr Register BaudCode{"baud-rate code",  0x0003,           1,
                                   Access::ReadWrite, Coding::BaudCode, WriteRange{2, 11, 8}};
// The rate of each baud-rate code, code 0 first: also the PC's rates, which the port panel lists.
inline constexpr std::array<std::int32_t, 12> BaudRates{300,   600,   1200,  2400,  4800,  9600,
                                                        19200, 38400, 43000, 56000, 57600, 115200};
// The rate the module must never be set to, which the search does not probe either.
inline constexpr std::int32_t ForbiddenRate = BaudRates[*BaudCode.written->except];
// The code of a rate; nothing for a rate the table does not hold.
constexpr std::optional<std::uint16_t> BaudCodeOfRate(std::int32_t rate) {
    for (std::size_t code = 0; code < BaudRates.size(); ++code)
        if (BaudRates[code] == rate) return static_cast<std::uint16_t>(code);
    return std::nullopt;
}
inline constexpr Register ModuleTemperature{"module temperature", 0x0005, 1, Access::Read,
                                            Coding::Temperature,  {}};
inline constexpr Register Identifier{"identifier", 0x0021, 1, Access::Read, Coding::Identifier, {}};
inline constexpr Register StopBits{"stop-bit code",     0x0022, 1, Access::ReadWrite, Coding::StopBitCode,
                                   WriteRange{0, 2, {}}};
inline constexpr Register Parity{"parity code",       0x0023, 1, Access::ReadWrite, Coding::ParityCode,
                                 WriteRange{0, 2, {}}};
inline constexpr Register Restart{"restart",
                                  0x0025,
                                  1,
                                  Access::Write,
                                  Coding::RestartCode,
                                  WriteRange{build::RestartCode, build::RestartCode, {}}};
inline constexpr Register Temperatures{"channel temperature", 0x0028, Channels, Access::Read,
                                       Coding::Temperature,   {}};
inline constexpr Register CommunicationReset{"communication reset",
                                             0x0109,
                                             1,
                                             Access::Write,
                                             Coding::ResetCode,
                                             WriteRange{build::ResetCode, build::ResetCode, {}}};
// Any 16-bit value is taken; the window suggests -12.8 to 12.7 degrees.
inline constexpr Register Offsets{"channel offset",  0x01F4,         Channels,
                                  Access::ReadWrite, Coding::Offset, WriteRange{-32768, 32767, {}}};
inline constexpr Register Types{
    "thermocouple type", 0x0258, Channels, Access::ReadWrite, Coding::ThermocoupleType, WriteRange{0, 7, {}}};
}  // namespace registers

// Every row of the map, by address.
std::span<const Register* const> RegisterMap();
