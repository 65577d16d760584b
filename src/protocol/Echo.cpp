/*
 * Judges whether the bytes after a request open with a copy of it, and remembers what the line
 * proved to do. A look changes nothing by itself: its result goes to note, which records an echo,
 * while replyWithoutEcho records its absence. Both set known_, which steers later looks in Auto.
 */
#include "protocol/Echo.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace modbus {
namespace {
struct ModeName {
    EchoMode mode;
    const char* name;
};
constexpr ModeName ModeNames[] = {{EchoMode::Auto, "auto"}, {EchoMode::On, "on"}, {EchoMode::Off, "off"}};
}  // namespace

std::optional<EchoMode> ParseEchoMode(std::string_view text) {
    for (const auto& m : ModeNames)
        if (text == m.name) return m.mode;
    return std::nullopt;
}

const char* EchoModeName(EchoMode mode) {
    for (const auto& m : ModeNames)
        if (m.mode == mode) return m.name;
    return "";
}

EchoFilter::Seen EchoFilter::look(const ByteArray& sent, const ByteArray& received, bool ended) const {
    if (mode_ == EchoMode::Off || sent.empty()) return Seen::None;
    if (mode_ == EchoMode::Auto && known_ == Known::Silent) return Seen::None;
    if (received.empty()) return ended ? Seen::None : Seen::Waiting;
    const std::size_t compared = std::min(sent.size(), received.size());
    const bool copies =
        std::equal(sent.begin(), sent.begin() + static_cast<long>(compared), received.begin());
    const Seen notAnEcho = expectsEcho() ? Seen::Differs : Seen::None;
    if (!copies) return notAnEcho;
    if (received.size() > sent.size()) return Seen::Echo;
    if (received.size() == sent.size() && expectsEcho()) return Seen::Echo;
    // From here the bytes are a shorter copy, or in Auto a full one before any echo is known:
    // either may still grow, so only the end decides.
    if (!ended) return Seen::Waiting;
    return received.size() < sent.size() ? notAnEcho : Seen::None;
}

bool EchoFilter::note(Seen seen) {
    if (seen != Seen::Echo) return false;
    return std::exchange(known_, Known::Echoes) != Known::Echoes;
}

void EchoFilter::replyWithoutEcho() {
    // A line once seen to echo keeps that state.
    if (known_ == Known::Unknown) known_ = Known::Silent;
}

}  // namespace modbus
