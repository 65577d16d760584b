#include "client/Scan.h"

#include "client/ModuleClient.h"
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

std::optional<std::uint16_t> identifierOf(Transport& line, std::uint8_t station, Milliseconds wait) {
    ModuleClient module(line, station, wait);
    auto id = module.identifier();
    if (auto* value = std::get_if<std::uint16_t>(&id)) return *value;
    return std::nullopt;
}
}  // namespace

Milliseconds ProbeWait(const LineSettings& line) { return InterFrameSilence(line) + Turnaround; }

ScanTally Scan(PortOpener& ports, const ScanPlan& plan, const std::function<void(const Hit&)>& onHit,
               const std::function<void(const ScanStep&)>& onStep,
               const std::function<bool()>& stopRequested) {
    ScanTally tally;
    const int total = static_cast<int>(plan.ports.size() * plan.lines.size() * plan.stations.size());
    int done = 0;
    for (const std::string& port : plan.ports) {
        auto opened = ports.open(port);
        if (auto* why = std::get_if<std::string>(&opened)) {
            tally.problems.push_back(*why);
            done += static_cast<int>(plan.lines.size() * plan.stations.size());
            continue;
        }
        Transport& line = *std::get<0>(opened);
        for (const LineSettings& settings : plan.lines) {
            if (!line.setLine(settings)) {
                tally.problems.push_back(port + " does not take " + Describe(settings));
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
                const auto* values = std::get_if<modbus::Values>(&answer);
                if (!values) continue;
                ++tally.hits;
                onHit({port, settings, values->station, identifierOf(line, values->station, wait)});
            }
        }
    }
    return tally;
}

}  // namespace client
