// Applying a profile to a module: every value written and read back, and a change of station or line
// settings carried through to the end: written, the module restarted, looked for at its new settings
// and checked there. When it does not answer there it is looked for at the old ones, so that the report
// always says where the module is.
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
// "station 5 at 19200 8N1", "station 0 (any) at 9600 8N1".
std::string Describe(const Address& address);

struct ApplyPlan {
    Milliseconds timeout{500};      // for each reply
    Milliseconds findWithin{5000};  // to find the module at its new settings after the restart
    Milliseconds pause{200};        // between two looks for it
    Milliseconds oldWithin{1000};   // to find it at the old settings when it is not at the new ones
};

enum class Whereabouts {
    Unmoved,  // its station and line settings were left as they were
    AtNew,    // restarted and found at its new settings
    AtOld,    // not found at its new settings, but still at its old ones
    Lost,     // found at neither
};

struct ApplyReport {
    std::optional<std::uint16_t> identifier;     // before the apply
    std::optional<std::uint16_t> identifierNow;  // at the end: a restart draws a new one
    std::vector<std::string> written;            // what was written and read back: "type1=K", "baud=19200"
    Whereabouts where = Whereabouts::Unmoved;
    Address at;  // where it answers now; where it was last seen when lost
    std::chrono::system_clock::time_point lastSeen{};  // its last answer
    std::optional<client::Failure> failure;            // what ended the apply early
    bool portRefusesLine = false;                      // the port cannot take the new line settings
    std::string text;                                  // the outcome in words
    bool ok() const {
        return !failure && !portRefusesLine && (where == Whereabouts::Unmoved || where == Whereabouts::AtNew);
    }
};

// The line settings of `line` taken over those of `current` where given.
client::LineSettings LineOf(const LineProfile& line, const client::ModuleState& current);

// Applies `profile` to the module that answers at `from`; the transport ends at the settings where the
// module answers (the old ones when it was not found).
ApplyReport ApplyProfile(client::Transport& transport, client::Clock& clock, const Address& from,
                         const Profile& profile, const ApplyPlan& plan);

}  // namespace commission
