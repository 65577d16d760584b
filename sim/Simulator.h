// tmx810-sim's event loop: bytes from the line become frames at each silence, frames become requests
// for the module, its answers go back on the line; commands come on standard input.
#pragma once
#include <string>

#include "CommandLines.h"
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
    // The bytes of one frame as they arrive: all counted, kept up to one more than the longest frame.
    struct Burst {
        static constexpr std::size_t LongestFrame = 256;  // bytes of a Modbus RTU frame at most
        static constexpr std::size_t Kept = LongestFrame + 1;
        Bytes bytes;
        std::size_t size = 0;
        TimePoint last{};  // when the last byte came
        bool empty() const { return size == 0; }
        void add(const Bytes& chunk, TimePoint at);
    };
    void handle(const Burst& burst);
    // A client opened or closed the device; true when the request it was sending is to be dropped.
    bool clientsChanged(const Burst& burst, TimePoint now);
    void apply(AfterReply after);

    const TimePoint start_;
    const std::uint32_t seed_;
    const bool pacing_;
    bool commands_;
    Log log_;
    Module module_;
    Line line_;
    RtuCodec codec_;
    CommandLines input_;
};

}  // namespace sim
