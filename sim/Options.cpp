/*
 * Turns the command-line arguments into an Options value, or throws UsageError with a text naming
 * the option and the wrong value. One table, OptionRows, drives both halves of parseOptions: it
 * registers each option with CLI11, which collects the raw strings, and then its handlers check
 * those strings and write them into Options. Checks that involve two options come last, once the
 * handlers have run. The small parsers return nullopt for bad text and leave the message to their
 * callers, which know the option's name. The list and sensor parsers declared in the header apply
 * the same rules to callers elsewhere, and usage() holds the hand-written help text.
 */
#include "Options.h"

#include <BuildSettings.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace sim {

namespace {

// The items are views into the caller's text, so that text must outlive them. There is always at
// least one item: empty text gives one empty item, and "1,,3" gives three with the middle one
// empty. Refusing empty items is left to whoever parses them.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> items;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        // After the last comma the count is npos minus from, far more than is left, and substr
        // cuts it to the rest of the text. For "1,5" the first pass takes "1" and moves to index
        // 2, the second takes "5" and returns.
        items.push_back(text.substr(from, comma - from));
        if (comma == std::string_view::npos) return items;
        from = comma + 1;
    }
}

// Both ranges are given with their ends, so texts of different lengths are unequal and a mere
// beginning of a name does not match it.
bool equalNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Accepts text only if all of it is one decimal number that fits T. Leading spaces and a plus sign
// are refused, and so is a minus sign when T is unsigned; for uint16_t, "65535" passes while
// "65536", "12x" and "" give nullopt.
template <typename T>
std::optional<T> parseWhole(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character it cannot use, so the end must be
    // compared as well: "12x" would otherwise read as 12.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "23.5", "-3", "+0.5": degrees with at most one decimal, as tenths.
std::optional<std::int16_t> parseTenths(std::string_view text) {
    // The sign is taken off and kept apart because the whole part alone can lose it: "-0.5" has
    // the whole part "0", and only the separate sign makes the result -5. A second sign, as in
    // "--5", then fails in the unsigned parse.
    int sign = 1;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        sign = text[0] == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // With no point the tenths digit is "0", so "23" gives 230. With a point there must be exactly
    // one digit after it and at least one before: "23.", "23.55" and ".5" are all refused.
    const std::string_view tenth = point == std::string_view::npos ? "0" : text.substr(point + 1);
    // Five digits at most keep degrees at or below 99999, so degrees * 10 + tenths stays within
    // 999999 and cannot overflow before the range check below.
    const auto degrees = whole.size() <= 5 ? parseWhole<unsigned>(whole) : std::nullopt;
    const auto tenths = tenth.size() == 1 ? parseWhole<unsigned>(tenth) : std::nullopt;
    if (!degrees || !tenths) return std::nullopt;
    const int value = sign * static_cast<int>(*degrees * 10 + *tenths);
    // The limit applies to the tenths, not the degrees: "3276.7" gives 32767 and passes, "3276.8"
    // is refused, and "-3276.8" just fits.
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// The position in the list is the code returned, so the order of a list's entries carries meaning
// and must not be changed for looks. Case is ignored, and the first match wins.
template <std::size_t N>
std::optional<std::uint16_t> findIn(const std::array<const char*, N>& list, std::string_view text) {
    for (std::size_t code = 0; code < N; ++code)
        if (equalNoCase(list[code], text)) return static_cast<std::uint16_t>(code);
    return std::nullopt;
}

// One value for all eight channels, or eight values.
template <typename T>
std::array<T, Sensors::Channels> perChannel(std::string_view option, std::string_view text,
                                            const std::function<std::optional<T>(std::string_view)>& parse) {
    // Empty text counts as one item, so it gets past the count check and is left for parse to
    // refuse.
    const auto items = split(text);
    if (items.size() != 1 && items.size() != Sensors::Channels)
        throw UsageError(std::string(option) + ": give one value or eight separated by commas, not " +
                         std::to_string(items.size()));
    std::array<T, Sensors::Channels> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A single item serves all the channels: "1.5" as offsets gives eight times 15. With eight
        // items, item i belongs to channel i + 1.
        const std::string_view item = items[items.size() == 1 ? 0 : i];
        const auto value = parse(item);
        if (!value)
            throw UsageError(std::string(option) + ": '" + std::string(item) + "' is not a valid value");
        values[i] = *value;
    }
    return values;
}

// Being noreturn, it lets a handler test an optional, call this, and dereference the optional on
// the next line without an else.
[[noreturn]] void badValue(std::string_view option, std::string_view value, std::string_view expected) {
    throw UsageError(std::string(option) + ": '" + std::string(value) + "' is not " + std::string(expected));
}

// "1,5,9", "1-3,9": station addresses, each once, in increasing order.
std::vector<std::uint16_t> parseStations(std::string_view option, std::string_view list) {
    constexpr std::string_view expected = "a station address from 1 to 247 or a range of them such as 5-9";
    std::vector<std::uint16_t> stations;
    for (std::string_view item : split(list)) {
        const std::size_t dash = item.find('-');
        // Without a dash substr takes the whole item and last becomes a copy of first, so a single
        // station is a range of one. "-5" and "5-" leave one side empty and fail, and "1-3-5"
        // fails because "3-5" is not a number.
        const auto first = parseWhole<std::uint16_t>(item.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : parseWhole<std::uint16_t>(item.substr(dash + 1));
        // The order of these tests matters: both optionals must be known to hold a value before
        // they are dereferenced.
        if (!first || !last || !validStation(*first) || !validStation(*last) || *first > *last)
            badValue(option, item, expected);
        // The counter has the same 16-bit type as the bound, so the loop relies on the last
        // station being below 65535; at that value the counter would wrap to 0 and never pass it.
        for (std::uint16_t station = *first; station <= *last; ++station) stations.push_back(station);
    }
    // Sorting gives the increasing order Options promises and also puts equal stations side by
    // side, which adjacent_find needs. "3,1-4" becomes 1,2,3,3,4 and station 3 is reported, so
    // overlapping ranges count as duplicates too.
    std::sort(stations.begin(), stations.end());
    const auto twice = std::adjacent_find(stations.begin(), stations.end());
    if (twice != stations.end())
        throw UsageError(std::string(option) + ": station " + std::to_string(*twice) + " is given twice");
    return stations;
}

// HOST:PORT to listen at, with the framing its option names; one such option at most.
void listenAt(Options& o, NetFraming framing, std::string_view option, std::string_view value) {
    // A non-empty listen marks that one of the two options has been handled. This holds because a
    // value without a colon, or starting with one, is refused below, so an empty string is never
    // stored as an address.
    if (!o.listen.empty()) throw UsageError("--tcp and --modbus-tcp: give one of them, once");
    // The last colon separates the port, so a host may contain colons itself: "::1:5020" splits
    // into "::1" and 5020.
    const std::size_t colon = value.rfind(':');
    const auto port =
        colon == std::string_view::npos ? std::nullopt : parseWhole<std::uint16_t>(value.substr(colon + 1));
    // The test is whether a port was parsed, not whether it is nonzero, so port 0 passes. A
    // missing colon leaves port empty, and a colon at index 0 means there is no host. The host is
    // not examined further here.
    if (!port || colon == 0)
        badValue(option, value, "HOST:PORT, such as 127.0.0.1:5020 (port 0: any free one)");
    o.listen = value;
    o.framing = framing;
}

using Handler = void (*)(Options&, std::string_view option, std::string_view value);

// For an option with takesValue false the handler ignores the value text; being called at all is
// what says the flag was given.
struct OptionRow {
    const char* name;
    bool takesValue;
    Handler handle;
};

// The order of the rows is the order the handlers run in, whatever the order on the command line,
// so with two bad values the one in the earlier row is reported. An option given again runs its
// handler again: most simply overwrite, so the last value wins, while --fail adds up and listenAt
// refuses. A new option needs a row here and its lines in usage().
const OptionRow OptionRows[] = {
    {"--link", true, [](Options& o, std::string_view, std::string_view v) { o.link = v; }},
    {"--device", true, [](Options& o, std::string_view, std::string_view v) { o.device = v; }},
    {"--tcp", true,
     [](Options& o, std::string_view n, std::string_view v) { listenAt(o, NetFraming::RtuOverTcp, n, v); }},
    {"--modbus-tcp", true,
     [](Options& o, std::string_view n, std::string_view v) { listenAt(o, NetFraming::ModbusTcp, n, v); }},
    {"--baud", true,
     [](Options& o, std::string_view n, std::string_view v) {
         const auto code = findIn(BaudList, v);
         // Being in the list is not enough: usage() shows codes such as 8 (43000) that exist in
         // the register table but are marked unsupported.
         if (!code || !supportedBaudCode(*code))
             badValue(n, v, "one of 1200 2400 4800 9600 19200 38400 56000 57600 115200");
         o.module.comm.baudCode = *code;
     }},
    {"--parity", true,
     [](Options& o, std::string_view n, std::string_view v) {
         const auto code = findIn(ParityList, v);
         if (!code) badValue(n, v, "none, odd or even");
         o.module.comm.parityCode = *code;
     }},
    {"--stop-bits", true,
     [](Options& o, std::string_view n, std::string_view v) {
         auto code = findIn(StopBitsList, v);
         // The code is not the number of stop bits: "1" is code 0 and "2" is code 2, with 1
         // standing for 1.5. This accepts the short spellings when the list itself has no match
         // for them.
         if (!code && (v == "1" || v == "2")) code = static_cast<std::uint16_t>(v == "1" ? 0 : 2);
         if (!code) badValue(n, v, "1, 1.5 or 2");
         o.module.comm.stopBitsCode = *code;
     }},
    {"--address", true,
     [](Options& o, std::string_view n, std::string_view v) { o.stations = parseStations(n, v); }},
    {"--no-pacing", false, [](Options& o, std::string_view, std::string_view) { o.pacing = false; }},
    {"--echo", false, [](Options& o, std::string_view, std::string_view) { o.echo = true; }},
    {"--collide", true,
     [](Options& o, std::string_view n, std::string_view v) {
         const auto every = parseWhole<int>(v);
         // Zero is refused because collideEvery uses it to mean no collisions at all.
         if (!every || *every < 1) badValue(n, v, "a whole number from 1 up");
         o.collideEvery = *every;
         // Echo is switched on here and no handler switches it off, so it makes no difference
         // whether --echo is given too or which row runs first.
         o.echo = true;
     }},
    {"--types", true,
     [](Options& o, std::string_view n, std::string_view v) {
         o.module.types =
             perChannel<std::uint16_t>(n, v, [](std::string_view t) { return findIn(TypeList, t); });
     }},
    {"--offsets", true,
     [](Options& o, std::string_view n, std::string_view v) {
         o.module.offsets = perChannel<std::int16_t>(n, v, parseTenths);
     }},
    {"--temps", true,
     [](Options& o, std::string_view n, std::string_view v) {
         const auto temps = parseTemperatures(n, v);
         // Only the eight channel slots are filled; the module's own slot in the same array stays
         // as it is, so --temps and --module-temp do not disturb each other.
         std::copy(temps.begin(), temps.end(), o.fixed.begin());
     }},
    {"--noise", true, [](Options& o, std::string_view n, std::string_view v) { o.noise = parseNoise(n, v); }},
    {"--module-temp", true,
     [](Options& o, std::string_view n, std::string_view v) {
         const auto temp = parseTenths(v);
         if (!temp) badValue(n, v, "a temperature in °C with at most one decimal");
         o.fixed[Sensors::Own] = *temp;
     }},
    {"--fail", true,
     [](Options& o, std::string_view n, std::string_view v) {
         // Each sensor is checked by itself so that the message can name the wrong item rather
         // than the whole list. Naming a sensor twice is harmless, as it sets the same bit again.
         for (std::string_view item : split(v)) {
             const auto sensor = parseSensor(item);
             if (!sensor) badValue(n, item, "a channel from 1 to 8 or \"module\"");
             o.failed.set(static_cast<std::size_t>(*sensor));
         }
     }},
    {"--seed", true,
     [](Options& o, std::string_view n, std::string_view v) {
         // The seed stays optional so that 0 is a real seed, distinct from none given. A failed
         // parse leaves it empty, and the next line then throws.
         o.seed = parseWhole<std::uint32_t>(v);
         if (!o.seed) badValue(n, v, "a whole number from 0 to 4294967295");
     }},
    {"--quiet", false, [](Options& o, std::string_view, std::string_view) { o.quiet = true; }},
    {"--no-stdin", false, [](Options& o, std::string_view, std::string_view) { o.commands = false; }},
    {"--help", false, [](Options& o, std::string_view, std::string_view) { o.help = true; }},
    {"--version", false, [](Options& o, std::string_view, std::string_view) { o.version = true; }},
};

}  // namespace

// The name in what goes straight into the error text, so a caller passes whatever its user typed.
// "21.5" gives eight times 215; two items, or an item that is not a number, throw UsageError.
std::array<std::int16_t, Sensors::Channels> parseTemperatures(std::string_view what, std::string_view list) {
    return perChannel<std::int16_t>(what, list, parseTenths);
}

std::array<std::int16_t, Sensors::Channels> parseNoise(std::string_view what, std::string_view list) {
    return perChannel<std::int16_t>(what, list, [](std::string_view text) {
        const auto tenths = parseTenths(text);
        // A negative spread becomes nullopt and is reported by perChannel like any unreadable
        // item. "-0" passes, since its value is plain 0.
        return tenths && *tenths >= 0 ? tenths : std::nullopt;
    });
}

// Converts from the channel numbers users type, starting at 1, to indexes starting at 0: "1" gives
// 0 and "8" gives 7. The word "module" must match exactly, unlike the names looked up with findIn,
// which ignore case.
std::optional<int> parseSensor(std::string_view text) {
    if (text == "module") return Sensors::Own;
    const auto channel = parseWhole<int>(text);
    if (!channel || *channel < 1 || *channel > Sensors::Channels) return std::nullopt;
    return *channel - 1;
}

// CLI11 reads the command line; each option's values then go to its handler, in the table's order.
// Unknown arguments are left to us, so that they are named as the hand-written usage says.
Options parseOptions(std::span<const char* const> arguments) {
    CLI::App app{"tmx810-sim"};
    // CLI11 adds a help flag of its own to every App; unless it is removed first, registering the
    // table's --help throws because the name is taken.
    app.set_help_flag();  // --help is in the table: it shows usage()
    app.allow_extras();
    // Slot i belongs to row i of the table. CLI11 keeps a reference to each slot and fills it
    // during parse, so the outer vector gets its full size now and must not grow afterwards.
    std::vector<std::vector<std::string>> values(std::size(OptionRows));
    for (std::size_t i = 0; i < std::size(OptionRows); ++i) {
        const OptionRow& row = OptionRows[i];
        // An option bound to a vector would otherwise go on taking the arguments that follow it.
        // Limited to one value per use, "--link a b" leaves b over, to be reported as unknown,
        // while repeating an option still adds a value to its slot.
        if (row.takesValue)
            app.add_option(row.name, values[i])->allow_extra_args(false);
        else
            app.add_flag(row.name, values[i])->disable_flag_override();
    }
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());  // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // Errors CLI11 finds itself, such as an option without its value, are rethrown as
        // UsageError so that callers have one type to catch for a wrong command line.
        throw UsageError(error.what());
    }
    // This comes before the handlers, so an unknown argument is reported ahead of any bad value.
    // Only the first one left over is named.
    if (!app.remaining().empty()) throw UsageError("unknown option '" + app.remaining().front() + "'");
    // Starts from the defaults in the struct, so an option that was not given leaves its field
    // alone. --help and --version only set a flag here: a wrong value beside them still throws.
    Options options;
    for (std::size_t i = 0; i < std::size(OptionRows); ++i)
        for (const std::string& value : values[i]) OptionRows[i].handle(options, OptionRows[i].name, value);
    // Conflicts between options can only be judged once all the handlers have run, since a handler
    // sees just what earlier rows have stored.
    if (!options.link.empty() && !options.device.empty())
        throw UsageError("--link goes with a pseudo-terminal, not with --device");
    if (!options.listen.empty() && !(options.link.empty() && options.device.empty()))
        throw UsageError("--tcp and --modbus-tcp take the place of a line: not with --link or --device");
    return options;
}

std::string usage() {
    char codes[160];
    // The two codes come from the build settings, so the help shows the values this program was
    // built with. They are padded to four hexadecimal digits: 42 would print as 0x002A.
    std::snprintf(codes, sizeof codes, "0x%04X", build::RestartCode);
    // Copied into a string at once, because the same buffer is overwritten for the second code.
    const std::string restart = codes;
    std::snprintf(codes, sizeof codes, "0x%04X", build::ResetCode);
    const std::string reset = codes;
    // The text is a raw string, so its line breaks and spaces are printed exactly as they stand,
    // and a closing parenthesis followed directly by a double quote would end it early. It is cut
    // in two places to insert the codes; joining the first piece to a std::string is what makes
    // the whole chain a std::string. The options described here are not generated from OptionRows
    // and must be kept in step with it by hand.
    return R"(Usage: tmx810-sim [OPTION]...
A virtual TMX-810: an eight-channel thermocouple transmitter answering Modbus RTU on a serial line,
or several of them on one line.

It opens a pseudo-terminal and prints the device a client opens (e.g. /dev/pts/7) as the one line on
standard output; with --tcp or --modbus-tcp it listens on the network and prints its address. Any
number of clients may be connected there at once; the line behind is at the first module's settings.
It logs one line per request and per reply, in hexadecimal, on standard error.

Line (power-up values):
  --link PATH        also make PATH a symbolic link to the pseudo-terminal (removed at exit)
  --device PATH      use the serial device PATH instead of a pseudo-terminal
  --tcp HOST:PORT    be a serial server instead: RTU frames on TCP connections to HOST:PORT
                     (port 0: a free one); prints tcp://HOST:PORT with the port it listens on
  --modbus-tcp HOST:PORT
                     be a Modbus TCP gateway instead (MBAP, unit id = station); prints
                     modbus-tcp://HOST:PORT. Unit ids above 247 get exception 0A (no path), a
                     request no module answers exception 0B (target failed to respond)
  --baud RATE        1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600 or 115200 (default 9600)
  --parity NAME      none, odd or even (default none)
  --stop-bits N      1, 1.5 or 2 (default 1); a PC port cannot set 1.5, and 2 stands in for it
  --address LIST     station addresses, 1 to 247 (default 1): one module at each, e.g. 1,5,9 or
                     1-3,9; every option below applies to each of them
  --no-pacing        send each reply at once instead of byte by byte at the line speed (on a
                     pseudo-terminal; a serial device paces itself; on the network a serial server
                     sends each reply once its time on the line has passed)
  --echo             hand each request back before its reply, as a 2-wire RS-485 adapter whose
                     receiver is always on does
  --collide N        every Nth request collides with another sender on the bus: one bit of it is
                     cleared, in its echo and in what the modules hear (implies --echo)

Registers and sensors (power-up values):
  --types LIST       thermocouple types of channels 1-8: K J R S T E B N (default K)
  --offsets LIST     offsets of channels 1-8 in °C, one decimal at most (default 0)
  --temps LIST       fix the temperatures of channels 1-8 in °C (default: they drift, 20 to 30 °C)
  --noise LIST       spread each reading of channels 1-8 evenly over this many °C either side of
                     its temperature, fixed or drifting (default 0)
  --module-temp T    fix the module's own temperature in °C (default: it drifts, 30 to 35 °C)
  --fail LIST        sensors failed from the start: channels 1-8 and "module"
  --seed N           seed of the drift, the noise and the random identifiers (default: random,
                     logged); each module draws from the seed and its station, so each has its own
  A LIST is one value for all eight channels or eight values separated by commas; for --fail, any
  number of sensors separated by commas.

Running:
  --quiet            no log on standard error, errors aside
  --no-stdin         read no commands on standard input (to run in the background or from a
                     script, where standard input may be /dev/null)
  --help             show this text and exit
  --version          show the version and exit

Commands on standard input, one per line, to every module unless "station S" comes first:
  fail N             sensor N (1-8, or "module") fails: it reads -2048
  mend N             sensor N works again
  temps LIST         fix the temperatures of channels 1-8, as --temps
  noise LIST         the noise of channels 1-8, as --noise
  power-cycle        switch the module off and on
  unplug             take the module off the line: it hears and answers nothing
  plug               put it back on the line; it takes its power from there and powers up
  vanish             at its next power-up (a restart, power-cycle) it leaves the line, as unplug
  station S CMD      CMD for the modules at station S now (since their last power-up), e.g.
                     "station 5 fail 3", "station 9 unplug"
  quit               exit
tmx810-sim exits with status 0 on "quit", at the end of standard input (unless --no-stdin) and on
SIGTERM, SIGINT or SIGHUP; 1 when the line cannot be opened (or the address not listened at); 2 for a
wrong option or value.

The module:
  It answers functions 3, 6 and 16 sent to its station address or to address 0; its reply carries
  its own address. On a line of several modules, a request to address 0 is taken by one module
  only, the plugged one at the lowest station that hears it (their replies would collide); modules
  at the same station answer at once and their replies collide (the line carries the AND of their
  bits). Exception 01: a function it does not serve; 02: a register outside the map or not
  readable (writable); 03: a value outside a setting's list or range. Other stations' requests,
  requests it cannot parse and requests sent at another speed or number of stop bits than its own
  get no reply; a pseudo-terminal shows the client's speed and stop bits but not its parity. A
  serial device is set to the line settings of the first module (the lowest station given), and
  modules at other settings do not hear it.
  A new station address, baud rate, stop bits or parity takes effect at the next power-up: write
  )" + restart +
           R"( to register 0x0025 (restart) or use "power-cycle".
  Within 2 s after power-up, )" +
           reset + R"( written to register 0x0109 (communication reset) returns it,
  once the echo has gone out, to 9600 bit/s 8N1 and station 1; later it is ignored.

Registers (hexadecimal):
  0000-0004  block read at search: 0001 station address, 0003 baud-rate code; 0000 0002 0004 read 0
  0003       baud-rate code: 2 1200, 3 2400, 4 4800, 5 9600, 6 19200, 7 38400, 9 56000, 10 57600,
             11 115200 (0 and 1 unsupported, 8 43000 unsupported)
  0005       module temperature, signed tenths of °C, -2048 = sensor failed (read only)
  0021       random identifier, new at each power-up (read only)
  0022       stop-bit code: 0 1.0, 1 1.5, 2 2.0          0023  parity code: 0 NONE, 1 ODD, 2 EVEN
  0025       restart (write only)                       0109  communication reset (write only)
  0028-002F  channel 1-8 temperatures: sensor plus offset, signed tenths of °C, -2048 = failed
             whatever the offset
  01F4-01FB  channel 1-8 offsets, signed tenths of °C
  0258-025F  channel 1-8 thermocouple types: 0 K, 1 J, 2 R, 3 S, 4 T, 5 E, 6 B, 7 N
)";
}

}  // namespace sim
