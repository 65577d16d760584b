/*
 * Turns commissioning results into the sentences and short names that the commands print, without
 * input, output or state of its own. The public functions switch on a result and assemble the
 * sentence from the helpers, which supply lists of entries, addresses and optional endings. An
 * optional ending carries its own leading "; " and is empty when there is nothing to say, so
 * callers append it untested. The switches have no default; the return after each covers a value
 * that is not an enumerator. Several texts read optional fields that must be set for the result at
 * hand.
 */
#include "CommissionTexts.h"

#include <cstdio>

namespace ctl {
using namespace client;
using namespace commission;

namespace {
// What the module holds and takes at its next power-up; nothing when it answers where it holds.
std::string pendingText(const ApplyReport& r) {
    if (r.pending.empty()) return "";
    return "; the module holds " + EntriesText(r.pending) + " and takes it at its next power-up";
}

// Tells the entries that had already taken hold when a later write failed, so the reader knows the
// module is partly changed.
std::string writtenBefore(const ApplyReport& r) {
    return r.written.empty() ? "" : "; written and verified before: " + EntriesText(r.written);
}

// Needs r.failure to be set, as it is dereferenced without a test.
std::string writeFailedText(const ApplyReport& r) {
    return WriteFailureText(*r.failure, r.attempted, r.readBack) + writtenBefore(r);
}

std::string degreesText(long tenths) { return registers::DegreesText(static_cast<Tenths>(tenths)); }

std::string notStable(const Stability& s) {
    char seconds[32];
    // %g leaves out trailing zeros: 30000 ms prints as "30" and 1500 ms as "1.5".
    std::snprintf(seconds, sizeof seconds, "%g", s.within.count() / 1000.0);
    return "not " + std::to_string(s.samples) + " readings within " + registers::DegreesText(s.spread) +
           " °C in " + seconds + " s";
}
}  // namespace

std::string AddressText(const Address& address) {
    return "station " + std::to_string(address.station) +
           (address.station == modbus::AnyStation ? " (any)" : "") + " at " + client::Describe(address.line);
}

// Three different refusals share the name "refused"; the sentence from CalibrationText tells them
// apart.
std::string ChannelResultName(ChannelResult result) {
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

// Gives the reason alone; profileOf puts the path and line number before it. Which of section,
// key, quoted and refusal must be filled in depends on the problem, and BadValue passes on a
// refusal already worded.
std::string ProfileProblemText(const ProfileError& e) {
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

// An empty list gives an empty text, which applyRecord relies on to show that nothing was written.
std::string EntriesText(const std::vector<ProfileValue>& values) {
    std::string text;
    for (const ProfileValue& v : values) {
        if (!text.empty()) text += ' ';
        text += EntryText(v);
    }
    return text;
}

// Separates three situations. An exception is an answer, so the module is said to have refused the
// values. A differing read-back shows both sides. After other faults the write may or may not have
// arrived, so the text adds what was read back, or says that the module's state is not known.
std::string WriteFailureText(const Failure& failure, const std::vector<ProfileValue>& attempted,
                             const std::optional<std::vector<ProfileValue>>& readBack) {
    const std::string what = EntriesText(attempted);
    if (failure.fault == Fault::Exception) return failure.text + "; the module refused " + what;
    // readBack is dereferenced here, so a failure with this fault must come with the values that
    // were read.
    if (failure.fault == Fault::ReadBackDiffers)
        return "wrote " + what + ", read back " + EntriesText(*readBack);
    const std::string held =
        readBack ? "; read back: " + EntriesText(*readBack) : "; what the module holds is not known";
    return failure.text + " to the write of " + what + held;
}

// "to" is the address the module should have after the apply, "from" the one it had before. The
// outcomes NotRead, WriteFailed, NotRestarted and NotCheckedAtNew need r.failure.
std::string ApplyText(const ApplyReport& r) {
    const std::string to = AddressText(r.to), from = AddressText(r.from);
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
            // pendingText is added for outcomes where the module may still be at its old address
            // while holding new line settings, because the next power-up would then move it
            // without further notice.
            return writeFailedText(r) + pendingText(r);
        case ApplyOutcome::NotRestarted:
            return r.failure->text + "; not restarted; it answers at " + from + pendingText(r);
        case ApplyOutcome::NotCheckedAtNew:
            return r.failure->text + "; found at " + to + " but not read back there";
        case ApplyOutcome::DiffersAtNew:
            return "found at " + to + ", where it reads back " + EntriesText(r.differing);
        case ApplyOutcome::AtOld:
            return notThere + "; it still answers at its old settings, " + from + pendingText(r);
        case ApplyOutcome::Lost:
            // Neither address answered, so the last place it was seen is given as a starting point
            // for a search.
            return notThere + ", nor at its old settings " + from + "; last seen at " + from +
                   " before the restart";
    }
    return "";
}

std::string CalibrationText(const ChannelCalibration& c, const CalibrationPlan& plan) {
    // The offset that the correction leads to: 5 tenths before and a correction of -12 give -7
    // tenths.
    const std::string offset = degreesText(c.offsetBefore + c.correction);
    switch (c.result) {
        case ChannelResult::Calibrated:
            return "";
        case ChannelResult::Fault:
            return "the sensor shows the fault mark: not calibrated";
        case ChannelResult::NotStable:
            return notStable(plan.stability);
        case ChannelResult::BeyondLimit:
            // Quotes the correction and not the resulting offset, since the limit applies to the
            // size of the change.
            return "a correction of " + degreesText(c.correction) + " °C is beyond the limit of " +
                   registers::DegreesText(plan.limit) + " °C: check the type and the wiring, or force it";
        case ChannelResult::OutsideDocumented:
            return OffsetRefusal(static_cast<Tenths>(c.offsetBefore + c.correction));
        case ChannelResult::OutsideRegister:
            return "the offset " + offset + " °C is beyond what the module's register holds";
        case ChannelResult::OffTarget: {
            char after[32];
            // The mean is in tenths of a degree with a fraction: 1004.6 prints as "100.46". Two
            // decimals keep a narrow miss visible where the record's own field rounds to tenths.
            // The 0 for a missing mean is never shown, as the other text is chosen then.
            std::snprintf(after, sizeof after, "%.2f", c.after.value_or(0) / 10);
            return c.after ? "the new reading " + std::string(after) + " °C misses the reference"
                           : "no stable reading after the write: " + notStable(plan.stability);
        }
        case ChannelResult::Failed:
            // offsetAfter tells how far the channel got: if set, the write was confirmed and the
            // reading after it failed; if not, the write itself failed and is described like other
            // failed writes. Both ways need c.failure.
            if (c.offsetAfter)
                return "offset written and read back; the new reading failed: " + c.failure->text;
            return WriteFailureText(*c.failure, {c.attempted()}, c.readBack);
    }
    return "";
}

}  // namespace ctl
