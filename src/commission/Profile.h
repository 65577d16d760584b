// A module's configuration as a small versioned INI file: the type and the offset of each channel and,
// optionally, its station address and line settings. Read in full and checked before anything is sent;
// every refusal names its line.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/ModuleClient.h"
#include "client/ModuleValues.h"

namespace commission {

using client::PerChannel;
using client::Tenths;

inline constexpr int ProfileVersion = 1;

// Station address and line settings; what is not given is left as the module has it.
struct LineProfile {
    std::optional<std::uint16_t> station;
    std::optional<std::uint16_t> baudCode;
    std::optional<std::uint16_t> parityCode;
    std::optional<std::uint16_t> stopBitsCode;
    bool operator==(const LineProfile&) const = default;
};

// One value a profile sets: which setting, the channel of a channel's (from 0), and the module's code.
enum class Key { Type, Offset, Station, Baud, Parity, StopBits };
struct ProfileValue {
    Key key;
    int channel = 0;
    std::uint16_t code = 0;
    bool operator==(const ProfileValue&) const = default;
};
// The value as a profile file writes it: "type1=K", "offset3=-0.5", "station=9", "baud=19200",
// "parity=none", "stop-bits=2".
std::string EntryText(const ProfileValue& value);
// The key alone: "type1", "offset3", "station", "baud", "parity", "stop-bits".
std::string KeyName(const ProfileValue& value);
// The value alone, as the file writes it: "K", "-0.5", "9", "19200", "none", "2".
std::string ValueText(const ProfileValue& value);

struct Profile {
    PerChannel<std::optional<std::uint16_t>> types{};  // type codes; nothing: left as it is
    PerChannel<std::optional<Tenths>> offsets{};
    LineProfile line;
    // Information written by `profile save`, not sent.
    std::optional<std::uint16_t> identifier;
    std::string saved;
    bool operator==(const Profile&) const = default;
};

enum class ProfileProblem {
    NotAProfile,     // no [tmx810-profile] with version = 1
    SectionSyntax,   // a section not written [name]
    UnknownSection,  // `section`
    HeaderFirst,     // something before [tmx810-profile]
    VersionFirst,    // another section before version = 1
    SectionTwice,    // `section`
    NotKeyValue,     // `quoted`: the line
    KeyTwice,        // `key` in `section`
    UnknownKey,      // `key` in `section`
    UnknownVersion,  // `quoted`: the version
    BadValue,        // `quoted` for `key`, refused as `refusal` says
};

// Why a file is refused; line 0 is the file as a whole.
struct ProfileError {
    int line;
    ProfileProblem problem;
    std::string section = {};
    std::string key = {};
    std::string quoted = {};
    std::string refusal = {};  // a bad value's refusal, as the entry's parser words it
    bool operator==(const ProfileError&) const = default;
};

std::variant<Profile, ProfileError> ParseProfile(std::string_view text);

// The file of a profile, with a header that explains it; ParseProfile reads it back to the same profile.
std::string ProfileText(const Profile& profile);

// Everything the module holds, with its identifier and the time of saving; or, when the module holds a
// value no profile can carry (a type or rate code it does not offer, station 0), those values: a profile
// never leaves a value out.
std::variant<Profile, std::vector<ProfileValue>> ProfileOf(const client::ModuleState& state,
                                                           const std::string& savedAt);

// The offsets of the profile that the documented range refuses unless forced.
std::vector<ProfileValue> OffsetsRefused(const Profile& profile, bool force);

}  // namespace commission
