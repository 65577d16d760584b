// tmx810-sim's event loop: bytes from the line become frames at each silence, frames become requests
// for the module, its answers go back on the line; commands come on standard input.
#pragma once
#include <string>

#include "Line.h"
#include "Log.h"
#include "Module.h"
#include "Options.h"
#include "RtuCodec.h"

namespace sim {

class Simulator {
public:
    explicit Simulator(const Options& options);
    // Runs until a signal, "quit" or the end of standard input: 0; or until the line fails: 1.
    int run();

private:
    // Whether to go on.
    bool readCommands();
    bool execute(const std::string& command);
    void handle(const Bytes& burst, std::size_t size, TimePoint at);
    void apply(AfterReply after);

    const TimePoint start_;
    const std::uint32_t seed_;
    const bool pacing_;
    bool commands_;
    Log log_;
    Module module_;
    Line line_;
    RtuCodec codec_;
    std::string input_;
};

}  // namespace sim
