/*
 * Carries out one command line from its options to an exit code. RunCommand picks the function by
 * name; that function turns option text into checked values, opens a port, exchanges data with the
 * module and writes records to standard output, while notices, traces and tallies go to standard
 * error. Errors leave a command as Stop, which carries its own exit code, or as DeviceGone, and
 * RunCommand turns both into a message and a code. Commands that run until interrupted share
 * StopRequested: catchStop installs the handler that sets it, and their stop callbacks poll it
 * together with the state of the output.
 */
#include "Commands.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "CommandSupport.h"
#include "Commissioning.h"
#include "ExitCode.h"
#include "NetPort.h"
#include "PortProblem.h"
#include "Ports.h"
#include "Records.h"
#include "SerialTransport.h"
#include "client/Reopening.h"
#include "client/Scan.h"
#include "client/SystemClock.h"
#include "client/Watch.h"
#include "protocol/HexText.h"

namespace ctl {

std::atomic<bool> StopRequested{false};

namespace {
using namespace client;

// An empty text gives one empty item and a trailing comma gives an empty last item, so a stray
// comma reaches the parsers rather than vanishing. The result therefore has at least one item.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> items;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        // At the last item comma is npos, and substr clips the huge count to the end of the text.
        // For "9600,19200" the first pass takes 4 characters from 0, the second everything from 5.
        items.push_back(text.substr(from, comma - from));
        if (comma == std::string::npos) return items;
        from = comma + 1;
    }
}

// Goes through the module's register code for the rate, so a rate the module has no code for is
// refused here as well.
int rateOf(const std::string& text) { return *BaudOfCode(need(ParseBaudCode(text))); }

LineSettings lineOf(const std::string& baud, const std::string& parity, const std::string& stopBits) {
    return {rateOf(baud), modbus::ParityOfCode(need(ParseParityCode(parity))),
            modbus::StopBitsOfCode(need(ParseStopBitsCode(stopBits)))};
}

}  // namespace

// The texts are not split here: a comma list, which scanLines accepts, goes to the parsers whole.
LineSettings lineOf(const Options& o) { return lineOf(o.baud.value_or("9600"), o.parity, o.stopBits); }

std::uint8_t singleStation(const Options& o) {
    const auto stations = need(ParseStations(o.station.value_or("1")));
    // o.station can be dereferenced in the message because the default "1" is a single station, so
    // a different count comes from text that was given.
    if (stations.size() != 1) throw Stop(BadUsage, "this command talks to one station, not " + *o.station);
    return stations.front();
}

// Keeps the first failure: the text of errno is taken when the stream is first seen broken,
// because later calls may overwrite errno. Once set, failure_ makes each later call return false.
// An errno of 0 is reported as EIO, so the message still has a reason.
bool Destination::ok() {
    if (!failure_ && !out_) failure_ = std::strerror(errno ? errno : EIO);
    return !failure_;
}

// The loops poll ok() to end early; this is called after them to turn a lost output into the exit
// code, overriding the command's own result.
void Destination::need() {
    if (!ok()) throw Stop(OutputLost, "cannot write " + name_ + ": " + *failure_);
}

Milliseconds timeoutOf(const Options& o) { return Milliseconds(o.timeoutMs.value_or(DefaultTimeoutMs)); }

namespace {

using Direction = client::StreamTransport::Direction;
using FrameTrace = client::StreamTransport::FrameTrace;

void traceFrame(Direction direction, const ByteArray& frame) {
    // Indexed by the numeric value of Direction, so the order of the arrows must follow the order
    // of its enumerators.
    static constexpr const char* arrows[] = {" -> ", " <- echo ", " <- "};
    std::cerr << IsoTime(std::chrono::system_clock::now()) << arrows[static_cast<int>(direction)]
              << modbus::HexText(frame) << std::endl;
}

std::string inUse(const std::string& device, const std::string& holder) {
    return device + " is in use by another program: " + holder + " has it open";
}

}  // namespace

void sayOnStandardError(const std::string& notice) { std::cerr << "tmx810ctl: " << notice << std::endl; }

// Returns the reason as text where a port cannot be opened, so that a scan or a reopening can
// carry on; openThePort turns the same text into a Stop. Network addresses are tried first, as
// they have no local device to look up or to find another holder of.
std::variant<std::unique_ptr<Transport>, std::string> openPort(const Options& o, const std::string& port,
                                                               const LineSettings& line, InUseCheck check,
                                                               const PortNotice& say) {
    const std::string device = DeviceOf(port);
    const FrameTrace trace = o.trace ? FrameTrace(traceFrame) : FrameTrace();
    // Holds references to this function's parameters and to the local trace, so it is for use
    // while openPort runs. The echo notice inside it is kept by the stream for later, and so
    // copies say and device.
    const StreamSetup setUp = [&o, &trace, &say, device](StreamTransport& stream) {
        stream.trace(trace);
        // Said once per port.
        stream.echo(*modbus::ParseEchoMode(o.echo), [say, device] {
            say(device + ": the adapter echoes what is sent; the echo is dropped");
        });
    };
    // Two layers: no value means the text is not a network address and the serial path follows; a
    // value may still be a refusal, which need() handles instead of this function returning a
    // reason.
    if (const auto address = ParseNetAddress(device))
        return OpenNetPort(o, need(*address), line, trace, setUp);
    if (device.empty()) return port + " names no device; see `tmx810ctl ports`";
    // With AfterAFailure the look for another holder is left to the caller, as read does once a
    // reply is missing or mangled.
    if (check == InUseCheck::BeforeSending)
        if (const std::string holder = OtherHolder(device); !holder.empty()) return inUse(device, holder);
    auto opened = SerialTransport::open(device, line, o.rs485);
    if (auto* why = std::get_if<std::string>(&opened)) return *why;
    auto& transport = std::get<0>(opened);
    setUp(*transport);
    // The move also converts the pointer from SerialTransport to its base, which the variant's
    // first alternative holds.
    return std::unique_ptr<Transport>(std::move(transport));
}

std::unique_ptr<Transport> openThePort(const Options& o, const LineSettings& line, InUseCheck check) {
    // Exactly one port is accepted: none and several are both refused, and scan, which takes
    // several, does not come through here.
    if (o.ports.size() != 1) throw Stop(BadUsage, "name one port with --port (see `tmx810ctl ports`)");
    auto opened = openPort(o, o.ports.front(), line, check);
    if (auto* why = std::get_if<std::string>(&opened)) throw Stop(PortNotOpen, *why);
    return std::move(std::get<0>(opened));
}

// The first opening goes through openThePort and ends the command if it fails; later ones go
// through openPort, whose reason is returned to the transport so that it can try again. The
// reopening function keeps a reference to the options, which must outlive the transport, while the
// port name is copied.
std::unique_ptr<Transport> openLastingPort(const Options& o, const LineSettings& line, client::Clock& clock) {
    // The test for an empty list avoids front() on no elements; the missing port itself is refused
    // by openThePort below.
    const std::string port = o.ports.empty() ? std::string() : o.ports.front();
    return std::make_unique<ReopeningTransport>(
        openThePort(o, line), line, [&o, port](const LineSettings& at) { return openPort(o, port, at); },
        clock,
        ReopeningTransport::Notices{
            [port](const std::string& why) {
                std::cerr << "tmx810ctl: " << port << " went away (" << why << "); opening it again every "
                          << ReopeningTransport::RetryEvery.count() << " ms" << std::endl;
            },
            [port] { std::cerr << "tmx810ctl: " << port << " is back" << std::endl; }});
}

void print(const Options& o, const Record& record) {
    Destination out(std::cout, StandardOutput);
    Output(out.stream(), o.format, Layout::Block, "tmx810").write(record);
    out.need();
}

namespace {

int ports(const Options& o) {
    Destination destination(std::cout, StandardOutput);
    Output out(destination.stream(), o.format, Layout::Rows, "tmx810_port");
    std::vector<std::string> unused;
    for (const PortEntry& p : NumberedPorts(&unused))
        out.write({{"port", p.name, "", true}, {"device", p.device}, {"description", p.description}});
    // Said after the rows and on standard error, so the records on standard output stay readable
    // by a program.
    for (const std::string& entry : unused) std::cerr << "tmx810ctl: " << entry << std::endl;
    destination.need();
    return Done;
}

int read(const Options& o) {
    // Station and line are parsed before the port is opened, so a mistyped value is refused
    // without touching the device.
    const std::uint8_t station = singleStation(o);
    const LineSettings line = lineOf(o);
    const auto& commands = ReadCommands();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const ReadCommand& c) { return o.what == c.name; });
    auto transport = openThePort(o, line, InUseCheck::AfterAFailure);
    ModuleClient module(*transport, station, timeoutOf(o));
    auto values = command->read(module, line);
    // A reply that did not come, or came mangled, may have been taken by another reader of the device.
    if (const auto* failure = std::get_if<Failure>(&values);
        failure && (failure->fault == Fault::NoReply || failure->fault == Fault::BadReply))
        if (const std::string device = DeviceOf(o.ports.front()), holder = OtherHolder(device);
            !holder.empty())
            throw Stop(PortNotOpen, inUse(device, holder));
    print(o, need(std::move(values)));
    return Done;
}

// What `set` writes, checked; its record without the verdict.
struct Setting {
    // The record is filled in step with the write, and set appends "verified" as its last field
    // once the outcome is known.
    SettingWrite write;
    Record record;
};

// An offset as the register takes it, within the documented range unless forced.
std::uint16_t offsetWord(const std::string& text, bool force) {
    const Tenths offset = need(ParseOffset(text));
    if (!OffsetAllowed(offset, force)) throw Stop(BadUsage, OffsetRefusal(offset));
    // Negative offsets become their two's complement word: "-0.5" is -5 tenths and goes out as
    // 65531.
    return static_cast<std::uint16_t>(offset);
}

// Builds the write and its record from the values without any traffic, so a refusal here leaves
// the module as it was. type and offset take a channel and a value; the line settings take one
// value.
Setting settingOf(const Options& o) {
    const std::size_t wanted = o.setting == "type" || o.setting == "offset" ? 2 : 1;
    if (o.values.size() != wanted)
        throw Stop(BadUsage,
                   "set " + o.setting +
                       (wanted == 2 ? " takes a channel (1-8 or all) and a value" : " takes one value"));
    const std::string& value = o.values.back();
    Setting s{{}, {{"setting", o.setting}}};
    if (wanted == 2) {
        const auto channels = need(ParseChannels(o.values[0]));
        const std::uint16_t word = o.setting == "type" ? need(ParseType(value)) : offsetWord(value, o.force);
        // Channels count from 0 here and from 1 in the texts. "3" gives a write of one word at
        // index 2; "all" starts at index 0 with the same word repeated for each channel, so the
        // block goes out as one write.
        s.write = {o.setting == "type" ? &registers::Types : &registers::Offsets, channels.front(),
                   std::vector<std::uint16_t>(channels.size(), word)};
        s.record.push_back(
            {"channel", channels.size() == 1 ? std::to_string(channels[0] + 1) : std::string("all")});
        s.record.push_back(
            {"value", o.setting == "type" ? Value{TypeName(word)} : Value{Decimal{static_cast<Tenths>(word)}},
             o.setting == "type" ? "" : "°C"});
        return s;
    }
    // Pairs each line setting with its register and parser. SetAndFind recognises a setting by the
    // address of its register, so the targets must be these same registers objects and not copies.
    const struct {
        const char* setting;
        const Register* target;
        Entry<std::uint16_t> (*parse)(std::string_view);
    } lineSettings[] = {{"station", &registers::StationAddress, ParseStationAddress},
                        {"baud", &registers::BaudCode, ParseBaudCode},
                        {"parity", &registers::Parity, ParseParityCode},
                        {"stop-bits", &registers::StopBits, ParseStopBitsCode}};
    // The parser runs for the matching row alone, so the value is judged by the rules of its own
    // setting.
    for (const auto& row : lineSettings)
        if (o.setting == row.setting) s.write = {row.target, 0, {need(row.parse(value))}};
    // The value is recorded as typed, since the register holds a code that would mean little to
    // the reader.
    s.record.push_back({"value", value});
    s.record.push_back({"note", std::string("takes effect at the next power-up or restart")});
    return s;
}

int set(const Options& o) {
    const std::uint8_t station = singleStation(o);
    const LineSettings line = lineOf(o);
    Setting setting = settingOf(o);
    // Must come before the port is opened, because SetAndFind opens the port itself and prints its
    // own record.
    if (o.restart) return SetAndFind(o, setting.write);
    auto transport = openThePort(o, line);
    ModuleClient module(*transport, station, timeoutOf(o));
    // The read-back uses the same station and line as the write, even after changing them, because
    // the module keeps answering at the old ones until it restarts.
    if (o.verify)
        WriteVerified(module, setting.write);
    else
        need(module.write(setting.write, false));
    setting.record.push_back({"verified", std::string(o.verify ? "yes" : "no")});
    print(o, setting.record);
    return Done;
}

int restart(const Options& o) {
    const std::uint8_t station = singleStation(o);
    auto transport = openThePort(o, lineOf(o));
    need(ModuleClient(*transport, station, timeoutOf(o)).restart());
    print(o, {{"result", std::string("restarted")}});
    return Done;
}

// The old address is used to reach the module; the address in the record is written out as
// constants, not read back. The wait is converted to whole milliseconds, so 1.5 s becomes 1500.
int resetComm(const Options& o) {
    const std::uint8_t station = singleStation(o);
    auto transport = openThePort(o, lineOf(o));
    client::SystemClock clock;
    ModuleClient module(*transport, station, timeoutOf(o));
    need(module.resetCommunication(clock, Milliseconds(static_cast<long>(o.waitSeconds * 1000))));
    print(
        o,
        {{"result", std::string("reset")}, {"line", std::string("9600 8N1")}, {"station", std::int64_t{1}}});
    return Done;
}

// Does nothing but set the flag, because little else is allowed inside a signal handler; printing
// and closing are left to the loops that poll it.
void onSignal(int) { StopRequested = true; }
}  // namespace

// From here on these signals no longer end the process by themselves, so a caller has to poll
// StopRequested or accept that a signal will not cut it short.
void catchStop() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, onSignal);
}

namespace {

int watch(const Options& o) {
    WatchPlan plan{need(ParseStations(o.station.value_or("1"))),
                   Milliseconds(static_cast<long>(o.intervalSeconds * 1000)), o.count, std::nullopt,
                   timeoutOf(o)};
    if (o.durationSeconds) plan.duration = Milliseconds(static_cast<long>(*o.durationSeconds * 1000));
    client::SystemClock clock;
    auto transport = openLastingPort(o, lineOf(o), clock);
    // Installed after the port is open, so a signal during the first opening still has its default
    // effect.
    catchStop();
    Destination destination(std::cout, StandardOutput);
    Output out(destination.stream(), o.format, Layout::Rows, "tmx810");
    // Set by each failed sample and not reset by a good one: after a timeout and then good
    // samples, the exit code is still the one for the timeout. With several failures the last
    // decides.
    int code = Done;
    const WatchTally tally = Watch(
        *transport, clock, plan,
        [&](const Sample& sample) {
            out.write(SampleRecord(sample));
            if (const auto* failure = std::get_if<Failure>(&sample.result)) code = ExitCodeOf(failure->fault);
        },
        [&] { return StopRequested.load() || !destination.ok(); });
    // Printed before destination.need(), which may throw, so the tally appears even when the
    // output was lost.
    for (const auto& [station, t] : tally)
        std::cerr << "station " << int{station} << ": " << t.samples << " samples, " << t.timeouts
                  << " timeouts, " << t.badReplies << " bad replies, " << t.exceptions << " exceptions"
                  << (t.linkLosses ? ", " + std::to_string(t.linkLosses) + " link losses" : "") << std::endl;
    destination.need();
    return code;
}

// Lets the scan open ports by name alone: each starts at the first line setting of the plan. The
// options are held by reference and must outlive this object.
class SerialPorts final : public PortOpener {
  public:
    SerialPorts(const Options& o, const LineSettings& first) : options_(o), first_(first) {}
    std::variant<std::unique_ptr<Transport>, std::string> open(const std::string& port) override {
        return openPort(options_, port, first_);
    }

  private:
    const Options& options_;
    LineSettings first_;
};

// Builds every combination, with the rate changing slowest and the stop bits fastest: two rates,
// two parities and one stop-bit choice give four lines, both parities at the first rate before the
// second. Without a given rate the module's own rates are used, turned to text so that they pass
// the same parsers.
std::vector<LineSettings> scanLines(const Options& o) {
    std::vector<std::string> rates;
    if (o.baud)
        rates = split(*o.baud);
    else
        for (int rate : ModuleRates()) rates.push_back(std::to_string(rate));
    std::vector<LineSettings> lines;
    for (const std::string& rate : rates)
        for (const std::string& parity : split(o.parity))
            for (const std::string& stop : split(o.stopBits)) lines.push_back(lineOf(rate, parity, stop));
    return lines;
}

// "1 port", "9 line settings".
std::string counted(std::size_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// "8.2 s", "1 min 30 s".
std::string spoken(Milliseconds duration) {
    // Rounded up before choosing the form, so "60.0 s" cannot appear: 59500 ms counts as 60 and
    // gives "1 min 0 s". 8200 ms counts as 9 but is printed from the unrounded value as "8.2 s",
    // and 89200 ms gives "1 min 30 s".
    const long seconds = static_cast<long>(std::ceil(static_cast<double>(duration.count()) / 1000));
    if (seconds < 60) {
        std::ostringstream text;
        text << std::fixed << std::setprecision(1) << static_cast<double>(duration.count()) / 1000 << " s";
        return text.str();
    }
    return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
}

// The scan's progress on standard error: on a terminal one line rewritten at each probe, elsewhere a
// line for each line setting begun.
class ScanProgress {
  public:
    explicit ScanProgress(bool terminal) : terminal_(terminal) {}
    void step(const ScanStep& s, int found) {
        // port_ starts empty, so the first step of a named port counts as a new setting and is
        // printed.
        const bool newSetting = s.port != port_ || s.line != line_;
        port_ = s.port;
        line_ = s.line;
        if (!terminal_ && !newSetting) return;
        // The carriage return and erase sequence rewrite the line in place. No newline follows on
        // a terminal, so the cursor stays on the line until clear() or the next step.
        std::cerr << (terminal_ ? "\r\033[K" : "") << "scanning " << s.port << " at " << Describe(s.line);
        // Left out elsewhere, where one line stands for a whole run of stations.
        if (terminal_) std::cerr << " station " << int{s.station};
        std::cerr << ": " << s.done << "/" << s.total << " probes, " << found << " found"
                  << (terminal_ ? "" : "\n") << std::flush;
    }
    // To be called before anything else is printed while the progress line stands, or the texts
    // would run together when both streams share a terminal.
    void clear() const {
        if (terminal_) std::cerr << "\r\033[K" << std::flush;
    }

  private:
    bool terminal_;
    std::string port_;
    LineSettings line_;
};

int scan(const Options& o) {
    ScanPlan plan{o.ports, scanLines(o), need(ParseStations(o.station.value_or("1-247"))), std::nullopt};
    // Replaces the list, so one probe per port and line setting is sent instead of one per
    // station.
    if (o.any) plan.stations = {modbus::AnyStation};
    // Without a timeout the wait stays empty and the choice is left to the scan.
    if (o.timeoutMs) plan.wait = Milliseconds(*o.timeoutMs);
    if (plan.ports.empty())
        for (const PortEntry& p : NumberedPorts()) plan.ports.push_back(p.name);
    if (plan.ports.empty()) throw Stop(PortNotOpen, "no ports to scan; name one with --port");
    catchStop();
    std::size_t portWidth = 0;
    // The longest name, passed to HitRecord with each hit. It has to be known before the first
    // hit, as rows are written while the scan runs.
    for (const std::string& port : plan.ports) portWidth = std::max(portWidth, port.size());
    // Two ports, nine line settings and 247 stations make 4446 probes.
    const std::size_t probes = plan.ports.size() * plan.lines.size() * plan.stations.size();
    std::cerr << "scan of " << counted(probes, "probe") << " (" << counted(plan.ports.size(), "port") << ", "
              << counted(plan.lines.size(), "line setting") << ", "
              << counted(plan.stations.size(), "station") << "): about " << spoken(PlannedDuration(plan))
              << ", more for each module that answers" << std::endl;
    Destination destination(std::cout, StandardOutput);
    Output out(destination.stream(), o.format, Layout::Rows, "tmx810_scan");
    SerialPorts opener(o, plan.lines.front());
    ScanProgress progress(isatty(STDERR_FILENO));
    int found = 0;
    const ScanTally tally = Scan(
        opener, plan,
        [&](const Hit& hit) {
            progress.clear();
            ++found;
            out.write(HitRecord(hit, portWidth));
        },
        [&](const ScanStep& step) { progress.step(step, found); },
        [&] { return StopRequested.load() || !destination.ok(); });
    progress.clear();
    for (const ScanProblem& problem : tally.problems)
        std::cerr << "tmx810ctl: "
                  << (problem.refused ? problem.port + " does not take " + Describe(*problem.refused)
                                      : problem.why)
                  << std::endl;
    std::cerr << tally.probes << " probes, " << tally.hits << " modules found";
    if (tally.odd) std::cerr << ", " << tally.odd << " stations that answered wrongly";
    std::cerr << std::endl;
    destination.need();
    // The best evidence decides: a module found is success even if other ports had problems, then
    // a wrong answer, then silence. With no probe sent at all, nothing can be said about modules,
    // and the code is PortNotOpen.
    if (tally.hits) return Done;
    if (tally.odd) return BadReply;
    return tally.probes ? NoReply : PortNotOpen;
}
}  // namespace

int RunCommand(const Options& o, const std::function<int(const Options&)>& serve) {
    // A new command needs its row here. serve is the one name handled apart, through the function
    // passed in.
    static const std::map<std::string, int (*)(const Options&)> commands{
        {"ports", ports},          {"read", read},          {"set", set},   {"restart", restart},
        {"reset-comm", resetComm}, {"watch", watch},        {"scan", scan}, {"profile", ProfileSave},
        {"apply", Apply},          {"calibrate", Calibrate}};
    try {
        return o.command == "serve" ? serve(o) : commands.at(o.command)(o);
    } catch (const Stop& stop) {
        std::cerr << "tmx810ctl: " << stop.what() << std::endl;
        return stop.code;
    } catch (const DeviceGone& gone) {
        // Reached when a device vanishes in the middle of a command and nothing reopened it. The
        // port is named if one was given; with several, the first.
        std::cerr << "tmx810ctl: " << (o.ports.empty() ? "" : o.ports.front() + ": ")
                  << "the device went away (" << gone.what() << ")" << std::endl;
        return PortNotOpen;
    }
}

}  // namespace ctl
