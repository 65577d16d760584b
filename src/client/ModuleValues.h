// The module's values as the tool shows them, and the user's entries as the module takes them: the same
// rules as the window's boxes, checked before anything is sent.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/Line.h"
#include "protocol/Registers.h"

namespace client {

using Tenths = std::int16_t;
// The reading of a failed sensor.
inline constexpr Tenths FaultMark = registers::FaultMark;
// Tenths of a degree Celsius; nothing when the sensor has failed.
using Temperature = std::optional<Tenths>;
Temperature TemperatureOf(std::uint16_t word);

template <class T>
using PerChannel = std::array<T, registers::Channels>;

// "K" ... "N"; "code 9" for a code the list does not hold.
std::string TypeName(std::uint16_t code);
// The rate of a baud-rate code; nothing for a code the module does not offer (0, 1, 12 ...).
std::optional<int> BaudOfCode(std::uint16_t code);
// The code of a rate the module offers; nothing for another rate.
std::optional<std::uint16_t> BaudCodeOf(int rate);
// "none", "odd", "even"; "1", "1.5", "2"; "code 7" beyond the list. These are also the entries taken.
std::string ParityName(std::uint16_t code);
std::string StopBitsName(std::uint16_t code);

// An entry, or why it is refused.
template <class T>
using Entry = std::variant<T, std::string>;

// What a key of a KEY = VALUE file does with its value: puts it into the record, or says why it is refused.
template <class Record>
using KeySetter = std::function<std::optional<std::string>(Record&, std::string_view)>;

// The setter that reads the value with `parse` and hands what it gives to `put(record, value)`.
template <class Record, class T, class Put>
KeySetter<Record> Storing(Entry<T> (*parse)(std::string_view), Put put) {
    return [parse, put](Record& record, std::string_view value) -> std::optional<std::string> {
        auto entry = parse(value);
        if (auto* why = std::get_if<std::string>(&entry)) return *why;
        put(record, std::move(std::get<T>(entry)));
        return std::nullopt;
    };
}

// Channels 1-8, or "all": the channel indexes from 0.
Entry<std::vector<int>> ParseChannels(std::string_view text);
// K J R S T E B N, either case: the type code.
Entry<std::uint16_t> ParseType(std::string_view text);
// A decimal number of degrees with at most one decimal, -3276.8 to 3276.7 (what the register holds): in
// tenths. A value finer than 0.1 °C is refused, never rounded.
Entry<Tenths> ParseOffset(std::string_view text);
// The offsets the maker documents for the module: -12.8 to 12.7 °C.
inline constexpr Tenths MinOffset = -128;
inline constexpr Tenths MaxOffset = 127;
// Whether an offset may be written: within the documented range, or beyond it when forced.
bool OffsetAllowed(Tenths offset, bool force);
// "offset: 99.0 °C is outside the documented range -12.8 to 12.7 °C; --force writes it anyway".
std::string OffsetRefusal(Tenths offset);
// A module's own station address: a whole number from 1 to 247.
Entry<std::uint16_t> ParseStationAddress(std::string_view text);
// A rate the module offers (1200 ... 115200, not 43000): its baud-rate code.
Entry<std::uint16_t> ParseBaudCode(std::string_view text);
// none, odd, even / 1, 1.5, 2: the module's code, which is also the index of Parity / StopBits.
Entry<std::uint16_t> ParseParityCode(std::string_view text);
Entry<std::uint16_t> ParseStopBitsCode(std::string_view text);
// Stations to talk to: "1", "1,2,5-9", each 0 to 247; 0 (any module) only alone.
Entry<std::vector<std::uint8_t>> ParseStations(std::string_view text);

// The rates the module offers, slowest first.
std::vector<int> ModuleRates();

}  // namespace client
