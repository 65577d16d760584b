#include "Commissioning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "CommandSupport.h"
#include "Commands.h"
#include "client/SystemClock.h"
#include "commission/BenchLine.h"
#include "commission/Calibration.h"

namespace ctl {
namespace {
using namespace client;
using namespace commission;

// "station 5 at 19200 8N1", "station 0 (any) at 9600 8N1".
std::string describe(const Address& address) {
    return "station " + std::to_string(address.station) +
           (address.station == modbus::AnyStation ? " (any)" : "") + " at " + client::Describe(address.line);
}

// A channel's result as the output names it.
std::string channelResultName(ChannelResult result) {
    switch (result) {
        case ChannelResult::Calibrated:
            return "calibrated";
        case ChannelResult::Fault:
            return "fault";
        case ChannelResult::NotStable:
            return "not-stable";
        case ChannelResult::BeyondLimit:
        case ChannelResult::OutsideDocumented:
        case ChannelResult::OutsideRegister:
            return "refused";
        case ChannelResult::OffTarget:
            return "off-target";
        case ChannelResult::Failed:
            return "failed";
    }
    return "failed";
}

Milliseconds millisecondsOf(double seconds) { return Milliseconds(static_cast<long>(seconds * 1000)); }

// Why a profile file is refused, in words.
std::string problemText(const ProfileError& e) {
    switch (e.problem) {
        case ProfileProblem::NotAProfile:
            return "no [tmx810-profile] with version = 1: not a profile";
        case ProfileProblem::SectionSyntax:
            return "a section is written [name]";
        case ProfileProblem::UnknownSection:
            return "unknown section [" + e.section + "]";
        case ProfileProblem::HeaderFirst:
            return "a profile begins with [tmx810-profile]";
        case ProfileProblem::VersionFirst:
            return "[tmx810-profile] needs version = 1 first";
        case ProfileProblem::SectionTwice:
            return "[" + e.section + "] a second time";
        case ProfileProblem::NotKeyValue:
            return "not a key = value line: '" + e.quoted + "'";
        case ProfileProblem::KeyTwice:
            return e.key + " a second time in [" + e.section + "]";
        case ProfileProblem::UnknownKey:
            return "unknown key '" + e.key + "' in [" + e.section + "]";
        case ProfileProblem::UnknownVersion:
            return "version " + e.quoted + " is not known; this tool reads version 1";
        case ProfileProblem::BadValue:
            return e.refusal;
    }
    return "";
}

// The profile of a file, checked in full before the port is opened.
Profile profileOf(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Stop(BadUsage, "cannot read the profile " + path);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = ParseProfile(text.str());
    if (const auto* error = std::get_if<ProfileError>(&parsed))
        throw Stop(BadUsage, path + (error->line ? ":" + std::to_string(error->line) : "") + ": " +
                                 problemText(*error) + "; nothing was sent");
    return std::get<Profile>(parsed);
}

// The profile's offsets within the documented range, unless forced.
void checkOffsets(const std::string& path, const Profile& profile, bool force) {
    if (const auto refused = OffsetsRefused(profile, force); !refused.empty())
        throw Stop(BadUsage, path + ": " + KeyName(refused.front()) + ": " +
                                 OffsetRefusal(static_cast<Tenths>(refused.front().code)) +
                                 "; nothing was sent");
}

ApplyPlan applyPlanOf(const Options& o) {
    if (o.findWithinSeconds < 0) throw Stop(BadUsage, "--find-within takes seconds from 0 up");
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
    return "failed";
}

std::string entries(const std::vector<ProfileValue>& values) {
    std::string text;
    for (const ProfileValue& v : values) {
        if (!text.empty()) text += ' ';
        text += EntryText(v);
    }
    return text;
}

// What the module holds and takes at its next power-up; nothing when it answers where it holds.
std::string pendingText(const ApplyReport& r) {
    if (r.pending.empty()) return "";
    return "; the module holds " + entries(r.pending) + " and takes it at its next power-up";
}

std::string writtenBefore(const ApplyReport& r) {
    return r.written.empty() ? "" : "; written and verified before: " + entries(r.written);
}

// A write that failed: refused, unanswered and read back, or read back otherwise.
std::string writeFailure(const Failure& failure, const std::vector<ProfileValue>& attempted,
                         const std::optional<std::vector<ProfileValue>>& readBack) {
    const std::string what = entries(attempted);
    if (failure.fault == Fault::Exception) return failure.text + "; the module refused " + what;
    if (failure.fault == Fault::ReadBackDiffers) return "wrote " + what + ", read back " + entries(*readBack);
    const std::string held =
        readBack ? "; read back: " + entries(*readBack) : "; what the module holds is not known";
    return failure.text + " to the write of " + what + held;
}

std::string writeFailedText(const ApplyReport& r) {
    return writeFailure(*r.failure, r.attempted, r.readBack) + writtenBefore(r);
}

// The outcome of an apply in words.
std::string applyText(const ApplyReport& r) {
    const std::string to = describe(r.to), from = describe(r.from);
    const std::string notThere =
        "not found at " + to + " within " + std::to_string(r.lookedFor.count()) + " ms after its restart";
    switch (r.outcome) {
        case ApplyOutcome::Applied:
            return "applied and verified";
        case ApplyOutcome::Moved:
            return "applied and verified; restarted and found at " + to;
        case ApplyOutcome::NotRead:
            return r.failure->text + "; nothing was written";
        case ApplyOutcome::PortRefusesLine:
            return "the port does not take " + client::Describe(r.to.line) + "; nothing was written";
        case ApplyOutcome::WriteFailed:
            return writeFailedText(r) + pendingText(r);
        case ApplyOutcome::NotRestarted:
            return r.failure->text + "; not restarted; it answers at " + from + pendingText(r);
        case ApplyOutcome::NotCheckedAtNew:
            return r.failure->text + "; found at " + to + " but not read back there";
        case ApplyOutcome::DiffersAtNew:
            return "found at " + to + ", where it reads back " + entries(r.differing);
        case ApplyOutcome::AtOld:
            return notThere + "; it still answers at its old settings, " + from + pendingText(r);
        case ApplyOutcome::Lost:
            return notThere + ", nor at its old settings " + from + "; last seen at " + from +
                   " before the restart";
    }
    return "";
}

Value identifier(const std::optional<std::uint16_t>& id) {
    return id ? Value{std::int64_t{*id}} : Value{NoValue{}};
}

Record applyRecord(const ApplyReport& r) {
    const std::string written = entries(r.written);
    return {{"id", identifier(r.identifier)},
            {"written", written.empty() ? Value{NoValue{}} : Value{written}},
            {"result", resultName(exitCodeOf(r))},
            {"station", std::int64_t{r.at.station}},
            {"line", client::Describe(r.at.line)},
            {"id_now", identifier(r.identifierNow)},
            {"last_seen", r.lastSeen},
            {"detail", applyText(r)}};
}

Format reportFormat(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".csv") return Format::Csv;
    if (extension == ".jsonl" || extension == ".json") return Format::Json;
    throw Stop(BadUsage, "--report: a .csv or .jsonl file, not " + path);
}

int benchLine(const Options& o, const Profile& profile) {
    BenchPlan plan;
    plan.waitAt = {lineOf(o), singleStation(o)};
    plan.count = o.count;
    plan.apply = applyPlanOf(o);
    std::ofstream reportFile;
    std::optional<Output> report;
    if (o.report) {
        const Format format = reportFormat(*o.report);
        const bool continuing =
            std::filesystem::exists(*o.report) && std::filesystem::file_size(*o.report) > 0;
        reportFile.open(*o.report, std::ios::app);
        if (!reportFile) throw Stop(BadUsage, "cannot write the report " + *o.report);
        report.emplace(reportFile, format, Layout::Rows, "tmx810_bench");
        if (continuing) report->assumeHeaderWritten();
    }
    auto transport = openThePort(o, plan.waitAt.line);
    catchStop();
    client::SystemClock clock;
    Output out(std::cout, o.format, Layout::Rows, "tmx810_bench");
    std::cerr << "waiting for modules at " << describe(plan.waitAt) << "; Ctrl-C ends" << std::endl;
    int code = Done;
    const BenchTally tally = RunBenchLine(
        *transport, clock, profile, plan,
        [&](const BenchModule& m) {
            Record record = applyRecord(m.report);
            record.insert(record.begin(), {"time", m.time});
            out.write(record);
            if (report) report->write(record);
            if (!m.report.ok()) code = exitCodeOf(m.report);
        },
        [] { return StopRequested.load(); });
    std::cerr << "modules tried: " << tally.attempts << ", applied: " << tally.applied
              << ", failed: " << tally.failed << std::endl;
    return code;
}

int applyOnce(const Options& o, const Profile& profile) {
    const Address from{lineOf(o), singleStation(o)};
    const ApplyPlan plan = applyPlanOf(o);
    auto transport = openThePort(o, from.line);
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
    for (std::string item; std::getline(items, item, ',');) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) throw refusal;
        for (int channel : need(ParseChannels(item.substr(0, equals))))
            references[channel] = degrees(item.substr(equals + 1));
    }
    return references;
}

CalibrationPlan calibrationPlanOf(const Options& o) {
    CalibrationPlan plan;
    plan.references = referencesOf(o.reference);
    if (o.samples < 2) throw Stop(BadUsage, "--samples: 2 or more");
    if (o.spread <= 0 || o.limit < 0 || o.intervalSeconds < 0 || o.withinSeconds < 0)
        throw Stop(BadUsage, "--spread, --limit, --interval and --within take positive numbers");
    plan.stability = {o.samples, static_cast<Tenths>(std::lround(o.spread * 10)),
                      millisecondsOf(o.intervalSeconds), millisecondsOf(o.withinSeconds)};
    plan.limit = static_cast<Tenths>(std::lround(o.limit * 10));
    plan.force = o.force;
    return plan;
}

Value tenths(const std::optional<double>& mean) {
    return mean ? Value{Decimal{static_cast<int>(std::lround(*mean))}} : Value{NoValue{}};
}

std::string degreesText(long tenths) { return DegreesText(static_cast<Tenths>(tenths)); }

std::string notStable(const Stability& s) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", s.within.count() / 1000.0);
    return "not " + std::to_string(s.samples) + " readings within " + DegreesText(s.spread) + " °C in " +
           seconds + " s";
}

// Why a channel was not calibrated, in words; nothing when it was.
std::string calibrationText(const ChannelCalibration& c, const CalibrationPlan& plan) {
    const std::string offset = degreesText(c.offsetBefore + c.correction);
    switch (c.result) {
        case ChannelResult::Calibrated:
            return "";
        case ChannelResult::Fault:
            return "the sensor shows the fault mark: not calibrated";
        case ChannelResult::NotStable:
            return notStable(plan.stability);
        case ChannelResult::BeyondLimit:
            return "a correction of " + degreesText(c.correction) + " °C is beyond the limit of " +
                   DegreesText(plan.limit) + " °C: check the type and the wiring, or force it";
        case ChannelResult::OutsideDocumented:
            return OffsetRefusal(static_cast<Tenths>(c.offsetBefore + c.correction));
        case ChannelResult::OutsideRegister:
            return "the offset " + offset + " °C is beyond what the module's register holds";
        case ChannelResult::OffTarget: {
            char after[32];
            std::snprintf(after, sizeof after, "%.2f", c.after.value_or(0) / 10);
            return c.after ? "the new reading " + std::string(after) + " °C misses the reference"
                           : "no stable reading after the write: " + notStable(plan.stability);
        }
        case ChannelResult::Failed:
            return (c.offsetAfter ? "offset written and read back; the new reading failed: " : "") +
                   c.failure->text;
    }
    return "";
}

Record calibrationRecord(const ChannelCalibration& c, const CalibrationPlan& plan) {
    constexpr const char* Celsius = "°C";
    const std::string detail = calibrationText(c, plan);
    return {{"channel", std::int64_t{c.channel + 1}, "", true},
            {"reference", Decimal{c.reference}, Celsius},
            {"before", c.result == ChannelResult::Fault ? Value{FaultMark{}} : tenths(c.before), Celsius},
            {"offset_before", Decimal{c.offsetBefore}, Celsius},
            {"offset_after", c.offsetAfter ? Value{Decimal{*c.offsetAfter}} : Value{NoValue{}}, Celsius},
            {"after", tenths(c.after), Celsius},
            {"result", channelResultName(c.result)},
            {"detail", detail.empty() ? Value{NoValue{}} : Value{detail}}};
}
}  // namespace

int ProfileSave(const Options& o) {
    const std::uint8_t station = singleStation(o);
    auto transport = openThePort(o, lineOf(o));
    client::SystemClock clock;
    const ModuleState state = need(ModuleClient(*transport, station, timeoutOf(o)).all());
    const auto saved = ProfileOf(state, IsoTime(clock.wallTime()));
    if (const auto* unsaved = std::get_if<std::vector<ProfileValue>>(&saved))
        throw Stop(BadReply, "the module holds " + entries(*unsaved) + ", which no profile can carry; " +
                                 o.file + " was not written");
    const Profile& profile = std::get<Profile>(saved);
    std::ofstream out(o.file);
    out << ProfileText(profile);
    out.close();
    if (!out) throw Stop(BadUsage, "cannot write the profile " + o.file);
    print(o, {{"saved", o.file}, {"id", std::int64_t{state.identifier}}});
    return Done;
}

int Apply(const Options& o) {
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
    const auto calibrations = need(commission::Calibrate(module, clock, plan));
    Output out(std::cout, o.format, Layout::Rows, "tmx810_calibration");
    int code = Done;
    for (const ChannelCalibration& c : calibrations) {
        out.write(calibrationRecord(c, plan));
        if (c.result != ChannelResult::Calibrated) code = NotCalibrated;
    }
    return code;
}

void WriteVerified(ModuleClient& module, const SettingWrite& setting) {
    const WriteOutcome outcome = WriteAndReadBack(module, setting);
    if (outcome.failure)
        throw Stop(ExitCodeOf(outcome.failure->fault),
                   writeFailure(*outcome.failure, ValuesOf(setting), outcome.readBack));
}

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
    const auto field = std::find_if(std::begin(fields), std::end(fields),
                                    [&](const auto& f) { return f.target == setting.target; });
    if (field == std::end(fields))
        throw Stop(BadUsage, "--restart goes with station, baud, parity or stop-bits");
    profile.line.*(field->field) = value;
    return applyOnce(o, profile);
}

}  // namespace ctl
