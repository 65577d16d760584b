// A production bench: modules are plugged in one after the other at their factory settings; each new one
// gets the profile, applied and verified, and is reported. A module that stays connected is known by its
// identifier and is not applied twice; once the line has gone quiet, the next module is a new one.
#pragma once
#include <functional>
#include <optional>

#include "commission/Apply.h"

namespace commission {

struct BenchPlan {
    Address waitAt{client::LineSettings{}, 1};  // factory settings: station 1 at 9600 8N1; station 0: any
    Milliseconds poll{500};                     // between two looks for a module
    std::optional<int> count;                   // modules to apply before the end
    ApplyPlan apply;
};

struct BenchModule {
    std::chrono::system_clock::time_point time;  // when it was found
    ApplyReport report;
};

struct BenchTally {
    int attempts = 0;  // modules the profile was applied to
    int applied = 0;   // ... and applied in full, where the report says
    int failed = 0;    // ... and not
};

// Runs the bench until `count` modules have been applied or `stopRequested` says so; `onModule` gets
// each module's report as soon as it is done.
BenchTally RunBenchLine(client::Transport& transport, client::Clock& clock, const Profile& profile,
                        const BenchPlan& plan, const std::function<void(const BenchModule&)>& onModule,
                        const std::function<bool()>& stopRequested);

}  // namespace commission
