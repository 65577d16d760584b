/*
 * Turns the text of a plant file into a Plant, or into the line and reason of the first refusal.
 * ParsePlant walks the text row by row, keeps the current section, and hands each value to the
 * setter its key has in LineKeys or, under [serve], to listenOf. A setter parses, stores on
 * success and returns words only when it refuses; ParsePlant adds the line number. What depends on
 * several keys together is left to unusable, which runs once the whole text is read and finds its
 * line numbers in the Lines kept beside each PlantLine.
 */
#include "PlantConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "client/ModuleValues.h"
#include "client/NetAddress.h"
#include "platform/Trimmed.h"

namespace ctl {
namespace {
using client::Entry;
using client::Milliseconds;

// The blank at the end belongs to the prefix: [line] and [lineA] do not match it and are refused
// as unknown sections.
constexpr std::string_view LinePrefix = "line ";

// Seconds with decimals, from 0.1 to an hour, as milliseconds.
Entry<Milliseconds> intervalOf(std::string_view text) {
    // from_chars takes the longest number it can and stops, so the end is compared too: "5s"
    // parses as 5 but leaves the s and is refused. The range is written as a negated "inside" test
    // because from_chars also reads "nan", for which every comparison is false; testing for
    // "outside" would let it through.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value >= 0.1 && value <= 3600))
        return "interval: seconds from 0.1 to 3600, not '" + std::string(text) + "'";
    // Rounded rather than cut off, as a decimal fraction is seldom exact in a double: 0.25 gives
    // 250 ms, 1.0006 gives 1001 ms.
    return Milliseconds(std::lround(value * 1000));
}

// Milliseconds from 0 to a minute; `key` names them in a refusal.
Entry<Milliseconds> milliseconds(std::string_view key, std::string_view text) {
    // Both the check and the refusal use this limit, so the words stay right when it changes.
    // 70000 fails the range check, and a number too large for an int fails earlier, through
    // `error`.
    constexpr int most = 60000;
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > most)
        return std::string(key) + ": ms from 0 to " + std::to_string(most) + ", not '" + std::string(text) +
               "'";
    return Milliseconds(value);
}

using Setter = client::KeySetter<PlantLine>;

// A port that is not a network address is stored as it stands; whether such a device exists is not
// asked here. An address that is recognised but malformed is refused at once, so unusable can
// later take the parsed address out of the result without checking for an error again.
std::optional<std::string> setPort(PlantLine& line, std::string_view text) {
    if (text.empty()) return "port: name one: COM3, /dev/ttyUSB0, tcp://HOST:PORT or modbus-tcp://HOST:PORT";
    if (auto address = client::ParseNetAddress(text))
        if (auto* why = std::get_if<std::string>(&*address)) return "port: " + *why;
    line.port = text;
    return std::nullopt;
}

// Adds one rule to ParseStations, that the list may not begin with station 0. A refusal from
// ParseStations itself passes through unchanged, since get_if then yields null and the test on the
// list is skipped.
Entry<std::vector<std::uint8_t>> pollableStations(std::string_view text) {
    auto stations = client::ParseStations(text);
    if (auto* list = std::get_if<std::vector<std::uint8_t>>(&stations); list && list->front() == 0)
        return std::string("stations: station 0 reaches whichever module answers: name each station (1-247)");
    return stations;
}

Entry<modbus::EchoMode> echoOf(std::string_view text) {
    if (const auto mode = modbus::ParseEchoMode(text)) return *mode;
    return "echo: auto, on or off, not '" + std::string(text) + "'";
}

Entry<bool> rs485Of(std::string_view text) {
    if (text == "on" || text == "off") return text == "on";
    return "rs485: on or off, not '" + std::string(text) + "'";
}

// The keys of a [line NAME] section, each with the setter that parses its value and stores it in
// the PlantLine. The serial settings are parsed to a code first and then converted, so the baud
// setter relies on ParseBaudCode giving only codes that BaudOfCode knows. The two keys in
// milliseconds wrap the shared parser in a lambda to pass it their own name for the refusal.
const std::pair<std::string_view, Setter> LineKeys[] = {
    {"port", setPort},
    {"baud",
     client::Storing<PlantLine, std::uint16_t>(
         client::ParseBaudCode, [](PlantLine& l, std::uint16_t c) { l.line.baud = *client::BaudOfCode(c); })},
    {"parity", client::Storing<PlantLine, std::uint16_t>(
                   client::ParseParityCode,
                   [](PlantLine& l, std::uint16_t c) { l.line.parity = modbus::ParityOfCode(c); })},
    {"stop-bits", client::Storing<PlantLine, std::uint16_t>(
                      client::ParseStopBitsCode,
                      [](PlantLine& l, std::uint16_t c) { l.line.stopBits = modbus::StopBitsOfCode(c); })},
    {"stations",
     client::Storing<PlantLine, std::vector<std::uint8_t>>(
         pollableStations, [](PlantLine& l, std::vector<std::uint8_t> s) { l.stations = std::move(s); })},
    {"interval", client::Storing<PlantLine, Milliseconds>(
                     intervalOf, [](PlantLine& l, Milliseconds m) { l.interval = m; })},
    {"timeout",
     client::Storing<PlantLine, Milliseconds>([](std::string_view t) { return milliseconds("timeout", t); },
                                              [](PlantLine& l, Milliseconds m) { l.timeout = m; })},
    {"latency",
     client::Storing<PlantLine, Milliseconds>([](std::string_view t) { return milliseconds("latency", t); },
                                              [](PlantLine& l, Milliseconds m) { l.latency = m; })},
    {"echo", client::Storing<PlantLine, modbus::EchoMode>(
                 echoOf, [](PlantLine& l, modbus::EchoMode m) { l.echo = m; })},
    {"rs485", client::Storing<PlantLine, bool>(rs485Of, [](PlantLine& l, bool on) { l.rs485 = on; })},
};

// Splits at the last colon, so a host that contains colons itself, as in [::1]:9810, keeps them.
// Without a colon the digits stay empty and the value is refused, as are ":9810" for its missing
// host and "localhost:" for its missing port. Reading into an unsigned wider than 16 bits lets
// 70000 parse and then fail the comparison with 65535. The host is not looked up or checked
// further.
std::optional<std::string> listenOf(Plant& plant, std::string_view value) {
    const std::size_t colon = value.rfind(':');
    unsigned port = 0;
    const std::string_view digits = colon == std::string_view::npos ? "" : value.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (colon == 0 || digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        port > 65535)
        return "listen: HOST:PORT, such as 127.0.0.1:9810 or 0.0.0.0:9810, not '" + std::string(value) + "'";
    plant.listen = value;
    return std::nullopt;
}

// Where a [line NAME] is in the file: its header, and the last line that gave each key.
struct Lines {
    int section;
    std::map<std::string, int, std::less<>> keys;
};

// What a line needs that has no default, or a setting its port cannot take; where and why.
std::optional<PlantError> unusable(const PlantLine& line, const Lines& at) {
    if (line.port.empty()) return PlantError{at.section, "[line " + line.name + "] names no port"};
    if (line.stations.empty()) return PlantError{at.section, "[line " + line.name + "] names no stations"};
    const auto address = client::ParseNetAddress(line.port);
    if (!address) return std::nullopt;
    if (line.rs485)
        return PlantError{at.keys.find("rs485")->second,
                          "rs485: for a serial port; the line behind " + line.port + " is set at its server"};
    if (line.echo != modbus::EchoMode::Auto &&
        std::get<client::NetAddress>(*address).framing == client::Framing::ModbusTcp)
        return PlantError{at.keys.find("echo")->second,
                          "echo: a Modbus TCP gateway hands on no echo; for a serial port or tcp://"};
    return std::nullopt;
}
}  // namespace

std::variant<Plant, PlantError> ParsePlant(std::string_view text) {
    Plant plant;
    std::string section;
    std::set<std::string> names;
    // Runs parallel to plant.lines: entry i tells where plant.lines[i] stands in the file, so the
    // two must grow together.
    std::vector<Lines> where;  // of each [line NAME]
    int number = 0;
    // The bound is inclusive so that text after the last newline, or an empty text, still counts
    // as a row. At the end find gives npos, min turns it into the size, and `from` becomes size +
    // 1, which ends the loop. `number` is counted in the loop header so that rows left by
    // `continue` are counted too.
    for (std::size_t from = 0; from <= text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        std::string_view row = text.substr(from, end - from);
        from = end + 1;
        const int at = number + 1;
        // Comments are cut before anything else is looked at, and there is no quoting: a # or ;
        // inside a value ends it there.
        row = Trimmed(row.substr(0, row.find_first_of("#;")));
        if (row.empty()) continue;
        if (row.front() == '[') {
            if (row.back() != ']') return PlantError{at, "a section is [serve] or [line NAME]"};
            section = Trimmed(row.substr(1, row.size() - 2));
            if (section == "serve") continue;
            // Trimmed once more after the prefix, so [line   A] and [line A] are the same name and
            // the second is refused as a duplicate.
            const std::string name(section.rfind(LinePrefix, 0) == 0
                                       ? Trimmed(std::string_view(section).substr(LinePrefix.size()))
                                       : "");
            if (name.empty())
                return PlantError{at, "unknown section [" + section + "]: [serve] or [line NAME]"};
            if (!names.insert(name).second) return PlantError{at, "line " + name + " is given twice"};
            plant.lines.push_back({name, "", {}, {}});
            where.push_back({at, {}});
            continue;
        }
        // Only the first = separates, so a value may contain others.
        const std::size_t equals = row.find('=');
        if (equals == std::string_view::npos) return PlantError{at, "expected KEY = VALUE"};
        const std::string_view key = Trimmed(row.substr(0, equals));
        const std::string_view value = Trimmed(row.substr(equals + 1));
        if (section.empty()) return PlantError{at, "'" + std::string(key) + "' before any section"};
        std::optional<std::string> why;
        if (section == "serve") {
            if (key != "listen")
                return PlantError{at, "unknown key '" + std::string(key) + "' in [serve]: listen"};
            why = listenOf(plant, value);
        } else {
            // Here the section can only be a [line NAME]: other headers were refused above, and a
            // key before any header too. So plant.lines is not empty and its last element is the
            // line being described. A key given twice overwrites the earlier value and the earlier
            // line number alike.
            const auto known = std::find_if(std::begin(LineKeys), std::end(LineKeys),
                                            [&](const auto& k) { return k.first == key; });
            if (known == std::end(LineKeys))
                return PlantError{
                    // This list is written out by hand and has to follow LineKeys when a key is
                    // added or renamed.
                    at, "unknown key '" + std::string(key) +
                            "': port, baud, parity, stop-bits, stations, interval, timeout, latency, echo, "
                            "rs485"};
            why = known->second(plant.lines.back(), value);
            where.back().keys[std::string(key)] = at;
        }
        if (why) return PlantError{at, *why};
    }
    if (plant.lines.empty()) return PlantError{0, "no [line NAME] to poll"};
    // Checked only now because keys may come in any order, and a missing one is certain only when
    // the file has ended.
    for (std::size_t i = 0; i < plant.lines.size(); ++i)
        if (auto error = unusable(plant.lines[i], where[i])) return *error;
    return plant;
}

}  // namespace ctl
