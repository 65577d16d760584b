// A module's configuration as a small versioned INI file: the type and the offset of each channel and,
// optionally, its station address and line settings. Read in full and checked before anything is sent;
// every refusal names its line.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/ModuleClient.h"
#include "client/ModuleValues.h"

namespace commission {

using client::PerChannel;
using client::Tenths;

inline constexpr int ProfileVersion = 1;
// The offsets the module is set to: -12.8 to 12.7 °C.
inline constexpr Tenths MinOffset = -128;
inline constexpr Tenths MaxOffset = 127;

// Station address and line settings; what is not given is left as the module has it.
struct LineProfile {
    std::optional<std::uint16_t> station;
    std::optional<std::uint16_t> baudCode;
    std::optional<std::uint16_t> parityCode;
    std::optional<std::uint16_t> stopBitsCode;
    bool operator==(const LineProfile&) const = default;
};

struct Profile {
    PerChannel<std::optional<std::uint16_t>> types{};  // type codes; nothing: left as it is
    PerChannel<std::optional<Tenths>> offsets{};
    LineProfile line;
    // Information written by `profile save`, not sent.
    std::optional<std::uint16_t> identifier;
    std::string saved;
    bool operator==(const Profile&) const = default;
};

// Why a file is refused; line 0 is the file as a whole.
struct ProfileError {
    int line;
    std::string reason;
    bool operator==(const ProfileError&) const = default;
};

// Tenths as the profile writes them: "-0.5", "12.7", "0.0".
std::string DegreesText(Tenths tenths);

std::variant<Profile, ProfileError> ParseProfile(std::string_view text);

// The file of a profile, with a header that explains it; ParseProfile reads it back to the same profile.
std::string ProfileText(const Profile& profile);

// Everything the module holds, with its identifier and the time of saving.
Profile ProfileOf(const client::ModuleState& state, const std::string& savedAt);

}  // namespace commission
