/*
 * Turns the command line into an Options: ParseCommandLine builds one CLI11 parser with the line
 * options, --format and the subcommands, then parses argv once. CLI11 writes the values into
 * fields of the caller's Options, or into locals that are carried over after a good parse. Numeric
 * options share one check, within(), which takes a Range and words its refusal from it. Several
 * commands bind the same field, such as o.file or o.intervalSeconds, which works because one
 * command is accepted per run.
 */
#include <CLI/CLI.hpp>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>

#include "ExitCode.h"
#include "Options.h"
#include "PlantConfig.h"
#include "Records.h"

namespace ctl {
namespace {
// Help text: no code here checks an offset against -12.8 to 12.7. The same limits stand in the
// help of --force under set, apply and calibrate, so a change has to reach all four texts.
constexpr const char* Description = R"(tmx810ctl: the TMX-810 thermocouple module from the command line.
Temperatures in °C (a failed sensor shows as a fault), types K J R S T E B N, offsets in °C in tenths
(-12.8 to 12.7; beyond that only with --force).)";

// Nothing ties these lines to the options declared below: a renamed command or option has to be
// renamed here by hand.
constexpr const char* Examples = R"(
Examples:
  tmx810ctl ports
  tmx810ctl read temps --port COM3
  tmx810ctl read all --port /dev/ttyUSB0 --station 5 --format json
  tmx810ctl set offset 3 -0.5 --port COM3
  tmx810ctl set baud 19200 --port COM3 && tmx810ctl restart --port COM3
  tmx810ctl watch --port COM3 --station 1,2,5-9 --interval 10 --format influx >> plant.lp
  tmx810ctl scan --port COM3 --station 1-32
  tmx810ctl profile save bench.ini --port COM3
  tmx810ctl apply bench.ini --port COM3 --station 0
  tmx810ctl apply bench.ini --line --report bench.csv --port COM3
  tmx810ctl set station 5 --restart --port COM3
  tmx810ctl calibrate --reference 0 --port COM3
  tmx810ctl calibrate --reference 1=0.0,2=100.0 --port COM3
  tmx810ctl read temps --port tcp://192.168.1.20:4001 --station 3
  tmx810ctl watch --port modbus-tcp://192.168.1.21:502 --station 1-8 --latency 250
  tmx810ctl serve --config /etc/tmx810/plant.ini)";

// The range a numeric option takes: finite, from `low` (or above it) to `high`, whole when so marked.
struct Range {
    // Itself accepted unless aboveLow is set.
    double low;
    double high;
    // An empty unit leaves the "of ..." words out of the message. It must not be null, as wordsOf
    // reads its first character.
    const char* unit;
    // Refuses low itself: --duration 0 is an error, while --interval 0 passes.
    bool aboveLow = false;
    // Also narrows the spelling: 5.0 and 1e3 are refused, see isWhole.
    bool whole = false;
};

constexpr Range TimeoutMs{1, 60000, "ms", false, true};
constexpr Range LatencyMs{0, 60000, "ms", false, true};
constexpr Range Counts{1, 1e9, "", false, true};
// Starts at 2 because a single reading has nothing to agree with.
constexpr Range SampleCount{2, 1000, "", false, true};
// Both flags stay false, so 0 and fractions such as 0.5 are accepted.
constexpr Range Seconds{0, 86400, "seconds"};
constexpr Range DurationSeconds{0, 604800, "seconds", true};
constexpr Range SpreadDegrees{0, 100, "°C", true};
constexpr Range LimitDegrees{0, 3276.7, "°C"};

// Twelve significant digits keep 1e9 as 1000000000; the stream's default of six would print 1e+09
// in the message.
std::string number(double value) {
    std::ostringstream text;
    text << std::setprecision(12) << value;
    return text.str();
}

// TimeoutMs gives "a whole number of ms from 1 to 60000", DurationSeconds "a number of seconds
// above 0 up to 604800".
std::string wordsOf(const Range& r) {
    std::string words = r.whole ? "a whole number" : "a number";
    if (*r.unit) words += std::string(" of ") + r.unit;
    return words + (r.aboveLow ? " above " : " from ") + number(r.low) + (r.aboveLow ? " up to " : " to ") +
           number(r.high);
}

// Digits with at most one leading minus. The size test refuses "-" and empty text, which the digit
// search alone would let through, as it finds no wrong character in them.
bool isWhole(const std::string& text) {
    const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Refuses nan, inf, a number out of range or text that is no number, with the range in words.
CLI::Validator within(const Range& r) {
    // CLI11 takes an empty string as accepted and other text as the error. The range is captured
    // by value because the option keeps the validator and runs it later, during the parse.
    return CLI::Validator(
        [r](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // Empty text needs its own test: strtod converts nothing and leaves end on the
            // terminator, so it would count as 0. The test on *end refuses trailing text, as in
            // "5s". In a whole range "1e3" gets past strtod as 1000 but fails isWhole.
            const bool taken = !text.empty() && *end == '\0' && std::isfinite(value) &&
                               (!r.whole || isWhole(text)) && (r.aboveLow ? value > r.low : value >= r.low) &&
                               value <= r.high;
            return taken ? std::string() : wordsOf(r) + ", not '" + text + "'";
        },
        "");
}

// Adds the port and line options to app itself, not to a command. baud and timeout go back to the
// caller, which asks them after the parse whether they were given. o and baudText are bound by
// reference, so they must outlive the parse.
void lineOptions(CLI::App& app, Options& o, CLI::Option*& baud, CLI::Option*& timeout,
                 std::string& baudText) {
    // The comma splits one argument into several entries: --port COM3,COM4 fills o.ports with two.
    app.add_option("--port", o.ports,
                   "COM<n> as the window numbers it (see `ports`), a device path, tcp://HOST:PORT (a "
                   "serial server: RTU over TCP) or modbus-tcp://HOST:PORT (a Modbus TCP gateway, unit id "
                   "= station); scan: several, separated by commas (default: every numbered port)")
        ->delimiter(',');
    // Kept as text, since scan takes a list here.
    baud = app.add_option("--baud", baudText,
                          "bit/s (default 9600); scan: a list (default: every rate the module offers)");
    app.add_option("--parity", o.parity, "none, odd or even (default none); scan: a list");
    app.add_option("--stop-bits", o.stopBits, "1, 1.5 or 2 (default 1); scan: a list");
    // No numeric check fits here: 1,2,5-9 is no number that within() could take.
    app.add_option("--station", o.station,
                   "the module's station, 1-247, or 0 for whichever is on the line (default 1); watch and "
                   "scan: a list such as 1,2,5-9 (scan default: 1-247)");
    timeout = app.add_option("--timeout", o.timeoutMs,
                             "ms to wait for a reply once the request is out (default 500; scan: from the "
                             "line's character time)")
                  ->check(within(TimeoutMs));
    app.add_option("--latency", o.latencyMs,
                   "tcp:// and modbus-tcp:// ports: ms the network may add to a round trip, added to "
                   "every wait (default 100)")
        ->check(within(LatencyMs));
    app.add_flag("--trace", o.trace,
                 "every frame in hexadecimal on standard error, with a timestamp and -> or <- (an "
                 "adapter's echo: <- echo)");
    app.add_option("--echo", o.echo,
                   "auto (default): drop the request's echo once an adapter hands it back (a serial "
                   "port, tcp://); on: expect it on every request; off: take every byte as the reply")
        ->check(CLI::IsMember({"auto", "on", "off"}));
    app.add_flag("--rs485", o.rs485,
                 "put the port in the kernel's RS-485 mode (RTS raised while sending), for a "
                 "transceiver without automatic direction control; exit 2 where the device refuses it");
}

// The options of tmx810ctl that a command takes, as `tmx810ctl --help` shows them: every one but --help
// and --version; `ports` takes only --format.
std::string globalOptionsOf(const CLI::App& app, const CLI::App& command) {
    const CLI::Formatter formatter;
    std::string text = "Options of tmx810ctl it takes:\n";
    for (const CLI::Option* option : app.get_options()) {
        // get_name gives the long name alone, so an option declared as -h,--help compares as
        // --help.
        const std::string name = option->get_name();
        if (name == "--help" || name == "--version" || (command.get_name() == "ports" && name != "--format"))
            continue;
        // false asks for the layout of a named option rather than a positional.
        text += formatter.make_option(option, false);
    }
    // The exit codes are added again because the command's inherited footer, which held them, is
    // emptied.
    return text + "\n" + ExitCodesHelp;
}
}  // namespace

// Returns the exit code when the run ends here (version, help or a usage error), and nullopt when
// o is filled and its command should run. After a usage error o may already hold some of the
// values.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& o) {
    const std::string version = "tmx810ctl " + std::string(TMX_VERSION);
    // --version alone is answered before the parser is built: a script that asks pays for little more
    // than the process.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << version << std::endl;
        return Done;
    }
    CLI::App app{Description, "tmx810ctl"};
    // Answers --version when it comes with other arguments.
    app.set_version_flag("--version", version);
    app.footer(std::string(Examples) + "\n\n" + ExitCodesHelp + "\n\n" + PlantFileHelp);
    // A line without a command is a parse error, so the code after the parse can take the first
    // one without a test.
    app.require_subcommand(1, 1);
    // Has to precede add_subcommand: a command copies this setting, like the footer, from its
    // parent when it is added. With it, an option the command does not know goes up to tmx810ctl,
    // so --port works after "read temps".
    app.fallthrough();

    CLI::Option* baud = nullptr;
    CLI::Option* timeout = nullptr;
    // Bound to an option like format below, so both have to stay alive until app.parse returns.
    std::string baudText;
    std::string format = "table";
    lineOptions(app, o, baud, timeout, baudText);
    // The names must match the IsMember check below: one allowed there but absent here would make
    // formats.at throw outside the try block.
    const std::map<std::string, Format> formats{
        {"table", Format::Table}, {"csv", Format::Csv}, {"json", Format::Json}, {"influx", Format::Influx}};
    app.add_option("--format", format,
                   "table (default), csv (with a header), json (one object per line) or influx")
        ->check(CLI::IsMember({"table", "csv", "json", "influx"}));

    // globalOptionsOf compares against this name, so the two have to change together.
    app.add_subcommand("ports", "the numbered ports with their devices and descriptions");

    // The accepted words come from ReadCommands(), so an entry added there is accepted without a
    // change here; the help text below is written by hand.
    std::vector<std::string> reads;
    for (const ReadCommand& r : ReadCommands()) reads.push_back(r.name);
    app.add_subcommand("read",
                       "read values of the module, decoded; a station or line setting the module holds "
                       "but takes only at its next power-up is shown as pending")
        ->add_option(
            "what", o.what,
            "temps, module-temp, types, offsets, station, baud, parity, stop-bits, id or all (default)")
        ->check(CLI::IsMember(reads));

    auto* set =
        app.add_subcommand("set",
                           "set type CH|all NAME, offset CH|all VALUE, station N, baud RATE, parity P, "
                           "stop-bits S; written and read back. Station and line settings take effect "
                           "at the next power-up or restart, or at once with --restart");
    // Positionals fill in the order they are added: "set offset 3 -0.5" puts offset here and the
    // other two in values.
    set->add_option("setting", o.setting, "type, offset, station, baud, parity or stop-bits")
        ->required()
        ->check(CLI::IsMember({"type", "offset", "station", "baud", "parity", "stop-bits"}));
    // Takes one or more texts: two for "offset 3 -0.5", one for "station 5". The parser does not
    // match their number to the setting.
    set->add_option("values", o.values, "[channel] value")->required();
    // The leading ! makes the flag store false, so --no-verify clears o.verify.
    set->add_flag("!--no-verify", o.verify, "do not read the value back");
    set->add_flag("--restart", o.restart,
                  "station and line settings: restart the module and find it at the new settings (its "
                  "values checked there); when it is not there, say where it is");
    set->add_option("--find-within", o.findWithinSeconds,
                    "with --restart: seconds to look for the module at its new settings (default 5)")
        ->check(within(Seconds));
    set->add_flag("--force", o.force, "write an offset outside the documented -12.8 to 12.7 °C");

    app.add_subcommand("restart", "restart the module (new line settings take effect)");
    app.add_subcommand("reset-comm",
                       "reset the module to 9600 8N1, station 1; it takes this only within 2 s of power-up")
        ->add_option("--wait", o.waitSeconds,
                     "keep trying for this many seconds while the module is powered on")
        ->check(within(Seconds));

    auto* watch = app.add_subcommand("watch", "temperatures of one or several stations, one line per sample");
    watch
        ->add_option("--interval", o.intervalSeconds,
                     "seconds between samples (default 1; 0: as fast as the line allows)")
        ->check(within(Seconds));
    // 0 is refused rather than read as no limit.
    watch->add_option("--count", o.count, "stop after this many samples of each station")
        ->check(within(Counts));
    watch
        ->add_option("--duration", o.durationSeconds,
                     "take samples for this many seconds: the last sample is the last round that starts "
                     "before they are over")
        ->check(within(DurationSeconds));

    app.add_subcommand("scan", "look for modules: ports x rates x parity x stop bits x stations")
        ->add_flag("--any", o.any,
                   "one probe of station 0 per line setting, for whichever module is on the line");

    auto* profile = app.add_subcommand("profile",
                                       "profile save FILE: the module's types, offsets, station and "
                                       "line settings into a profile file (see `apply`)");
    // Must be added before file: in "profile save bench.ini" the first word is the action, and
    // save is the one word it accepts.
    profile->add_option("action", o.profileAction, "save")->required()->check(CLI::IsMember({"save"}));
    profile->add_option("file", o.file, "the profile to write")->required();

    auto* apply = app.add_subcommand(
        "apply",
        "write a profile FILE and read every value back; a new station or line settings: restart the module, "
        "find it there and check it, or say where it is. A bad file is refused, with its line, before "
        "anything "
        "is sent");
    // The same field as the file of profile and the --config of serve.
    apply->add_option("file", o.file, "the profile (written by `profile save`, or by hand: see its header)")
        ->required();
    apply->add_flag(
        "--line", o.benchLine,
        "bench line: wait for a module at --station and line (default: factory settings, station 1 "
        "at 9600 8N1; --station 0: any), apply, print one line, wait for the next; a module that "
        "stays connected is applied once. Ends on Ctrl-C or --count");
    apply->add_option("--report", o.report,
                      "with --line: append each module's line to this .csv or .jsonl file");
    // Shares o.count with watch, where it counts samples instead of modules.
    apply->add_option("--count", o.count, "with --line: end after this many modules")->check(within(Counts));
    apply
        ->add_option("--find-within", o.findWithinSeconds,
                     "seconds to look for the module at its new settings after its restart (default 5)")
        ->check(within(Seconds));
    apply->add_flag("--force", o.force, "write offsets outside the documented -12.8 to 12.7 °C");

    auto* calibrate = app.add_subcommand(
        "calibrate",
        "with the channels at a known temperature: read each until stable, correct its offset so that the "
        "mean "
        "meets the reference, write, read back and check the new reading; before and after per channel");
    // Both 0 and 1=0.0,2=100.0 are allowed forms, so within() cannot check this one.
    calibrate
        ->add_option("--reference", o.reference,
                     "°C of every channel (e.g. 0 for an ice bath), or per channel: 1=0.0,2=100.0")
        ->required();
    calibrate->add_option("--samples", o.samples, "readings in a row that must agree (default 5)")
        ->check(within(SampleCount));
    // Unlike --limit, which accepts 0, a spread of 0 is refused.
    calibrate->add_option("--spread", o.spread, "°C within which they agree (default 0.2)")
        ->check(within(SpreadDegrees));
    calibrate->add_option("--interval", o.intervalSeconds, "seconds between readings (default 1)")
        ->check(within(Seconds));
    calibrate->add_option("--within", o.withinSeconds, "seconds to wait for stable readings (default 60)")
        ->check(within(Seconds));
    calibrate
        ->add_option("--limit", o.limit,
                     "°C: a larger correction is refused, a wrong type or wiring being likelier (default 10)")
        ->check(within(LimitDegrees));
    calibrate->add_flag("--force", o.force,
                        "take a correction beyond the limit, and an offset outside the documented -12.8 to "
                        "12.7 °C");

    // --config is required although it is spelled as an option: serve without it is a usage error.
    app.add_subcommand("serve",
                       "poll every module of a plant (several lines, serial and network) and serve their "
                       "temperatures as Prometheus metrics on http://LISTEN/metrics; SIGHUP reads the "
                       "file again, SIGTERM ends")
        ->add_option("--config", o.file, "the plant file (see /etc/tmx810/plant.ini)")
        ->required();

    // Built only when a command's help is shown, in place of the footer it took from tmx810ctl's own.
    for (CLI::App* command : app.get_subcommands({}))
        command->footer(std::string())->footer([&app, command] { return globalOptionsOf(app, *command); });

    // Requests for help or the version also arrive as a ParseError, with exit code 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or version on standard output, or the error on standard error.
        // CLI11's nonzero codes differ by kind of error; they all become BadUsage, so a script
        // sees one code for a bad command line.
        const int code = app.exit(e);
        return code == 0 ? Done : BadUsage;
    }
    // Without a filter get_subcommands gives the commands that were parsed, and
    // require_subcommand(1, 1) ensures there is one, so front() is valid.
    o.command = app.get_subcommands().front()->get_name();
    o.format = formats.at(format);
    // count() is 0 when the option was left out; o.baud then keeps what it held instead of taking
    // an empty text.
    if (baud->count()) o.baud = baudText;
    // Emptied when the option was left out, so that a default can be told from a given number: the
    // help promises scan a default of its own.
    if (!timeout->count()) o.timeoutMs.reset();
    return std::nullopt;
}

}  // namespace ctl
