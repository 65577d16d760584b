/*
 * Translates between the module's register words and the text a user reads or types. One group of
 * functions turns codes and words into names, rates and temperatures, and keeps unknown codes
 * visible as numbers. The Parse functions go the other way and return either the value to write or
 * a sentence saying what was expected and quoting the input. Offsets and station addresses pass
 * through ValueCoding's byte text first, while baud rates are checked against the range the
 * register allows for writing.
 */
#include "client/ModuleValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "module/PanelLayout.h"
#include "module/ValueCoding.h"

namespace client {
namespace {
// The position is the register code, so the order matters. Names stay in lower case, because
// indexOf lowers only the text it is given.
constexpr std::array<const char*, 3> ParityNames{"none", "odd", "even"};
constexpr std::array<const char*, 3> StopBitsNames{"1", "1.5", "2"};
constexpr int MaxStation = 247;

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return result;
}

std::string codeText(std::uint16_t code) { return "code " + std::to_string(code); }

// The index of `text` in `names`, either case.
template <std::size_t N>
std::optional<std::uint16_t> indexOf(const std::array<const char*, N>& names, std::string_view text) {
    const std::string wanted = lower(text);
    for (std::size_t i = 0; i < N; ++i)
        if (wanted == names[i]) return static_cast<std::uint16_t>(i);
    return std::nullopt;
}

// The 16-bit value of the window's "HH LL" bytes.
std::uint16_t wordOf(const std::string& bytes) {
    // Takes the digits at positions 0-1 and 3-4 and skips the separator: "01 F4" becomes 0x01F4,
    // which is 500.
    return static_cast<std::uint16_t>(std::stoul(bytes.substr(0, 2) + bytes.substr(3, 2), nullptr, 16));
}

// Whether a decimal number has a digit other than 0 after its first decimal: "0.05", "12.75".
bool finerThanTenths(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) return false;
    const std::string_view decimals = text.substr(point + 1);
    // Trailing zeros and blanks do not count: "0.50" leaves the 5 at index 0 and passes, "12.75"
    // leaves the 5 at index 1 and is too fine. A bare "3." finds no digit and passes.
    const std::size_t last = decimals.find_last_not_of("0 \t");
    return last != std::string_view::npos && last > 0;
}

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x", an empty text, a leading blank or plus sign and a
    // value too large for int all give nothing. A minus sign is accepted, so callers check the
    // lower limit.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

Temperature TemperatureOf(std::uint16_t word) {
    const auto tenths = static_cast<Tenths>(word);
    // The fault mark is no temperature; it becomes an empty value so that it cannot be shown or
    // calculated with as degrees.
    if (tenths == FaultMark) return std::nullopt;
    return tenths;
}

std::string TypeName(std::uint16_t code) {
    return code < lists::Types.size() ? lists::Types[code] : codeText(code);
}

std::optional<int> BaudOfCode(std::uint16_t code) {
    // The size test must come before the table is indexed. Codes below the register's writable
    // minimum give no rate even if the table has an entry there.
    if (code >= registers::BaudRates.size() || code < registers::BaudCode.written->min) return std::nullopt;
    return registers::BaudRates[code];
}

// A rate found in the table is still refused if its code lies outside what the register accepts
// for writing.
std::optional<std::uint16_t> BaudCodeOf(int rate) {
    const auto code = registers::BaudCodeOfRate(rate);
    if (code && registers::BaudCode.written->contains(*code)) return code;
    return std::nullopt;
}

std::string ParityName(std::uint16_t code) {
    // Code 2 gives "even", code 3 gives "code 3".
    return code < ParityNames.size() ? ParityNames[code] : codeText(code);
}

std::string StopBitsName(std::uint16_t code) {
    return code < StopBitsNames.size() ? StopBitsNames[code] : codeText(code);
}

// Users count channels from 1, the result counts from 0: "3" gives {2}, and "all" gives every
// index in order.
Entry<std::vector<int>> ParseChannels(std::string_view text) {
    std::vector<int> channels;
    if (lower(text) == "all") {
        for (int i = 0; i < registers::Channels; ++i) channels.push_back(i);
        return channels;
    }
    const auto n = wholeNumber(text);
    if (!n || *n < 1 || *n > registers::Channels)
        return "channel: 1 to 8 or all, not '" + std::string(text) + "'";
    return std::vector<int>{*n - 1};
}

Entry<std::uint16_t> ParseType(std::string_view text) {
    const std::string upper = [&] {
        std::string t(text);
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
        return t;
    }();
    const auto at = std::find(lists::Types.begin(), lists::Types.end(), upper);
    if (at == lists::Types.end()) return "type: one of K J R S T E B N, not '" + std::string(text) + "'";
    // The position in the list is the type code.
    return static_cast<std::uint16_t>(at - lists::Types.begin());
}

Entry<Tenths> ParseOffset(std::string_view text) {
    const auto bytes = ValueCoding::OffsetBytes(text);
    if (!bytes)
        return "offset: a decimal number of degrees from -3276.8 to 3276.7, not '" + std::string(text) + "'";
    // Refuses rather than rounds: "0.05" would otherwise be written as a value the user did not
    // type.
    if (finerThanTenths(text)) return "offset: " + std::string(text) + " is finer than 0.1 °C";
    return static_cast<Tenths>(wordOf(*bytes));
}

// Both limits are allowed. Force lifts only this documented range; ParseOffset has already held
// the value to what a register can store.
bool OffsetAllowed(Tenths offset, bool force) {
    return force || (offset >= MinOffset && offset <= MaxOffset);
}

std::string OffsetRefusal(Tenths offset) {
    return "offset: " + registers::DegreesText(offset) +
           " °C is outside the documented range -12.8 to 12.7 °C; --force writes it anyway";
}

Entry<std::uint16_t> ParseStationAddress(std::string_view text) {
    const auto bytes = ValueCoding::AddressBytes(text);
    // Unreadable text becomes 0, which the range check refuses along with a typed 0. Address 0 is
    // valid in ParseStations, but no module can be given it here.
    const std::uint16_t station = bytes ? wordOf(*bytes) : 0;
    if (station < 1 || station > MaxStation)
        return "station address: a whole number from 1 to 247, not '" + std::string(text) + "'";
    return station;
}

Entry<std::uint16_t> ParseBaudCode(std::string_view text) {
    // Text that is no number and a rate the module cannot take both fall through to the same
    // refusal.
    if (const auto rate = wholeNumber(text))
        if (auto code = BaudCodeOf(*rate)) return *code;
    std::string rates;
    for (int rate : ModuleRates()) {
        if (!rates.empty()) rates += ' ';
        rates += std::to_string(rate);
    }
    return "baud rate: one of " + rates + ", not '" + std::string(text) + "'";
}

Entry<std::uint16_t> ParseParityCode(std::string_view text) {
    if (auto code = indexOf(ParityNames, text)) return *code;
    return "parity: none, odd or even, not '" + std::string(text) + "'";
}

Entry<std::uint16_t> ParseStopBitsCode(std::string_view text) {
    const std::string t = lower(text);
    // "1.0" and "2.0" are brought to the table's spelling first.
    if (auto code = indexOf(StopBitsNames, t == "1.0" ? "1" : t == "2.0" ? "2" : t)) return *code;
    return "stop bits: 1, 1.5 or 2, not '" + std::string(text) + "'";
}

Entry<std::vector<std::uint8_t>> ParseStations(std::string_view text) {
    // Built before the loop, which shortens text item by item; later it could no longer quote the
    // whole input.
    const std::string refusal =
        "station: 0 to 247, or a list such as 1,2,5-9, not '" + std::string(text) + "'";
    std::vector<std::uint8_t> stations;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = wholeNumber(item.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : wholeNumber(item.substr(dash + 1));
        // A missing end of a range, as in "5-" or "-3", parses as no number and is refused here.
        // The limits are tested before the values are narrowed to eight bits.
        if (!first || !last || *first < 0 || *last > MaxStation || *first > *last) return refusal;
        // Keeps the order of first mention and drops repeats: "3,1-4" gives 3, 1, 2, 4.
        for (int s = *first; s <= *last; ++s)
            if (std::find(stations.begin(), stations.end(), s) == stations.end())
                stations.push_back(static_cast<std::uint8_t>(s));
        // Needed to end the loop: npos + 1 wraps to 0, so nothing would be removed and the same
        // item would be parsed forever.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Station 0 means whichever module is on the line, so it must stand alone: "0" is accepted,
    // "0,5" and "0-3" are not.
    const bool anyAmongOthers = stations.size() > 1 && std::count(stations.begin(), stations.end(), 0);
    if (stations.empty() || anyAmongOthers) return refusal;
    return stations;
}

// Applies the same writable range as BaudCodeOf, so the rates listed in ParseBaudCode's refusal
// are ones it accepts.
std::vector<int> ModuleRates() {
    std::vector<int> rates;
    for (std::uint16_t code = 0; code < registers::BaudRates.size(); ++code)
        if (registers::BaudCode.written->contains(code)) rates.push_back(registers::BaudRates[code]);
    return rates;
}

}  // namespace client
