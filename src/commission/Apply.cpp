#include "commission/Apply.h"

#include <functional>

namespace commission {
namespace {
using namespace client;

// One write of the apply, and what it writes in the profile's own words.
struct Step {
    SettingWrite write;
    std::vector<std::string> keys;  // "type1=K"
};

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
    return text;
}

// The given values of a block, each run of neighbouring channels in one write.
template <class T>
std::vector<Step> channelSteps(const PerChannel<std::optional<T>>& values, const Register& target,
                               const std::string& key, const std::function<std::string(T)>& show) {
    std::vector<Step> steps;
    for (int i = 0; i < registers::Channels; ++i) {
        if (!values[i]) continue;
        if (i == 0 || !values[i - 1]) steps.push_back({{&target, i, {}}, {}});
        steps.back().write.values.push_back(static_cast<std::uint16_t>(*values[i]));
        steps.back().keys.push_back(key + std::to_string(i + 1) + "=" + show(*values[i]));
    }
    return steps;
}

// The station and line settings of the profile that differ from the module's.
std::vector<Step> lineSteps(const LineProfile& wanted, const ModuleState& current) {
    const struct {
        const char* key;
        const Register* target;
        std::optional<std::uint16_t> value;
        std::uint16_t now;
        std::string (*show)(std::uint16_t);
    } rows[] = {
        {"station", &registers::StationAddress, wanted.station, current.station,
         [](std::uint16_t v) { return std::to_string(v); }},
        {"baud", &registers::BaudCode, wanted.baudCode, current.baudCode,
         [](std::uint16_t v) { return std::to_string(BaudOfCode(v).value_or(0)); }},
        {"parity", &registers::Parity, wanted.parityCode, current.parityCode, ParityName},
        {"stop-bits", &registers::StopBits, wanted.stopBitsCode, current.stopBitsCode, StopBitsName},
    };
    std::vector<Step> steps;
    for (const auto& row : rows) {
        if (!row.value || *row.value == row.now) continue;
        Step& step = steps.emplace_back();
        step.write = {row.target, 0, {*row.value}};
        step.keys.push_back(std::string(row.key) + "=" + row.show(*row.value));
    }
    return steps;
}

// What the module holds that differs from the profile; nothing when all agrees.
std::optional<std::string> differences(const ModuleState& state, const Profile& p) {
    std::vector<std::string> wrong;
    for (int i = 0; i < registers::Channels; ++i) {
        if (p.types[i] && state.types[i] != *p.types[i])
            wrong.push_back("type" + std::to_string(i + 1) + "=" + TypeName(state.types[i]));
        if (p.offsets[i] && state.offsets[i] != *p.offsets[i])
            wrong.push_back("offset" + std::to_string(i + 1) + "=" + DegreesText(state.offsets[i]));
    }
    const LineProfile& l = p.line;
    if (l.station && state.station != *l.station) wrong.push_back("station=" + std::to_string(state.station));
    if (l.baudCode && state.baudCode != *l.baudCode)
        wrong.push_back("baud code " + std::to_string(state.baudCode));
    if (l.parityCode && state.parityCode != *l.parityCode)
        wrong.push_back("parity=" + ParityName(state.parityCode));
    if (l.stopBitsCode && state.stopBitsCode != *l.stopBitsCode)
        wrong.push_back("stop-bits=" + StopBitsName(state.stopBitsCode));
    if (wrong.empty()) return std::nullopt;
    return joined(wrong);
}

// Looks for the module at `address` until it answers or `within` has passed, at least once; its
// identifier.
std::optional<std::uint16_t> lookFor(Transport& transport, Clock& clock, const Address& address,
                                     Milliseconds within, const ApplyPlan& plan) {
    if (!transport.setLine(address.line)) return std::nullopt;
    ModuleClient module(transport, address.station, plan.timeout);
    const Milliseconds until = clock.now() + within;
    for (;;) {
        const auto answer = module.identifier();
        if (const auto* id = std::get_if<std::uint16_t>(&answer)) return *id;
        if (clock.now() >= until) return std::nullopt;
        clock.sleepFor(plan.pause);
    }
}

ApplyReport& failed(ApplyReport& report, const Failure& failure, const std::string& state) {
    report.failure = failure;
    report.text = failure.text + "; " + state;
    return report;
}

std::string writtenSoFar(const ApplyReport& report) {
    return report.written.empty() ? "nothing was written"
                                  : "written and verified before: " + joined(report.written);
}

// After the line settings have been written: the restart, and the module looked for and checked.
ApplyReport& moveAndCheck(Transport& transport, Clock& clock, const Address& from, const Address& to,
                          const Profile& profile, const ApplyPlan& plan, ApplyReport& report) {
    const std::string stored =
        "; the module holds the new settings (" + Describe(to) + ") and takes them at its next power-up";
    const auto restarted = ModuleClient(transport, from.station, plan.timeout).restart();
    // A module may restart before its echo is out; only a refusal or a garbled answer ends the apply.
    if (const auto* f = std::get_if<Failure>(&restarted); f && f->fault != Fault::NoReply)
        return failed(report, *f, "not restarted; it answers at " + Describe(from) + stored);
    if (auto id = lookFor(transport, clock, to, plan.findWithin, plan)) {
        report.where = Whereabouts::AtNew;
        report.at = to;
        report.identifierNow = *id;
        report.lastSeen = clock.wallTime();
        auto state = ModuleClient(transport, to.station, plan.timeout).all();
        if (const auto* f = std::get_if<Failure>(&state))
            return failed(report, *f, "found at " + Describe(to) + " but not read back there");
        if (auto wrong = differences(std::get<ModuleState>(state), profile))
            return failed(report, {Fault::ReadBackDiffers, "at " + Describe(to) + " it reads back " + *wrong},
                          "found at its new settings");
        report.text = "applied and verified; restarted and found at " + Describe(to);
        return report;
    }
    const std::string notThere = "not found at " + Describe(to) + " within " +
                                 std::to_string(plan.findWithin.count()) + " ms after its restart";
    if (auto id = lookFor(transport, clock, from, plan.oldWithin, plan)) {
        report.where = Whereabouts::AtOld;
        report.identifierNow = *id;
        report.lastSeen = clock.wallTime();
        report.text = notThere + "; it still answers at its old settings, " + Describe(from) + stored;
        return report;
    }
    report.where = Whereabouts::Lost;
    report.text = notThere + ", nor at its old settings " + Describe(from) + "; last seen at " +
                  Describe(from) + " before the restart";
    return report;
}
}  // namespace

std::string Describe(const Address& address) {
    return "station " + std::to_string(address.station) +
           (address.station == modbus::AnyStation ? " (any)" : "") + " at " + client::Describe(address.line);
}

LineSettings LineOf(const LineProfile& line, const ModuleState& current) {
    const std::uint16_t baud = line.baudCode.value_or(current.baudCode);
    return {BaudOfCode(baud).value_or(0), static_cast<Parity>(line.parityCode.value_or(current.parityCode)),
            static_cast<StopBits>(line.stopBitsCode.value_or(current.stopBitsCode))};
}

ApplyReport ApplyProfile(Transport& transport, Clock& clock, const Address& from, const Profile& profile,
                         const ApplyPlan& plan) {
    ApplyReport report;
    report.at = from;
    ModuleClient module(transport, from.station, plan.timeout);
    auto read = module.all();
    if (const auto* f = std::get_if<Failure>(&read)) return failed(report, *f, "nothing was written");
    const ModuleState& current = std::get<ModuleState>(read);
    report.identifier = report.identifierNow = current.identifier;
    report.lastSeen = clock.wallTime();

    const auto lines = lineSteps(profile.line, current);
    // After a restart the module is asked at its own new station, so that the station is checked too.
    const auto station =
        static_cast<std::uint8_t>(lines.empty() ? from.station : profile.line.station.value_or(from.station));
    const Address to{LineOf(profile.line, current), station};
    if (!lines.empty() && !(transport.setLine(to.line) && transport.setLine(from.line))) {
        transport.setLine(from.line);
        report.portRefusesLine = true;
        report.text = "the port does not take " + client::Describe(to.line) + "; nothing was written";
        return report;
    }
    std::vector<Step> steps = channelSteps<std::uint16_t>(profile.types, registers::Types, "type", TypeName);
    for (auto& s : channelSteps<Tenths>(profile.offsets, registers::Offsets, "offset", DegreesText))
        steps.push_back(std::move(s));
    steps.insert(steps.end(), lines.begin(), lines.end());
    const std::size_t firstLineStep = steps.size() - lines.size();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto written = module.write(steps[i].write, true);
        if (const auto* f = std::get_if<Failure>(&written))
            return failed(
                report, *f,
                writtenSoFar(report) + (i > firstLineStep
                                            ? "; the line settings written take effect at its next power-up"
                                            : ""));
        report.written.insert(report.written.end(), steps[i].keys.begin(), steps[i].keys.end());
        report.lastSeen = clock.wallTime();
    }
    if (lines.empty()) {
        report.text = "applied and verified";
        return report;
    }
    return moveAndCheck(transport, clock, from, to, profile, plan, report);
}

}  // namespace commission
