// Applying a profile to a module: every value written and read back, and a change of station or line
// settings carried through to the end: written, the module restarted, looked for at its new settings
// and checked there. When it does not answer there it is looked for at the old ones, so that the report
// always says where the module is. A station or line setting the module already holds but does not
// answer at yet (written before, not yet taken at a power-up) is carried through the same way.
// The report is data: each front end writes it in its own words.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "client/Clock.h"
#include "client/ModuleClient.h"
#include "commission/Profile.h"

namespace commission {

using client::Milliseconds;

// Where a module answers: a line setting and a station (0: whichever module is on the line).
struct Address {
    client::LineSettings line;
    std::uint8_t station = 1;
    bool operator==(const Address&) const = default;
};

// The code of a line setting where the module answers at `at`: its station, or the code of the rate,
// parity or stop bits.
std::uint16_t AnsweringCode(Key key, const Address& at);
// The settings the module holds but does not answer at yet, `answering` being where it answers now (its
// real station, never 0); empty when it answers where it holds.
std::vector<ProfileValue> PendingOf(const client::ModuleState& state, const Address& answering);

// The profile's values a write sets, in order.
std::vector<ProfileValue> ValuesOf(const client::SettingWrite& write);

// A write and its read back. A refused write is not read back: the module took none of it. After a lost
// or garbled reply the registers are read all the same, since the write may well have landed.
struct WriteOutcome {
    std::optional<client::Failure> failure;
    std::optional<std::vector<ProfileValue>> readBack;  // what the registers hold afterwards
};
WriteOutcome WriteAndReadBack(client::ModuleClient& module, const client::SettingWrite& write);

// A value the profile changes: what the module holds now and what the profile sets.
struct Change {
    ProfileValue now;
    ProfileValue wanted;
};
// The values of the profile that differ from what the module holds, channels first.
std::vector<Change> ChangesOf(const client::ModuleState& state, const Profile& profile);

struct ApplyPlan {
    Milliseconds timeout{500};      // for each reply
    Milliseconds findWithin{5000};  // to find the module at its new settings after the restart
    Milliseconds pause{200};        // between two looks for it
    Milliseconds oldWithin{1000};   // to find it at the old settings when it is not at the new ones
};

enum class ApplyOutcome {
    Applied,          // every value written and read back; the module answers where it did
    Moved,            // ... and it was restarted, found at its new settings and checked there
    NotRead,          // the module did not answer the first read: nothing was sent
    PortRefusesLine,  // the port cannot take the new line settings: nothing was written
    WriteFailed,      // a write was refused or went unanswered; `attempted`, `readBack`
    NotRestarted,     // the restart was refused or garbled: it answers at its old settings
    NotCheckedAtNew,  // found at its new settings, but the read there failed
    DiffersAtNew,     // found at its new settings, but it reads back `differing`
    AtOld,            // not found at its new settings; it still answers at its old ones
    Lost,             // found at neither
};

enum class Whereabouts {
    Unmoved,  // its station and line settings were left as they were
    AtNew,    // restarted and found at its new settings
    AtOld,    // not found at its new settings, but still at its old ones
    Lost,     // found at neither
};

struct ApplyReport {
    ApplyOutcome outcome = ApplyOutcome::NotRead;
    std::optional<std::uint16_t> identifier;     // before the apply
    std::optional<std::uint16_t> identifierNow;  // at the end: a restart draws a new one
    std::vector<ProfileValue> written;           // written and read back, in order
    std::vector<ProfileValue> attempted;         // the write that failed
    // What the module holds where the write that failed went, read back after a lost reply; nothing
    // when the write was refused or the read back failed too.
    std::optional<std::vector<ProfileValue>> readBack;
    std::vector<ProfileValue> differing;     // what it reads back at its new settings unlike the profile
    std::optional<client::Failure> failure;  // what ended the apply early
    Address from;                            // where it answered first (its real station)
    Address to;                              // where the profile takes it
    Address at;                              // where it answers now; where it was last seen when lost
    std::vector<ProfileValue> pending;       // held at the end, taken at its next power-up
    Milliseconds lookedFor{0};               // how long it was looked for at its new settings
    std::chrono::system_clock::time_point lastSeen{};  // its last answer

    Whereabouts where() const;
    bool ok() const { return outcome == ApplyOutcome::Applied || outcome == ApplyOutcome::Moved; }
};

// The line settings of `line` taken over those of `current` where given.
client::LineSettings LineOf(const LineProfile& line, const client::ModuleState& current);

// Applies `profile` to the module that answers at `from`; the transport ends at the settings where the
// module answers (the old ones when it was not found).
ApplyReport ApplyProfile(client::Transport& transport, client::Clock& clock, const Address& from,
                         const Profile& profile, const ApplyPlan& plan);

}  // namespace commission
