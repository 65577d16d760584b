#include "commission/BenchLine.h"

#include <set>

namespace commission {

BenchTally RunBenchLine(client::Transport& transport, client::Clock& clock, const Profile& profile,
                        const BenchPlan& plan, const std::function<void(const BenchModule&)>& onModule,
                        const std::function<bool()>& stopRequested) {
    BenchTally tally;
    // The identifiers of the module on the bench now, before and after its apply (a restart draws a new
    // one); forgotten when nothing answers, since a module plugged in again is a new one on the bench.
    std::set<std::uint16_t> onTheBench;
    while (!stopRequested() && (!plan.count || tally.attempts < *plan.count)) {
        transport.setLine(plan.waitAt.line);
        const auto answer =
            client::ModuleClient(transport, plan.waitAt.station, plan.apply.timeout).identifier();
        const auto* identifier = std::get_if<std::uint16_t>(&answer);
        if (!identifier) onTheBench.clear();
        if (!identifier || onTheBench.count(*identifier)) {
            clock.sleepFor(plan.poll);
            continue;
        }
        BenchModule module{clock.wallTime(),
                           ApplyProfile(transport, clock, plan.waitAt, profile, plan.apply)};
        ++tally.attempts;
        ++(module.report.ok() ? tally.applied : tally.failed);
        onTheBench = {*identifier};
        if (module.report.identifierNow) onTheBench.insert(*module.report.identifierNow);
        onModule(module);
    }
    return tally;
}

}  // namespace commission
