#include "client/Scan.h"

#include "protocol/Registers.h"

namespace client {
namespace {
// How long a module may take to begin its reply once the request has ended.
constexpr Milliseconds Turnaround{20};

modbus::Request probe(std::uint8_t station) {
    if (station == modbus::AnyStation)
        return modbus::Read(station, registers::SearchProbe.address, registers::SearchProbe.count);
    return modbus::Read(station, registers::StationAddress.address, registers::StationAddress.count);
}

// What a station that answered the probe with `answer` is; nothing when it did not answer at all.
std::optional<Hit> seenAt(Transport& line, std::uint8_t station, const Answer& answer, Milliseconds wait) {
    if (const auto* e = std::get_if<modbus::Exception>(&answer))
        return Hit{{}, {}, e->station, std::nullopt, Seen::Exception, e->code};
    if (const auto* why = std::get_if<modbus::NotAReply>(&answer))
        return Hit{{}, {}, station, std::nullopt, Seen::BadReply, std::nullopt, *why};
    const auto* values = std::get_if<modbus::Values>(&answer);
    if (!values) return std::nullopt;
    // Two modules at one station answer the probe alike (each its own station address) and their
    // identifiers at once: the line carries both, broken.
    const Answer id = line.transact(
        modbus::Read(values->station, registers::Identifier.address, registers::Identifier.count), wait);
    if (const auto* read = std::get_if<modbus::Values>(&id))
        return Hit{{}, {}, values->station, read->registers.at(0)};
    if (const auto* why = std::get_if<modbus::NotAReply>(&id))
        return Hit{{}, {}, values->station, std::nullopt, Seen::Collision, std::nullopt, *why};
    return Hit{{}, {}, values->station, std::nullopt};
}
}  // namespace

Milliseconds ProbeWait(const LineSettings& line) { return InterFrameSilence(line) + Turnaround; }

Milliseconds PlannedDuration(const ScanPlan& plan) {
    const double request = static_cast<double>(modbus::encode(probe(1)).size());
    Milliseconds perPort{0};
    for (const LineSettings& line : plan.lines)
        perPort += static_cast<long>(plan.stations.size()) *
                   (OnTheLine(line, request) + plan.wait.value_or(ProbeWait(line)));
    return perPort * static_cast<long>(plan.ports.size());
}

ScanTally Scan(PortOpener& ports, const ScanPlan& plan, const std::function<void(const Hit&)>& onHit,
               const std::function<void(const ScanStep&)>& onStep,
               const std::function<bool()>& stopRequested) {
    ScanTally tally;
    const int total = static_cast<int>(plan.ports.size() * plan.lines.size() * plan.stations.size());
    int done = 0;
    for (const std::string& port : plan.ports) {
        auto opened = ports.open(port);
        if (auto* why = std::get_if<std::string>(&opened)) {
            tally.problems.push_back({port, *why, std::nullopt});
            done += static_cast<int>(plan.lines.size() * plan.stations.size());
            continue;
        }
        Transport& line = *std::get<0>(opened);
        for (const LineSettings& settings : plan.lines) {
            if (!line.setLine(settings)) {
                tally.problems.push_back({port, {}, settings});
                done += static_cast<int>(plan.stations.size());
                continue;
            }
            const Milliseconds wait = plan.wait.value_or(ProbeWait(settings));
            for (std::uint8_t station : plan.stations) {
                if (stopRequested()) return tally;
                onStep({port, settings, station, done++, total});
                ++tally.probes;
                const Answer answer = line.transact(probe(station), wait);
                if (std::holds_alternative<modbus::NotAReply>(answer)) ++tally.badReplies;
                auto hit = seenAt(line, station, answer, wait);
                if (!hit) continue;
                ++(hit->seen == Seen::Module ? tally.hits : tally.odd);
                hit->port = port;
                hit->line = settings;
                onHit(*hit);
            }
        }
    }
    return tally;
}

}  // namespace client
