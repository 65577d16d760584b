/*
 * Brings a module to a profile and reports where it ended up. ApplyProfile reads the module's
 * state, writes channel values and then changed line settings, and reads each write back before
 * the next. A copy of the state, `held`, follows what the registers are known to hold, and the
 * report's pending values are worked out from it. If the module's address at its next power-up
 * differs from the present one, it is restarted, looked for at the new address and then at the
 * old, and compared with the profile. The first failed write ends the work.
 */
#include "commission/Apply.h"

namespace commission {
namespace {
using namespace client;

// The given values of a block, each run of neighbouring channels in one write.
template <class T>
std::vector<SettingWrite> channelWrites(const PerChannel<std::optional<T>>& values, const Register& target) {
    std::vector<SettingWrite> writes;
    for (int i = 0; i < registers::Channels; ++i) {
        if (!values[i]) continue;
        // A new write starts where the channel before has no value: values for channels 0, 1 and 3
        // give one write from channel 0 with two values and one from channel 3 with one. The empty
        // value list is filled by the next line, in the same pass.
        if (i == 0 || !values[i - 1]) writes.push_back({&target, i, {}});
        writes.back().values.push_back(static_cast<std::uint16_t>(*values[i]));
    }
    return writes;
}

// Each line setting: its key, its register and its field in a profile and in the module's state.
const struct LineField {
    Key key;
    const Register* target;
    std::optional<std::uint16_t> LineProfile::*wanted;
    std::uint16_t ModuleState::*held;
} LineFields[] = {
    {Key::Station, &registers::StationAddress, &LineProfile::station, &ModuleState::station},
    {Key::Baud, &registers::BaudCode, &LineProfile::baudCode, &ModuleState::baudCode},
    {Key::Parity, &registers::Parity, &LineProfile::parityCode, &ModuleState::parityCode},
    {Key::StopBits, &registers::StopBits, &LineProfile::stopBitsCode, &ModuleState::stopBitsCode},
};

}  // namespace

// Gives the register code that matches how the module is being reached, so that it can be compared
// with a held code. It is meant for the keys in LineFields; the default branch serves StopBits.
std::uint16_t AnsweringCode(Key key, const Address& at) {
    switch (key) {
        case Key::Station:
            return at.station;
        case Key::Baud:
            // A speed without a code becomes 0, so PendingOf lists any other held code as pending.
            return BaudCodeOf(at.line.baud).value_or(0);
        case Key::Parity:
            return modbus::CodeOf(at.line.parity);
        default:
            return modbus::CodeOf(at.line.stopBits);
    }
}

namespace {

// The station and line settings of the profile that differ from what the module holds.
std::vector<SettingWrite> lineWrites(const LineProfile& wanted, const ModuleState& current) {
    std::vector<SettingWrite> writes;
    // The order of the table is the order in which the settings are written. A setting the profile
    // leaves out, or that the module holds already, gives no write.
    for (const LineField& f : LineFields) {
        const auto& value = wanted.*f.wanted;
        if (value && *value != current.*f.held) writes.push_back({f.target, 0, {*value}});
    }
    return writes;
}

// Takes a value into the module's state as its registers now hold it.
void hold(ModuleState& state, const ProfileValue& v) {
    // Type and offset go to the value's channel; the other keys are found through LineFields,
    // where the channel plays no part.
    switch (v.key) {
        case Key::Type:
            state.types[v.channel] = v.code;
            return;
        case Key::Offset:
            state.offsets[v.channel] = static_cast<Tenths>(v.code);
            return;
        default:
            for (const LineField& f : LineFields)
                if (f.key == v.key) state.*f.held = v.code;
    }
}

// What the module holds that differs from the profile.
std::vector<ProfileValue> differences(const ModuleState& state, const Profile& p) {
    std::vector<ProfileValue> wrong;
    // Keeps the module's side of each change, not the wanted one, so the report shows what was
    // found.
    for (const Change& c : ChangesOf(state, p)) wrong.push_back(c.now);
    return wrong;
}

// Looks for the module at `address` until it answers or `within` has passed, at least once; its
// identifier.
std::optional<std::uint16_t> lookFor(Transport& transport, Clock& clock, const Address& address,
                                     Milliseconds within, const ApplyPlan& plan) {
    // A port that refuses the settings counts as a module not found. Otherwise the port stays at
    // this line, which moveAndCheck relies on when it goes on to read the module's state.
    if (!transport.setLine(address.line)) return std::nullopt;
    ModuleClient module(transport, address.station, plan.timeout);
    const Milliseconds until = clock.now() + within;
    for (;;) {
        const auto answer = module.identifier();
        if (const auto* id = std::get_if<std::uint16_t>(&answer)) return *id;
        // The time is checked after a failed try and before the pause, so the last try can start
        // late: with 1000 ms allowed, a failure at 900 and a pause of 300, the module is asked
        // once more at 1200.
        if (clock.now() >= until) return std::nullopt;
        clock.sleepFor(plan.pause);
    }
}

// The pending values are measured against report.at, so a caller must set that before it calls
// this. `held` has to be the best knowledge of the registers at that moment.
ApplyReport& finish(ApplyReport& report, ApplyOutcome outcome, const ModuleState& held) {
    report.outcome = outcome;
    report.pending = PendingOf(held, report.at);
    return report;
}

// After the values have been written: the restart, and the module looked for and checked.
ApplyReport& moveAndCheck(Transport& transport, Clock& clock, const ModuleState& held, const Profile& profile,
                          const ApplyPlan& plan, ApplyReport& report) {
    // The request goes out at the old address, since the port is still on the old line and the new
    // settings count only from the restart.
    const auto restarted = ModuleClient(transport, report.from.station, plan.timeout).restart();
    // A module may restart before its echo is out; only a refusal or a garbled answer ends the apply.
    if (const auto* f = std::get_if<Failure>(&restarted); f && f->fault != Fault::NoReply) {
        report.failure = *f;
        return finish(report, ApplyOutcome::NotRestarted, held);
    }
    report.lookedFor = plan.findWithin;
    if (auto id = lookFor(transport, clock, report.to, plan.findWithin, plan)) {
        // Set before any finish below, so that pending values are judged against the new address.
        report.at = report.to;
        report.identifierNow = *id;
        report.lastSeen = clock.wallTime();
        const auto state = ModuleClient(transport, report.to.station, plan.timeout).all();
        if (const auto* f = std::get_if<Failure>(&state)) {
            report.failure = *f;
            // The state could not be read at the new address, so `held`, built from the writes
            // that were read back, stands in for it.
            return finish(report, ApplyOutcome::NotCheckedAtNew, held);
        }
        const ModuleState& there = std::get<ModuleState>(state);
        report.differing = differences(there, profile);
        if (!report.differing.empty())
            report.failure = Failure{Fault::ReadBackDiffers, "read back differs from the profile"};
        // The state just read replaces `held` here: pending values then rest on what the module
        // reports after its restart.
        return finish(report, report.differing.empty() ? ApplyOutcome::Moved : ApplyOutcome::DiffersAtNew,
                      there);
    }
    // The old address is tried only after the new one has stayed silent. report.at still names it,
    // so the settings written but not in force come out as pending.
    if (auto id = lookFor(transport, clock, report.from, plan.oldWithin, plan)) {
        report.identifierNow = *id;
        report.lastSeen = clock.wallTime();
        return finish(report, ApplyOutcome::AtOld, held);
    }
    return finish(report, ApplyOutcome::Lost, held);
}
}  // namespace

// Lists line settings that the registers hold but the module does not use yet: a module answering
// at station 1 that holds station 5 gives one value, Station with code 5.
std::vector<ProfileValue> PendingOf(const ModuleState& state, const Address& answering) {
    std::vector<ProfileValue> pending;
    for (const LineField& f : LineFields)
        if (state.*f.held != AnsweringCode(f.key, answering)) pending.push_back({f.key, 0, state.*f.held});
    return pending;
}

std::vector<ProfileValue> ValuesOf(const SettingWrite& write) {
    // The key is found by comparing the target's address, so it must point to the register objects
    // themselves and not to a copy. A target that matches nothing else is taken as Type.
    Key key = Key::Type;
    if (write.target == &registers::Offsets) key = Key::Offset;
    for (const LineField& f : LineFields)
        if (f.target == write.target) key = f.key;
    std::vector<ProfileValue> values;
    // Channels count up from the first one written: three values from channel 2 belong to channels
    // 2, 3 and 4.
    for (std::size_t i = 0; i < write.values.size(); ++i)
        values.push_back({key, write.first + static_cast<int>(i), write.values[i]});
    return values;
}

WriteOutcome WriteAndReadBack(ModuleClient& module, const SettingWrite& write) {
    const auto written = module.write(write, false);
    const auto* failure = std::get_if<Failure>(&written);
    // An exception is a definite refusal, so nothing is read back. After another failure, such as
    // a missing reply, the write may still have taken effect, and only reading tells.
    if (failure && failure->fault == Fault::Exception) return {*failure, std::nullopt};
    const auto held = module.readBack(write);
    // If both steps fail, the write's failure is reported, as it came first.
    if (const auto* unread = std::get_if<Failure>(&held)) return {failure ? *failure : *unread, std::nullopt};
    SettingWrite back = write;
    back.values = std::get<std::vector<std::uint16_t>>(held);
    WriteOutcome outcome{failure ? std::optional(*failure) : std::nullopt, ValuesOf(back)};
    // Compared only when the write itself succeeded; an earlier failure stays the outcome even if
    // the values read back match.
    if (!failure && back.values != write.values)
        outcome.failure = Failure{Fault::ReadBackDiffers, "read back differs from what was written"};
    return outcome;
}

std::vector<Change> ChangesOf(const ModuleState& state, const Profile& p) {
    std::vector<Change> changes;
    // A value the profile does not give is no change. Each change pairs the held value with the
    // wanted one, in that order.
    const auto compare = [&](Key key, int channel, std::uint16_t now, std::optional<std::uint16_t> wanted) {
        if (wanted && *wanted != now) changes.push_back({{key, channel, now}, {key, channel, *wanted}});
    };
    for (int i = 0; i < registers::Channels; ++i) compare(Key::Type, i, state.types[i], p.types[i]);
    // Offsets are compared as 16-bit register codes, the form in which channelWrites sends them.
    for (int i = 0; i < registers::Channels; ++i)
        compare(Key::Offset, i, static_cast<std::uint16_t>(state.offsets[i]),
                p.offsets[i] ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*p.offsets[i]))
                             : std::nullopt);
    for (const LineField& f : LineFields) compare(f.key, 0, state.*f.held, p.line.*f.wanted);
    return changes;
}

Whereabouts ApplyReport::where() const {
    switch (outcome) {
        case ApplyOutcome::Moved:
        case ApplyOutcome::NotCheckedAtNew:
        case ApplyOutcome::DiffersAtNew:
            return Whereabouts::AtNew;
        case ApplyOutcome::AtOld:
            return Whereabouts::AtOld;
        case ApplyOutcome::Lost:
            return Whereabouts::Lost;
        // Outcomes reached before a restart took place, such as WriteFailed or PortRefusesLine,
        // leave the module where it was.
        default:
            return Whereabouts::Unmoved;
    }
}

// Lays the profile's line settings over the held ones, code by code. A baud code with no known
// speed gives a speed of 0.
LineSettings LineOf(const LineProfile& line, const ModuleState& current) {
    const std::uint16_t baud = line.baudCode.value_or(current.baudCode);
    return {BaudOfCode(baud).value_or(0), modbus::ParityOfCode(line.parityCode.value_or(current.parityCode)),
            modbus::StopBitsOfCode(line.stopBitsCode.value_or(current.stopBitsCode))};
}

ApplyReport ApplyProfile(Transport& transport, Clock& clock, const Address& from, const Profile& profile,
                         const ApplyPlan& plan) {
    ApplyReport report;
    report.from = report.at = report.to = from;
    ModuleClient module(transport, from.station, plan.timeout);
    auto read = module.all();
    if (const auto* f = std::get_if<Failure>(&read)) {
        report.failure = *f;
        // Returned without finish: the outcome keeps its initial value, and no pending values are
        // worked out because no state is known.
        return report;
    }
    ModuleState held = std::get<ModuleState>(read);
    // The station that answered takes the place of the one asked; the test for a move and the
    // restart go by it.
    report.from.station = report.at.station = module.answeredBy();
    report.identifier = report.identifierNow = held.identifier;
    report.lastSeen = clock.wallTime();

    // Where the module goes at its next power-up with the profile's settings over those it holds; it
    // is asked there at its own station, so that the station is checked too.
    report.to = {LineOf(profile.line, held),
                 static_cast<std::uint8_t>(profile.line.station.value_or(held.station))};
    // This can be true without any line setting in the profile: a module that answers at station 1
    // but already holds station 5 will move at its restart, so it has to be followed there.
    const bool move = report.to != report.from;
    // The port tries the new line before anything is written, then goes back. Otherwise a module
    // could be moved to settings at which this port cannot reach it.
    if (move && !(transport.setLine(report.to.line) && transport.setLine(from.line))) {
        transport.setLine(from.line);
        return finish(report, ApplyOutcome::PortRefusesLine, held);
    }
    // Channel values go first and line settings last, so a failure among the channel values leaves
    // the line registers untouched.
    std::vector<SettingWrite> writes = channelWrites(profile.types, registers::Types);
    for (auto& w : channelWrites(profile.offsets, registers::Offsets)) writes.push_back(std::move(w));
    for (auto& w : lineWrites(profile.line, held)) writes.push_back(std::move(w));
    for (const SettingWrite& write : writes) {
        const WriteOutcome result = WriteAndReadBack(module, write);
        const std::vector<ProfileValue> values = ValuesOf(write);
        if (result.failure) {
            report.failure = result.failure;
            report.attempted = values;
            report.readBack = result.readBack;
            // Part of a failed write may have reached the registers. Taking in what was read back
            // keeps `held`, and with it the pending values, true to the module; without a
            // read-back, `held` stays as it was.
            if (result.readBack)
                for (const ProfileValue& v : *result.readBack) hold(held, v);
            return finish(report, ApplyOutcome::WriteFailed, held);
        }
        // The read-back matched, so the written values are now what the registers hold.
        for (const ProfileValue& v : values) hold(held, v);
        report.written.insert(report.written.end(), values.begin(), values.end());
        report.lastSeen = clock.wallTime();
    }
    if (!move) return finish(report, ApplyOutcome::Applied, held);
    return moveAndCheck(transport, clock, held, profile, plan, report);
}

}  // namespace commission
