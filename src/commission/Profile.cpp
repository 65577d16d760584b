/*
 * Turns profile text into a Profile and back, and builds a Profile from the state read from a
 * module. ParseProfile goes through the text line by line, finds the setter for a section and key
 * with setterOf, and stops at the first line it refuses. ProfileText writes the same section and
 * key names, so a key renamed in one place must be renamed in setterOf, KeyName and ProfileText
 * together. Values travel as register codes and become words or numbers at the text's edge.
 */
#include "commission/Profile.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "platform/Trimmed.h"
#include "protocol/HexText.h"

namespace commission {
namespace {
using client::Entry;

// ProfileText spells this name out in its own literal, so the two must change together.
constexpr std::string_view Header = "tmx810-profile";

// The length of the UTF-8 sequence at `at`; 0 when the bytes there are none.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    // Plain char may be signed, and a byte such as 0xC3 would then compare as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // 0x80-0xBF are continuation bytes, 0xC0 and 0xC1 could begin only overlong forms, and 0xF5
    // upwards lies beyond the last code point; none of them can lead a sequence.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // Tested before the loop below, which would otherwise read past the end of a sequence cut
    // short.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = at + 1; i < at + length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

// A reason as one short printable line: control characters and bytes that are no UTF-8 as \xNN, the
// middle of a long one cut to "…", so that a message never carries a whole line of a bad file.
std::string printable(std::string_view reason) {
    constexpr std::size_t Head = 100, Tail = 40;
    std::string text;
    // The cut is made at these positions, so that it splits neither a UTF-8 sequence nor an
    // escape; an escaped byte counts as one character.
    std::vector<std::size_t> starts;  // where each character of `text` begins
    for (std::size_t at = 0; at < reason.size();) {
        starts.push_back(text.size());
        const std::size_t length = utf8Length(reason, at);
        const auto byte = static_cast<unsigned char>(reason[at]);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            text += "\\x" + modbus::HexByte(byte);
            // Advances by one byte, so that whatever follows a broken lead byte is looked at
            // afresh: C3 41 becomes an escape for C3 and then the letter A.
            ++at;
            continue;
        }
        text.append(reason.substr(at, length));
        at += length;
    }
    // The extra 1 stands for the ellipsis: 141 characters are kept whole, as cutting one would
    // save nothing, while 142 become 100 + 1 + 40.
    if (starts.size() <= Head + Tail + 1) return text;
    return text.substr(0, starts[Head]) + "…" + text.substr(starts[starts.size() - Tail]);
}

using Setter = client::KeySetter<Profile>;

// The setter of a key whose value goes into `field` of the profile as it is read.
template <class T, class Field>
Setter store(Entry<T> (*parse)(std::string_view), Field field) {
    // `field` has to return a reference into the profile, hence the `auto&` on the lambdas passed
    // in; a copy would take the value and lose it.
    return client::Storing<Profile, T>(parse, [field](Profile& p, T value) { field(p) = value; });
}

// The whole text must be digits: an empty text, a sign, a space or a trailing letter is refused.
// 70000 fits `unsigned` and is caught by the range test; a number too large even for that comes
// back as an error.
Entry<std::uint16_t> parseIdentifier(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > 0xFFFF)
        return "id: a whole number from 0 to 65535, not '" + std::string(text) + "'";
    return static_cast<std::uint16_t>(value);
}

// The channel index of "type3" for the prefix "type"; nothing for any other key.
std::optional<int> channelOf(std::string_view key, std::string_view prefix) {
    // One digit follows the prefix: "type3" gives index 2, "type10" fails on its length and
    // "type0" on the range.
    if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix) return std::nullopt;
    const int n = key.back() - '0';
    if (n < 1 || n > registers::Channels) return std::nullopt;
    return n - 1;
}

// An empty result means the section has no such key. The channel keys are matched by prefix, the
// others looked up in a table. The index is captured by value because the setter outlives this
// call's locals. The version key is not listed here, as ParseProfile handles it itself.
std::optional<Setter> setterOf(std::string_view section, std::string_view key) {
    if (section == "channels") {
        if (auto i = channelOf(key, "type"))
            return store(
                client::ParseType, [i = *i](Profile & p) -> auto& { return p.types[i]; });
        if (auto i = channelOf(key, "offset"))
            return store(
                client::ParseOffset, [i = *i](Profile & p) -> auto& { return p.offsets[i]; });
        return std::nullopt;
    }
    const struct {
        std::string_view section, key;
        Setter set;
    } rows[] = {
        {"line", "station",
         store(
             client::ParseStationAddress, [](Profile & p) -> auto& { return p.line.station; })},
        {"line", "baud",
         store(
             client::ParseBaudCode, [](Profile & p) -> auto& { return p.line.baudCode; })},
        {"line", "parity",
         store(
             client::ParseParityCode, [](Profile & p) -> auto& { return p.line.parityCode; })},
        {"line", "stop-bits",
         store(
             client::ParseStopBitsCode, [](Profile & p) -> auto& { return p.line.stopBitsCode; })},
        {"info", "id",
         store(
             parseIdentifier, [](Profile & p) -> auto& { return p.identifier; })},
        {"info", "saved",
         [](Profile& p, std::string_view value) {
             // Any text is taken, even an empty one, which ProfileText then leaves out; the empty
             // optional means no refusal.
             p.saved = value;
             return std::optional<std::string>{};
         }},
    };
    for (const auto& row : rows)
        if (row.section == section && row.key == key) return row.set;
    return std::nullopt;
}

// A value the module holds that a profile can carry: in the register's write range (and a station of
// its own, 1-247).
std::optional<std::uint16_t> writable(const Register& target, std::uint16_t code) {
    // The station register is recognised by its address in memory, so callers must pass the
    // register object itself and not a copy. `target` must also have a write range, since
    // `written` is dereferenced unchecked.
    const bool station = &target == &registers::StationAddress;
    if (!target.written->contains(code) || (station && (code < 1 || code > 247))) return std::nullopt;
    return code;
}

bool knownSection(std::string_view name) {
    return name == Header || name == "info" || name == "channels" || name == "line";
}
}  // namespace

// The channel is stored from 0 and named from 1: index 2 of Key::Type gives "type3". For the line
// keys the channel is ignored.
std::string KeyName(const ProfileValue& v) {
    const std::string channel = std::to_string(v.channel + 1);
    switch (v.key) {
        case Key::Type:
            return "type" + channel;
        case Key::Offset:
            return "offset" + channel;
        case Key::Station:
            return "station";
        case Key::Baud:
            return "baud";
        case Key::Parity:
            return "parity";
        case Key::StopBits:
            return "stop-bits";
    }
    return {};
}

std::string ValueText(const ProfileValue& v) {
    switch (v.key) {
        case Key::Type:
            return client::TypeName(v.code);
        case Key::Offset:
            // The code is the register's raw 16 bits; the cast brings the sign back, so that
            // 0xFFFB is -5 tenths.
            return registers::DegreesText(static_cast<Tenths>(v.code));
        case Key::Station:
            return std::to_string(v.code);
        case Key::Baud:
            // A code that stands for no known rate shows as 0.
            return std::to_string(client::BaudOfCode(v.code).value_or(0));
        case Key::Parity:
            return client::ParityName(v.code);
        case Key::StopBits:
            return client::StopBitsName(v.code);
    }
    return {};
}

std::string EntryText(const ProfileValue& v) { return KeyName(v) + "=" + ValueText(v); }

// The result is a complete profile or the first problem with its line, counted from 1. What the
// setters had stored before a refusal is dropped with the local profile.
std::variant<Profile, ProfileError> ParseProfile(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // the mark some editors begin UTF-8 with
    Profile profile;
    std::string section;
    bool versionSeen = false;
    std::set<std::string> seen;  // "section.key" and "[section]"
    int number = 0;
    // `<=` lets a last line without a newline through, and gives an empty text one empty line.
    // `from` ends up past the size, which stops the loop.
    for (std::size_t from = 0; from <= text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = Trimmed(text.substr(from, end - from));
        from = end + 1;
        const int at = number + 1;
        const auto refuse = [at](ProfileProblem problem, std::string section = {}, std::string key = {},
                                 std::string quoted = {}, std::string refusal = {}) {
            return ProfileError{
                at, problem, printable(section), printable(key), printable(quoted), printable(refusal)};
        };
        // A # or ; counts only at the start of a line; after a value it is part of the value.
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A lone "[" is refused here too, so the name below is cut from at least two
            // characters and size() - 2 cannot wrap.
            if (line.back() != ']') return refuse(ProfileProblem::SectionSyntax);
            const std::string name(Trimmed(line.substr(1, line.size() - 2)));
            if (!knownSection(name)) return refuse(ProfileProblem::UnknownSection, name);
            if (section.empty() && name != Header) return refuse(ProfileProblem::HeaderFirst);
            // The header section comes first, so a missing version at this point means it is being
            // left without one. No setter therefore runs before the version has been accepted.
            if (!section.empty() && !versionSeen) return refuse(ProfileProblem::VersionFirst);
            // The brackets keep section names apart from the "section.key" entries in the same
            // set.
            if (!seen.insert("[" + name + "]").second) return refuse(ProfileProblem::SectionTwice, name);
            section = name;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return refuse(ProfileProblem::NotKeyValue, section, {}, std::string(line));
        const std::string key(Trimmed(line.substr(0, equals)));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (section.empty()) return refuse(ProfileProblem::HeaderFirst);
        if (!seen.insert(section + "." + key).second) return refuse(ProfileProblem::KeyTwice, section, key);
        if (section == Header) {
            if (key != "version") return refuse(ProfileProblem::UnknownKey, section, key);
            // Compared as text, so a version written with a leading zero is refused.
            if (value != std::to_string(ProfileVersion))
                return refuse(ProfileProblem::UnknownVersion, section, key, std::string(value));
            versionSeen = true;
            continue;
        }
        const auto set = setterOf(section, key);
        if (!set) return refuse(ProfileProblem::UnknownKey, section, key);
        // The setter stores the value and returns nothing, or returns the reason it did not.
        if (auto why = (*set)(profile, value))
            return refuse(ProfileProblem::BadValue, section, key, std::string(value), *why);
    }
    if (!versionSeen) return ProfileError{0, ProfileProblem::NotAProfile};
    return profile;
}

std::string ProfileText(const Profile& p) {
    std::ostringstream out;
    out << "# TMX-810 module profile, read by `tmx810ctl apply`.\n"
           "# [channels]: typeN = K J R S T E B N, offsetN = degrees from -12.8 to 12.7 in tenths (N: 1-8;\n"
           "#   beyond that range only with `apply --force`).\n"
           "# [line]: station = 1-247, baud = 1200 ... 115200 (not 43000), parity = none odd even,\n"
           "#   stop-bits = 1 1.5 2. A key left out keeps the module's value; drop [line] to keep its "
           "address.\n"
           "# [info] is not sent. Lines starting with # or ; are comments (not after a value).\n"
           "[tmx810-profile]\nversion = "
        << ProfileVersion << "\n";
    if (p.identifier || !p.saved.empty()) {
        out << "\n[info]\n";
        if (p.identifier) out << "id = " << *p.identifier << "\n";
        if (!p.saved.empty()) out << "saved = " << p.saved << "\n";
    }
    out << "\n[channels]\n";
    for (int i = 0; i < registers::Channels; ++i)
        if (p.types[i]) out << "type" << i + 1 << " = " << client::TypeName(*p.types[i]) << "\n";
    for (int i = 0; i < registers::Channels; ++i)
        if (p.offsets[i]) out << "offset" << i + 1 << " = " << registers::DegreesText(*p.offsets[i]) << "\n";
    const LineProfile& l = p.line;
    // With no line value set the section is left out altogether, whereas [channels] is written
    // even when empty.
    if (l == LineProfile{}) return out.str();
    out << "\n[line]\n";
    if (l.station) out << "station = " << *l.station << "\n";
    if (l.baudCode) out << "baud = " << client::BaudOfCode(*l.baudCode).value_or(0) << "\n";
    if (l.parityCode) out << "parity = " << client::ParityName(*l.parityCode) << "\n";
    if (l.stopBitsCode) out << "stop-bits = " << client::StopBitsName(*l.stopBitsCode) << "\n";
    return out.str();
}

// Returns a profile only when every type and line value can be carried; otherwise all the values
// that cannot are listed, not just the first. A station code of 0, for one, lands in that list.
std::variant<Profile, std::vector<ProfileValue>> ProfileOf(const client::ModuleState& state,
                                                           const std::string& savedAt) {
    Profile p;
    std::vector<ProfileValue> unsaved;
    const auto keep = [&](std::optional<std::uint16_t>& field, const Register& target, ProfileValue value) {
        field = writable(target, value.code);
        if (!field) unsaved.push_back(value);
    };
    for (int i = 0; i < registers::Channels; ++i) {
        keep(p.types[i], registers::Types, {Key::Type, i, state.types[i]});
        // Offsets are taken as they are, without the range check; OffsetsRefused judges them
        // separately.
        p.offsets[i] = state.offsets[i];
    }
    keep(p.line.station, registers::StationAddress, {Key::Station, 0, state.station});
    keep(p.line.baudCode, registers::BaudCode, {Key::Baud, 0, state.baudCode});
    keep(p.line.parityCode, registers::Parity, {Key::Parity, 0, state.parityCode});
    keep(p.line.stopBitsCode, registers::StopBits, {Key::StopBits, 0, state.stopBitsCode});
    if (!unsaved.empty()) return unsaved;
    p.identifier = state.identifier;
    p.saved = savedAt;
    return p;
}

// Channels without an offset in the profile are passed over. The cast keeps the sign in the raw
// bits, -130 becoming 0xFF7E, which ValueText turns back.
std::vector<ProfileValue> OffsetsRefused(const Profile& p, bool force) {
    std::vector<ProfileValue> refused;
    for (int i = 0; i < registers::Channels; ++i)
        if (p.offsets[i] && !client::OffsetAllowed(*p.offsets[i], force))
            refused.push_back({Key::Offset, i, static_cast<std::uint16_t>(*p.offsets[i])});
    return refused;
}

}  // namespace commission
