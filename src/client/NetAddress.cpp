#include "client/NetAddress.h"

#include <charconv>

namespace client {
namespace {
constexpr struct {
    std::string_view scheme;
    Framing framing;
} Schemes[] = {{"tcp://", Framing::RtuOverTcp}, {"modbus-tcp://", Framing::ModbusTcp}};

std::string_view schemeOf(Framing framing) {
    for (const auto& s : Schemes)
        if (s.framing == framing) return s.scheme;
    return "";
}

Entry<NetAddress> parseHostPort(Framing framing, std::string_view text) {
    const std::string whole = std::string(schemeOf(framing)) + std::string(text);
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return whole + ": give the host and the port, as tcp://192.168.1.20:4001";
    std::string_view host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string_view digits = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535)
        return whole + ": the port is a number from 1 to 65535, not '" + std::string(digits) + "'";
    if (host.empty() || host.find_first_of("/[] ") != std::string_view::npos)
        return whole + ": '" + std::string(host) + "' is no host";
    return NetAddress{framing, std::string(host), static_cast<std::uint16_t>(port)};
}
}  // namespace

std::optional<Entry<NetAddress>> ParseNetAddress(std::string_view text) {
    for (const auto& s : Schemes)
        if (text.substr(0, s.scheme.size()) == s.scheme)
            return parseHostPort(s.framing, text.substr(s.scheme.size()));
    return std::nullopt;
}

std::string Describe(const NetAddress& address) {
    const bool v6 = address.host.find(':') != std::string::npos;
    return std::string(schemeOf(address.framing)) + (v6 ? "[" + address.host + "]" : address.host) + ":" +
           std::to_string(address.port);
}

}  // namespace client
