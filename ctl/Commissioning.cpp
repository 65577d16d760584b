/*
 * Saves a module's settings as a profile, applies a profile to one module or to a succession of
 * them, and calibrates channels against reference temperatures. The entry points turn options into
 * plans and refuse bad input before the port is opened, then hand the work to the commission
 * library and translate its reports into records and exit codes. Apply leads to benchLine or
 * applyOnce, and SetAndFind reaches applyOnce too, with a profile holding a single line setting.
 * One function builds the apply record for these paths, so their columns agree.
 */
#include "Commissioning.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "CommandSupport.h"
#include "Commands.h"
#include "CommissionTexts.h"
#include "Files.h"
#include "client/SystemClock.h"
#include "commission/BenchLine.h"
#include "commission/Calibration.h"

namespace ctl {
namespace {
using namespace client;
using namespace commission;

// Fractions of a millisecond are cut off: 0.25 s becomes 250 ms, and 0.0004 s becomes 0.
Milliseconds millisecondsOf(double seconds) { return Milliseconds(static_cast<long>(seconds * 1000)); }

// The profile of a file, checked in full before the port is opened.
Profile profileOf(const std::string& path) {
    auto parsed = ParseProfile(ProfileFileText(path));
    if (const auto* error = std::get_if<ProfileError>(&parsed))
        throw Stop(BadUsage, path + (error->line ? ":" + std::to_string(error->line) : "") + ": " +
                                 ProfileProblemText(*error) + "; nothing was sent");
    return std::get<Profile>(parsed);
}

// The profile's offsets within the documented range, unless forced.
void checkOffsets(const std::string& path, const Profile& profile, bool force) {
    // Names the first refused offset even if there are more.
    if (const auto refused = OffsetsRefused(profile, force); !refused.empty())
        throw Stop(BadUsage, path + ": " + KeyName(refused.front()) + ": " +
                                 OffsetRefusal(static_cast<Tenths>(refused.front().code)) +
                                 "; nothing was sent");
}

ApplyPlan applyPlanOf(const Options& o) {
    ApplyPlan plan;
    plan.timeout = timeoutOf(o);
    plan.findWithin = millisecondsOf(o.findWithinSeconds);
    return plan;
}

// "ok", or what went wrong, as the exit code has it.
const struct {
    ExitCode code;
    const char* name;
} Results[] = {{Done, "ok"},
               {PortNotOpen, "port-refuses-line"},
               {NoReply, "no-reply"},
               {BadReply, "bad-reply"},
               {ExceptionReply, "exception"},
               {ReadBackDiffers, "read-back-differs"},
               {AtOldSettings, "at-old-settings"},
               {ModuleLost, "lost"}};

// Three outcomes have codes of their own, because where the module now is, or that the port cannot
// follow, matters more than the fault that led there. The others take the code of the failure, or
// Done without one.
ExitCode exitCodeOf(const ApplyReport& r) {
    switch (r.outcome) {
        case ApplyOutcome::Lost:
            return ModuleLost;
        case ApplyOutcome::AtOld:
            return AtOldSettings;
        case ApplyOutcome::PortRefusesLine:
            return PortNotOpen;
        default:
            return r.failure ? ExitCodeOf(r.failure->fault) : Done;
    }
}

std::string resultName(ExitCode code) {
    for (const auto& row : Results)
        if (row.code == code) return row.name;
    // Reached for exit codes without a row in Results.
    return "failed";
}

// An identifier that was not read becomes NoValue, which keeps it distinct from a real identifier
// of 0.
Value identifier(const std::optional<std::uint16_t>& id) {
    return id ? Value{std::int64_t{*id}} : Value{NoValue{}};
}

// Station and line come from r.at, the report's own account of the module's address, and not from
// the address asked for.
Record applyRecord(const ApplyReport& r) {
    const std::string written = EntriesText(r.written);
    return {{"id", identifier(r.identifier)},
            {"written", written.empty() ? Value{NoValue{}} : Value{written}},
            {"result", resultName(exitCodeOf(r))},
            {"station", std::int64_t{r.at.station}},
            {"line", client::Describe(r.at.line)},
            {"id_now", identifier(r.identifierNow)},
            {"last_seen", r.lastSeen},
            {"detail", ApplyText(r)}};
}

Format reportFormat(const std::string& path) {
    // Compared as written, so ".CSV" is refused, and so is a name without an extension.
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".csv") return Format::Csv;
    if (extension == ".jsonl" || extension == ".json") return Format::Json;
    throw Stop(BadUsage, "--report: a .csv or .jsonl file, not " + path);
}

// Serves one module after another at the waiting address, writing a row for each to standard
// output and, if asked, to a report file. The exit code is that of the last module that failed;
// later successes do not clear it.
int benchLine(const Options& o, const Profile& profile) {
    BenchPlan plan;
    plan.waitAt = {lineOf(o), singleStation(o)};
    plan.count = o.count;
    plan.apply = applyPlanOf(o);
    std::ofstream reportFile;
    // Made even when no report is wanted. A file stream that was never opened is not in a failed
    // state, so ok() stays true and the stop test below needs no special case.
    Destination reportDestination(reportFile, "the report " + o.report.value_or(""));
    std::optional<Output> report;
    if (o.report) {
        // Settled before the file is opened, so a refused extension does not leave an empty file
        // behind.
        const Format format = reportFormat(*o.report);
        // Has to be asked before the opening below, which creates a missing file. The answer
        // decides whether the header is taken as already written.
        const bool continuing = ReportGoesOn(*o.report);
        // Append mode keeps the rows of earlier runs.
        reportFile.open(*o.report, std::ios::app);
        if (!reportFile)
            throw Stop(BadUsage, "cannot write the report " + *o.report + ": " + std::strerror(errno));
        report.emplace(reportFile, format, Layout::Rows, "tmx810_bench");
        if (continuing) report->assumeHeaderWritten();
    }
    client::SystemClock clock;
    auto transport = openLastingPort(o, plan.waitAt.line, clock);
    catchStop();
    Destination destination(std::cout, StandardOutput);
    Output out(destination.stream(), o.format, Layout::Rows, "tmx810_bench");
    std::cerr << "waiting for modules at " << AddressText(plan.waitAt) << "; Ctrl-C ends" << std::endl;
    int code = Done;
    const BenchTally tally = RunBenchLine(
        *transport, clock, profile, plan,
        [&](const BenchModule& m) {
            Record record = applyRecord(m.report);
            // The time is put before the shared fields, making it the first column of a bench row.
            record.insert(record.begin(), {"time", m.time});
            out.write(record);
            if (report) report->write(record);
            if (!m.report.ok()) code = exitCodeOf(m.report);
        },
        [&] { return StopRequested.load() || !destination.ok() || !reportDestination.ok(); });
    std::cerr << "modules tried: " << tally.attempts << ", applied: " << tally.applied
              << ", failed: " << tally.failed << std::endl;
    destination.need();
    // Without a report there is nothing to confirm. Standard output is checked first, so its loss
    // is the one named if both failed.
    if (report) reportDestination.need();
    return code;
}

int applyOnce(const Options& o, const Profile& profile) {
    // The same address opens the port and tells ApplyProfile where to find the module, so the two
    // cannot disagree.
    const Address from{lineOf(o), singleStation(o)};
    const ApplyPlan plan = applyPlanOf(o);
    auto transport = openThePort(o, from.line);
    catchStop();  // a signal never cuts a re-addressing short: it runs to its end and says where the module
                  // is
    client::SystemClock clock;
    const ApplyReport report = ApplyProfile(*transport, clock, from, profile, plan);
    print(o, applyRecord(report));
    return exitCodeOf(report);
}

// "T" for every channel, or "1=0.0,2=100.0".
std::map<int, Tenths> referencesOf(const std::string& text) {
    const Stop refusal(BadUsage,
                       "--reference: a temperature in °C for every channel, or per channel such as "
                       "1=0.0,2=100.0, not '" +
                           text + "'");
    // Borrows the parser for offsets but drops its message, which would speak of an offset, in
    // favour of the refusal for --reference.
    const auto degrees = [&](std::string_view value) {
        auto tenths = ParseOffset(value);
        if (std::holds_alternative<std::string>(tenths)) throw refusal;
        return std::get<Tenths>(tenths);
    };
    std::map<int, Tenths> references;
    if (text.find('=') == std::string::npos) {
        for (int i = 0; i < registers::Channels; ++i) references[i] = degrees(text);
        return references;
    }
    std::istringstream items(text);
    // getline yields no item after a trailing comma, so "1=0.0," is accepted. An empty item in the
    // middle has no "=" and is refused.
    for (std::string item; std::getline(items, item, ',');) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) throw refusal;
        for (int channel : need(ParseChannels(item.substr(0, equals))))
            if (!references.emplace(channel, degrees(item.substr(equals + 1))).second)
                throw Stop(BadUsage, "--reference names channel " + std::to_string(channel + 1) + " twice");
    }
    return references;
}

CalibrationPlan calibrationPlanOf(const Options& o) {
    CalibrationPlan plan;
    plan.references = referencesOf(o.reference);
    // Degrees are rounded to the nearest tenth, so binary fractions just below a whole tenth are
    // not cut down: a spread of 0.25 becomes 3 tenths.
    plan.stability = {o.samples, static_cast<Tenths>(std::lround(o.spread * 10)),
                      millisecondsOf(o.intervalSeconds), millisecondsOf(o.withinSeconds)};
    plan.limit = static_cast<Tenths>(std::lround(o.limit * 10));
    plan.force = o.force;
    return plan;
}

// The mean is already in tenths and is only rounded: 1004.6 becomes 1005, which reads as 100.5.
Value tenths(const std::optional<double>& mean) {
    return mean ? Value{Decimal{static_cast<int>(std::lround(*mean))}} : Value{NoValue{}};
}

Record calibrationRecord(const ChannelCalibration& c, const CalibrationPlan& plan) {
    constexpr const char* Celsius = "°C";
    const std::string detail = CalibrationText(c, plan);
    return {{"channel", std::int64_t{c.channel + 1}, "", true},
            {"reference", Decimal{c.reference}, Celsius},
            {"before", c.result == ChannelResult::Fault ? Value{FaultMark{}} : tenths(c.before), Celsius},
            {"offset_before", Decimal{c.offsetBefore}, Celsius},
            {"offset_after", c.offsetAfter ? Value{Decimal{*c.offsetAfter}} : Value{NoValue{}}, Celsius},
            {"after", tenths(c.after), Celsius},
            {"result", ChannelResultName(c.result)},
            {"detail", detail.empty() ? Value{NoValue{}} : Value{detail}}};
}
}  // namespace

// The module is read and its state converted before the file is opened, so a failed read or an
// unsuitable value leaves an existing profile untouched.
int ProfileSave(const Options& o) {
    const std::uint8_t station = singleStation(o);
    auto transport = openThePort(o, lineOf(o));
    client::SystemClock clock;
    const ModuleState state = need(ModuleClient(*transport, station, timeoutOf(o)).all());
    const auto saved = ProfileOf(state, IsoTime(clock.wallTime()));
    // The other alternative lists the values that stand in the way. Saving stops rather than leave
    // them out, as the profile would then be incomplete without saying so.
    if (const auto* unsaved = std::get_if<std::vector<ProfileValue>>(&saved))
        throw Stop(BadReply, "the module holds " + EntriesText(*unsaved) + ", which no profile can carry; " +
                                 o.file + " was not written");
    const Profile& profile = std::get<Profile>(saved);
    std::ofstream out(o.file);
    out << ProfileText(profile);
    // Closed before the test because buffered text may reach the disk only now, and a full disk
    // would show up here.
    out.close();
    if (!out) throw Stop(BadUsage, "cannot write the profile " + o.file);
    print(o, {{"saved", o.file}, {"id", std::int64_t{state.identifier}}});
    return Done;
}

int Apply(const Options& o) {
    // The whole profile and its offsets are checked first, which is what makes "nothing was sent"
    // in their messages true.
    const Profile profile = profileOf(o.file);
    checkOffsets(o.file, profile, o.force);
    if (o.count && !o.benchLine) throw Stop(BadUsage, "--count goes with --line");
    if (o.report && !o.benchLine) throw Stop(BadUsage, "--report goes with --line");
    return o.benchLine ? benchLine(o, profile) : applyOnce(o, profile);
}

int Calibrate(const Options& o) {
    const std::uint8_t station = singleStation(o);
    const CalibrationPlan plan = calibrationPlanOf(o);
    auto transport = openThePort(o, lineOf(o));
    client::SystemClock clock;
    ModuleClient module(*transport, station, timeoutOf(o));
    // Qualified because the unqualified name would find this function. The rows are written after
    // the whole calibration has returned, and a failure reported for the run as a whole gives no
    // rows.
    const auto calibrations = need(commission::Calibrate(module, clock, plan));
    Destination destination(std::cout, StandardOutput);
    Output out(destination.stream(), o.format, Layout::Rows, "tmx810_calibration");
    int code = Done;
    for (const ChannelCalibration& c : calibrations) {
        out.write(calibrationRecord(c, plan));
        // One channel that was not calibrated decides the exit code, whatever the others did; the
        // rows tell which.
        if (c.result != ChannelResult::Calibrated) code = NotCalibrated;
    }
    destination.need();
    return code;
}

// Writes, reads back and throws on any failure, including a value that reads back differently,
// with the exit code of that fault.
void WriteVerified(ModuleClient& module, const SettingWrite& setting) {
    const WriteOutcome outcome = WriteAndReadBack(module, setting);
    if (outcome.failure)
        throw Stop(ExitCodeOf(outcome.failure->fault),
                   WriteFailureText(*outcome.failure, ValuesOf(setting), outcome.readBack));
}

// Turns a single setting into a profile with that one line field set, so that the apply does the
// writing, the restart and the search at the new address. Changing the rate sets baudCode and
// leaves station, parity and stop bits empty.
int SetAndFind(const Options& o, const SettingWrite& setting) {
    Profile profile;
    const std::uint16_t value = setting.values.front();
    const struct {
        const Register* target;
        std::optional<std::uint16_t> LineProfile::*field;
    } fields[] = {{&registers::StationAddress, &LineProfile::station},
                  {&registers::BaudCode, &LineProfile::baudCode},
                  {&registers::Parity, &LineProfile::parityCode},
                  {&registers::StopBits, &LineProfile::stopBitsCode}};
    // Registers are matched by address, not by content. type and offset have no row, so they are
    // refused before a port is opened.
    const auto field = std::find_if(std::begin(fields), std::end(fields),
                                    [&](const auto& f) { return f.target == setting.target; });
    if (field == std::end(fields))
        throw Stop(BadUsage, "--restart goes with station, baud, parity or stop-bits");
    // Selects the member through the pointer stored in the row, so another line setting needs a
    // row and no new branch.
    profile.line.*(field->field) = value;
    return applyOnce(o, profile);
}

}  // namespace ctl
